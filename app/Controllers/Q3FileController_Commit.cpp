#include "Controllers/Q3FileController.h"

#include "BWAlertService.h"
#include "BWError.h"
#include "BWFileReaderWriter.h"
#include "Controllers/Q3FreeSpace.h"
#include "Controllers/Q3StoredNotebook.h"
#include "Controllers/Q3WorkOrder.h"
#include "Model/NBElement.h"
#include "bwFileSupportCore.h"
#include "bwLog.h"
#include "bwSafeFileReplace.h"
#include "bwStrings.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QImageWriter>

// Commits: element writes become durable when a new directory that names them
// is written at the end of the file and the file prefix points at it.
//
// Durability order: the directory element is written past everything any
// committed directory names, the file is synchronised, and only then are the
// prefix's logical size and directory offset rewritten (16 bytes in one
// write) and the file synchronised again. Before the prefix changes the file
// still describes the previous commit, whose blocks no write since has
// touched (Q3FreeSpace.h); after it, the new one. A crash at any moment
// leaves one of the two.

namespace {

// The GUID of the help notebook, which never gets a preview.
const QString kHelpNotebookGuid = QStringLiteral("47E5ABB8-1F10-43E9-84D7-B8F02058FEB5");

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
    if (root.guid() == kHelpNotebookGuid)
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
                m_directory.remove(m_previewGuid);
                notebook->setNeedCoverPage(true);
            }
        }
    }
    waitForWorkOrders();
    processFinishedWorkOrders();
    m_suppressWarning = false;

    const QString notebookGuid = notebook ? notebook->notebookElement().guid() : QString();
    std::vector<Q3ElementLocator> blocks = m_freeSpace;
    blocks.insert(blocks.end(), m_pendingSpace.begin(), m_pendingSpace.end());
    // The directory being replaced is free once the new one rules.
    const bool hadDirectory = m_directoryLocator.location >= kQ3RecordSize;
    if (hadDirectory)
        blocks.push_back(m_directoryLocator.freed());
    catalogUnusedFileRefs(blocks);
    blocks = CoalesceQ3FreeBlocks(std::move(blocks));

    // The notebook's entry first, then every other element, then the free blocks.
    QByteArray entries;
    uint8_t record[kQ3RecordSize];
    const auto append = [&](const Q3DBDirectoryEntry &entry) {
        entry.pack(record);
        entries.append(reinterpret_cast<const char *>(record), kQ3RecordSize);
    };
    QString firstGuid = notebookGuid;
    if (firstGuid.isEmpty())
        for (auto it = m_directory.cbegin(); it != m_directory.cend(); ++it)
            if (it->type == kQ3TypeNotebook)
                firstGuid = it.key();
    const Q3ElementLocator *first = locatorForGuid(firstGuid);
    FileErrorCode code = 0;
    if (!first) {
        code = m_orderError ? m_orderError : kFileErrorCantWrite;
    } else {
        try {
            entries.reserve(qsizetype((m_directory.size() + blocks.size()) * kQ3RecordSize));
            append(first->directoryEntry(firstGuid));
            for (auto it = m_directory.cbegin(); it != m_directory.cend(); ++it) {
                if (it.key() == firstGuid || it->pendingFree)
                    continue;
                Q3DBDirectoryEntry entry = it->directoryEntry(it.key());
                if (it.key() == m_previewGuid)
                    entry.type = kQ3TypePreview;
                append(entry);
            }
            for (const Q3ElementLocator &block : blocks) {
                Q3DBDirectoryEntry entry = block.directoryEntry(guidString());
                entry.type = kQ3TypeFree;
                append(entry);
            }
        } catch (const std::bad_alloc &) {
            code = kFileErrorNoMemory;
        }
    }

    if (code == 0) {
        m_newFileOffset = fileSize();
        const uint64_t count = uint64_t(entries.size()) / kQ3RecordSize;
        if (commitDirectory(*writer(), reinterpret_cast<const uint8_t *>(entries.constData()), count,
                            notebookGuid.isEmpty() ? firstGuid : notebookGuid) &&
            m_fileError == 0) {
            // The new directory lists the freed blocks and the old directory
            // as free and is on the disk: no committed directory names them
            // any more, so they may be written from now on.
            if (hadDirectory)
                m_pendingSpace.push_back(m_directoryLocator.freed());
            m_freeSpace.insert(m_freeSpace.end(), m_pendingSpace.begin(), m_pendingSpace.end());
            m_freeSpace = CoalesceQ3FreeBlocks(std::move(m_freeSpace));
            m_pendingSpace.clear();
            m_directoryLocator = Q3ElementLocator();
            m_directoryLocator.location = m_newFileOffset;
            m_directoryLocator.length = count * kQ3RecordSize;
            m_directoryLocator.type = kQ3TypeDirectory;
            m_directoryLocator.format = kQ3FormatDirectory;
            m_logicalFileSize = std::max(m_logicalFileSize, m_newFileOffset + kQ3RecordSize + m_directoryLocator.length);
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
            code = m_fileError ? m_fileError : kFileErrorCantWrite;
        }
    }
    logError(code, m_notebookPath, error);
    if (!error)
        reportError(code);
    return false;
}

bool Q3FileController::commitDirectory(BWFileReaderWriter &file, const uint8_t *entries, uint64_t entryCount,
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
    const uint64_t offset = m_newFileOffset;
    const uint64_t length = entryCount * kQ3RecordSize;
    Q3DBElementPrefix prefix;
    prefix.type = kQ3TypeDirectory;
    prefix.format = kQ3FormatDirectory;
    prefix.dataLength = length;
    prefix.modificationTime = NowInSeconds();
    prefix.guid = notebookGuid.toLatin1();
    uint8_t record[kQ3RecordSize];
    prefix.pack(record);
    if (!file.writeData(record, kQ3RecordSize, offset))
        return fail("Directory prefix write failed");
    PassReplacementStep("directory prefix written");
    if (length > 0 && !file.writeData(entries, length, offset + kQ3RecordSize))
        return fail("Directory write failed");
    PassReplacementStep("directory written");
    if (!file.sync())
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
    if (!file.sync())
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
