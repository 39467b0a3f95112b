/*
 * Reads the directory of a Q3DB file in steps, each checked before the next relies on it: the file
 * prefix gives the recorded length and the directory's offset, the directory element gives the
 * table's length, and then the table is loaded whole. Q3DBEntryAt decodes one entry of it, and
 * those fields go to ReadQ3DBElementFormat or CopyQ3DBData together with the recorded length that
 * the directory read handed back.
 */
#include "Q3DBDirectoryReader.h"

#include "BWFileReader.h"
#include "NotebookFileReader.h"
#include "bwLog.h"
#include "bwMemory.h"

#include <limits>
#include <utility>

namespace {

// Where the readers look in the file prefix and the directory element's prefix.
constexpr uint64_t kPrefixLengthOffset = 8;
constexpr uint64_t kPrefixDirectoryOffset = 16;
constexpr uint64_t kElementTypeOffset = 4;
constexpr uint64_t kElementFormatOffset = 8;
constexpr uint64_t kElementLengthOffset = 12;
// These 64-bit fields do not start on multiples of 8, so they are read through RecordField, whose
// qFromLittleEndian accepts unaligned addresses, and not through a cast pointer.
constexpr uint64_t kEntryLocationOffset = 4;
constexpr uint64_t kEntryLengthOffset = 12;

// Whether the entry's element, its prefix and its data, ends within the
// recorded file length: an element cut short is read neither in part nor
// from past the length.
bool ElementFits(const Q3DBEntryFields &entry, uint64_t fileLength)
{
    // The order matters: only when the prefix is known to fit can location + kQ3RecordSize be
    // computed without wrapping round.
    return EndsWithin(entry.location, kQ3RecordSize, fileLength) &&
           EndsWithin(entry.location + kQ3RecordSize, entry.dataLength, fileLength);
}

// Gives the 0 that ReadQ3DBDirectoryAux returns on failure, so that each check can report and
// leave in one statement. On success errorText keeps what it held.
uint64_t Refuse(QString *errorText, const char *text)
{
    if (errorText)
        *errorText = QString::fromLatin1(text);
    return 0;
}

} // namespace

Q3DBEntryFields Q3DBEntryAt(const Q3DBDirectoryData &entries, uint64_t index)
{
    BW_ASSERT(index < entries.count(), "Bad entry index", return {});
    const uint8_t *record = entries.entries.get() + index * kQ3RecordSize;
    return {RecordField<uint32_t>(record, 0), RecordField<uint64_t>(record, kEntryLocationOffset),
            RecordField<uint64_t>(record, kEntryLengthOffset)};
}

uint64_t ReadQ3DBDirectoryAux(BWFileReader &reader, Q3DBDirectoryData &entries,
                              std::array<uint8_t, kQ3RecordSize> *prefix, uint64_t *fileLength, QString *errorText)
{
    std::array<uint8_t, kQ3RecordSize> filePrefix;
    if (reader.fileSize() < kQ3RecordSize || !reader.readDataTo(filePrefix.data(), kQ3RecordSize, 0))
        return Refuse(errorText, "I can't read the file prefix");
    if (RecordField<uint32_t>(filePrefix.data(), 0) != kQ3DBMagic)
        return Refuse(errorText, "The file signature is incorrect");
    const uint64_t recordedLength = RecordField<uint64_t>(filePrefix.data(), kPrefixLengthOffset);
    const uint64_t directoryOffset = RecordField<uint64_t>(filePrefix.data(), kPrefixDirectoryOffset);
    // The file may be longer than its recorded length but not shorter. Later checks use the
    // recorded length, so bytes beyond it are never taken for part of an element.
    if (recordedLength > reader.fileSize() || !EndsWithin(directoryOffset, kQ3MinimumDirectoryRoom, recordedLength))
        return Refuse(errorText, "The file length recorded in the prefix is incorrect");

    uint8_t element[kQ3RecordSize];
    if (!reader.readDataTo(element, kQ3RecordSize, directoryOffset))
        return Refuse(errorText, "I can't read the file directory element");
    // The length must be a whole number of records and end within the recorded length; both are
    // tested before it sizes an allocation.
    const uint64_t length = RecordField<uint64_t>(element, kElementLengthOffset);
    if (RecordField<uint32_t>(element, 0) != kQ3ElementTag ||
        RecordField<uint32_t>(element, kElementTypeOffset) != kQ3TypeDirectory ||
        RecordField<uint32_t>(element, kElementFormatOffset) != kQ3FormatDirectory || length % kQ3RecordSize != 0 ||
        !EndsWithin(directoryOffset + kQ3RecordSize, length, recordedLength))
        return Refuse(errorText, "The file directory element is incorrect");

    // Filled in a local and moved out only at the end, so a failure at any step leaves the
    // caller's entries, fileLength and prefix untouched.
    Q3DBDirectoryData read;
    // An empty directory is valid: it needs no buffer, and the entries pointer stays null.
    if (length > 0) {
        read.entries.reset(static_cast<uint8_t *>(AllocateMemory(length)));
        if (!read.entries)
            return Refuse(errorText, "Memory allocation failure");
        if (!reader.readDataTo(read.entries.get(), length, directoryOffset + kQ3RecordSize))
            return Refuse(errorText, "I can't read the file directory");
    }
    read.length = length;
    entries = std::move(read);
    if (fileLength)
        *fileLength = recordedLength;
    if (prefix)
        *prefix = filePrefix;
    return entries.count();
}

std::optional<uint32_t> ReadQ3DBElementFormat(BWFileReader &reader, const Q3DBEntryFields &entry,
                                              uint64_t fileLength)
{
    uint8_t prefix[kQ3RecordSize];
    // The whole element must fit although only its prefix is read, so an entry with its data cut
    // off has no format either.
    if (!ElementFits(entry, fileLength) || !reader.readDataTo(prefix, kQ3RecordSize, entry.location))
        return std::nullopt;
    return RecordField<uint32_t>(prefix, kElementFormatOffset);
}

std::optional<QByteArray> CopyQ3DBData(BWFileReader &reader, const Q3DBEntryFields &entry, uint64_t fileLength)
{
    if (!ElementFits(entry, fileLength) || entry.dataLength > uint64_t(std::numeric_limits<qsizetype>::max()))
        return std::nullopt;
    QByteArray data(qsizetype(entry.dataLength), Qt::Uninitialized);
    // The data follows directly after the element's prefix, hence the step of one record size.
    if (!reader.readDataTo(data.data(), entry.dataLength, entry.location + kQ3RecordSize))
        return std::nullopt;
    return data;
}
