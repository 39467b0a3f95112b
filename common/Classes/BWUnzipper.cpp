/*
 * Opens a zip archive, finds its directory from the end record and hands out single members,
 * checking length and CRC-32 on the way. Opening yields the directory's offset and entry count;
 * the first call that needs an entry parses the directory once into memory, and later calls by
 * index use that copy. A member's data is located through its local header and then passed to a
 * sink in pieces, either as stored or through zlib; the in-memory copy is simply a sink that
 * appends. Header fields are read through small cached blocks, while member pieces bypass the
 * cache.
 */
#include "BWUnzipper.h"

#include "FileItems.h"
#include "bwFileTransfer.h"
#include "bwPathStrings.h"
#include "bwTextEncoding.h"

// next_in takes const bytes.
#define ZLIB_CONST
#include <zlib.h>

#include <algorithm>
#include <limits>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uint64_t kReadCacheBlockSize = 512;
// Ranges longer than this are read straight from the file, not through the cache.
constexpr uint64_t kCachedReadLimit = 2 * kReadCacheBlockSize;
// The end record is 22 bytes plus a comment of at most 65,535, so it begins no more than 65,557
// bytes before the end of a well-formed archive; the limit leaves a little room beyond that.
constexpr uint64_t kEndRecordSearch = 66000;
// Signatures are compared as little-endian words: the bytes 50 4B 05 06 in the file read as
// 0x06054b50.
constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr uint32_t kZip64EndSignature = 0x06064b50;
constexpr uint32_t kDirectorySignature = 0x02014b50;
constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr uint32_t kMethodStore = 0;
constexpr uint32_t kMethodDeflate = 8;
// The fixed part of a directory record and, below, of a local header; the variable-length name and
// extra field follow each.
constexpr uint64_t kDirectoryRecordSize = 46;
constexpr uint64_t kLocalHeaderSize = 30;
constexpr size_t kPieceSize = 65536;

// a + b, or none when it does not fit in 64 bits.
std::optional<uint64_t> CheckedSum(uint64_t a, uint64_t b)
{
    // Offsets and sizes taken from an archive can be any 64-bit value. Without this check
    // 0xFFFFFFFFFFFFFFFF + 30 would wrap to 29 and pass a comparison with the file's length.
    uint64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return std::nullopt;
    return sum;
}

// Windows Latin-1 leaves five bytes undefined, which the text library reads
// as control characters all the same.
bool IsWindowsLatin1(const QByteArray &bytes)
{
    return std::none_of(bytes.begin(), bytes.end(), [](char byte) {
        const uint8_t value = uint8_t(byte);
        return value == 0x81 || value == 0x8D || value == 0x8F || value == 0x90 || value == 0x9D;
    });
}

// The entry name: UTF-8 when the bytes are valid UTF-8 (the file system's own
// form here), else Windows Latin-1, else Mac Roman, which reads any bytes.
QString DecodeEntryName(const QByteArray &bytes)
{
    if (std::optional<QString> name = DecodeText(bytes, TextEncoding::UTF8))
        return *name;
    // A byte such as 0x81 means nothing in Windows Latin-1 but is a letter in Mac Roman, so a name
    // that holds one skips this step.
    if (IsWindowsLatin1(bytes)) {
        if (std::optional<QString> name = DecodeText(bytes, TextEncoding::WindowsLatin1))
            return *name;
    }
    return DecodeText(bytes, TextEncoding::MacRoman).value_or(QString());
}

} // namespace

BWUnzipper::BWUnzipper(int descriptor) : m_fileHandle(descriptor) {}

BWUnzipper::~BWUnzipper()
{
    // The reader owns its descriptor from construction on, so the failing returns in initWithFile
    // that come after it was made need no close of their own.
    if (m_fileHandle >= 0)
        close(m_fileHandle);
}

std::unique_ptr<BWUnzipper> BWUnzipper::initWithFile(const QString &path)
{
    const std::optional<QByteArray> name = platform::FileSystemRepresentation(path);
    if (!name)
        return nullptr;
    const int descriptor = OpenRegularFileForReading(name->constData());
    if (descriptor < 0)
        return nullptr;
    std::unique_ptr<BWUnzipper> reader(new BWUnzipper(descriptor));
    struct stat status;
    if (fstat(descriptor, &status) != 0 || status.st_size <= 0)
        return nullptr;
    // Must be set before readEndRecord: every read is checked against this length, and with the
    // initial 0 each would fail.
    reader->m_fileLength = uint64_t(status.st_size);
    if (!reader->readEndRecord())
        return nullptr;
    return reader;
}

bool BWUnzipper::readEndRecord()
{
    // The bytes "PK" read as a little-endian 16-bit value.
    if (shortWordFromFile(0) != 0x4B50)
        return false;
    uint64_t endRecord = 0;
    // Searches backwards one byte at a time, so the match nearest the file's end wins. The
    // four-byte reads mostly hit cached blocks, which keeps up to 66,000 steps cheap. Offset 0 is
    // never tried, which lets 0 stand for "not found" below.
    for (uint64_t back = 20; back < kEndRecordSearch && back < m_fileLength; ++back) {
        if (wordFromFile(m_fileLength - back) == kEndSignature) {
            endRecord = m_fileLength - back;
            break;
        }
    }
    if (endRecord == 0)
        return false;
    m_endRecordOffset = endRecord;
    m_entryCount = shortWordFromFile(endRecord + 10);
    m_directoryStart = wordFromFile(endRecord + 16);
    // The classic record's maximum values send the reader to the Zip64 record;
    // without one they are meant as they stand (an archive of exactly 65,535
    // entries).
    if ((m_entryCount == 0xFFFF || m_directoryStart == 0xFFFFFFFF) && endRecord >= 20 &&
        wordFromFile(endRecord - 20) == kZip64LocatorSignature) {
        // The Zip64 locator is 20 bytes long and directly precedes the classic end record; its
        // 64-bit field at byte 8 gives the offset of the Zip64 end record.
        const uint64_t zip64End = longWordFromFile(endRecord - 20 + 8);
        if (wordFromFile(zip64End) != kZip64EndSignature)
            return false;
        // Each value is replaced only when its classic field is at the maximum; the other keeps
        // what the classic record says.
        if (m_entryCount == 0xFFFF)
            m_entryCount = longWordFromFile(zip64End + 32);
        if (m_directoryStart == 0xFFFFFFFF)
            m_directoryStart = longWordFromFile(zip64End + 48);
    }
    // A directory start below the file length also keeps the subtraction in ensureDirectoryExists
    // from wrapping.
    return m_entryCount != 0 && m_directoryStart != 0 && m_directoryStart < m_fileLength;
}

uint64_t BWUnzipper::numberOfFiles()
{
    ensureDirectoryExists();
    return m_entryCount;
}

std::optional<QString> BWUnzipper::filePathAtIndex(uint64_t index)
{
    ensureDirectoryExists();
    if (index >= m_directory->size())
        return std::nullopt;
    return (*m_directory)[index].path;
}

void BWUnzipper::ensureDirectoryExists()
{
    if (m_directory)
        return;
    // Made before parsing, so the directory is parsed at most once: after a bad first record it
    // stays empty and later calls return at once.
    m_directory.emplace();
    uint64_t offset = m_directoryStart;
    // Each record takes at least 46 bytes: a count beyond that is a lie.
    const uint64_t plausible = (m_fileLength - m_directoryStart) / kDirectoryRecordSize;
    // With a directory start of 1,000 in a file of 1,460 bytes, at most 460 / 46 = 10 records are
    // tried, even if the end record claims 65,535.
    const uint64_t count = std::min(m_entryCount, plausible);
    for (uint64_t i = 0; i < count; ++i) {
        Entry entry;
        uint64_t next = 0;
        std::optional<QString> path = copyDirectoryEntry(offset, &next, &entry.header);
        // The first invalid record ends the list, as the next offset is known only from a valid
        // one. The entries before it stay usable.
        if (!path)
            break;
        entry.path = std::move(*path);
        m_directory->push_back(std::move(entry));
        offset = next;
    }
    // The claimed count gives way to the number of records actually read, so numberOfFiles agrees
    // with the indexes the other methods accept.
    m_entryCount = m_directory->size();
}

// Checks the fixed 46 bytes first, then the name's range, and only then reads the fields. The
// strict comparisons with the file length hold for valid archives because an end record follows
// the directory.
std::optional<QString> BWUnzipper::copyDirectoryEntry(uint64_t offset, uint64_t *nextOffset,
                                                      HeaderAbstract *headerAbstract)
{
    const std::optional<uint64_t> fixedEnd = CheckedSum(offset, kDirectoryRecordSize);
    if (offset < m_directoryStart || offset >= m_fileLength || !fixedEnd || *fixedEnd >= m_fileLength ||
        *fixedEnd <= m_directoryStart || wordFromFile(offset) != kDirectorySignature)
        return std::nullopt;
    const uint64_t nameLength = shortWordFromFile(offset + 28);
    const uint64_t extraLength = shortWordFromFile(offset + 30);
    const uint64_t commentLength = shortWordFromFile(offset + 32);
    const uint64_t nameEnd = *fixedEnd + nameLength;
    if (nameEnd <= m_directoryStart || nameEnd >= m_fileLength)
        return std::nullopt;

    HeaderAbstract header;
    header.versionMadeBy = shortWordFromFile(offset + 4);
    header.flags = shortWordFromFile(offset + 8);
    // The file stores the time at byte 12 and the date at byte 14. Date 0x5A21 and time 0x6000
    // give 0x5A216000, so later dates compare greater.
    header.dosDateTime = (uint32_t(shortWordFromFile(offset + 14)) << 16) | shortWordFromFile(offset + 12);
    header.externalAttributes = wordFromFile(offset + 38);
    header.method = shortWordFromFile(offset + 10);
    header.crc32 = wordFromFile(offset + 16);
    header.compressedSize = wordFromFile(offset + 20);
    header.uncompressedSize = wordFromFile(offset + 24);
    header.localHeaderOffset = wordFromFile(offset + 42);
    if (header.compressedSize == 0xFFFFFFFF || header.uncompressedSize == 0xFFFFFFFF ||
        header.localHeaderOffset == 0xFFFFFFFF) {
        // The Zip64 field holds, in this order, only the values whose 32-bit
        // fields are at their maximum.
        bool found = false;
        uint64_t field = nameEnd;
        const uint64_t extraEnd = nameEnd + extraLength;
        // Walks the extra fields, each a 2-byte id, a 2-byte size and its data. Every step
        // advances by at least 4 bytes, so the loop ends even when sizes are 0 or reads past the
        // file's end give 0.
        while (!found && field + 4 <= extraEnd) {
            const uint64_t id = shortWordFromFile(field);
            const uint64_t size = shortWordFromFile(field + 2);
            const uint64_t data = field + 4;
            if (id == 1) {
                uint64_t value = data;
                const uint64_t dataEnd = std::min(data + size, extraEnd);
                // Leaves a value that is not at the 32-bit maximum alone, without consuming bytes.
                // If only the local header offset is at its maximum, the field's first 8 bytes are
                // that offset. A field too short for a value it must supply makes the whole record
                // invalid.
                auto take = [&](uint64_t &target) {
                    if (target != 0xFFFFFFFF)
                        return true;
                    if (value + 8 > dataEnd)
                        return false;
                    target = longWordFromFile(value);
                    value += 8;
                    return true;
                };
                if (!take(header.uncompressedSize) || !take(header.compressedSize) ||
                    !take(header.localHeaderOffset))
                    return std::nullopt;
                found = true;
            }
            field = data + size;
        }
        if (!found)
            return std::nullopt;
    }
    // The local header lies before the directory (checked on the 64-bit value,
    // so that Zip64 records of small archives pass).
    if (header.localHeaderOffset >= m_directoryStart)
        return std::nullopt;
    // Written before the name is read, so a caller must ignore it when the result is none.
    if (headerAbstract)
        *headerAbstract = header;

    QString name;
    // An empty name is still a valid record and gives an empty string, not none, so the entries
    // after it are still read.
    if (nameLength > 0) {
        const std::optional<QByteArray> bytes = copyDataFromFile(*fixedEnd, nameLength);
        if (!bytes)
            return std::nullopt;
        name = DecodeEntryName(*bytes);
    }
    // The sum may pass the file's end; the next call then rejects the offset.
    if (nextOffset)
        *nextOffset = nameEnd + extraLength + commentLength;
    return name;
}

std::optional<QString> BWUnzipper::findFileOfType(const QString &extension)
{
    ensureDirectoryExists();
    for (const Entry &entry : *m_directory) {
        if (pathExtension(entry.path) == extension)
            return entry.path;
    }
    return std::nullopt;
}

std::optional<BWUnzipper::HeaderAbstract> BWUnzipper::headerAtIndex(uint64_t index)
{
    ensureDirectoryExists();
    if (index >= m_directory->size())
        return std::nullopt;
    return (*m_directory)[index].header;
}

// The local header has its own name and extra lengths, which may differ from the directory's, so
// the data start must be worked out from them: a header at 0 with an 8-byte name and 28 extra
// bytes puts the data at 30 + 8 + 28 = 66. Sizes come from the directory. A method that differs
// between the two headers rejects the member.
std::optional<uint64_t> BWUnzipper::memberDataStart(const HeaderAbstract &header)
{
    const uint64_t h = header.localHeaderOffset;
    const std::optional<uint64_t> fixedEnd = CheckedSum(h, kLocalHeaderSize);
    if (h >= m_fileLength || !fixedEnd || *fixedEnd >= m_fileLength)
        return std::nullopt;
    if (wordFromFile(h) != kLocalSignature || shortWordFromFile(h + 8) != header.method)
        return std::nullopt;
    const uint64_t dataStart = *fixedEnd + shortWordFromFile(h + 26) + shortWordFromFile(h + 28);
    const std::optional<uint64_t> dataEnd = CheckedSum(dataStart, header.compressedSize);
    if (dataStart >= m_fileLength || !dataEnd || *dataEnd >= m_fileLength)
        return std::nullopt;
    return dataStart;
}

std::optional<std::pair<uint64_t, uint64_t>> BWUnzipper::memberExtent(uint64_t index)
{
    const std::optional<HeaderAbstract> header = headerAtIndex(index);
    const std::optional<uint64_t> dataStart = header ? memberDataStart(*header) : std::nullopt;
    if (!dataStart)
        return std::nullopt;
    // The end is exclusive, and memberDataStart has already shown that this sum does not overflow.
    return std::make_pair(header->localHeaderOffset, *dataStart + header->compressedSize);
}

std::optional<QByteArray> BWUnzipper::copyDataOfFileAtIndex(uint64_t index)
{
    const std::optional<HeaderAbstract> header = headerAtIndex(index);
    if (!header || header->compressedSize == 0 || header->uncompressedSize == 0)
        return std::nullopt;
    // A deflated member expanding 64 times or more is not believed; a stored
    // one is as long as its data. Either way the data must lie in the file
    // before room is made for the member.
    const bool believable = header->method == kMethodDeflate
                                ? (header->uncompressedSize >> 6) < header->compressedSize
                                : header->method == kMethodStore &&
                                      header->uncompressedSize == header->compressedSize;
    if (!believable || !memberDataStart(*header) ||
        header->uncompressedSize > uint64_t(std::numeric_limits<qsizetype>::max()))
        return std::nullopt;
    QByteArray data;
    try {
        // Reserves the stated size once; writeFileAtIndex never delivers more than that, so the
        // appends need not grow the array.
        data.reserve(qsizetype(header->uncompressedSize));
        const bool read = writeFileAtIndex(index, [&](const char *bytes, size_t count) {
            data.append(bytes, qsizetype(count));
            return true;
        });
        if (!read)
            return std::nullopt;
    } catch (const std::bad_alloc &) {
        return std::nullopt;
    }
    return data;
}

// The pieces lie in a buffer the reader reuses, so a sink must copy what it wants to keep and must
// not read another member through the same reader while it runs.
bool BWUnzipper::writeFileAtIndex(uint64_t index, const Sink &sink)
{
    const std::optional<HeaderAbstract> header = headerAtIndex(index);
    // Bit 0 of the flags marks an encrypted member.
    if (!header || (header->flags & 1) != 0)
        return false;
    const std::optional<uint64_t> dataStart = memberDataStart(*header);
    if (!dataStart)
        return false;
    if (header->method == kMethodDeflate)
        return inflateMember(*dataStart, *header, sink);
    if (header->method != kMethodStore || header->uncompressedSize != header->compressedSize)
        return false;
    char *buffer = readBuffer();
    uLong crc = crc32(0, nullptr, 0);
    // A member of 150,000 bytes goes out as 65,536, 65,536 and 18,928. An empty one skips the
    // loop, gives the sink nothing and passes only if its stated CRC-32 is 0.
    for (uint64_t done = 0; done < header->compressedSize;) {
        const uint64_t count = std::min<uint64_t>(kPieceSize, header->compressedSize - done);
        if (ReadFully(m_fileHandle, buffer, count, *dataStart + done) != 0)
            return false;
        crc = crc32_z(crc, reinterpret_cast<const Bytef *>(buffer), size_t(count));
        if (!sink(buffer, size_t(count)))
            return false;
        done += count;
    }
    return crc == header->crc32;
}

bool BWUnzipper::inflateMember(uint64_t dataStart, const HeaderAbstract &header, const Sink &sink)
{
    z_stream stream{};
    // Negative window bits select raw deflate: zip members carry no zlib header or trailer, so the
    // CRC-32 must be kept here.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return false;
    char *input = readBuffer();
    char *output = inflateBuffer();
    uint64_t read = 0;
    uint64_t produced = 0;
    uLong crc = crc32(0, nullptr, 0);
    int status = Z_OK;
    bool success = true;
    // Each call that answers Z_OK made progress; a stream that cannot go on
    // (input used up before its end) answers Z_BUF_ERROR.
    while (success && status == Z_OK) {
        // Refills only once zlib has used up the previous piece, since reading into the buffer
        // earlier would overwrite input still pending.
        if (stream.avail_in == 0 && read < header.compressedSize) {
            const uint64_t count = std::min<uint64_t>(kPieceSize, header.compressedSize - read);
            success = ReadFully(m_fileHandle, input, count, dataStart + read) == 0;
            stream.next_in = reinterpret_cast<const Bytef *>(input);
            stream.avail_in = uInt(count);
            read += count;
        }
        stream.next_out = reinterpret_cast<Bytef *>(output);
        stream.avail_out = uInt(kPieceSize);
        // After a failed read inflate is not called; the output space is then untouched, the count
        // below is 0 and the loop ends.
        status = success ? inflate(&stream, Z_NO_FLUSH) : Z_DATA_ERROR;
        const uint64_t count = kPieceSize - stream.avail_out;
        produced += count;
        // Never more than the directory states: a member that says little and
        // inflates to much is a damaged one.
        if (produced > header.uncompressedSize)
            success = false;
        if (success && count > 0) {
            crc = crc32_z(crc, reinterpret_cast<const Bytef *>(output), size_t(count));
            success = sink(output, size_t(count));
        }
    }
    inflateEnd(&stream);
    // All four conditions are needed: a cut-off stream may have produced plausible bytes without
    // reaching its end, and a complete one may still have the wrong length or contents.
    return success && status == Z_STREAM_END && produced == header.uncompressedSize && crc == header.crc32;
}

char *BWUnzipper::readBuffer()
{
    // One allocation serves both halves: the first takes bytes from the file, the second takes
    // inflated output. It is kept for later members.
    if (!m_pieces)
        m_pieces.reset(new char[2 * kPieceSize]);
    return m_pieces.get();
}

char *BWUnzipper::inflateBuffer()
{
    return readBuffer() + kPieceSize;
}

const QByteArray *BWUnzipper::readFileBlock(uint64_t offset, uint64_t *startOffset, uint64_t *endOffset)
{
    if (offset >= m_fileLength)
        return nullptr;
    // Offset 1,300 falls in the block starting at 1,024; in a file of 1,400 bytes that last block
    // is cut to 376 bytes.
    const uint64_t start = offset - offset % kReadCacheBlockSize;
    const uint64_t length = std::min(kReadCacheBlockSize, m_fileLength - start);
    auto cached = m_fileBlocks.find(start);
    if (cached == m_fileBlocks.end()) {
        QByteArray block(qsizetype(length), Qt::Uninitialized);
        // A block that fails to read is not cached, so a later call tries again.
        if (ReadFully(m_fileHandle, block.data(), length, start) != 0)
            return nullptr;
        cached = m_fileBlocks.emplace(start, std::move(block)).first;
    }
    if (startOffset)
        *startOffset = start;
    if (endOffset)
        *endOffset = start + length;
    // The pointer stays valid as other blocks are added, because the map does not move its
    // elements and no block is removed.
    return &cached->second;
}

bool BWUnzipper::readDataFromFile(uint64_t offset, uint64_t length, void *destination)
{
    const std::optional<uint64_t> end = CheckedSum(offset, length);
    if (!end || *end > m_fileLength)
        return false;
    if (length > kCachedReadLimit)
        return ReadFully(m_fileHandle, destination, length, offset) == 0;
    auto *out = static_cast<char *>(destination);
    // A range may span blocks: 4 bytes at offset 510 take 2 from the block at 0 and 2 from the one
    // at 512.
    while (offset < *end) {
        uint64_t blockStart = 0;
        uint64_t blockEnd = 0;
        const QByteArray *block = readFileBlock(offset, &blockStart, &blockEnd);
        if (!block)
            return false;
        const uint64_t count = std::min(blockEnd, *end) - offset;
        std::copy_n(block->constData() + (offset - blockStart), count, out);
        out += count;
        offset += count;
    }
    return true;
}

std::optional<QByteArray> BWUnzipper::copyDataFromFile(uint64_t offset, uint64_t length)
{
    const std::optional<uint64_t> end = CheckedSum(offset, length);
    if (!end || *end > m_fileLength || length > uint64_t(std::numeric_limits<qsizetype>::max()))
        return std::nullopt;
    QByteArray data;
    try {
        // The range was checked against the file first, so a false length cannot ask for more
        // memory than the file's own size.
        data.resize(qsizetype(length));
    } catch (const std::bad_alloc &) {
        return std::nullopt;
    }
    if (!readDataFromFile(offset, length, data.data()))
        return std::nullopt;
    return data;
}

uint16_t BWUnzipper::shortWordFromFile(uint64_t offset)
{
    unsigned char bytes[2];
    // The 0 for a failed read matches none of the signatures, so callers that compare one need no
    // separate error check.
    if (!readDataFromFile(offset, sizeof bytes, bytes))
        return 0;
    return uint16_t(bytes[0] | (bytes[1] << 8));
}

uint32_t BWUnzipper::wordFromFile(uint64_t offset)
{
    unsigned char bytes[4];
    if (!readDataFromFile(offset, sizeof bytes, bytes))
        return 0;
    // Each byte is widened before shifting, since a byte of 0x80 or more shifted left by 24 would
    // not fit a signed int.
    return uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) |
           (uint32_t(bytes[3]) << 24);
}

uint64_t BWUnzipper::longWordFromFile(uint64_t offset)
{
    unsigned char bytes[8];
    if (!readDataFromFile(offset, sizeof bytes, bytes))
        return 0;
    uint64_t value = 0;
    // Starts at the last byte, the most significant one, and shifts it up as the lower bytes
    // follow.
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

uint32_t BWUnzipper::_CrcFromBuffer(const void *bytes, uint32_t length)
{
    return uint32_t(crc32(0, static_cast<const Bytef *>(bytes), length));
}
