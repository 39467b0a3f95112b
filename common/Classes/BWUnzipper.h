#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <unordered_map>
#include <vector>

// The library's own reader of zip archives: it reads the central directory
// and hands out single members in memory, never unpacking to disk. Every
// structure is checked against the file's length; deflated members are
// inflated with zlib's raw inflate and handed out only when their length and
// CRC-32 match. Zip64 archives are read (an entry count, a directory offset or
// member sizes too large for the classic records).
//
// Small reads (the end-record search, directory fields) go through 512-byte
// blocks cached for the reader's life; member data is read straight from the
// file, and streamed: the unzipper unpacks members of any size through it.
// A reader belongs to one thread.
class BWUnzipper
{
public:
    // What one central directory record says of its member.
    struct HeaderAbstract {
        uint64_t localHeaderOffset = 0;
        uint64_t uncompressedSize = 0;
        uint64_t compressedSize = 0;
        uint32_t method = 0;
        uint32_t crc32 = 0;
        uint32_t versionMadeBy = 0;      // the host in the high byte
        uint32_t flags = 0;
        uint32_t dosDateTime = 0;        // date in the high half
        uint32_t externalAttributes = 0; // unix permissions and type in the high half
    };

    // Receives a member's bytes piece by piece; false stops the reading.
    using Sink = std::function<bool(const char *bytes, size_t count)>;

    // None when the file is not a usable zip archive: it must be a regular file
    // (a FIFO or a device is refused without blocking), begin with "PK" and
    // have an end record (within 65,999 bytes of its end) that names a
    // directory inside the file and at least one entry.
    static std::unique_ptr<BWUnzipper> initWithFile(const QString &path);
    ~BWUnzipper();
    BWUnzipper(const BWUnzipper &) = delete;
    BWUnzipper &operator=(const BWUnzipper &) = delete;

    // The number of directory records read (the directory is read on first need).
    uint64_t numberOfFiles();
    // The entry's name; none for an index out of range.
    std::optional<QString> filePathAtIndex(uint64_t index);
    // The member's bytes; none when the entry is out of range, empty, damaged,
    // stored with another method than store or deflate, or fails its checks.
    std::optional<QByteArray> copyDataOfFileAtIndex(uint64_t index);
    // Where the entry's local header begins and where its data ends; none when
    // the local header is missing, damaged or its data passes the file's end.
    std::optional<std::pair<uint64_t, uint64_t>> memberExtent(uint64_t index);
    // What the directory says of the entry; none for an index out of range.
    std::optional<HeaderAbstract> headerAtIndex(uint64_t index);
    // Hands the member's bytes to the sink in pieces of at most 64 KiB,
    // inflating a deflated member as it goes; never more than the directory
    // states. False when the member is encrypted, stored with another method
    // than store or deflate, damaged (its length or CRC-32 is not what the
    // directory states; the sink has then seen bytes that do not count), or
    // when the sink refuses a piece.
    bool writeFileAtIndex(uint64_t index, const Sink &sink);
    // The name of the first entry, in directory order, whose extension is the
    // given one exactly (case matters); none when there is none.
    std::optional<QString> findFileOfType(const QString &extension);
    void ensureDirectoryExists();

    // The name of the directory record at the offset, the offset of the next
    // record and, when asked for, what the record says; none when the record is
    // not valid.
    std::optional<QString> copyDirectoryEntry(uint64_t offset, uint64_t *nextOffset,
                                              HeaderAbstract *headerAbstract);

    // Little-endian values at the offset; 0 when they cannot be read.
    uint16_t shortWordFromFile(uint64_t offset);
    uint32_t wordFromFile(uint64_t offset);
    uint64_t longWordFromFile(uint64_t offset);
    // The bytes of the range; none when the range does not lie wholly in the file.
    std::optional<QByteArray> copyDataFromFile(uint64_t offset, uint64_t length);
    bool readDataFromFile(uint64_t offset, uint64_t length, void *destination);
    // The cached block that holds the offset, reading it when needed, with its
    // start and end offsets; null when it cannot be read in full.
    const QByteArray *readFileBlock(uint64_t offset, uint64_t *startOffset, uint64_t *endOffset);

    // The CRC-32 of the bytes (zlib's, from its initial value).
    static uint32_t _CrcFromBuffer(const void *bytes, uint32_t length);

    uint64_t fileLength() const { return m_fileLength; }
    uint64_t directoryStart() const { return m_directoryStart; }
    // Where the classic end record begins.
    uint64_t endRecordOffset() const { return m_endRecordOffset; }

private:
    struct Entry {
        QString path;
        HeaderAbstract header;
    };

    explicit BWUnzipper(int descriptor);
    bool readEndRecord();
    std::optional<uint64_t> memberDataStart(const HeaderAbstract &header);
    char *readBuffer();
    char *inflateBuffer();
    bool inflateMember(uint64_t dataStart, const HeaderAbstract &header, const Sink &sink);

    int m_fileHandle = -1;
    std::unordered_map<uint64_t, QByteArray> m_fileBlocks;
    std::optional<std::vector<Entry>> m_directory;
    uint64_t m_fileLength = 0;
    uint64_t m_directoryStart = 0;
    uint64_t m_entryCount = 0;
    uint64_t m_endRecordOffset = 0;
    // Two pieces of 64 KiB that stream members in and out, made on first need.
    std::unique_ptr<char[]> m_pieces;
};
