/*
 * Opens a compound notebook file by checking its header against the file's size and loading both
 * tables, then answers tree walks from the tables in memory. A walk starts with FirstCompoundChild
 * on a folder and goes on with NextCompoundSibling until 0 comes back; both pass through Found,
 * which bounds the index and looks up the name. Names and file contents are fetched on demand
 * through the reader that the context owns, so the context must stay alive for as long as it is
 * queried.
 */
#include "CompoundFileReader.h"

#include "NotebookFileReader.h"
#include "bwLog.h"

#include <QStringDecoder>
#include <QtEndian>

#include <cstring>
#include <limits>

namespace {

constexpr uint64_t kHeaderSize = 48;
constexpr uint64_t kNodeSize = 48;
constexpr uint64_t kMinimumFileSize = 328;
constexpr char kMagic[4] = {'2', '*', 'F', 'H'};
constexpr uint16_t kFirstUnknownVersion = 4;
constexpr uint32_t kMinimumStrings = 4;
constexpr uint32_t kMinimumNodes = 5;

// A node's fields, by their offsets in its record.
struct Node {
    // Points into the context's node table without a check or a copy: the index must already be
    // below the node count, and the table must outlive the Node.
    explicit Node(const CompoundFileContext &file, uint32_t index) : record(file.nodes.data() + index * kNodeSize) {}
    uint64_t dataOffset() const { return RecordField<uint64_t>(record, 0); }  // 0 for a folder
    bool isFolder() const { return dataOffset() == 0; }
    // The eight bytes at offset 8 have two meanings: the first child of a folder, of which the low
    // 32 bits are used, or the data length of a file. Ask isFolder before choosing between this
    // and dataLength.
    uint32_t firstChild() const { return uint32_t(RecordField<uint64_t>(record, 8)); }
    uint64_t dataLength() const { return RecordField<uint64_t>(record, 8); }
    uint32_t nextSibling() const { return RecordField<uint32_t>(record, 32); }
    uint32_t nameIndex() const { return RecordField<uint32_t>(record, 36); }

    const uint8_t *record;
};

// Whether count records of the size fit in the file from the offset.
bool TableFits(uint64_t offset, uint64_t count, uint64_t recordSize, uint64_t fileSize)
{
    // Dividing the room left avoids a product that could overflow. In a file of 1000 bytes, a
    // table of 48-byte records at offset 400 has 600 / 48 = 12 places, so 12 records fit and 13 do
    // not.
    return offset <= fileSize && count <= (fileSize - offset) / recordSize;
}

// The found node, described to the caller; 0 for none or one past the table.
uint32_t Found(const CompoundFileContext &file, uint32_t index, std::optional<QString> *name, bool *isFolder)
{
    if (index == 0 || index >= file.nodeCount())
        return 0;
    const Node node(file, index);
    if (name)
        *name = ExtractString(file, node.nameIndex());
    if (isFolder)
        *isFolder = node.isFolder();
    return index;
}

} // namespace

std::unique_ptr<CompoundFileContext> OpenCompoundFile(const QString &path)
{
    auto file = std::make_unique<CompoundFileContext>();
    file->reader = OpenNotebookFileReader(path);
    if (!file->reader)
        return nullptr;
    BWFileReader &reader = *file->reader;
    const uint64_t size = reader.fileSize();
    if (size < kMinimumFileSize || !reader.readDataTo(file->header, kHeaderSize, 0))
        return nullptr;
    const uint8_t *header = file->header;
    const uint32_t strings = RecordField<uint32_t>(header, 8);
    const uint32_t nodes = RecordField<uint32_t>(header, 12);
    const uint64_t stringTable = RecordField<uint64_t>(header, 16);
    const uint64_t nodeTable = RecordField<uint64_t>(header, 24);
    // The string count is widened before 1 is added, since in 32 bits the highest count would wrap
    // to 0 and pass as an empty table.
    if (std::memcmp(header, kMagic, sizeof kMagic) != 0 || RecordField<uint16_t>(header, 4) >= kFirstUnknownVersion ||
        strings < kMinimumStrings || nodes < kMinimumNodes || stringTable >= size || nodeTable >= size ||
        !TableFits(stringTable, uint64_t(strings) + 1, sizeof(uint64_t), size) ||
        !TableFits(nodeTable, nodes, kNodeSize, size))
        return nullptr;

    // Both counts have been held against the file's size by now, so neither allocation can be
    // larger than the file.
    file->stringOffsets.resize(uint64_t(strings) + 1);
    file->nodes.resize(nodes * kNodeSize);
    if (!reader.readDataTo(file->stringOffsets.data(), file->stringOffsets.size() * sizeof(uint64_t), stringTable) ||
        !reader.readDataTo(file->nodes.data(), file->nodes.size(), nodeTable))
        return nullptr;
    // Converted once here so that ExtractString can use the offsets directly. The node records
    // stay in file byte order, and RecordField converts them at each access.
    for (uint64_t &offset : file->stringOffsets)
        offset = qFromLittleEndian(offset);
    return file;
}

uint32_t FirstCompoundChild(const CompoundFileContext &file, uint32_t parent, std::optional<QString> *name,
                            bool *isFolder)
{
    BW_ASSERT(parent < file.nodeCount(), "Bad parent index", return 0);
    const Node node(file, parent);
    BW_ASSERT(node.isFolder(), "Requesting children of file node", return 0);
    return Found(file, node.firstChild(), name, isFolder);
}

uint32_t NextCompoundSibling(const CompoundFileContext &file, uint32_t node, std::optional<QString> *name,
                             bool *isFolder)
{
    BW_ASSERT(node < file.nodeCount(), "Bad sibling index", return 0);
    return Found(file, Node(file, node).nextSibling(), name, isFolder);
}

std::optional<QByteArray> CopyCompoundFileData(const CompoundFileContext &file, uint32_t index)
{
    BW_ASSERT(index < file.nodeCount(), "Bad node index", return std::nullopt);
    const Node node(file, index);
    BW_ASSERT(!node.isFolder(), "Requesting data of folder node", return std::nullopt);
    const uint64_t length = node.dataLength();
    // The length comes from the file, so it is checked before it sizes the buffer; the second test
    // keeps the cast to the signed qsizetype from overflowing.
    if (!EndsWithin(node.dataOffset(), length, file.reader->fileSize()) ||
        length > uint64_t(std::numeric_limits<qsizetype>::max()))
        return std::nullopt;
    QByteArray data(qsizetype(length), Qt::Uninitialized);
    if (!file.reader->readDataTo(data.data(), length, node.dataOffset()))
        return std::nullopt;
    return data;
}

std::optional<QString> ExtractString(const CompoundFileContext &file, uint32_t index)
{
    if (index >= file.stringCount())
        return std::nullopt;
    const uint64_t begin = file.stringOffsets[index];
    // The table's extra last entry makes index + 1 valid for the last string too. Offsets 400 and
    // 412 give a text of 12 bytes.
    const uint64_t end = file.stringOffsets[index + 1];
    if (begin > end || !EndsWithin(begin, end - begin, file.reader->fileSize()))
        return std::nullopt;
    QByteArray bytes(qsizetype(end - begin), Qt::Uninitialized);
    if (!file.reader->readDataTo(bytes.data(), uint64_t(bytes.size()), begin))
        return std::nullopt;
    // Stateless makes a sequence cut off at the end an error instead of something kept for a next
    // call. The decoding itself runs when the result becomes a QString, so hasError means
    // something only after that.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}
