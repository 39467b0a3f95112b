#include "Controllers/Q3FileController.h"

#include "BWAlertService.h"
#include "BWError.h"
#include "BWFileReaderWriter.h"
#include "Controllers/Q3FreeSpace.h"
#include "Controllers/Q3StoredNotebook.h"
#include "Controllers/Q3WorkOrder.h"
#include "Model/NBElement.h"
#include "Model/NBNotebook.h"
#include "bwFileSupportCore.h"
#include "bwLog.h"
#include "bwSafeFileReplace.h"
#include "bwStrings.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QImageWriter>

// Commits: element writes become durable when a new directory that names them
// is written and the file prefix points at it.
//
// Durability order: the directory element is written where no committed
// directory names anything (a slot that the prefix does not name, or fresh
// slots past the end, see prepareDirectory), the file is synchronised, and
// only then are the prefix's logical size and directory offset rewritten (16
// bytes in one write) and the file synchronised again. Before the prefix changes the file
// still describes the previous commit, whose blocks no write since has
// touched (Q3FreeSpace.h); after it, the new one. A crash at any moment
// leaves one of the two.
//
// Both synchronisations are needed: without the first, the prefix may reach
// the disk before the directory or the blocks it names, and every reader of
// the format takes the directory that the prefix names as it finds it, so a
// crash could leave a torn directory that no reader tells from a good one.
// Each synchronisation costs a flush of the disk's write cache whatever was
// written (an empty fdatasync costs nearly as much), so a commit costs two
// flushes where a store with one per commit costs one; the writes themselves
// overwrite blocks in place and cost little beside them.

namespace {

// Each directory slot keeps room for an eighth more entries and this many.
constexpr uint64_t kSpareDirectoryEntries = 64;
constexpr uint64_t kSlotAlignment = 4096;
// The least free room left before fresh slots for new elements.
constexpr uint64_t kMinimumGapBeforeSlots = 64 * 1024;

uint64_t RoundUp(uint64_t value, uint64_t unit)
{
    return (value + unit - 1) / unit * unit;
}

uint32_t NowInSeconds()
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    return now < 0 ? 0 : uint32_t(std::min<qint64>(now, UINT32_MAX));
}

} // namespace

bool Q3FileController::shouldSavePreview(bool fullSave, bool &preserve)
{
    if (m_previewGuid.isEmpty())
        m_previewGuid = guidString();
    preserve = false;
    Q3StoredNotebook *notebook = stored();
    if (!notebook || notebook->suppressCoverPage() || !m_accessor)
        return false;
    NBElement &root = notebook->notebookElement();
    if (root.guid() == QLatin1String(kHelpNotebookGuid))  // the help notebook never gets a preview
        return false;
    if (!root.children().empty() && !root.children().front()->savePassword().isEmpty())
        return false;
    preserve = true;
    return fullSave || notebook->needCoverPage();
}

bool Q3FileController::commit(bool force, BWError *error)
{
    if (!m_workQueue || !writer())
        return false;
    saveDeferredElement();
    if (!force && m_largeWorkOrderCount > 0)
        return true;
    Q3StoredNotebook *notebook = stored();
    const uint64_t dispatchedBefore = m_workOrderCount;
    if (!m_fileObservers.empty())
        fileTimerPopped();
    m_fileError = 0;
    m_orderError = 0;
    m_suppressWarning = error != nullptr;
    retryFailedOrders();
    waitForWorkOrders();
    processFinishedWorkOrders();

    const bool dirty = notebook && notebook->notebookElement().dirty();
    if (!m_needCommit && !dirty && m_workOrderCount == dispatchedBefore && m_orderError == 0) {
        m_suppressWarning = false;
        if (force && m_pendingCommitDate != 0) {
            SetFileModificationDate(m_notebookPath, QDateTime::fromSecsSinceEpoch(qint64(m_pendingCommitDate)));
            m_pendingCommitDate = 0;
        }
        return true;
    }

    if (notebook) {
        saveElement(notebook->notebookElement());
        bool preserve = false;
        if (shouldSavePreview(false, preserve)) {
            const QImage preview = notebook->copyCoverPagePreview();
            QByteArray jpeg;
            QBuffer buffer(&jpeg);
            QImageWriter imageWriter(&buffer, "jpeg");
            imageWriter.setQuality(70);
            if (!preview.isNull() && buffer.open(QIODevice::WriteOnly) && imageWriter.write(preview))
                saveNoteData(jpeg, m_previewGuid, kQ3FormatJpeg, QStringLiteral("jpg"), 0);
        } else if (!preserve) {
            if (const Q3ElementLocator *old = locatorForGuid(m_previewGuid)) {
                addLocatorToPending(*old);
                removeLocator(m_previewGuid);
                notebook->setNeedCoverPage(true);
            }
        }
    }
    waitForWorkOrders();
    processFinishedWorkOrders();
    m_suppressWarning = false;

    const QString notebookGuid = notebook ? notebook->notebookElement().guid() : QString();
    QString firstGuid = notebookGuid;
    if (firstGuid.isEmpty())
        for (auto it = m_directory.cbegin(); it != m_directory.cend(); ++it)
            if (it->type == kQ3TypeNotebook)
                firstGuid = it.key();
    std::vector<Q3ElementLocator> unusedBlocks;
    catalogUnusedFileRefs(unusedBlocks);
    FileErrorCode code = 0;
    DirectoryPlan plan;
    if (!locatorForGuid(firstGuid)) {
        code = m_orderError ? m_orderError : kFileErrorCantWrite;
    } else {
        try {
            plan = prepareDirectory(firstGuid, std::move(unusedBlocks));
        } catch (const std::bad_alloc &) {
            // The image may be half updated: the next commit builds it anew.
            forgetDirectorySlots();
            code = kFileErrorNoMemory;
        }
    }

    if (code == 0) {
        m_newFileOffset = plan.offset;
        const uint64_t count = m_directoryImage.count();
        if (commitDirectory(*writer(), plan.offset, m_directoryImage.entries(), count, plan.runs,
                            notebookGuid.isEmpty() ? firstGuid : notebookGuid) &&
            m_fileError == 0) {
            m_directoryImage.markWritten(plan.slot);
            if (plan.relocated) {
                m_directoryImage.markAllChanged(1 - plan.slot);
                m_slotStart = plan.slotStart;
                m_slotCapacity = plan.slotCapacity;
            }
            m_currentSlot = plan.slot;
            // The new directory lists the freed blocks and the old directory
            // as free and is on the disk: no committed directory names them
            // any more, so they may be written from now on.
            if (plan.oldRegion)
                m_pendingSpace.push_back(*plan.oldRegion);
            m_freeSpace.insert(m_freeSpace.end(), m_pendingSpace.begin(), m_pendingSpace.end());
            m_freeSpace = CoalesceQ3FreeBlocks(std::move(m_freeSpace));
            m_pendingSpace.clear();
            m_directoryLocator = Q3ElementLocator();
            m_directoryLocator.location = plan.offset;
            m_directoryLocator.length = count * kQ3RecordSize;
            m_directoryLocator.type = kQ3TypeDirectory;
            m_directoryLocator.format = kQ3FormatDirectory;
            m_logicalFileSize = std::max(m_logicalFileSize, plan.offset + kQ3RecordSize + m_directoryLocator.length);
            m_needCommit = false;
            if (notebook) {
                notebook->setNeedCoverPage(false);
                notebook->notebookElement().setDirty(false);
            }
            // Linux knows no cloud folders whose uploads a file date starts:
            // the date is always that of the commit, which the writes set.
            m_pendingCommitDate = 0;
            for (const QString &path : std::as_const(m_pendingFileDeletes))
                QFile::remove(path);
            m_pendingFileDeletes.clear();
            if (m_orderError == 0)
                return true;
            // Everything else is committed; the elements whose writes failed
            // keep their last committed version and are written again later.
            code = m_orderError;
        } else {
            // Which slot the prefix names is not known now: the next commit
            // writes a whole directory at the end, past both.
            m_currentSlot = -1;
            code = m_fileError ? m_fileError : kFileErrorCantWrite;
        }
    }
    logError(code, m_notebookPath, error);
    if (!error)
        reportError(code);
    return false;
}

// Where the directory goes. A commit writes into the slot that the prefix
// does not name: no committed state refers to it, so it may be rewritten,
// and it already holds the directory of two commits ago, so only the entries
// changed since then are written. The prefix then names it, and its logical
// size ends there (the other slot, when it lies behind, is past the logical
// size, where readers look at nothing).
//
// A whole directory is written into fresh slots at the end of the file (and
// the old slots become free) when no slot is known (after opening or a full
// save, or after a failed commit), when the directory outgrew its slot, or
// when an element went past the slots: every entry must lie before the
// directory that names it. The slots keep room for an eighth more entries,
// and a free block before them takes new elements, so that this is rare.
Q3FileController::DirectoryPlan Q3FileController::prepareDirectory(const QString &firstGuid,
                                                                  std::vector<Q3ElementLocator> unusedBlocks)
{
    DirectoryPlan plan;
    const uint64_t slotsEnd = m_slotStart + 2 * m_slotCapacity;
    bool relocate = m_currentSlot < 0 || fileSize() > slotsEnd;
    if (!relocate) {
        applyDirectoryChanges();
        relocate = m_directoryImage.firstGuid() != firstGuid;
    }
    const auto freeBlocks = [&](std::vector<Q3ElementLocator> extra) {
        std::vector<Q3ElementLocator> blocks = m_freeSpace;
        blocks.insert(blocks.end(), m_pendingSpace.begin(), m_pendingSpace.end());
        blocks.insert(blocks.end(), unusedBlocks.begin(), unusedBlocks.end());
        blocks.insert(blocks.end(), extra.begin(), extra.end());
        return CoalesceQ3FreeBlocks(std::move(blocks));
    };
    if (!relocate) {
        m_directoryImage.setFreeBlocks(freeBlocks({}));
        relocate = kQ3RecordSize + m_directoryImage.count() * kQ3RecordSize > m_slotCapacity;
    }
    if (!relocate) {
        plan.slot = 1 - m_currentSlot;
        plan.offset = m_slotStart + uint64_t(plan.slot) * m_slotCapacity;
        plan.runs = m_directoryImage.changedRuns(plan.slot);
        return plan;
    }

    // The old directory (both old slots, when there were slots) is free once
    // the new one rules.
    if (m_slotCapacity > 0) {
        Q3ElementLocator region;
        region.type = kQ3TypeFree;
        region.location = m_slotStart;
        region.length = 2 * m_slotCapacity;
        plan.oldRegion = region;
    } else if (m_directoryLocator.location >= kQ3RecordSize) {
        plan.oldRegion = m_directoryLocator.freed();
    }
    rebuildDirectoryImage(firstGuid);
    const uint64_t elements = m_directoryImage.count();
    const uint64_t freeEntries = freeBlocks(plan.oldRegion ? std::vector{*plan.oldRegion} : std::vector<Q3ElementLocator>{})
                                     .size() + 1;
    plan.slotCapacity = RoundUp(kQ3RecordSize * (1 + elements + freeEntries + (elements + freeEntries) / 8 +
                                                 kSpareDirectoryEntries),
                                kSlotAlignment);
    const uint64_t gap = std::max(kMinimumGapBeforeSlots, plan.slotCapacity / 2);
    const uint64_t start = fileSize();
    Q3ElementLocator gapBlock;
    gapBlock.type = kQ3TypeFree;
    gapBlock.location = start;
    gapBlock.length = gap;
    // Nothing committed names the gap or the slots: the gap is free at once,
    // and nothing is appended inside the slots.
    m_freeSpace.push_back(gapBlock);
    m_freeSpace = CoalesceQ3FreeBlocks(std::move(m_freeSpace));
    plan.slotStart = start + gap;
    m_logicalFileSize = plan.slotStart + 2 * plan.slotCapacity;
    m_directoryImage.setFreeBlocks(
        freeBlocks(plan.oldRegion ? std::vector{*plan.oldRegion} : std::vector<Q3ElementLocator>{}));
    plan.relocated = true;
    plan.slot = 0;
    plan.offset = plan.slotStart;
    plan.runs = {Q3DirectoryImage::Run{0, m_directoryImage.count()}};
    return plan;
}

Q3DBDirectoryEntry Q3FileController::entryForGuid(const QString &guid, const Q3ElementLocator &locator) const
{
    Q3DBDirectoryEntry entry = locator.directoryEntry(guid);
    if (guid == m_previewGuid)
        entry.type = kQ3TypePreview;
    return entry;
}

void Q3FileController::applyDirectoryChanges()
{
    for (const QString &guid : std::as_const(m_changedGuids)) {
        const Q3ElementLocator *locator = locatorForGuid(guid);
        if (locator && !locator->pendingFree)
            m_directoryImage.setElement(guid, entryForGuid(guid, *locator));
        else
            m_directoryImage.removeElement(guid);
    }
    m_changedGuids.clear();
}

// The notebook's entry first, then every other element; the free blocks follow.
void Q3FileController::rebuildDirectoryImage(const QString &firstGuid)
{
    m_directoryImage.clear();
    m_changedGuids.clear();
    m_directoryImage.setElement(firstGuid, entryForGuid(firstGuid, *locatorForGuid(firstGuid)));
    for (auto it = m_directory.cbegin(); it != m_directory.cend(); ++it)
        if (it.key() != firstGuid && !it->pendingFree)
            m_directoryImage.setElement(it.key(), entryForGuid(it.key(), it.value()));
}

void Q3FileController::forgetDirectorySlots()
{
    m_directoryImage.clear();
    m_changedGuids.clear();
    m_slotStart = 0;
    m_slotCapacity = 0;
    m_currentSlot = -1;
}

bool Q3FileController::commitDirectory(BWFileReaderWriter &file, uint64_t offset, const uint8_t *entries,
                                       uint64_t entryCount, const std::vector<Q3DirectoryImage::Run> &runs,
                                       const QString &notebookGuid)
{
    const auto fail = [&](const char *message) {
        LogString(QStringLiteral("%1 for %2").arg(QString::fromLatin1(message), m_notebookPath));
        m_fileError = file.error() ? file.error() : kFileErrorCantWrite;
        return false;
    };
    if (!IsValidQ3DBGuid(notebookGuid)) {
        m_fileError = kFileErrorUnidentified;
        return false;
    }
    const uint64_t length = entryCount * kQ3RecordSize;
    Q3DBElementPrefix prefix;
    prefix.type = kQ3TypeDirectory;
    prefix.format = kQ3FormatDirectory;
    prefix.dataLength = length;
    // Commit times never repeat or go back within a file, so that the
    // repair of a file whose end was lost can tell the newer of two
    // directories (the slots are written in turn, not in file order).
    m_lastCommitTime = std::max(NowInSeconds(), m_lastCommitTime == UINT32_MAX ? UINT32_MAX : m_lastCommitTime + 1);
    prefix.modificationTime = m_lastCommitTime;
    prefix.guid = notebookGuid.toLatin1();
    uint8_t record[kQ3RecordSize];
    prefix.pack(record);
    if (!file.writeData(record, kQ3RecordSize, offset))
        return fail("Directory prefix write failed");
    PassReplacementStep("directory prefix written");
    for (const Q3DirectoryImage::Run &run : runs)
        if (run.count > 0 && !file.writeData(entries + run.first * kQ3RecordSize, run.count * kQ3RecordSize,
                                             offset + kQ3RecordSize + run.first * kQ3RecordSize))
            return fail("Directory write failed");
    PassReplacementStep("directory written");
    if (!file.syncData())
        return fail("Directory commit sync failed");
    PassReplacementStep("directory synchronised");

    uint8_t sizes[16];
    const uint64_t logicalSize = offset + kQ3RecordSize + length;
    for (int byte = 0; byte < 8; ++byte) {
        sizes[byte] = uint8_t(logicalSize >> (8 * byte));
        sizes[8 + byte] = uint8_t(offset >> (8 * byte));
    }
    if (!file.writeData(sizes, sizeof sizes, 8))
        return fail("File prefix write failed");
    PassReplacementStep("file prefix written");

    // The committed file ends with the notebook's master state, read from
    // the open file (during a full save in place, the old one).
    if (Q3StoredNotebook *notebook = stored(); notebook && m_accessor) {
        uint8_t current[kQ3RecordSize];
        if (!m_accessor->readDataTo(current, kQ3RecordSize, 0))
            return fail("File prefix read failed");
        if ((current[6] != 0) != notebook->isMaster()) {
            const uint8_t flag = current[6] == 0 ? 1 : 0;
            if (!file.writeData(&flag, 1, 6))
                return fail("Master flag set failed");
        }
    }
    if (!file.syncData())
        return fail("Prefix commit sync failed");
    PassReplacementStep("file prefix synchronised");
    return true;
}

void Q3FileController::logError(FileErrorCode code, const QString &path, BWError *error)
{
    m_fileError = code;
    if (!error)
        return;
    int32_t status = -50;
    switch (code) {
    case kFileErrorDamaged:
        status = -208;
        break;
    case kFileErrorNoMemory:
        status = -620;
        break;
    case kFileErrorCantOpen:
        status = -23;
        break;
    case kFileErrorNotFound:
    case kFileErrorCantWrite:
    case kFileErrorCantEncodeItem:
        status = -20;
        break;
    case kFileErrorCantRead:
        status = -19;
        break;
    default:
        break;
    }
    *error = ErrorForReason(FileErrorDescription(code) + QLatin1Char('.'), status);
    Q_UNUSED(path);
}
