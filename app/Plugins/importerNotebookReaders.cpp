/*
 * Decodes two container formats from little-endian fields at fixed offsets. For version 3,
 * ReadQ3DBDirectoryAux comes first, as it yields the entry bytes and the recorded length that the
 * element calls work with. For version 2, OpenCompoundFile loads the string offsets and the node
 * records into a CompoundFileContext; the walk then runs on those tables in memory, while names
 * and file data are read from the file on demand. Failures come back as a null array, string or
 * pointer, or as 0.
 */
#include "importerNotebookReaders.h"

#include "BWFileReader.h"
#include "Core/Q3DB.h"
#include "bwLog.h"

#include <QStringDecoder>
#include <QtEndian>

#include <limits>
#include <new>

namespace {

// The compound file's header and node records, and the smallest file that
// can hold a header, its tables and a root with the four top-level nodes.
constexpr uint64_t kCompoundHeaderSize = 48;
constexpr uint64_t kCompoundNodeSize = 48;
// The header's 48 bytes, (4 + 1) * 8 = 40 for the string offsets and 5 * 48 = 240 for the nodes
// make 328.
constexpr uint64_t kCompoundMinimumFileSize = 328;
constexpr uint32_t kCompoundMagic = Q3DBCode("2*FH");
// Versions 0 to 3 are accepted.
constexpr uint16_t kCompoundFirstRefusedVersion = 4;
constexpr uint32_t kCompoundMinimumStrings = 4;
constexpr uint32_t kCompoundMinimumNodes = 5;

// Works at any alignment, which the records need: a directory entry has 64-bit numbers at offsets
// 4 and 12. The caller answers for the bounds.
template <typename Number>
Number LittleAt(const uint8_t *bytes, size_t offset)
{
    return qFromLittleEndian<Number>(bytes + offset);
}

// Whether length bytes from offset lie within a file of that size.
bool InFile(uint64_t offset, uint64_t length, uint64_t size)
{
    // Subtracts instead of adding, so a huge length can't wrap round. With offset 100, size 200
    // and length 2^64 - 50 the sum would wrap to 50 and pass; here the length is compared with 100
    // and refused.
    return offset <= size && length <= size - offset;
}

// Reads length bytes at offset into a new array; null when they don't lie
// within the file of that size or can't be read.
QByteArray ReadBytes(BWFileReader &reader, uint64_t offset, uint64_t length, uint64_t size)
{
    // The second test is for resize, which takes a signed size.
    if (!InFile(offset, length, size) || length > uint64_t(std::numeric_limits<qsizetype>::max()))
        return QByteArray();
    QByteArray data;
    try {
        data.resize(qsizetype(length));
    } catch (const std::bad_alloc &) {
        return QByteArray();
    }
    // Empty but not null, so that callers can tell a range of no bytes from a failure.
    if (length == 0)
        return QByteArray("");
    if (!reader.readDataTo(data.data(), length, offset))
        return QByteArray();
    return data;
}

// The index must be below nodeCount. It is widened first because a 32-bit product would wrap from
// index 89,478,486 on.
const uint8_t *NodeAt(const CompoundFileContext &context, uint32_t index)
{
    return context.nodes.data() + uint64_t(index) * kCompoundNodeSize;
}

// In a file node these eight bytes are the offset of its data. The file's header lies at offset 0,
// so 0 is free to mark a folder.
bool IsFolderNode(const uint8_t *node)
{
    return LittleAt<uint64_t>(node, 0) == 0;
}

// Hands out the node found, with its name and kind; 0 stays 0.
uint32_t Found(const CompoundFileContext &context, uint32_t index, QString &name, bool &isFolder)
{
    // An index past the table, as a damaged file may hold, ends the walk like a regular end. A
    // node whose name can't be read is still handed out, so the walk can go on past it.
    if (index == 0 || index >= context.nodeCount)
        return 0;
    const uint8_t *node = NodeAt(context, index);
    name = _ExtractString(context, LittleAt<uint32_t>(node, 36));
    isFolder = IsFolderNode(node);
    return index;
}

} // namespace

uint64_t ReadQ3DBDirectoryAux(BWFileReader &reader, std::vector<uint8_t> &entries, QByteArray *prefix,
                              uint64_t *fileLength, QString *error)
{
    const auto fail = [error](const char *text) -> uint64_t {
        if (error)
            *error = QString::fromLatin1(text);
        return 0;
    };
    const uint64_t size = reader.fileSize();
    uint8_t filePrefix[kQ3RecordSize];
    if (size < kQ3RecordSize || !reader.readDataTo(filePrefix, kQ3RecordSize, 0))
        return fail("I can't read the file prefix");
    if (LittleAt<uint32_t>(filePrefix, 0) != kQ3DBMagic)
        return fail("The file signature is incorrect");
    const uint64_t recorded = LittleAt<uint64_t>(filePrefix, 8);
    const uint64_t directoryOffset = LittleAt<uint64_t>(filePrefix, 16);
    // The order matters: directoryOffset is known not to exceed recorded before it is subtracted,
    // so the difference can't wrap. The file may be longer than recorded, but not shorter.
    if (recorded > size || directoryOffset > recorded || recorded - directoryOffset < kQ3MinimumDirectoryRoom)
        return fail("The file length recorded in the prefix is incorrect");
    uint8_t element[kQ3RecordSize];
    if (!reader.readDataTo(element, kQ3RecordSize, directoryOffset))
        return fail("I can't read the file directory element");
    const uint64_t directoryLength = LittleAt<uint64_t>(element, 12);
    if (LittleAt<uint32_t>(element, 0) != kQ3ElementTag || LittleAt<uint32_t>(element, 4) != kQ3TypeDirectory ||
        LittleAt<uint32_t>(element, 8) != kQ3FormatDirectory || directoryLength % kQ3RecordSize != 0 ||
        !InFile(directoryOffset + kQ3RecordSize, directoryLength, recorded))
        return fail("The file directory element is incorrect");
    std::vector<uint8_t> read;
    try {
        read.resize(directoryLength);
    } catch (const std::bad_alloc &) {
        return fail("Memory allocation failure");
    }
    // An empty directory has nothing to read, and data() of an empty vector may be null.
    if (directoryLength > 0 && !reader.readDataTo(read.data(), directoryLength, directoryOffset + kQ3RecordSize))
        return fail("I can't read the file directory");
    // The outputs are set only from here on, after the last step that can fail, so a failure
    // leaves the caller's values alone.
    entries = std::move(read);
    if (fileLength)
        *fileLength = recorded;
    if (prefix)
        *prefix = QByteArray(reinterpret_cast<const char *>(filePrefix), kQ3RecordSize);
    // A directory of 192 bytes answers 3. An empty one answers 0 like a failure, but leaves error
    // untouched and sets the outputs.
    return directoryLength / kQ3RecordSize;
}

Q3DBEntryFields Q3DBEntryAt(const std::vector<uint8_t> &entries, uint64_t index)
{
    BW_ASSERT((index + 1) * kQ3RecordSize <= entries.size(), "Bad entry index", return {});
    const uint8_t *entry = entries.data() + index * kQ3RecordSize;
    // The fields lie packed at 0, 4 and 12 within the entry; entry 2 starts at byte 128.
    return {LittleAt<uint32_t>(entry, 0), LittleAt<uint64_t>(entry, 4), LittleAt<uint64_t>(entry, 12)};
}

bool Q3DBElementFits(const Q3DBEntryFields &entry, uint64_t fileLength)
{
    // The first test proves that location + 64 neither wraps nor passes fileLength, which the
    // second one builds on.
    return InFile(entry.location, kQ3RecordSize, fileLength) &&
           InFile(entry.location + kQ3RecordSize, entry.dataLength, fileLength);
}

QByteArray _CopyQ3DBData(BWFileReader &reader, const Q3DBEntryFields &entry, uint64_t fileLength)
{
    if (!Q3DBElementFits(entry, fileLength))
        return QByteArray();
    // The recorded length has been checked above; ReadBytes holds the range against the file's
    // real size as well.
    return ReadBytes(reader, entry.location + kQ3RecordSize, entry.dataLength, reader.fileSize());
}

// Defined here because the header only declares BWFileReader, and a unique_ptr needs the whole
// type to delete it.
CompoundFileContext::CompoundFileContext() = default;
CompoundFileContext::~CompoundFileContext() = default;

std::unique_ptr<CompoundFileContext> OpenCompoundFile(const QString &path)
{
    auto context = std::make_unique<CompoundFileContext>();
    context->reader = BWFileReader::create(path);
    if (!context->reader)
        return nullptr;
    BWFileReader &reader = *context->reader;
    context->fileSize = reader.fileSize();
    uint8_t header[kCompoundHeaderSize];
    if (context->fileSize < kCompoundMinimumFileSize || !reader.readDataTo(header, kCompoundHeaderSize, 0))
        return nullptr;
    context->stringCount = LittleAt<uint32_t>(header, 8);
    context->nodeCount = LittleAt<uint32_t>(header, 12);
    const uint64_t stringTable = LittleAt<uint64_t>(header, 16);
    const uint64_t nodeTable = LittleAt<uint64_t>(header, 24);
    if (LittleAt<uint32_t>(header, 0) != kCompoundMagic ||
        LittleAt<uint16_t>(header, 4) >= kCompoundFirstRefusedVersion ||
        context->stringCount < kCompoundMinimumStrings || context->nodeCount < kCompoundMinimumNodes ||
        stringTable >= context->fileSize || nodeTable >= context->fileSize)
        return nullptr;
    // Both tables must lie within the file before room is made for them, so
    // that counts from a damaged header cost no more than the file's size.
    const uint64_t offsetsLength = (uint64_t(context->stringCount) + 1) * sizeof(uint64_t);
    const uint64_t nodesLength = uint64_t(context->nodeCount) * kCompoundNodeSize;
    const QByteArray offsets = ReadBytes(reader, stringTable, offsetsLength, context->fileSize);
    const QByteArray nodes = ReadBytes(reader, nodeTable, nodesLength, context->fileSize);
    if (offsets.isNull() || nodes.isNull())
        return nullptr;
    // One offset more than there are strings, as string i runs from offset i to offset i + 1. The
    // sum is made in size_t so that the largest 32-bit count doesn't wrap to 0 where size_t is
    // wider.
    context->stringOffsets.resize(context->stringCount + size_t(1));
    for (size_t index = 0; index < context->stringOffsets.size(); ++index)
        context->stringOffsets[index] =
            LittleAt<uint64_t>(reinterpret_cast<const uint8_t *>(offsets.constData()), index * sizeof(uint64_t));
    context->nodes.assign(nodes.cbegin(), nodes.cend());
    return context;
}

uint32_t FirstCompoundChild(const CompoundFileContext &context, uint32_t parent, QString &name, bool &isFolder)
{
    BW_ASSERT(parent < context.nodeCount, "Bad parent index", return 0);
    const uint8_t *node = NodeAt(context, parent);
    BW_ASSERT(IsFolderNode(node), "Requesting children of file node", return 0);
    return Found(context, uint32_t(LittleAt<uint64_t>(node, 8)), name, isFolder);
}

// Follows the one link at offset 32 and doesn't notice a chain that comes back on itself: a caller
// that loops must bound its steps, for instance by nodeCount.
uint32_t NextCompoundSibling(const CompoundFileContext &context, uint32_t node, QString &name, bool &isFolder)
{
    BW_ASSERT(node < context.nodeCount, "Bad sibling index", return 0);
    return Found(context, LittleAt<uint32_t>(NodeAt(context, node), 32), name, isFolder);
}

QByteArray CopyCompoundFileData(const CompoundFileContext &context, uint32_t index)
{
    BW_ASSERT(index < context.nodeCount, "Bad node index", return QByteArray());
    const uint8_t *node = NodeAt(context, index);
    // A folder keeps the index of its first child where a file keeps its data length, so its
    // fields must not be read as a range.
    BW_ASSERT(!IsFolderNode(node), "Requesting data of folder node", return QByteArray());
    return ReadBytes(*context.reader, LittleAt<uint64_t>(node, 0), LittleAt<uint64_t>(node, 8), context.fileSize);
}

QString _ExtractString(const CompoundFileContext &context, uint32_t index)
{
    // Below stringCount, index + 1 is still a valid place in stringOffsets, even for the last
    // string.
    if (index >= context.stringCount)
        return QString();
    const uint64_t start = context.stringOffsets[index];
    const uint64_t end = context.stringOffsets[index + size_t(1)];
    // Offsets out of order would make end - start wrap to a huge length.
    if (end < start)
        return QString();
    const QByteArray bytes = ReadBytes(*context.reader, start, end - start, context.fileSize);
    if (bytes.isNull())
        return QString();
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    // Asked after the conversion into text, which is what finds the errors. Bad bytes make the
    // name null instead of leaving replacement characters in it.
    if (decoder.hasError())
        return QString();
    // An empty name is still a name.
    if (text.isNull())
        text = QStringLiteral("");
    return text;
}
