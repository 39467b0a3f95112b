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

#include <utility>

// Commits: element writes become durable when a new directory that names them
// is written and the file prefix points at it.
//
// Durability order: the directory element is written where no committed
// directory names anything (a slot that the prefix does not name, see
// prepareDirectory), the file is synchronised, and only then are the
// prefix's logical size and directory offset rewritten (16 bytes in one
// write) and the file synchronised again. Before the prefix changes the file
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

// A directory slot keeps room for a 32nd more entries and 32 more: a
// notebook that grows moves its slots now and then, while the room that the
// two slots keep beyond one directory stays small.
constexpr uint64_t kSpareDirectoryShare = 32;
constexpr uint64_t kSpareDirectoryEntries = 32;
// A slot placed in a free block keeps room for at least this many more.
constexpr uint64_t kLeastSpareEntries = 8;
constexpr uint64_t kSlotAlignment = 512;
// The free room kept below the slots is a thirty-second of the elements'
// room, at most this: room for records that outgrew their free blocks, not
// for large data, which grows the file.
constexpr uint64_t kMostSlotsReserve = 1 << 20;

uint64_t RoundUp(uint64_t value, uint64_t unit)
{
    return (value + unit - 1) / unit * unit;
}

// The room a slot keeps for a directory of the entries.
uint64_t FullSlotCapacity(uint64_t entryCount)
{
    return RoundUp(kQ3RecordSize * (1 + entryCount + entryCount / kSpareDirectoryShare + kSpareDirectoryEntries),
                   kSlotAlignment);
}

// The least room a slot placed in a free block keeps.
uint64_t LeastSlotCapacity(uint64_t entryCount)
{
    return kQ3RecordSize * (1 + entryCount + kLeastSpareEntries);
}

Q3ElementLocator SlotBlock(uint64_t location, uint64_t capacity)
{
    Q3ElementLocator block;
    block.type = kQ3TypeFree;
    block.location = location;
    block.length = capacity;
    return block;
}

// Unchanged entries between two changed runs that a commit writes along
// rather than write the runs apart: a page of them.
constexpr uint64_t kEntriesWrittenAlong = 4096 / kQ3RecordSize;

// The runs, ascending, with those at most gap entries apart made one; empty runs left out.
std::vector<Q3DirectoryImage::Run> MergedRuns(const std::vector<Q3DirectoryImage::Run> &runs, uint64_t gap)
{
    std::vector<Q3DirectoryImage::Run> merged;
    for (const Q3DirectoryImage::Run &run : runs) {
        if (run.count == 0)
            continue;
        if (!merged.empty() && run.first <= merged.back().first + merged.back().count + gap)
            merged.back().count = run.first + run.count - merged.back().first;
        else
            merged.push_back(run);
    }
    return merged;
}

// The elements' clock, so that a time fixed for them holds here too.
uint32_t NowInSeconds()
{
    return uint32_t(std::min<uint64_t>(CurrentElementTime(), UINT32_MAX));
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
    // Every save asked for before the commit is in it: also a repeated save
    // still waiting for idle time, which a notebook closed right after the
    // commit (a master after its merge) would never reach.
    if (!m_deferredSaveGuid.isEmpty())
        saveRepeatedElement(std::exchange(m_deferredSaveGuid, QString()));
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
    retryUnrecordedElements();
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
    if (m_orderError == 0 && compactElements()) {
        waitForWorkOrders();
        processFinishedWorkOrders();
    }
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
    const QByteArray committedRecords = readCommittedRecords();
    if (m_orderError != 0) {
        // A directory now would name records whose data was never written:
        // nothing is committed, and the next commit writes the failed orders
        // again and commits the whole change.
        code = m_orderError;
    } else if (!locatorForGuid(firstGuid)) {
        code = kFileErrorCantWrite;
    } else if (committedRecords.isEmpty()) {
        code = kFileErrorCantRead;
    } else if (committedRecords != m_committedRecords) {
        // Another process committed since (the notebook was opened while in
        // use): its directory may name blocks that ours names too. Its
        // commits stand; this controller's are refused.
        LogString(QStringLiteral("File prefix changed by another process for %1").arg(m_notebookPath));
        code = kFileErrorInUse;
    }

    if (code == 0) {
        std::optional<DirectoryPlan> plan;
        try {
            plan = prepareDirectory(firstGuid, unusedBlocks);
        } catch (const std::bad_alloc &) {
            // The image may be half updated: the next commit builds it anew.
            m_directoryImage.clear();
            m_changedGuids.clear();
            code = kFileErrorNoMemory;
        }
        if (plan) {
            m_newFileOffset = plan->offset;
            const uint64_t count = m_directoryImage.count();
            QByteArray committed;
            if (commitDirectory(*writer(), plan->offset, m_directoryImage.entries(), count, plan->runs,
                                notebookGuid.isEmpty() ? firstGuid : notebookGuid,
                                committedRecords.left(kQ3RecordSize), committed) &&
                m_fileError == 0) {
                m_directoryImage.markWritten(plan->slot);
                m_currentSlot = plan->slot;
                m_committedRecords = committed;
                // The new directory lists the freed blocks as free (or lies
                // below them) and is on the disk: no committed directory
                // names them any more, so they may be written from now on.
                m_freeSpace.insert(m_freeSpace.end(), m_pendingSpace.begin(), m_pendingSpace.end());
                m_freeSpace = CoalesceQ3FreeBlocks(std::move(m_freeSpace));
                m_pendingSpace.clear();
                trimFileEnd();
                m_directoryLocator = Q3ElementLocator();
                m_directoryLocator.location = plan->offset;
                m_directoryLocator.length = count * kQ3RecordSize;
                m_directoryLocator.type = kQ3TypeDirectory;
                m_directoryLocator.format = kQ3FormatDirectory;
                m_logicalFileSize =
                    std::max(m_logicalFileSize, plan->offset + kQ3RecordSize + m_directoryLocator.length);
                m_needCommit = false;
                m_failure = 0;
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
                return true;
            }
            // Which directory the prefix names is not known now: neither slot
            // is written again before a later commit rules.
            releaseSlotsToPending();
            code = m_fileError ? m_fileError : kFileErrorCantWrite;
        }
    }
    logError(code, m_notebookPath, error);
    if (!error)
        reportError(code);
    return false;
}

// Where the directory goes. Every block a directory names must end before it
// (the logical size, where readers stop, is the directory's end), so a
// directory goes into a slot above every element block and lists only the
// free blocks below it; free space above it needs no entry, since opening
// frees whatever lies around the committed directory.
//
// A session holds two slots and writes into the one that the prefix does not
// name: no committed state refers to it, so it may be rewritten, and it
// holds the directory of two commits ago, so only the entries changed since
// then are written. A slot is placed anew (the lowest free block above the
// elements that holds it, else at the end of the file) when the session has
// none yet, when the directory outgrew it, when an element was placed above
// it, or when it can sink well below where it is into room that moved
// elements left (Q3FileController_Compaction.cpp); its old block is free at
// once. Elements go above the slots only when no free block below them holds
// them (dispatchWorkOrder), so that slots seldom move. The directory that
// the file was opened with becomes free at the session's first commit, so
// sessions reuse each other's slots and the file does not grow from session
// to session.
Q3FileController::DirectoryPlan Q3FileController::prepareDirectory(const QString &firstGuid,
                                                                  const std::vector<Q3ElementLocator> &unusedBlocks)
{
    if (m_directoryImage.count() > 0)
        applyDirectoryChanges();
    if (m_directoryImage.count() == 0 || m_directoryImage.firstGuid() != firstGuid)
        rebuildDirectoryImage(firstGuid);
    if (m_unslottedDirectory) {
        // The directory opened with is the slot the prefix names, with the
        // free room after it: the session's second commit writes there.
        DirectorySlot opened{m_unslottedDirectory->location, m_unslottedDirectory->extent()};
        extendSlot(opened, FullSlotCapacity(m_directoryImage.count()));
        m_slots[1] = opened;
        m_slots[0] = DirectorySlot();
        m_currentSlot = 1;
        m_unslottedDirectory.reset();
    }

    DirectoryPlan plan;
    plan.slot = m_currentSlot < 0 ? 0 : 1 - m_currentSlot;
    DirectorySlot &slot = m_slots[plan.slot];
    const DirectorySlot &other = m_slots[1 - plan.slot];
    bool fits = slot.capacity > 0 && slotIsAboveElements(slot);
    if (fits) {
        m_directoryImage.setFreeBlocks(listedFreeBlocks(slot.location, unusedBlocks, other));
        fits = kQ3RecordSize * (1 + m_directoryImage.count()) <= slot.capacity &&
               !slotCanSink(slot, unusedBlocks, other);
    }
    if (!fits) {
        if (slot.capacity > 0) {
            m_freeSpace.push_back(SlotBlock(slot.location, slot.capacity));
            m_freeSpace = CoalesceQ3FreeBlocks(std::move(m_freeSpace));
        }
        slot = placeSlot(mostDirectoryEntries(unusedBlocks, other));
        m_logicalFileSize = std::max(m_logicalFileSize, slot.location + slot.capacity);
        m_directoryImage.markAllChanged(plan.slot);
        m_directoryImage.setFreeBlocks(listedFreeBlocks(slot.location, unusedBlocks, other));
    }
    BW_ASSERT(kQ3RecordSize * (1 + m_directoryImage.count()) <= slot.capacity, "Directory larger than its slot");
    plan.offset = slot.location;
    plan.runs = m_directoryImage.changedRuns(plan.slot);
    return plan;
}

// The lowest free room that holds the slot's full room, else the lowest
// that holds the directory with some room to grow, leaving free room for
// elements above their end (slotsReserve); else the end of the file. Slots
// kept low leave a free end of the file to cut off; taking a room a little
// short of the full one lets a session reuse the slots of the session
// before when its directory grew by a few entries.
Q3FileController::DirectorySlot Q3FileController::placeSlot(uint64_t entryCount)
{
    const uint64_t full = FullSlotCapacity(entryCount);
    const uint64_t from = elementsEnd() + slotsReserve();
    for (const uint64_t least : {full, LeastSlotCapacity(entryCount)})
        if (const std::optional<Q3Placement> placement = TakeQ3LowestRoom(m_freeSpace, least, from, full))
            return DirectorySlot{placement->location, placement->length};
    return DirectorySlot{takeFreeEnd(), full};
}

// Whether a free room that holds the slot's full room lies at least a
// sixteenth of that room below it: moving writes the whole directory, so a
// slot does not move for a few bytes.
bool Q3FileController::slotCanSink(const DirectorySlot &slot, const std::vector<Q3ElementLocator> &unusedBlocks,
                                   const DirectorySlot &other)
{
    const uint64_t from = elementsEnd() + slotsReserve();
    const uint64_t lower = slot.location - std::min(slot.location, slot.capacity / 16);
    // Only free blocks that reach above the reserve, below the slot, can take it.
    std::vector<Q3ElementLocator> room;
    for (const Q3ElementLocator &block : m_freeSpace)
        if (block.location + block.length > from && block.location < lower)
            room.push_back(block);
    if (room.empty())
        return false;
    room.push_back(SlotBlock(slot.location, slot.capacity));
    room = CoalesceQ3FreeBlocks(std::move(room));
    const std::optional<Q3Placement> placement =
        TakeQ3LowestRoom(room, FullSlotCapacity(mostDirectoryEntries(unusedBlocks, other)), from, 0);
    return placement && placement->location <= lower;
}

// The entries of the directory wherever it goes: every element's and at most
// every free block's, and one more where the slot splits a free block.
uint64_t Q3FileController::mostDirectoryEntries(const std::vector<Q3ElementLocator> &unusedBlocks,
                                                const DirectorySlot &other) const
{
    return m_directoryImage.elementCount() + listedFreeBlocks(UINT64_MAX, unusedBlocks, other).size() + 1;
}

// The free room kept between the elements and the slots, where an element
// goes that no free block among the elements holds: without it such an
// element would go above the slots and move both (Q3FileController_Compaction.cpp).
uint64_t Q3FileController::slotsReserve()
{
    return std::min((elementsEnd() - kQ3RecordSize) / 32, kMostSlotsReserve);
}

// Adds the free block that follows the slot to it, up to the full room;
// a slot that then reaches the end of the file takes the full room there.
void Q3FileController::extendSlot(DirectorySlot &slot, uint64_t full)
{
    const auto next = std::find_if(m_freeSpace.begin(), m_freeSpace.end(), [&](const Q3ElementLocator &block) {
        return block.location == slot.location + slot.capacity;
    });
    if (next != m_freeSpace.end() && slot.capacity < full) {
        const uint64_t wanted = full - slot.capacity;
        if (next->length >= wanted + kQ3SplitThreshold) {
            slot.capacity += wanted;
            next->location += wanted;
            next->length -= wanted;
        } else {
            slot.capacity += next->length;
            m_freeSpace.erase(next);
        }
    }
    if (slot.location + slot.capacity >= fileSize()) {
        slot.capacity = std::max(slot.capacity, full);
        m_logicalFileSize = std::max(m_logicalFileSize, slot.location + slot.capacity);
    }
}

// The end of the file, or where the free block that ends there begins,
// above the elements' reserve (a slot that would not fit in it grows the
// file from there). Opening finds the other slot of the session before
// there, as long as the file's end.
uint64_t Q3FileController::takeFreeEnd()
{
    const uint64_t end = fileSize();
    const uint64_t from = elementsEnd() + slotsReserve();
    const auto last = std::find_if(m_freeSpace.begin(), m_freeSpace.end(), [&](const Q3ElementLocator &block) {
        return block.location + block.length == end && end > from;
    });
    if (last == m_freeSpace.end())
        return end;
    const uint64_t start = std::max(last->location, from);
    last->length = start - last->location;
    if (last->length == 0)
        m_freeSpace.erase(last);
    return start;
}

// Free space at the end of the file above both slots is cut off: a file
// that once needed more room does not keep it. No committed state names it.
void Q3FileController::trimFileEnd()
{
    uint64_t slotsEnd = 0;
    for (const DirectorySlot &slot : m_slots)
        slotsEnd = std::max(slotsEnd, slot.location + slot.capacity);
    // Only the highest free block can end the file, and the file's size is
    // asked only when one lies above the slots.
    const auto last = std::max_element(m_freeSpace.begin(), m_freeSpace.end(),
                                       [](const Q3ElementLocator &a, const Q3ElementLocator &b) {
                                           return a.location < b.location;
                                       });
    if (last == m_freeSpace.end() || last->location < slotsEnd || last->location + last->length != fileSize() ||
        !writer()->truncateToLength(last->location))
        return;
    m_logicalFileSize = last->location;
    m_freeSpace.erase(last);
}

uint64_t Q3FileController::directorySlotsStart()
{
    // Before a session's first commit, whatever lies above the elements and
    // their reserve is the room of the directory opened with and of the
    // slots to come.
    if (m_currentSlot < 0)
        return elementsEnd() + slotsReserve();
    uint64_t start = UINT64_MAX;
    for (const DirectorySlot &slot : m_slots)
        if (slot.capacity > 0)
            start = std::min(start, slot.location);
    return start;
}

bool Q3FileController::slotIsAboveElements(const DirectorySlot &slot)
{
    if (elementsEnd() <= slot.location)
        return true;
    // The end kept is an upper bound; only the exact one refuses the slot.
    m_elementsEnd.reset();
    return elementsEnd() <= slot.location;
}

uint64_t Q3FileController::elementsEnd()
{
    if (!m_elementsEnd) {
        uint64_t end = kQ3RecordSize;
        for (const Q3ElementLocator &locator : std::as_const(m_directory))
            end = std::max(end, locator.location + locator.extent());
        m_elementsEnd = end;
    }
    return *m_elementsEnd;
}

// The free, freed and unused blocks, and the other slot (free once this
// directory rules, and kept for the next commit), merged where they touch.
std::vector<Q3ElementLocator> Q3FileController::listedFreeBlocks(uint64_t offset,
                                                                 const std::vector<Q3ElementLocator> &unusedBlocks,
                                                                 const DirectorySlot &other) const
{
    std::vector<Q3ElementLocator> blocks = m_freeSpace;
    blocks.insert(blocks.end(), m_pendingSpace.begin(), m_pendingSpace.end());
    blocks.insert(blocks.end(), unusedBlocks.begin(), unusedBlocks.end());
    if (other.capacity > 0)
        blocks.push_back(SlotBlock(other.location, other.capacity));
    blocks = CoalesceQ3FreeBlocks(std::move(blocks));
    std::erase_if(blocks, [offset](const Q3ElementLocator &block) { return block.location + block.length > offset; });
    return blocks;
}

void Q3FileController::releaseSlotsToPending()
{
    for (DirectorySlot &slot : m_slots) {
        if (slot.capacity > 0)
            m_pendingSpace.push_back(SlotBlock(slot.location, slot.capacity));
        slot = DirectorySlot();
    }
    m_currentSlot = -1;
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

void Q3FileController::startFromCommittedFile()
{
    m_directoryImage.clear();
    m_changedGuids.clear();
    m_slots[0] = DirectorySlot();
    m_slots[1] = DirectorySlot();
    m_currentSlot = -1;
    m_unslottedDirectory.reset();
    if (m_directoryLocator.location >= kQ3RecordSize)
        m_unslottedDirectory = m_directoryLocator;
    m_elementsEnd.reset();
    m_committedRecords = readCommittedRecords();
}

QByteArray Q3FileController::readCommittedRecords() const
{
    QByteArray records(2 * kQ3RecordSize, '\0');
    auto *bytes = reinterpret_cast<uint8_t *>(records.data());
    if (!m_accessor || !m_accessor->readDataTo(bytes, kQ3RecordSize, 0))
        return QByteArray();
    // A prefix that names no readable directory (a file being repaired) is compared alone.
    if (!m_accessor->readDataTo(bytes + kQ3RecordSize, kQ3RecordSize, Q3DBFilePrefix::unpack(bytes).directoryOffset))
        records.truncate(kQ3RecordSize);
    return records;
}

bool Q3FileController::commitDirectory(BWFileReaderWriter &file, uint64_t offset, const uint8_t *entries,
                                       uint64_t entryCount, const std::vector<Q3DirectoryImage::Run> &runs,
                                       const QString &notebookGuid, const QByteArray &filePrefix,
                                       QByteArray &committed)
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
    // The commit time is the clock's, held back only where the clock went
    // back since the last commit: commit times never go back within a file,
    // so that the repair of a file whose end was lost can take the newer of
    // two directories (the slots are not in file order). Commits within one
    // second share its time.
    m_lastCommitTime = std::max(NowInSeconds(), m_lastCommitTime);
    prefix.modificationTime = m_lastCommitTime;
    prefix.guid = notebookGuid.toLatin1();
    uint8_t record[kQ3RecordSize];
    prefix.pack(record);
    // Each write costs a call into the system, more than writing a few
    // unchanged entries along: nearby runs go as one, and a run from the
    // first entry goes with the prefix.
    std::vector<Q3DirectoryImage::Run> spans = MergedRuns(runs, kEntriesWrittenAlong);
    std::vector<iovec> first{{record, kQ3RecordSize}};
    if (!spans.empty() && spans.front().first == 0) {
        first.push_back({const_cast<uint8_t *>(entries), spans.front().count * kQ3RecordSize});
        spans.erase(spans.begin());
    }
    if (!file.writeData(first, offset))
        return fail("Directory prefix write failed");
    PassReplacementStep("directory prefix written");
    for (const Q3DirectoryImage::Run &span : spans)
        if (!file.writeData(entries + span.first * kQ3RecordSize, span.count * kQ3RecordSize,
                            offset + kQ3RecordSize + span.first * kQ3RecordSize))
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

    // The committed file ends with the notebook's master state.
    QByteArray prefixRecord = filePrefix;
    if (Q3StoredNotebook *notebook = stored(); notebook && prefixRecord.size() == qsizetype(kQ3RecordSize)) {
        if ((prefixRecord[6] != 0) != notebook->isMaster()) {
            const uint8_t flag = prefixRecord[6] == 0 ? 1 : 0;
            if (!file.writeData(&flag, 1, 6))
                return fail("Master flag set failed");
            prefixRecord[6] = char(flag);
        }
    }
    if (!file.syncData())
        return fail("Prefix commit sync failed");
    PassReplacementStep("file prefix synchronised");
    prefixRecord.replace(8, sizeof sizes, reinterpret_cast<const char *>(sizes), sizeof sizes);
    committed = prefixRecord + QByteArray(reinterpret_cast<const char *>(record), kQ3RecordSize);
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
