#include "Controllers/Q3FileController.h"

#include "BWAlertService.h"
#include "BWFileReader.h"
#include "bwLog.h"
#include "bwStrings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

#include <cstring>

// Opening a container: every field the format fixes is checked before it is
// used, offsets with overflow-safe arithmetic and against the file's size, so
// that a damaged file is refused with a clear message and never read out of
// bounds. A file whose end was lost is repaired from the last complete
// directory that the scan finds.

namespace {

// The tag, type and format that open every directory element.
constexpr char kDirectoryTag[] = "Q3E>DIREDIRE";
constexpr uint64_t kDirectoryTagLength = 12;
constexpr uint64_t kScanChunk = 4096;

// Shows "File problem corrected." on the next turn of the event loop, so that
// the open completes first (at once where no event loop runs).
void PostRepairAlert(const QString &fileName)
{
    const QString text = QStringLiteral(
        "The notebook \"%1\" had a problem which I attempted to correct. This is usually caused by an operating "
        "system crash.\n\nYou may have lost a small of amount of data, so please check the notebook contents.")
                             .arg(fileName);
    const auto show = [text] {
        if (BWAlertService *alerts = BWAlertService::sharedService())
            alerts->giveAlertMessage(QStringLiteral("File problem corrected."), text);
    };
    if (QCoreApplication::instance())
        QTimer::singleShot(0, QCoreApplication::instance(), show);
    else
        show();
}

} // namespace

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
    const uint64_t fileSize = m_accessor->fileSize();
    if (prefix.logicalSize > fileSize && !repairPrefix(prefix))
        return fail(QStringLiteral("Logical file size error 1"), kFileErrorDamaged);
    uint64_t room = 0;
    if (__builtin_add_overflow(prefix.directoryOffset, kQ3MinimumDirectoryRoom, &room) || room > fileSize ||
        room > prefix.logicalSize)
        return fail(QStringLiteral("Logical file size error 2"), kFileErrorDamaged);

    guid = prefix.guid.isEmpty() ? guidString() : QString::fromLatin1(prefix.guid);
    if (guid.isEmpty())
        return fail(QStringLiteral("Bad notebook GUID in file prefix"), kFileErrorDamaged);
    if (type != kNotebookTypeTemplate && type != kNotebookTypeMasterForSync && prefix.masterFlag != 0)
        type = kNotebookTypeMaster;

    FileErrorCode code = 0;
    const std::optional<Q3DBDirectoryData> entries = ReadQ3DBDirectory(*m_accessor, prefix, code);
    if (!entries)
        return fail(QStringLiteral("Can't read directory"), code);
    m_directoryLocator = Q3ElementLocator();
    m_directoryLocator.location = prefix.directoryOffset;
    m_directoryLocator.length = entries->length;
    m_directoryLocator.type = kQ3TypeDirectory;
    m_directoryLocator.format = kQ3FormatDirectory;

    uint8_t directoryPrefix[kQ3RecordSize];
    m_lastCommitTime = m_accessor->readDataTo(directoryPrefix, kQ3RecordSize, prefix.directoryOffset)
                           ? Q3DBElementPrefix::unpack(directoryPrefix).modificationTime
                           : 0;

    m_logicalFileSize = prefix.logicalSize;
    forgetDirectorySlots();
    if (!storeDirectory(entries->entries.get(), entries->count(), guid, fileRefGuids, message))
        return fail(message, kFileErrorDamaged);
    if (!m_readOnly)
        freeSpaceAroundDirectory(entries->entries.get(), entries->count(), fileSize);

    m_logicalFileSize = std::max(prefix.logicalSize, fileSize);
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

bool Q3FileController::storeDirectory(const uint8_t *entries, uint64_t entryCount,
                                      const std::optional<QString> &notebookGuid, QStringList &fileRefGuids,
                                      QString &error)
{
    for (uint64_t index = 0; index < entryCount; ++index) {
        const Q3DBDirectoryEntry entry = Q3DBDirectoryEntry::unpack(entries + index * kQ3RecordSize);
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
void Q3FileController::freeSpaceAroundDirectory(const uint8_t *entries, uint64_t entryCount, uint64_t fileSize)
{
    const uint64_t start = m_directoryLocator.location;
    const uint64_t end = start + kQ3RecordSize + m_directoryLocator.length;
    uint64_t before = kQ3RecordSize;
    uint64_t after = std::max(fileSize, end);
    for (uint64_t index = 0; index < entryCount; ++index) {
        const Q3DBDirectoryEntry entry = Q3DBDirectoryEntry::unpack(entries + index * kQ3RecordSize);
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

// Scans the file from offset 64 in 4096-byte chunks that overlap by the tag's
// length, so that a tag across a chunk boundary is found. Every tag found is a
// candidate directory; only one that passes isValidDirectory counts, since
// bytes written after the last commit (the data of an element, say) may hold
// the same twelve bytes. The scan goes on past each valid directory. The
// newest valid one by commit time (commits never repeat a time, see
// commitDirectory), of equal times the last in the file, gives the directory
// offset and the logical size, in memory only: the next commit writes a new
// prefix. File order alone would not do: the two directory slots are written
// in turn, so the later one in the file may hold the older directory.
bool Q3FileController::repairPrefix(Q3DBFilePrefix &prefix)
{
    LogString(QStringLiteral("Logical size from file prefix larger than file size, attempting to fix -- %1")
                  .arg(m_notebookPath));
    const uint64_t fileSize = m_accessor->fileSize();
    if (fileSize <= kQ3RecordSize)
        return false;
    uint8_t chunk[kScanChunk];
    std::optional<Q3DBFilePrefix> found;
    uint32_t foundTime = 0;
    uint64_t offset = kQ3RecordSize;
    bool stop = false;
    while (!stop && fileSize - offset >= kQ3MinimumDirectoryRoom) {
        const uint64_t length = std::min(kScanChunk, fileSize - offset);
        if (!m_accessor->readDataTo(chunk, length, offset))
            return false;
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
    if (!found)
        return false;
    prefix = *found;
    PostRepairAlert(QFileInfo(m_notebookPath).fileName());
    return true;
}

// The most slack an element block keeps when it takes a whole free block.
constexpr uint16_t kMaxWastedBytes = 363;

// A directory that the scan found is used only when it reads as one (within
// the file), names the notebook first, and every entry's block lies before
// its end and, for elements, begins with an element prefix that agrees with
// the entry: the same GUID and data length, extension bytes only for format
// UNKN, and no more slack than a block can keep. Bytes written after the last
// commit that merely look like a directory naming real blocks fail there. On
// success the candidate's logical size is the directory's end, and its
// commit time is handed back.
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
        if (!Q3DBEntryInBounds(entry, end))
            return false;
        if (entry.type == kQ3TypeIgnore || entry.type == kQ3TypeFree)
            continue;
        uint8_t record[kQ3RecordSize];
        if (!m_accessor->readDataTo(record, kQ3RecordSize, entry.location))
            return false;
        const Q3DBElementPrefix element = Q3DBElementPrefix::unpack(record);
        if (element.tag != kQ3ElementTag || element.guid != entry.guid || element.dataLength != entry.dataLength)
            return false;
        if ((element.format != kQ3FormatUnknown && entry.extensionLength != 0) || entry.wastedBytes > kMaxWastedBytes)
            return false;
    }
    candidate.logicalSize = end;
    return true;
}
