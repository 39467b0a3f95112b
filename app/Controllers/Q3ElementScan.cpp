/*
 * Reads element prefixes straight from a container file, either to check one block against its
 * directory entry or to collect elements without a directory. The scan goes from tag to tag:
 * NextTag searches in chunks, and the record at a hit is unpacked and judged by type, format, GUID
 * and length. An element is passed over with its data; a hit that fails moves the search on by one
 * byte. A failed read ends the scan with what was found so far.
 */
#include "Controllers/Q3ElementScan.h"

#include "BWFileReader.h"

#include <algorithm>
#include <cstring>

namespace {

// The most slack an element block keeps when it takes a whole free block.
constexpr uint16_t kMaxWastedBytes = 363;
constexpr uint64_t kScanChunk = 1 << 16;
constexpr uint64_t kTagLength = 4;

// The element types a prefix may carry, each with the one format its records
// have (0: any stored data format).
struct StoredType {
    uint32_t type;
    uint32_t format;
};
constexpr StoredType kStoredTypes[] = {
    {kQ3TypeNotebook, kQ3FormatXml}, {kQ3TypeSection, kQ3FormatXml}, {kQ3TypePage, kQ3FormatXml},
    {kQ3TypeNote, kQ3FormatXml},     {kQ3TypeFileRef, kQ3FormatXml}, {kQ3TypeData, 0},
    {kQ3TypeCrypt, 0},               {kQ3TypePreview, 0},
};
constexpr uint32_t kDataFormats[] = {kQ3FormatXml,  kQ3FormatLumx, kQ3FormatRtf, kQ3FormatHtml, kQ3FormatDraw,
                                     kQ3FormatPdf,  kQ3FormatJpeg, kQ3FormatPng, kQ3FormatTiff};

bool IsStoredKind(uint32_t type, uint32_t format)
{
    const auto stored = std::find_if(std::begin(kStoredTypes), std::end(kStoredTypes),
                                     [&](const StoredType &row) { return row.type == type; });
    if (stored == std::end(kStoredTypes))
        return false;
    if (stored->format != 0)
        return format == stored->format;
    // A row with format 0 accepts just the formats listed above, so data of an unknown format is
    // refused here.
    return std::find(std::begin(kDataFormats), std::end(kDataFormats), format) != std::end(kDataFormats);
}

// The offset of the next element tag at or after `from`, or `to` when none
// is left with room for a prefix.
uint64_t NextTag(BWFileReader &reader, uint64_t from, uint64_t to, std::vector<uint8_t> &chunk)
{
    const char tag[] = "Q3E>";
    // The subtraction is unsigned and needs from <= to; the step below keeps that, since length is
    // at most to - from. A full chunk of 65536 bytes moves from on by 65533.
    while (to - from >= kQ3RecordSize) {
        const uint64_t length = std::min<uint64_t>(kScanChunk, to - from);
        chunk.resize(length);
        if (!reader.readDataTo(chunk.data(), length, from))
            return to;
        const uint8_t *found = static_cast<const uint8_t *>(memmem(chunk.data(), length, tag, kTagLength));
        if (found)
            return from + uint64_t(found - chunk.data());
        // Chunks overlap by less than a tag, so one across their boundary is found.
        from += length - (kTagLength - 1);
    }
    return to;
}

} // namespace

std::optional<uint32_t> Q3MatchingElementFormat(BWFileReader &reader, const Q3DBDirectoryEntry &entry, uint64_t end)
{
    if (!Q3DBEntryInBounds(entry, end))
        return std::nullopt;
    uint8_t record[kQ3RecordSize];
    if (!reader.readDataTo(record, kQ3RecordSize, entry.location))
        return std::nullopt;
    const Q3DBElementPrefix element = Q3DBElementPrefix::unpack(record);
    if (element.tag != kQ3ElementTag || element.guid != entry.guid || element.dataLength != entry.dataLength ||
        (element.format != kQ3FormatUnknown && entry.extensionLength != 0) || entry.wastedBytes > kMaxWastedBytes)
        return std::nullopt;
    return element.format;
}

std::vector<Q3FoundElement> Q3ScanElements(BWFileReader &reader, uint64_t from, uint64_t to)
{
    std::vector<Q3FoundElement> found;
    std::vector<uint8_t> chunk;
    // The file's first record is not searched, even when from is 0.
    uint64_t at = std::max(from, kQ3RecordSize);
    while (to > at && to - at >= kQ3RecordSize) {
        at = NextTag(reader, at, to, chunk);
        uint8_t record[kQ3RecordSize];
        // NextTag gives `to` when it finds nothing, and may give a tag too close to `to` for a
        // whole prefix. Stopping here also keeps the subtraction for room from wrapping.
        if (to - at < kQ3RecordSize || !reader.readDataTo(record, kQ3RecordSize, at))
            break;
        const Q3DBElementPrefix element = Q3DBElementPrefix::unpack(record);
        // The length is compared with the room left because adding a damaged length to at could
        // overflow.
        const uint64_t room = to - at - kQ3RecordSize;
        const bool fits = element.dataLength <= room;
        const QString guid = QString::fromLatin1(element.guid);
        if (fits && element.type == kQ3TypeDirectory && element.format == kQ3FormatDirectory) {
            at += kQ3RecordSize + element.dataLength;
            continue;
        }
        if (!fits || !IsStoredKind(element.type, element.format) || !IsValidQ3DBGuid(guid)) {
            ++at;
            continue;
        }
        Q3ElementLocator locator;
        locator.location = at;
        locator.length = element.dataLength;
        locator.type = element.type;
        locator.format = element.format;
        found.push_back({guid, locator});
        // A block at 1000 with 100 data bytes puts the search at 1164. Slack behind the data is
        // searched like other bytes.
        at += kQ3RecordSize + element.dataLength;
    }
    return found;
}
