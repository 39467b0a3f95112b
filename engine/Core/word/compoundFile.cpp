/*
 * Parses the container in the order its parts depend on each other: the list of FAT sectors, the
 * FAT, the directory reached through it, then the mini FAT and the mini stream, whose start comes
 * from the root entry, and last the sector list of each wanted stream. Reading afterwards follows
 * no links: it divides an offset into an index in such a list and a position within the sector.
 * Both kinds of stream end in the same regular-sector copy, mini streams by way of the mini
 * stream's own sectors.
 */
#include "word/compoundFile.h"

#include <QString>

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t kSignatureBytes[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
// Also what u32At answers past the end of the file, so a failed read looks like an unused entry
// and ends a chain.
constexpr uint32_t kFreeSector = 0xFFFFFFFF;
constexpr uint32_t kEntryBytes = 128;
constexpr uint32_t kFatEntriesPerSector = CompoundFile::kSectorBytes / 4;
constexpr uint32_t kDifatEntriesPerSector = kFatEntriesPerSector - 1;
constexpr int kEntryStartSector = 116;
constexpr int kEntrySize = 120;
constexpr int kEntryType = 66;
constexpr uint8_t kRootEntryType = 5;
constexpr int kNameUnits = 32;

const char16_t *const kStreamNames[kWordStreamCount] = {u"Data", u"WordDocument", u"0Table", u"1Table"};

} // namespace

uint32_t CompoundFile::u32At(uint64_t position) const
{
    if (position + 4 > uint64_t(m_file.size()))
        return kFreeSector;
    const auto *bytes = reinterpret_cast<const uint8_t *>(m_file.data()) + position;
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// Sector n starts at (n + 1) * 512: the header takes the first 512 bytes.
uint64_t CompoundFile::sectorCountInFile() const
{
    // A partial last sector is not counted: 2,000 bytes give 3 - 1 = 2 sectors. Below 512 bytes
    // the subtraction would wrap, so open checks the size first.
    return uint64_t(m_file.size()) / kSectorBytes - 1;
}

bool CompoundFile::sectorInFile(uint32_t sector) const
{
    return sector < sectorCountInFile();
}

bool CompoundFile::readFat()
{
    std::vector<uint32_t> fatSectors;
    const uint64_t limit = sectorCountInFile();
    // The header's list ends at its first free entry, while free entries within a DIFAT sector are
    // only skipped.
    for (int entry = 0; entry < CompoundHeader::kHeaderDifatEntries; ++entry) {
        const uint32_t sector = u32At(CompoundHeader::kDifat + 4 * entry);
        if (sector == kFreeSector)
            break;
        fatSectors.push_back(sector);
    }
    // The DIFAT chain: 127 more FAT sectors a sector, then the next one.
    uint32_t difat = u32At(CompoundHeader::kFirstDifatSector);
    // The end mark is no sector of the file and stops the walk; the step count stops a DIFAT chain
    // that loops.
    for (uint64_t steps = 0; sectorInFile(difat) && steps < limit; ++steps) {
        const uint64_t base = (uint64_t(difat) + 1) * kSectorBytes;
        for (uint32_t entry = 0; entry < kDifatEntriesPerSector; ++entry) {
            const uint32_t sector = u32At(base + 4 * entry);
            if (sector != kFreeSector)
                fatSectors.push_back(sector);
        }
        difat = u32At(base + 4 * kDifatEntriesPerSector);
    }
    for (const uint32_t sector : fatSectors) {
        // Stops instead of skipping: an entry's index in m_fat is its sector number, so leaving
        // one FAT sector out would shift the entries of all later ones by 128. The size limit
        // bounds the table when the same sector is listed many times.
        if (!sectorInFile(sector) || m_fat.size() >= limit * kFatEntriesPerSector)
            break;
        const uint64_t base = (uint64_t(sector) + 1) * kSectorBytes;
        for (uint32_t entry = 0; entry < kFatEntriesPerSector; ++entry)
            m_fat.push_back(u32At(base + 4 * entry));
    }
    return !m_fat.empty();
}

std::vector<uint32_t> CompoundFile::chain(uint32_t start, const std::vector<uint32_t> &table, uint64_t limit) const
{
    std::vector<uint32_t> sectors;
    // Sized to the smaller of table and limit, so the one comparison with seen.size() keeps both
    // the lookup in the table and the sector below the limit. The end and free marks are too large
    // and finish the loop the same way. A chain 2, 5, 2 comes out as {2, 5}.
    std::vector<bool> seen(std::min<uint64_t>(table.size(), limit), false);
    for (uint32_t sector = start; sector < seen.size() && !seen[sector]; sector = table[sector]) {
        seen[sector] = true;
        sectors.push_back(sector);
    }
    return sectors;
}

// Copies sector by sector, since neighbours in the list may lie apart in the file. Offset 700 is
// byte 188 of the second sector, from which at most 324 bytes are taken before the next. On false
// the buffer may already be partly filled.
bool CompoundFile::copyRegular(const std::vector<uint32_t> &sectors, uint64_t offset, uint64_t length,
                               uint8_t *buffer) const
{
    while (length > 0) {
        const uint64_t index = offset / kSectorBytes;
        if (index >= sectors.size() || !sectorInFile(sectors[index]))
            return false;
        const uint64_t within = offset % kSectorBytes;
        const uint64_t take = std::min<uint64_t>(length, kSectorBytes - within);
        std::memcpy(buffer, m_file.data() + (uint64_t(sectors[index]) + 1) * kSectorBytes + within, take);
        buffer += take;
        offset += take;
        length -= take;
    }
    return true;
}

// Needs the FAT and the root entry's values. With no root entry the start is the end mark and the
// size 0, so the mini stream is empty and reads of streams kept there fail.
bool CompoundFile::readMiniFat(uint32_t firstMiniFatSector, uint32_t rootStart, uint64_t rootSize)
{
    const uint64_t limit = sectorCountInFile();
    for (const uint32_t sector : chain(firstMiniFatSector, m_fat, limit)) {
        const uint64_t base = (uint64_t(sector) + 1) * kSectorBytes;
        for (uint32_t entry = 0; entry < kFatEntriesPerSector; ++entry)
            m_miniFat.push_back(u32At(base + 4 * entry));
    }
    m_miniStreamSectors = chain(rootStart, m_fat, limit);
    // The size the root entry claims is cut to what its sectors can hold, because open derives the
    // number of usable mini sectors from it.
    m_miniStreamSize = std::min<uint64_t>(rootSize, uint64_t(m_miniStreamSectors.size()) * kSectorBytes);
    return true;
}

bool CompoundFile::open(QByteArrayView file)
{
    *this = CompoundFile{};
    m_file = file;
    // Must come before u16At, which indexes the header without a check of its own.
    if (file.size() < CompoundHeader::kSize || std::memcmp(file.data(), kSignatureBytes, sizeof kSignatureBytes) != 0)
        return false;
    auto u16At = [&](int position) { return uint16_t(uint8_t(file[position]) | uint8_t(file[position + 1]) << 8); };
    if (u16At(CompoundHeader::kMajorVersion) != 3 || u16At(CompoundHeader::kByteOrder) != 0xFFFE
        || u16At(CompoundHeader::kSectorShift) != 9 || u16At(CompoundHeader::kMiniSectorShift) != 6
        || u32At(CompoundHeader::kMiniStreamCutoff) != kMiniStreamCutoff)
        return false;
    if (!readFat())
        return false;
    // The limit leaves only sectors wholly in the file, so the raw reads of the 128-byte entries
    // below stay within it.
    const std::vector<uint32_t> directory = chain(u32At(CompoundHeader::kFirstDirectorySector), m_fat, sectorCountInFile());
    bool found[kWordStreamCount] = {};
    bool rootFound = false;
    uint32_t rootStart = kEndOfChain;
    uint64_t rootSize = 0;
    int entries = 0;
    for (const uint32_t sector : directory) {
        const uint64_t base = (uint64_t(sector) + 1) * kSectorBytes;
        for (uint32_t offset = 0; offset < kSectorBytes; offset += kEntryBytes) {
            const uint64_t entry = base + offset;
            const auto *units = reinterpret_cast<const uint8_t *>(file.data()) + entry;
            std::u16string name;
            // The name opens the entry as up to 32 little-endian units, ended early by a zero. An
            // entry without a name is unused and does not count.
            for (int unit = 0; unit < kNameUnits; ++unit) {
                const char16_t c = char16_t(units[2 * unit] | units[2 * unit + 1] << 8);
                if (c == 0)
                    break;
                name += c;
            }
            if (name.empty())
                continue;
            ++entries;
            // Version 3 files keep only the low half of the size; the high half may be anything.
            const uint32_t start = u32At(entry + kEntryStartSector);
            const uint64_t size = u32At(entry + kEntrySize);
            // For the root entry, start and size describe the mini stream, so they are kept aside
            // for readMiniFat.
            if (!rootFound && units[kEntryType] == kRootEntryType) {
                rootFound = true;
                rootStart = start;
                rootSize = size;
                continue;
            }
            for (int stream = 0; stream < kWordStreamCount; ++stream) {
                // The first entry with a given name wins; a later duplicate is ignored.
                if (found[stream] || name != kStreamNames[stream])
                    continue;
                found[stream] = true;
                m_streams[size_t(stream)].size = size;
                // 4,095 bytes still go to mini sectors, 4,096 to regular ones; this decides which
                // table the start is looked up in.
                m_streams[size_t(stream)].mini = size < kMiniStreamCutoff;
                m_streams[size_t(stream)].start = start;
            }
        }
    }
    if (entries == 0)
        return false;
    readMiniFat(u32At(CompoundHeader::kFirstMiniFatSector), rootStart, rootSize);
    // Runs after readMiniFat, as mini chains need its table and size. The limit counts whole mini
    // sectors: 1,000 bytes of mini stream allow 15.
    for (Stream &stream : m_streams) {
        if (stream.size == 0)
            continue;
        stream.sectors = stream.mini ? chain(stream.start, m_miniFat, m_miniStreamSize / kMiniSectorBytes)
                                     : chain(stream.start, m_fat, sectorCountInFile());
    }
    return true;
}

bool CompoundFile::read(WordStream which, uint64_t offset, uint64_t length, uint8_t *buffer) const
{
    const Stream &stream = m_streams[size_t(which)];
    // Written as a subtraction so that a huge offset plus length cannot wrap round and pass.
    if (offset > stream.size || length > stream.size - offset)
        return false;
    if (!stream.mini)
        return copyRegular(stream.sectors, offset, length, buffer);
    while (length > 0) {
        const uint64_t index = offset / kMiniSectorBytes;
        if (index >= stream.sectors.size())
            return false;
        const uint64_t within = offset % kMiniSectorBytes;
        const uint64_t take = std::min<uint64_t>(length, kMiniSectorBytes - within);
        // The mini sector number becomes an offset in the mini stream: number 10 starts at byte
        // 640, which is byte 128 of that stream's second regular sector.
        if (!copyRegular(m_miniStreamSectors, uint64_t(stream.sectors[index]) * kMiniSectorBytes + within, take, buffer))
            return false;
        buffer += take;
        offset += take;
        length -= take;
    }
    return true;
}
