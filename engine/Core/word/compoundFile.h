#pragma once

#include <QByteArrayView>

#include <array>
#include <cstdint>
#include <vector>

// The compound file a Word 97-2003 document is stored in: 512-byte sectors
// chained through a FAT (whose sectors beyond the header's first 109 are
// listed by the DIFAT chain), a directory of 128-byte entries, and streams
// under 4,096 bytes kept in 64-byte sectors of the mini stream. All integers
// are little-endian.
//
// Opening walks every chain the reader needs once, with each sector checked
// against the file and each chain against looping (no chain is longer than
// the file has sectors); a fault ends the chain where it stands, so a read
// past that point fails instead of reading other data. Reads copy from the
// caller's bytes, which must outlive the object.

namespace CompoundHeader {
inline constexpr int kSignature = 0;
inline constexpr int kMajorVersion = 26;
inline constexpr int kByteOrder = 28;
inline constexpr int kSectorShift = 30;
inline constexpr int kMiniSectorShift = 32;
inline constexpr int kFatSectorCount = 44;
inline constexpr int kFirstDirectorySector = 48;
inline constexpr int kMiniStreamCutoff = 56;
inline constexpr int kFirstMiniFatSector = 60;
inline constexpr int kFirstDifatSector = 68;
inline constexpr int kDifat = 76;
inline constexpr int kHeaderDifatEntries = 109;
inline constexpr int kSize = 512;
} // namespace CompoundHeader

// The streams a Word document is read from, in the order they are looked for.
enum class WordStream : int { kData = 0, kWordDocument = 1, kTable0 = 2, kTable1 = 3 };
inline constexpr int kWordStreamCount = 4;

class CompoundFile
{
public:
    static constexpr uint32_t kSectorBytes = 512;
    static constexpr uint32_t kMiniSectorBytes = 64;
    static constexpr uint32_t kMiniStreamCutoff = 4096;
    static constexpr uint32_t kEndOfChain = 0xFFFFFFFE;

    // Reads the header, FAT, directory and the chains of the four streams;
    // false when the bytes are not a compound file of version 3 with 512-byte
    // sectors, or hold no directory (the caller logs 6101).
    bool open(QByteArrayView file);

    uint64_t streamSize(WordStream stream) const { return m_streams[size_t(stream)].size; }
    // The document's table is in "1Table": that stream takes the place of "0Table".
    void useTable1() { m_streams[size_t(WordStream::kTable0)] = m_streams[size_t(WordStream::kTable1)]; }

    // Copies length bytes of the stream from offset; false when the stream is
    // shorter or its sectors do not hold them.
    bool read(WordStream stream, uint64_t offset, uint64_t length, uint8_t *buffer) const;

private:
    struct Stream
    {
        uint64_t size = 0;
        uint32_t start = 0;
        bool mini = false;
        std::vector<uint32_t> sectors;  // regular or mini sectors, in order
    };

    uint32_t u32At(uint64_t position) const;
    // The sectors wholly in the file after its header, and whether one is among them.
    uint64_t sectorCountInFile() const;
    bool sectorInFile(uint32_t sector) const;
    bool readFat();
    // The chain from start through a table (the FAT or the mini FAT), cut at
    // the first sector that is out of range or seen before.
    std::vector<uint32_t> chain(uint32_t start, const std::vector<uint32_t> &table, uint64_t limit) const;
    bool copyRegular(const std::vector<uint32_t> &sectors, uint64_t offset, uint64_t length, uint8_t *buffer) const;
    bool readMiniFat(uint32_t firstMiniFatSector, uint32_t rootStart, uint64_t rootSize);

    QByteArrayView m_file;
    std::vector<uint32_t> m_fat;
    std::vector<uint32_t> m_miniFat;
    std::vector<uint32_t> m_miniStreamSectors;
    uint64_t m_miniStreamSize = 0;
    std::array<Stream, kWordStreamCount> m_streams;
};
