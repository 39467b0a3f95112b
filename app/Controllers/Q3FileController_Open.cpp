#include "Controllers/Q3FileController.h"

#include "BWFileReader.h"
#include "bwLog.h"
#include "bwStrings.h"

// Opening a container: every field the format fixes is checked before it is
// used, offsets with overflow-safe arithmetic and against the file's size, so
// that a damaged file is refused with a clear message and never read out of
// bounds. What a damaged file still holds is recovered
// (Q3FileController_Repair.cpp).

bool Q3FileController::readQ3DB(int32_t &type, const BWFileLocator *locator, QString &guid,
                                QStringList &fileRefGuids, bool reportErrors)
{
    if (type == kNotebookTypeNone)
        type = kNotebookTypeUser;
    QString message;
    const AccessOutcome access = openAccessor(type, message);
    if (access == AccessOutcome::Cancelled)
        return false;
    const auto fail = [&](const QString &reason, FileErrorCode code) {
        m_fileError = code;
        reportOpenFailure(reason, reportErrors);
        return false;
    };
    if (access == AccessOutcome::Failed)
        return fail(message, m_fileError);

    Q3DBFilePrefix prefix;
    if (!readPrefix(prefix, message))
        return fail(message, m_fileError);
    guid = prefix.guid.isEmpty() ? guidString() : QString::fromLatin1(prefix.guid);
    if (guid.isEmpty())
        return fail(QStringLiteral("Bad notebook GUID in file prefix"), kFileErrorDamaged);
    if (type != kNotebookTypeTemplate && type != kNotebookTypeMasterForSync && prefix.masterFlag != 0)
        type = kNotebookTypeMaster;

    const uint64_t fileSize = m_accessor->fileSize();
    Q3Repair repair;
    if (const std::optional<Q3DBDirectoryData> entries = committedDirectory(prefix, fileSize)) {
        m_logicalFileSize = prefix.logicalSize;
        if (!storeCheckedDirectory(*entries, prefix, guid, fileRefGuids, repair, message))
            return fail(message, kFileErrorDamaged);
    } else if (!recoverLostDirectory(prefix, guid, fileRefGuids, repair, message)) {
        return fail(message, kFileErrorDamaged);
    }
    if (!m_directory.contains(guid))
        return fail(QStringLiteral("Notebook record lost"), kFileErrorDamaged);
    dropFreeBlocksOverElements();
    if (repair.needed)
        moveToRepairedCopy(repair);
    startFromCommittedFile();

    m_logicalFileSize = std::max(m_logicalFileSize, m_accessor->fileSize());
    // Before the notebook reads itself: what it writes while it opens is kept.
    if (!m_readOnly)
        prepareForWorkOrders();
    if (!m_notebook) {
        Q3NotebookMaker *maker = Q3NotebookMakerInstalled();
        BW_ASSERT(maker, "No notebook maker", return false);
        m_notebook = maker->openNotebook(shared_from_this(), guid, locator, type, fileRefGuids, reportErrors);
        if (!m_notebook)
            return false;
    }
    // The repaired copy gets a directory of its own at once, so that it never
    // needs repairing itself: its directory in memory is not the file's.
    if (repair.needed && !m_readOnly) {
        m_needCommit = true;
        commit(true);
    }
    if (repair.needed)
        postRepairAlert(repair);
    return true;
}

bool Q3FileController::readPrefix(Q3DBFilePrefix &prefix, QString &message)
{
    uint8_t record[kQ3RecordSize];
    if (m_accessor->fileSize() < kQ3RecordSize || !m_accessor->readDataTo(record, kQ3RecordSize, 0)) {
        m_fileError = kFileErrorCantRead;
        message = QStringLiteral("Can't read file prefix");
        return false;
    }
    prefix = Q3DBFilePrefix::unpack(record);
    if (prefix.magic != kQ3DBMagic) {
        m_fileError = kFileErrorDamaged;
        message = QStringLiteral("Invalid file prefix");
        return false;
    }
    if (prefix.version >= kQ3DBFirstRefusedVersion) {
        m_fileError = kFileErrorNewerVersion;
        message = QStringLiteral("Newer database version");
        return false;
    }
    return true;
}

bool Q3FileController::storeDirectory(const std::vector<Q3DBDirectoryEntry> &entries,
                                      const std::optional<QString> &notebookGuid, QStringList &fileRefGuids,
                                      QString &error, const uint32_t *formats)
{
    m_directory.reserve(qsizetype(entries.size()));
    for (size_t index = 0; index < entries.size(); ++index) {
        const Q3DBDirectoryEntry &entry = entries[index];
        // Every entry's bounds are checked, an IGNO entry's too, before it is dropped.
        if (!Q3DBEntryInBounds(entry, m_logicalFileSize)) {
            error = QStringLiteral("Bad directory entry offset");
            return false;
        }
        if (entry.type == kQ3TypeIgnore)
            continue;
        Q3ElementLocator locator;
        locator.location = entry.location;
        locator.length = entry.dataLength;
        locator.wastedBytes = entry.wastedBytes;
        if (entry.type == kQ3TypeFree) {
            locator.type = kQ3TypeFree;
            m_freeSpace.push_back(locator);
            continue;
        }
        const QString guid = entry.guid.isEmpty() ? guidString() : QString::fromLatin1(entry.guid);
        if (guid.isEmpty()) {
            error = QStringLiteral("Bad element GUID in directory");
            return false;
        }
        locator.extensionLength = entry.extensionLength;
        locator.type = entry.type;
        locator.format = formats ? formats[index] : 0;
        locator.embeddedInText = entry.embeddedInText != 0;
        m_directory.insert(guid, locator);
        if (entry.type == kQ3TypePreview)
            m_previewGuid = guid;
        else if (entry.type == kQ3TypeNotebook && notebookGuid && guid != *notebookGuid) {
            error = QStringLiteral("Notebook GUID mismatch");
            return false;
        } else if (entry.type == kQ3TypeFileRef)
            fileRefGuids.append(guid);
    }
    return true;
}

// The space around the committed directory that no entry names: the other
// directory slot of the session that wrote it and the slots' spare room, or
// blocks that a crash left past the directory. No committed state refers to
// it, so it is free at once, and the first commit lists it as free. A file
// whose entries overlap its directory is left as it is.
void Q3FileController::freeSpaceAroundDirectory(const std::vector<Q3DBDirectoryEntry> &entries, uint64_t fileSize)
{
    const uint64_t start = m_directoryLocator.location;
    const uint64_t end = start + kQ3RecordSize + m_directoryLocator.length;
    uint64_t before = kQ3RecordSize;
    uint64_t after = std::max(fileSize, end);
    for (const Q3DBDirectoryEntry &entry : entries) {
        const std::optional<uint64_t> entryEnd = Q3DBEntryEnd(entry);
        if (!entryEnd)
            return;
        if (*entryEnd <= start)
            before = std::max(before, *entryEnd);
        else if (entry.location >= end)
            after = std::min(after, entry.location);
        else
            return;
    }
    for (const auto &[from, to] : {std::pair{before, start}, std::pair{end, after}})
        if (to > from) {
            Q3ElementLocator block;
            block.type = kQ3TypeFree;
            block.location = from;
            block.length = to - from;
            m_freeSpace.push_back(block);
        }
}

uint32_t Q3FileController::formatFromLocator(Q3ElementLocator &locator)
{
    if (locator.format != 0)
        return locator.format;
    uint8_t record[kQ3RecordSize];
    const uint64_t fileSize = m_accessor ? m_accessor->fileSize() : 0;
    if (fileSize >= kQ3RecordSize && locator.location <= fileSize - kQ3RecordSize &&
        m_accessor->readDataTo(record, kQ3RecordSize, locator.location))
        locator.format = Q3DBElementPrefix::unpack(record).format;
    else
        locator.format = kQ3FormatError;
    return locator.format;
}
