#include "Controllers/Q3FileController.h"

#include "BWAlertService.h"
#include "BWFileReaderWriter.h"
#include "Controllers/Q3ElementScan.h"
#include "Core/fileSupport.h"
#include "bwLog.h"
#include "bwUniqueName.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <numeric>

// Recovering what a damaged container still holds. Elements are found by
// their own prefixes where the directory does not name them rightly: a
// directory entry is trusted only when the block it names begins with the
// element's prefix, and a file whose committed directory was lost opens from
// the newest whole directory it still holds plus every intact element written
// after that one (the latest copy of each). The damaged file is never written:
// the notebook goes on in a copy of it beside it, which gets a directory of
// its own at once; where no copy can be made, the notebook opens read-only.

namespace {

// The tag, type and format that open every directory element.
constexpr char kDirectoryTag[] = "Q3E>DIREDIRE";
constexpr uint64_t kDirectoryTagLength = 12;
constexpr uint64_t kDirectoryScanChunk = 4096;

struct Extent {
    uint64_t start;
    uint64_t end;
};

bool Overlaps(const std::vector<Extent> &extents, const Extent &block)
{
    return std::any_of(extents.cbegin(), extents.cend(),
                       [&](const Extent &extent) { return extent.start < block.end && block.start < extent.end; });
}

Extent ExtentOf(const Q3ElementLocator &locator)
{
    return {locator.location, locator.location + locator.extent()};
}

} // namespace

std::optional<Q3DBDirectoryData> Q3FileController::committedDirectory(const Q3DBFilePrefix &prefix,
                                                                      uint64_t fileSize)
{
    uint64_t room = 0;
    if (prefix.logicalSize > fileSize || __builtin_add_overflow(prefix.directoryOffset, kQ3MinimumDirectoryRoom, &room) ||
        room > fileSize || room > prefix.logicalSize)
        return std::nullopt;
    FileErrorCode code = 0;
    std::optional<Q3DBDirectoryData> entries = ReadQ3DBDirectory(*m_accessor, prefix, code);
    if (!entries)
        return std::nullopt;
    m_directoryLocator = Q3ElementLocator();
    m_directoryLocator.location = prefix.directoryOffset;
    m_directoryLocator.length = entries->length;
    m_directoryLocator.type = kQ3TypeDirectory;
    m_directoryLocator.format = kQ3FormatDirectory;
    uint8_t directoryPrefix[kQ3RecordSize];
    m_lastCommitTime = m_accessor->readDataTo(directoryPrefix, kQ3RecordSize, prefix.directoryOffset)
                           ? Q3DBElementPrefix::unpack(directoryPrefix).modificationTime
                           : 0;
    return entries;
}

bool Q3FileController::storeCheckedDirectory(const Q3DBDirectoryData &entries, const Q3DBFilePrefix &prefix,
                                             const QString &guid, QStringList &fileRefGuids, Q3Repair &repair,
                                             QString &message)
{
    // The prefixes are read in file order, so that reads that follow one
    // another are served from the reader's window; the entries keep their order.
    const std::vector<Q3DBDirectoryEntry> unpacked = entries.unpacked();
    std::vector<uint64_t> byLocation(unpacked.size());
    std::iota(byLocation.begin(), byLocation.end(), 0);
    std::sort(byLocation.begin(), byLocation.end(),
              [&](uint64_t a, uint64_t b) { return unpacked[a].location < unpacked[b].location; });
    // The format of each sound element entry, read from its prefix; none
    // for an entry that is dropped or damaged.
    std::vector<std::optional<uint32_t>> formats(unpacked.size());
    std::vector<bool> sound(unpacked.size());
    for (const uint64_t index : byLocation) {
        const Q3DBDirectoryEntry &entry = unpacked[index];
        if (entry.type == kQ3TypeIgnore)
            continue;
        // The notebook's own entry must name the notebook; storing it says so.
        const bool otherNotebook = entry.type == kQ3TypeNotebook && entry.guid != prefix.guid;
        if (entry.type != kQ3TypeFree && !otherNotebook)
            formats[index] = Q3MatchingElementFormat(*m_accessor, entry, prefix.logicalSize);
        sound[index] = otherNotebook || formats[index].has_value() ||
                       (entry.type == kQ3TypeFree && Q3DBEntryInBounds(entry, prefix.logicalSize));
    }
    std::vector<Q3DBDirectoryEntry> kept;
    kept.reserve(unpacked.size());
    std::vector<uint32_t> keptFormats;
    keptFormats.reserve(unpacked.size());
    std::vector<Q3DBDirectoryEntry> damaged;
    for (uint64_t index = 0; index < unpacked.size(); ++index) {
        const Q3DBDirectoryEntry &entry = unpacked[index];
        if (entry.type == kQ3TypeIgnore)
            continue;
        if (sound[index]) {
            kept.push_back(entry);
            keptFormats.push_back(formats[index].value_or(0));
        } else if (entry.type == kQ3TypeFree) {
            LogString(QStringLiteral("Free block past the file's end dropped -- %1").arg(m_notebookPath));
        } else {
            damaged.push_back(entry);
        }
    }
    if (!storeDirectory(kept, guid, fileRefGuids, message, keptFormats.data()))
        return false;
    if (damaged.empty()) {
        if (!m_readOnly)
            freeSpaceAroundDirectory(unpacked, m_accessor->fileSize());
        return true;
    }

    // The live copy of a damaged entry's element lies in the committed part,
    // outside the free blocks and the blocks of the sound entries.
    repair.needed = true;
    std::vector<Extent> taken;
    for (const Q3ElementLocator &locator : std::as_const(m_directory))
        taken.push_back(ExtentOf(locator));
    for (const Q3ElementLocator &block : m_freeSpace)
        taken.push_back(ExtentOf(block));
    taken.push_back(ExtentOf(m_directoryLocator));
    const std::vector<Q3FoundElement> found = Q3ScanElements(*m_accessor, kQ3RecordSize, prefix.logicalSize);
    for (const Q3DBDirectoryEntry &entry : damaged) {
        const QString elementGuid = QString::fromLatin1(entry.guid);
        if (m_directory.contains(elementGuid))
            continue;
        const auto live = std::find_if(found.crbegin(), found.crend(), [&](const Q3FoundElement &element) {
            return element.guid == elementGuid && !Overlaps(taken, ExtentOf(element.locator));
        });
        LogString(QStringLiteral("Damaged directory entry of %1 %2 -- %3")
                      .arg(elementGuid, live == found.crend() ? QStringLiteral("lost") : QStringLiteral("recovered"),
                           m_notebookPath));
        if (live == found.crend()) {
            ++repair.lostElements;
            continue;
        }
        Q3ElementLocator locator = live->locator;
        // A preview written by a commit carries the data type in its prefix.
        if (entry.type == kQ3TypePreview && locator.type == kQ3TypeData)
            locator.type = kQ3TypePreview;
        locator.embeddedInText = entry.embeddedInText != 0;
        enterFoundElement(elementGuid, locator, fileRefGuids);
        taken.push_back(ExtentOf(locator));
    }
    return true;
}

bool Q3FileController::recoverLostDirectory(const Q3DBFilePrefix &prefix, const QString &guid,
                                            QStringList &fileRefGuids, Q3Repair &repair, QString &message)
{
    LogString(QStringLiteral("Logical size from file prefix larger than file size, attempting to fix -- %1")
                  .arg(m_notebookPath));
    repair.needed = true;
    const uint64_t fileSize = m_accessor->fileSize();
    m_logicalFileSize = fileSize;
    // The directory's block is never reused: nothing tells what else it overlaps.
    m_directoryLocator = Q3ElementLocator();
    uint64_t writtenAfter = kQ3RecordSize;
    if (const std::optional<Q3DBFilePrefix> found = newestValidDirectory(prefix)) {
        FileErrorCode code = 0;
        const std::optional<Q3DBDirectoryData> entries = ReadQ3DBDirectory(*m_accessor, *found, code);
        const std::vector<Q3DBDirectoryEntry> unpacked =
            entries ? entries->unpacked() : std::vector<Q3DBDirectoryEntry>();
        if (!entries || !storeDirectory(unpacked, guid, fileRefGuids, message))
            return false;
        uint8_t directoryPrefix[kQ3RecordSize];
        if (m_accessor->readDataTo(directoryPrefix, kQ3RecordSize, found->directoryOffset))
            m_lastCommitTime = Q3DBElementPrefix::unpack(directoryPrefix).modificationTime;
        // Blocks are written after the end of everything the directory knew of.
        writtenAfter = found->logicalSize;
        for (const Q3DBDirectoryEntry &entry : unpacked)
            writtenAfter = std::max(writtenAfter, Q3DBEntryEnd(entry).value_or(0));
    }
    for (const Q3FoundElement &element : Q3ScanElements(*m_accessor, writtenAfter, fileSize)) {
        Q3ElementLocator locator = element.locator;
        if (const Q3ElementLocator *known = locatorForGuid(element.guid)) {
            if (known->type == kQ3TypePreview && locator.type == kQ3TypeData)
                locator.type = kQ3TypePreview;
            locator.embeddedInText = known->embeddedInText;
        }
        enterFoundElement(element.guid, locator, fileRefGuids);
    }
    // Without the notebook's record nothing of it can open.
    if (!m_directory.contains(guid)) {
        message = QStringLiteral("Logical file size error 1");
        return false;
    }
    return true;
}

void Q3FileController::enterFoundElement(const QString &guid, Q3ElementLocator locator, QStringList &fileRefGuids)
{
    if (locator.type == kQ3TypePreview)
        m_previewGuid = guid;
    else if (locator.type == kQ3TypeFileRef && !fileRefGuids.contains(guid))
        fileRefGuids.append(guid);
    m_directory.insert(guid, locator);
}

void Q3FileController::dropFreeBlocksOverElements()
{
    std::vector<Extent> used;
    used.reserve(size_t(m_directory.size()) + 1);
    for (const Q3ElementLocator &locator : std::as_const(m_directory))
        used.push_back(ExtentOf(locator));
    if (m_directoryLocator.location >= kQ3RecordSize)
        used.push_back(ExtentOf(m_directoryLocator));
    std::sort(used.begin(), used.end(), [](const Extent &a, const Extent &b) { return a.start < b.start; });
    // The largest end among the extents up to each one, so that one search
    // answers whether any extent that starts before a block's end reaches into it.
    std::vector<uint64_t> reach(used.size());
    uint64_t furthest = 0;
    for (size_t index = 0; index < used.size(); ++index)
        reach[index] = furthest = std::max(furthest, used[index].end);
    std::erase_if(m_freeSpace, [&](const Q3ElementLocator &block) {
        const Extent freed = ExtentOf(block);
        const auto after = std::lower_bound(used.cbegin(), used.cend(), freed.end,
                                            [](const Extent &extent, uint64_t end) { return extent.start < end; });
        const size_t before = size_t(after - used.cbegin());
        if (before == 0 || reach[before - 1] <= freed.start)
            return false;
        LogString(QStringLiteral("Free block at %1 overlaps an element and is not reused -- %2")
                      .arg(block.location)
                      .arg(m_notebookPath));
        return true;
    });
}

void Q3FileController::moveToRepairedCopy(Q3Repair &repair)
{
    repair.originalPath = m_notebookPath;
    if (m_readOnly)
        return;
    const QFileInfo original(m_notebookPath);
    const QString name = QFileInfo(FixNotebookPathExtension(original.fileName(), QString())).fileName();
    const QString copy =
        UniqueFileName(original.path(), name + QStringLiteral(" (repaired)"), QStringLiteral("HFquilo3"));
    QString reason;
    FileErrorCode code = 0;
    std::unique_ptr<BWFileReader> accessor;
    if (CopyWholeFile(m_notebookPath, copy, reason))
        accessor = BWFileReaderWriter::create(copy, nullptr, &code);
    else
        LogString(QStringLiteral("Can't copy damaged notebook \"%1\" to \"%2\". %3").arg(m_notebookPath, copy, reason));
    if (!accessor) {
        // Never written, the damaged file is only read.
        m_readOnly = true;
        return;
    }
    m_accessor = std::move(accessor);
    m_notebookPath = copy;
}

// Shown on the next turn of the event loop, so that the open completes first
// (at once where no event loop runs).
void Q3FileController::postRepairAlert(const Q3Repair &repair) const
{
    QString text = QStringLiteral("The notebook \"%1\" had a problem which I attempted to correct. This is usually "
                                  "caused by an operating system crash.\n\nYou may have lost a small of amount of "
                                  "data, so please check the notebook contents.")
                       .arg(QFileInfo(repair.originalPath).fileName());
    if (m_readOnly)
        text += QStringLiteral("\n\nThe corrected notebook could not be saved beside the damaged one, so it is open "
                               "read-only. The damaged notebook is unchanged at \"%1\".")
                    .arg(repair.originalPath);
    else
        text += QStringLiteral("\n\nThe corrected notebook is \"%1\". The damaged notebook is kept unchanged at "
                               "\"%2\".")
                    .arg(QFileInfo(m_notebookPath).fileName(), repair.originalPath);
    if (repair.lostElements == 1)
        text += QStringLiteral("\n\nOne damaged element could not be recovered.");
    else if (repair.lostElements > 1)
        text += QStringLiteral("\n\n%1 damaged elements could not be recovered.").arg(repair.lostElements);
    const auto show = [text] {
        if (BWAlertService *alerts = BWAlertService::sharedService())
            alerts->giveAlertMessage(QStringLiteral("File problem corrected."), text);
    };
    if (QCoreApplication::instance())
        QTimer::singleShot(0, QCoreApplication::instance(), show);
    else
        show();
}

// Scans the file from offset 64 in 4096-byte chunks that overlap by the tag's
// length, so that a tag across a chunk boundary is found. Every tag found is a
// candidate directory; only one that passes isValidDirectory counts, since
// bytes written after the last commit (the data of an element, say) may hold
// the same twelve bytes. The scan goes on past each valid directory. The
// newest valid one by commit time (commit times never go back, see
// commitDirectory), of equal times the last in the file, is answered, its
// logical size the directory's end. File order alone would not do: the two
// directory slots are written in turn, so the later one in the file may hold
// the older directory.
std::optional<Q3DBFilePrefix> Q3FileController::newestValidDirectory(const Q3DBFilePrefix &prefix)
{
    const uint64_t fileSize = m_accessor->fileSize();
    if (fileSize <= kQ3RecordSize)
        return std::nullopt;
    uint8_t chunk[kDirectoryScanChunk];
    std::optional<Q3DBFilePrefix> found;
    uint32_t foundTime = 0;
    uint64_t offset = kQ3RecordSize;
    bool stop = false;
    while (!stop && fileSize - offset >= kQ3MinimumDirectoryRoom) {
        const uint64_t length = std::min(kDirectoryScanChunk, fileSize - offset);
        if (!m_accessor->readDataTo(chunk, length, offset))
            return found;
        uint64_t next = offset + length - kDirectoryTagLength;
        for (uint64_t at = 0; at + kDirectoryTagLength < length; ++at) {
            if (std::memcmp(chunk + at, kDirectoryTag, kDirectoryTagLength) != 0)
                continue;
            const uint64_t tag = offset + at;
            if (tag + kQ3RecordSize >= fileSize) {
                stop = true;
                break;
            }
            Q3DBFilePrefix candidate = prefix;
            candidate.directoryOffset = tag;
            candidate.logicalSize = fileSize;
            uint32_t time = 0;
            if (!isValidDirectory(candidate, prefix.guid, time))
                continue;
            if (!found || time >= foundTime) {
                found = candidate;
                foundTime = time;
            }
            next = candidate.logicalSize;
            break;
        }
        offset = next;
    }
    return found;
}

// A directory that the scan found is used only when it reads as one (within
// the file), names the notebook first, and every entry's block lies before
// its end and, for elements, begins with an element prefix that agrees with
// the entry. Bytes written after the last commit that merely look like a
// directory naming real blocks fail there. On success the candidate's logical
// size is the directory's end, and its commit time is handed back.
bool Q3FileController::isValidDirectory(Q3DBFilePrefix &candidate, const QByteArray &notebookGuid,
                                        uint32_t &commitTime)
{
    uint8_t directoryPrefix[kQ3RecordSize];
    if (!m_accessor->readDataTo(directoryPrefix, kQ3RecordSize, candidate.directoryOffset))
        return false;
    commitTime = Q3DBElementPrefix::unpack(directoryPrefix).modificationTime;
    FileErrorCode code = 0;
    const std::optional<Q3DBDirectoryData> entries = ReadQ3DBDirectory(*m_accessor, candidate, code);
    if (!entries || entries->count() == 0)
        return false;
    const uint64_t end = candidate.directoryOffset + kQ3RecordSize + entries->length;
    const Q3DBDirectoryEntry first = Q3DBDirectoryEntry::unpack(entries->entries.get());
    if (first.type != kQ3TypeNotebook || first.guid != notebookGuid)
        return false;
    for (uint64_t index = 0; index < entries->count(); ++index) {
        const Q3DBDirectoryEntry entry = Q3DBDirectoryEntry::unpack(entries->entries.get() + index * kQ3RecordSize);
        if (entry.type == kQ3TypeIgnore || entry.type == kQ3TypeFree) {
            if (!Q3DBEntryInBounds(entry, end))
                return false;
            continue;
        }
        if (!Q3MatchingElementFormat(*m_accessor, entry, end))
            return false;
    }
    candidate.logicalSize = end;
    return true;
}
