/*
 * Elements are stored as a fixed-size prefix record, optional extension bytes and then the data,
 * written at a running file offset while a matching entry goes into the caller's directory. The
 * overloads for a buffer writer and a file writer lead to the same templates. Reading goes the
 * other way: the file prefix gives the directory's place, the directory gives each element's
 * place, and lengths are tested against the file before memory is requested for them. Directory
 * and offset belong to the caller and have to be carried from one write to the next.
 */
#include "Core/Q3DB.h"

#include "BWArray.h"
#include "BWFileReader.h"
#include "BWFileReaderWriter.h"
#include "BWFileWriter.h"
#include "BWWriteBuffer.h"
#include "BWXmlDecoder.h"
#include "bwLog.h"
#include "bwMemory.h"
#include "bwStrings.h"

// Writing single elements and reading the directory and the notebook's own
// elements without a file controller.

namespace {

// The text as UTF-8 without a terminating NUL; 14 for an empty text or one
// that cannot be encoded (one with a lone surrogate).
std::optional<QByteArray> CopyUtf8String(const QString &string, FileErrorCode &error)
{
    // Surrogates are checked before encoding because toUtf8 reports no error for a lone one. The
    // units D83D DE00 pass as a pair and become four bytes; D83D by itself ends the loop with
    // encodable false.
    bool encodable = !string.isEmpty();
    for (qsizetype index = 0; encodable && index < string.size(); ++index) {
        const QChar unit = string[index];
        if (unit.isHighSurrogate() && index + 1 < string.size() && string[index + 1].isLowSurrogate())
            ++index;
        else if (unit.isSurrogate())
            encodable = false;
    }
    if (!encodable) {
        error = kFileErrorCantEncodeText;
        return std::nullopt;
    }
    return string.toUtf8();
}

// Adds the element's entry, then writes prefix, extension bytes and data.
template <typename Writer>
FileErrorCode WriteElement(const QByteArray &data, const QString &guid, uint32_t type, uint32_t format,
                           const QByteArray &extension, uint32_t modificationTime, BWArray &directory, Writer &writer,
                           uint64_t &fileOffset)
{
    Q3DBElementPrefix prefix;
    prefix.type = type;
    prefix.format = format;
    prefix.dataLength = uint64_t(data.size());
    prefix.modificationTime = modificationTime;
    prefix.guid = guid.toLatin1();

    Q3DBDirectoryEntry entry;
    entry.type = type;
    // The entry points at the prefix record, not at the data; readers add kQ3RecordSize to get
    // past it.
    entry.location = fileOffset;
    entry.dataLength = prefix.dataLength;
    // The cast loses nothing: WriteData refuses extensions above 65,535 bytes and WriteString
    // passes none.
    entry.extensionLength = uint16_t(extension.size());
    entry.guid = prefix.guid;
    uint8_t record[kQ3RecordSize];
    entry.pack(record);
    // The entry goes in first, so an array that cannot grow stops the element before any byte is
    // written. It also has to happen before the record buffer is reused for the prefix.
    if (directory.addEntry(record) == kBWNotFound)
        return kFileErrorNoMemory;

    prefix.pack(record);
    // A local offset runs through the writes, and the caller's fileOffset changes only once they
    // have succeeded. With 3 extension bytes and 10 data bytes it ends kQ3RecordSize + 13 further
    // on.
    uint64_t offset = fileOffset;
    if (!writer.writeData(record, kQ3RecordSize, offset))
        return writer.error();
    offset += kQ3RecordSize;
    if (!extension.isEmpty() && !writer.writeData(extension.constData(), uint64_t(extension.size()), offset))
        return writer.error();
    offset += uint64_t(extension.size());
    if (!data.isEmpty() && !writer.writeData(data.constData(), uint64_t(data.size()), offset))
        return writer.error();
    fileOffset = offset + uint64_t(data.size());
    return 0;
}

// Both checks come before WriteElement, so a bad GUID or an unencodable text leaves directory,
// writer and offset untouched. An empty string is an error here, whereas WriteData accepts empty
// data.
template <typename Writer>
FileErrorCode WriteString(const QString &string, const QString &guid, uint32_t type, uint32_t format,
                          BWArray &directory, Writer &writer, uint64_t &fileOffset)
{
    // An element without a usable GUID could never be found again.
    if (!IsValidQ3DBGuid(guid))
        return kFileErrorUnidentified;
    FileErrorCode error = 0;
    const std::optional<QByteArray> bytes = CopyUtf8String(string, error);
    if (!bytes)
        return error;
    return WriteElement(*bytes, guid, type, format, QByteArray(), 0, directory, writer, fileOffset);
}

// The extension is kept only for kQ3FormatUnknown; with another format the argument is ignored and
// the element gets no extension bytes.
template <typename Writer>
FileErrorCode WriteData(const QByteArray &data, const QString &guid, uint32_t type, uint32_t format,
                        const QString &extension, uint32_t modificationTime, BWArray &directory, Writer &writer,
                        uint64_t &fileOffset)
{
    if (!IsValidQ3DBGuid(guid))
        return kFileErrorUnidentified;
    QByteArray extensionBytes;
    if (format == kQ3FormatUnknown) {
        extensionBytes = extension.toUtf8();
        // The entry counts the extension in 16 bits.
        if (uint64_t(extensionBytes.size()) > UINT16_MAX)
            return kFileErrorCantEncodeText;
    }
    return WriteElement(data, guid, type, format, extensionBytes, modificationTime, directory, writer, fileOffset);
}

// The data of an element without extension bytes (the notebook record, the
// preview), once its block is known to lie in the file.
std::optional<QByteArray> CopyFileData(BWFileReader &reader, const Q3DBDirectoryEntry &entry, uint64_t limit)
{
    // The bounds test has to precede the allocation, since a damaged entry could otherwise ask for
    // any size. The second test keeps the conversion to the signed qsizetype from turning
    // negative.
    if (!Q3DBEntryInBounds(entry, limit) || entry.dataLength > uint64_t(std::numeric_limits<qsizetype>::max()))
        return std::nullopt;
    QByteArray data;
    try {
        data.resize(qsizetype(entry.dataLength));
    } catch (const std::bad_alloc &) {
        LogString("Allocation failed for %llu bytes.", static_cast<unsigned long long>(entry.dataLength));
        return std::nullopt;
    }
    // The data begins right after the prefix record, which holds only as long as the element has
    // no extension bytes.
    if (!reader.readDataTo(data.data(), entry.dataLength, entry.location + kQ3RecordSize))
        return std::nullopt;
    return data;
}

} // namespace

// The templates are local to this source file, so each writer type gets an overload that
// instantiates them.
FileErrorCode WriteQ3DBStringElement(const QString &string, const QString &guid, uint32_t type, uint32_t format,
                                     BWArray &directory, BWWriteBuffer &writer, uint64_t &fileOffset)
{
    return WriteString(string, guid, type, format, directory, writer, fileOffset);
}

FileErrorCode WriteQ3DBStringElement(const QString &string, const QString &guid, uint32_t type, uint32_t format,
                                     BWArray &directory, BWFileWriter &writer, uint64_t &fileOffset)
{
    return WriteString(string, guid, type, format, directory, writer, fileOffset);
}

FileErrorCode WriteQ3DBDataElement(const QByteArray &data, const QString &guid, uint32_t type, uint32_t format,
                                   const QString &extension, uint32_t modificationTime, BWArray &directory,
                                   BWWriteBuffer &writer, uint64_t &fileOffset)
{
    return WriteData(data, guid, type, format, extension, modificationTime, directory, writer, fileOffset);
}

FileErrorCode WriteQ3DBDataElement(const QByteArray &data, const QString &guid, uint32_t type, uint32_t format,
                                   const QString &extension, uint32_t modificationTime, BWArray &directory,
                                   BWFileWriter &writer, uint64_t &fileOffset)
{
    return WriteData(data, guid, type, format, extension, modificationTime, directory, writer, fileOffset);
}

// Reads the directory's own prefix record, checks that it describes a directory, then loads the
// entries in one block. A place or length that does not fit gives kFileErrorDamaged, while a
// failed read passes on the reader's error. The entries are not checked here; CopyFileData tests
// an entry before following it.
std::optional<Q3DBDirectoryData> ReadQ3DBDirectory(BWFileReader &reader, const Q3DBFilePrefix &prefix,
                                                   FileErrorCode &error)
{
    const uint64_t fileSize = reader.fileSize();
    // The size is tested first because fileSize - kQ3RecordSize would wrap around in a smaller
    // file. Subtracting here, rather than adding to the offset, keeps a huge directoryOffset from
    // overflowing, and start below cannot overflow either.
    if (fileSize < kQ3RecordSize || prefix.directoryOffset > fileSize - kQ3RecordSize) {
        error = kFileErrorDamaged;
        return std::nullopt;
    }
    uint8_t record[kQ3RecordSize];
    if (!reader.readDataTo(record, kQ3RecordSize, prefix.directoryOffset)) {
        error = reader.error();
        return std::nullopt;
    }
    const Q3DBElementPrefix element = Q3DBElementPrefix::unpack(record);
    if (element.tag != kQ3ElementTag || element.type != kQ3TypeDirectory || element.format != kQ3FormatDirectory) {
        error = kFileErrorDamaged;
        return std::nullopt;
    }
    // The entries must end within the committed part and within the file, so
    // that a damaged length never asks for more memory than the file holds.
    const uint64_t start = prefix.directoryOffset + kQ3RecordSize;
    uint64_t end = 0;
    // The length must be whole records, since entries are addressed in steps of kQ3RecordSize;
    // three records and one byte are refused. A length near 2^64 is caught by the overflow test
    // before end is compared.
    if (element.dataLength % kQ3RecordSize != 0 || __builtin_add_overflow(start, element.dataLength, &end) ||
        end > prefix.logicalSize || end > fileSize) {
        error = kFileErrorDamaged;
        return std::nullopt;
    }
    Q3DBDirectoryData directory;
    directory.length = element.dataLength;
    // At least one byte is requested, so that an empty directory is not mistaken for a failed
    // allocation.
    directory.entries.reset(static_cast<uint8_t *>(AllocateMemory(std::max<uint64_t>(element.dataLength, 1))));
    if (!directory.entries) {
        error = kFileErrorNoMemory;
        return std::nullopt;
    }
    if (element.dataLength > 0 && !reader.readDataTo(directory.entries.get(), element.dataLength, start)) {
        error = reader.error();
        return std::nullopt;
    }
    error = 0;
    return directory;
}

// Fills the result step by step and returns what it has at the first obstacle, so callers must
// test each field. A file with a damaged directory still yields the master flag and GUID.
Q3DBNotebookInfo ExtractNotebookInfo(const QString &path, bool wantNotebookXml, bool wantPreview)
{
    Q3DBNotebookInfo info;
    const std::unique_ptr<BWFileReader> reader = BWFileReader::create(path);
    uint8_t record[kQ3RecordSize];
    if (!reader || reader->fileSize() < kQ3RecordSize || !reader->readDataTo(record, kQ3RecordSize, 0))
        return info;
    const Q3DBFilePrefix prefix = Q3DBFilePrefix::unpack(record);
    if (prefix.magic != kQ3DBMagic)
        return info;
    info.master = prefix.masterFlag != 0;
    info.guid = prefix.guid.isEmpty() ? guidString() : QString::fromLatin1(prefix.guid);
    if (!wantNotebookXml && !wantPreview)
        return info;

    FileErrorCode error = 0;
    const std::optional<Q3DBDirectoryData> directory = ReadQ3DBDirectory(*reader, prefix, error);
    if (!directory)
        return info;
    const uint64_t limit = std::min(prefix.logicalSize, reader->fileSize());
    if (wantNotebookXml) {
        // An empty directory has no record to unpack, so a default entry stands in for it.
        const Q3DBDirectoryEntry first =
            directory->count() > 0 ? Q3DBDirectoryEntry::unpack(directory->entries.get()) : Q3DBDirectoryEntry();
        BW_ASSERT(first.type == kQ3TypeNotebook, "Notebook element not first directory entry", return info);
        if (const std::optional<QByteArray> xml = CopyFileData(*reader, first, limit))
            info.notebookXml = QString::fromUtf8(*xml);
    }
    if (wantPreview) {
        // The first preview entry decides: the search ends there even when its data cannot be
        // copied.
        for (uint64_t index = 0; index < directory->count(); ++index) {
            const Q3DBDirectoryEntry entry =
                Q3DBDirectoryEntry::unpack(directory->entries.get() + index * kQ3RecordSize);
            if (entry.type == kQ3TypePreview) {
                info.preview = CopyFileData(*reader, entry, limit);
                break;
            }
        }
    }
    return info;
}

// Returns the GUID, or none when the file cannot be read or lacks the magic number. Both outputs
// are optional and are written only when their value was found, so callers should set defaults
// beforehand.
std::optional<QString> GuidForQ3DB(const QString &path, bool *master, QString *name)
{
    const Q3DBNotebookInfo info = ExtractNotebookInfo(path, name != nullptr, false);
    if (master && info.master)
        *master = *info.master;
    // The tags are searched in the still escaped text and only the part between them is decoded.
    // Decoding first could turn an escaped "<" within a name into markup.
    TagRange content;
    if (name && info.notebookXml &&
        GetTagRange(*info.notebookXml, QStringLiteral("<name>"), QStringLiteral("</name>"), &content, nullptr))
        *name = BWXmlDecoder::decodeEscapes(info.notebookXml->mid(content.location, content.length));
    return info.guid;
}
