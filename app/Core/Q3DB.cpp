/*
 * Translates the container's three kinds of 64-byte record between structs and bytes, and holds
 * the format's small checks and lookups. Each pack clears the record and puts the fields at fixed
 * offsets; the matching unpack reads the same offsets, so the two must change together. Unpacking
 * doesn't judge what it reads: Q3DBEntryEnd and Q3DBEntryInBounds work out and test a directory
 * entry's place afterwards, and IsValidQ3DBGuid tests a GUID while it is still text.
 */
#include "Core/Q3DB.h"

#include <QHash>

#include <cstring>

// The records of the container, packed and unpacked field by field in
// little-endian order, and the small tables of the format.

const uint32_t g_elementTypes[6] = {kQ3TypeError, kQ3TypeNotebook, kQ3TypeSection,
                                    kQ3TypePage,  kQ3TypeNote,     kQ3TypeFileRef};

namespace {

// sizeof(T) sets how many bytes are stored: a uint16_t of 0x0102 becomes the bytes 02 01. Changing
// a member's type in one of the record structs therefore changes the file format.
template <typename T>
void Put(uint8_t *record, uint64_t offset, T value)
{
    for (uint64_t byte = 0; byte < sizeof(T); ++byte)
        record[offset + byte] = uint8_t(uint64_t(value) >> (8 * byte));
}

template <typename T>
T Get(const uint8_t *record, uint64_t offset)
{
    uint64_t value = 0;
    for (uint64_t byte = 0; byte < sizeof(T); ++byte)
        value |= uint64_t(record[offset + byte]) << (8 * byte);
    return T(value);
}

// Every record ends with a 38-byte GUID field at offset 26.
constexpr uint64_t kGuidOffset = 26;

// The text, NUL padded; a text of 38 bytes or more keeps its first 37 so that
// the field always ends in NUL (callers check GUIDs before they get here).
void PutGuid(uint8_t *record, const QByteArray &guid)
{
    std::memset(record + kGuidOffset, 0, kQ3GuidFieldSize);
    std::memcpy(record + kGuidOffset, guid.constData(), std::min<uint64_t>(guid.size(), kQ3GuidFieldSize - 1));
}

// strnlen keeps the read inside the field, so a field without any NUL gives all 38 bytes.
QByteArray GetGuid(const uint8_t *record)
{
    const char *field = reinterpret_cast<const char *>(record + kGuidOffset);
    return QByteArray(field, qsizetype(strnlen(field, kQ3GuidFieldSize)));
}

} // namespace

void Q3DBFilePrefix::pack(uint8_t (&record)[kQ3RecordSize]) const
{
    // Clears the bytes that no field covers, here 7, 24 and 25, so that nothing left in the
    // caller's buffer reaches the file.
    std::memset(record, 0, kQ3RecordSize);
    Put(record, 0, magic);
    Put(record, 4, version);
    Put(record, 6, masterFlag);
    Put(record, 8, logicalSize);
    Put(record, 16, directoryOffset);
    PutGuid(record, guid);
}

// The record must have 64 readable bytes. Magic, version and offsets are returned as stored, for
// the caller to check.
Q3DBFilePrefix Q3DBFilePrefix::unpack(const uint8_t *record)
{
    Q3DBFilePrefix prefix;
    prefix.magic = Get<uint32_t>(record, 0);
    prefix.version = Get<uint16_t>(record, 4);
    prefix.masterFlag = Get<uint8_t>(record, 6);
    prefix.logicalSize = Get<uint64_t>(record, 8);
    prefix.directoryOffset = Get<uint64_t>(record, 16);
    prefix.guid = GetGuid(record);
    return prefix;
}

void Q3DBElementPrefix::pack(uint8_t (&record)[kQ3RecordSize]) const
{
    std::memset(record, 0, kQ3RecordSize);
    Put(record, 0, tag);
    Put(record, 4, type);
    Put(record, 8, format);
    Put(record, 12, dataLength);
    Put(record, 20, modificationTime);
    PutGuid(record, guid);
}

Q3DBElementPrefix Q3DBElementPrefix::unpack(const uint8_t *record)
{
    Q3DBElementPrefix prefix;
    prefix.tag = Get<uint32_t>(record, 0);
    prefix.type = Get<uint32_t>(record, 4);
    prefix.format = Get<uint32_t>(record, 8);
    prefix.dataLength = Get<uint64_t>(record, 12);
    prefix.modificationTime = Get<uint32_t>(record, 20);
    prefix.guid = GetGuid(record);
    return prefix;
}

// The 64-bit fields start at 4 and 12, which aren't multiples of 8; Put and Get work byte by byte
// and so need no alignment.
void Q3DBDirectoryEntry::pack(uint8_t (&record)[kQ3RecordSize]) const
{
    std::memset(record, 0, kQ3RecordSize);
    Put(record, 0, type);
    Put(record, 4, location);
    Put(record, 12, dataLength);
    Put(record, 20, extensionLength);
    Put(record, 22, wastedBytes);
    Put(record, 24, embeddedInText);
    PutGuid(record, guid);
}

Q3DBDirectoryEntry Q3DBDirectoryEntry::unpack(const uint8_t *record)
{
    Q3DBDirectoryEntry entry;
    entry.type = Get<uint32_t>(record, 0);
    entry.location = Get<uint64_t>(record, 4);
    entry.dataLength = Get<uint64_t>(record, 12);
    entry.extensionLength = Get<uint16_t>(record, 20);
    entry.wastedBytes = Get<uint16_t>(record, 22);
    entry.embeddedInText = Get<uint8_t>(record, 24);
    entry.guid = GetGuid(record);
    return entry;
}

std::vector<Q3DBDirectoryEntry> UnpackQ3DBDirectoryEntries(const uint8_t *entries, uint64_t count)
{
    std::vector<Q3DBDirectoryEntry> all;
    all.reserve(count);
    for (uint64_t index = 0; index < count; ++index)
        all.push_back(Q3DBDirectoryEntry::unpack(entries + index * kQ3RecordSize));
    return all;
}

std::vector<Q3DBDirectoryEntry> Q3DBDirectoryData::unpacked() const
{
    return UnpackQ3DBDirectoryEntries(entries.get(), count());
}

// An element at 64 with 100 data, 3 extension and 5 wasted bytes ends at 64 + 100 + 64 + 3 + 5 =
// 236. A free block at 64 with length 100 ends at 164.
std::optional<uint64_t> Q3DBEntryEnd(const Q3DBDirectoryEntry &entry)
{
    // A free block's length is the whole block; an element adds its prefix,
    // extension and slack to its data.
    uint64_t end = entry.location;
    if (__builtin_add_overflow(end, entry.dataLength, &end))
        return std::nullopt;
    if (entry.type != kQ3TypeFree &&
        __builtin_add_overflow(end, kQ3RecordSize + entry.extensionLength + entry.wastedBytes, &end))
        return std::nullopt;
    return end;
}

// An end equal to the logical size passes, as it is the first offset past the block. A sum that
// overflows has no end and counts as out of bounds.
bool Q3DBEntryInBounds(const Q3DBDirectoryEntry &entry, uint64_t logicalSize)
{
    const std::optional<uint64_t> end = Q3DBEntryEnd(entry);
    return entry.location >= kQ3RecordSize && end && *end <= logicalSize;
}

// Checks length and characters, not where the hyphens stand; lower-case letters fail. The limit of
// 36 leaves at least two NULs in the 38-byte field, so PutGuid never shortens a GUID that passed.
bool IsValidQ3DBGuid(const QString &guid)
{
    if (guid.isEmpty() || guid.size() > 36)
        return false;
    for (const QChar character : guid) {
        const char16_t unit = character.unicode();
        if (!((unit >= u'0' && unit <= u'9') || (unit >= u'A' && unit <= u'F') || unit == u'-'))
            return false;
    }
    return true;
}

uint32_t DataFormatForExtension(const QString &extension, uint32_t *type)
{
    struct Row {
        uint32_t format;
        uint32_t type;
    };
    // Old notebooks' items ("rtf_pp", "zidir_section", "root", "plist") are
    // named for their conversion.
    static const QHash<QString, Row> table = {
        {QString(), {kQ3FormatUnknown, kQ3TypeData}},
        {QStringLiteral("pdf"), {kQ3FormatPdf, kQ3TypeData}},
        {QStringLiteral("jpg"), {kQ3FormatJpeg, kQ3TypeData}},
        {QStringLiteral("jpeg"), {kQ3FormatJpeg, kQ3TypeData}},
        {QStringLiteral("png"), {kQ3FormatPng, kQ3TypeData}},
        {QStringLiteral("tiff"), {kQ3FormatTiff, kQ3TypeData}},
        {QStringLiteral("tif"), {kQ3FormatTiff, kQ3TypeData}},
        {QStringLiteral("html"), {kQ3FormatHtml, kQ3TypeData}},
        {QStringLiteral("rtf"), {kQ3FormatRtf, kQ3TypeData}},
        {QStringLiteral("rtf_pp"), {kQ3FormatRtf, kQ3TypeCrypt}},
        {QStringLiteral("zidir_section"), {kQ3FormatXml, kQ3TypeSection}},
        {QStringLiteral("root"), {kQ3FormatError, kQ3TypeRoot}},
        {QStringLiteral("xml"), {kQ3FormatDraw, kQ3TypeData}},
        {QStringLiteral("plist"), {kQ3FormatError, kQ3TypeNotebook}},
    };
    // "TIF" is lowered and finds the row for "tif". An extension without a row, such as "docx",
    // gets the same answer as an empty one: format UNKN and type DATA.
    const Row row = table.value(extension.toLower(), Row{kQ3FormatUnknown, kQ3TypeData});
    if (type)
        *type = row.type;
    return row.format;
}

// In "<a b>xy</a>" with the tags "<a" and "</a>", the ">" is at 4 and the closing tag at 7, so
// content is {5, 2} and whole is {0, 11}. The opening tag may be given without its ">", which lets
// it carry attributes. Either output may be null, and both stay untouched when the answer is
// false.
bool GetTagRange(const QString &string, const QString &openingTag, const QString &closingTag, TagRange *content,
                 TagRange *whole)
{
    if (string.isEmpty())
        return false;
    const qsizetype opening = string.indexOf(openingTag);
    if (opening < 0)
        return false;
    const qsizetype close = string.indexOf(QLatin1Char('>'), opening);
    if (close < 0)
        return false;
    // Searched after the ">" so that the content never has a negative length.
    const qsizetype closing = string.indexOf(closingTag, close + 1);
    if (closing < 0)
        return false;
    if (content)
        *content = {close + 1, closing - (close + 1)};
    if (whole)
        *whole = {opening, closing + closingTag.size() - opening};
    return true;
}
