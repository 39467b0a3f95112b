/*
 * Writes a complete notebook file, for a new notebook, a save in place or a Save As, and moves the
 * controller onto the new file when it replaces the open one. saveNotebookTo wraps fullSave: it
 * catches exceptions, drops the state of the save, releases held orders and tells the user of
 * failures. In fullSave the elements pass through writeRecord and saveData to writeString and
 * writeData, which share m_newDirectory, m_newFileBuffer, m_newFileOffset and m_fileError.
 * m_savedDataGuids keeps data that is reached twice from being written twice. The directory is
 * committed only after the buffer is flushed, and the rename comes last.
 */
#include "Controllers/Q3FileController.h"

#include "BWAlertService.h"
#include "BWArray.h"
#include "BWFileReaderWriter.h"
#include "BWReplacementFile.h"
#include "BWWriteBuffer.h"
#include "BWXmlEncoder.h"
#include "Controllers/Q3StoredNotebook.h"
#include "Controllers/Q3WorkOrder.h"
#include "Core/fileSupport.h"
#include "Model/NBElement.h"
#include "bwEncryption.h"
#include "bwFileSupportCore.h"
#include "bwLog.h"
#include "bwPathStrings.h"
#include "bwStrings.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>

#include <exception>

// A full save writes the whole notebook from memory into a new file beside
// the target, packed from offset 64 without free space (each section, then
// its pages and their zidir with the data they write, then the remaining file
// data, the preview and the notebook record), commits its directory, and puts
// it in the target's place in one rename (BWReplacementFile). Until then the
// old file is untouched; a failed save leaves it as it was.

namespace {

constexpr int kPreviewSide = 1024;
const QString kLumxHeader = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");

// Scales down only and keeps the proportions: 2048 by 1536 becomes 1024 by 768. A null image has
// no size and is returned as it is; JpegData then refuses it.
QImage FitPreview(const QImage &image)
{
    if (image.width() <= kPreviewSide && image.height() <= kPreviewSide)
        return image;
    const QImage scaled = image.scaled(kPreviewSide, kPreviewSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return scaled.isNull() ? image : scaled;
}

// No result means there is nothing to store; fullSave then goes on without a preview.
std::optional<QByteArray> JpegData(const QImage &image, int quality)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !writer.write(image))
        return std::nullopt;
    return jpeg;
}

} // namespace

// Creates the file by saving the maker's fresh notebook and then reads it back, so a new notebook
// starts from the same file contents as an opened one. If the save or the read fails, or the file
// opens read-only, the notebook is closed again and nullptr returned.
std::shared_ptr<Q3FileController> Q3FileController::controllerWithNewFile(const QString &path, int32_t type)
{
    Q3NewNotebookMaker *maker = Q3NewNotebookMakerInstalled();
    BW_ASSERT(maker, "No notebook maker", return nullptr);
    auto controller = std::make_shared<Q3FileController>();
    controller->m_notebookPath = path;
    Q3ControlledNotebook *notebook = maker->newNotebook(controller, path, type);
    if (!notebook)
        return nullptr;
    controller->m_notebook = notebook;
    // The empty target makes this a save in place, to the m_notebookPath set above.
    QString target;
    const bool saved = controller->saveNotebookTo(target).has_value();
    notebook->setNotebookPath(path);
    // No accessor was open during the save, so fullSave did not call reopenAfterFullSave and these
    // lists must still be empty before the file is read.
    BW_ASSERT(controller->m_directory.isEmpty() && controller->m_freeSpace.empty() &&
                  controller->m_pendingSpace.empty(),
              "Non-empty new controller");
    int32_t openType = kNotebookTypeNone;
    QString guid;
    QStringList fileRefGuids;
    if (saved && controller->readQ3DB(openType, nullptr, guid, fileRefGuids, false) &&
        notebook->fileController() == controller.get() && !controller->m_readOnly) {
        controller->prepareForWorkOrders();
        return controller;
    }
    maker->closeNotebook(*notebook);
    return nullptr;
}

// An empty path means a save in place; fullSave then fills it with the path used. The result is
// the GUID of the saved notebook, a new one after a Save As, or nothing when the save failed.
std::optional<QString> Q3FileController::saveNotebookTo(QString &path, GuidMap *newTemplateMap)
{
    saveDeferredElement();
    // Saved "as" its own file, the notebook is saved in place: a new GUID
    // there would leave the open notebook without its file.
    if (!path.isEmpty() && !m_notebookPath.isEmpty() &&
        QFileInfo(path).absoluteFilePath() == QFileInfo(m_notebookPath).absoluteFilePath())
        path.clear();
    const QString target = path.isEmpty() ? m_notebookPath : path;
    const QString saveFolder = QFileInfo(target).absolutePath();
    SaveInfo saveInfo;
    bool saved = false;
    // An exception becomes an ordinary failure here, so that the clean-up below runs and held
    // orders are still dispatched.
    try {
        saved = fullSave(path, newTemplateMap, saveInfo, saveFolder);
    } catch (const std::exception &) {
        LogString(QStringLiteral("Save failed -- %1").arg(target));
        m_fileError = kFileErrorInternal;
        saved = false;
    }
    m_newDirectory.reset();
    m_savedDataGuids.clear();
    // The buffer was built on the writer and therefore goes before it.
    m_newFileBuffer.reset();
    m_fileWriter.reset();
    m_fullSaving = false;

    // Writes asked for meanwhile go to the file that is now in place.
    std::vector<std::shared_ptr<Q3WorkOrder>> held;
    // The list is swapped out first, so an order held again during the loop goes into a fresh list
    // and does not disturb the iteration.
    held.swap(m_heldOrders);
    for (const std::shared_ptr<Q3WorkOrder> &order : held)
        dispatchWorkOrder(order);

    BWAlertService *alerts = BWAlertService::sharedService();
    if (!saved) {
        // Some failures return without a code of their own; the message then falls back on a write
        // error.
        if (m_fileError == 0)
            m_fileError = kFileErrorCantWrite;
        if (alerts)
            alerts->giveAlertMessage(
                QStringLiteral("Save failed."),
                QStringLiteral("I could not save the notebook as \"%1\". %2.\n\nPlease try saving to another location.")
                    .arg(fileNameMinusExtension(target), FileErrorDescription(m_fileError)));
        return std::nullopt;
    }
    Q3StoredNotebook *notebook = stored();
    // Unreadable data does not fail the save, so this alert is how the user learns of it. Master
    // notebooks get none.
    if (saveInfo.dataNotSaved && alerts && notebook && !notebook->isMaster())
        alerts->giveAlertMessage(
            QStringLiteral("Save problem encountered."),
            QStringLiteral("I ran into a problem while saving this notebook as \"%1\". The data for one or more zidir "
                           "could not be copied, but the save was completed anyway.Please review your notebook.")
                .arg(fileNameMinusExtension(target)));
    return saveInfo.notebookGuid;
}

// Returns false with the target not yet replaced for each failure before the rename; after the
// rename only reopening the file can still fail.
bool Q3FileController::fullSave(QString &path, GuidMap *newTemplateMap, SaveInfo &saveInfo, const QString &)
{
    Q3StoredNotebook *notebook = stored();
    if (!notebook) {
        m_fileError = kFileErrorInternal;
        return false;
    }
    // Queued work goes into the old file first, since data copied below may be read from it. A
    // failed commit does not stop the save.
    if (m_workQueue) {
        BWError ignored;
        commit(true, &ignored);
    }
    m_fullSaving = true;
    m_fileError = 0;
    m_savedDataGuids.clear();
    m_newDirectory = BWArray::create(kQ3RecordSize, 200);
    if (!m_newDirectory) {
        m_fileError = kFileErrorNoMemory;
        return false;
    }

    NBElement &root = notebook->notebookElement();
    const bool inPlace = path.isEmpty();
    SetupSaveInfo(saveInfo, &notebook->registry(), inPlace ? kSaveModeFull : kSaveModeSaveAs, true);
    // Every element gets a record of its own, as element saves write it:
    // children and data named by GUID, texts written once (enciphered under
    // a password) beside the note's record. A record that nested copies of
    // its children would keep them stale after the children's next saves.
    saveInfo.storeForm = true;
    // While this is empty, saveSection puts each section's own password in its place.
    saveInfo.password = root.savePassword();
    saveInfo.oldPassword = notebook->oldSavePassword();
    saveInfo.templateMap.emplace();
    // In place the notebook keeps its GUID, which the open notebook and its file share. A Save As
    // makes a second notebook, so it and its elements get new GUIDs.
    if (inPlace) {
        path = m_notebookPath;
        saveInfo.notebookGuid = root.guid();
    } else {
        saveInfo.notebookGuid = guidString();
        saveInfo.newGuids = true;
    }
    saveInfo.path = path;
    // The root's pair is entered before any element is encoded, so that references to the notebook
    // resolve to the GUID in the new prefix.
    saveInfo.guidMap->insert(root.guid(), saveInfo.notebookGuid);

    BW_ASSERT(QFileInfo(path).suffix() == QLatin1String("HFquilo3"), "Bad extension");
    BWError error;
    std::unique_ptr<BWReplacementFile> newFile = BWReplacementFile::create(path, 0666, &error);
    FileErrorCode code = 0;
    if (newFile)
        m_fileWriter = BWFileReaderWriter::create(newFile->path(), kWriteMutexNone, nullptr, &code);
    if (!m_fileWriter) {
        m_fileError = code ? code : kFileErrorCantOpen;
        return false;
    }
    m_newFileBuffer = std::make_unique<BWWriteBuffer>(*m_fileWriter);

    Q3DBFilePrefix prefix;
    prefix.masterFlag = notebook->isMaster() ? 1 : 0;
    prefix.guid = saveInfo.notebookGuid.toLatin1();
    uint8_t record[kQ3RecordSize];
    prefix.pack(record);
    // The GUID is checked before the first write, so a malformed one never reaches the file.
    if (!IsValidQ3DBGuid(saveInfo.notebookGuid)) {
        m_fileError = kFileErrorUnidentified;
        return false;
    }
    if (!m_newFileBuffer->writeData(record, kQ3RecordSize, 0)) {
        m_fileError = kFileErrorCantWrite;
        return false;
    }
    // The prefix takes bytes 0 to 63; from here on the offset is where the next element goes, and
    // at the end where the directory starts.
    m_newFileOffset = kQ3RecordSize;

    // The savers mark again which references they use and which a text embeds.
    std::vector<std::pair<Q3StoredFileRef *, bool>> embedded;
    for (const std::shared_ptr<NBElement> &element : notebook->fileRefs())
        if (auto *fileRef = dynamic_cast<Q3StoredFileRef *>(element.get())) {
            fileRef->setLinkOnly(true);
            embedded.emplace_back(fileRef, fileRef->embeddedInText());
            fileRef->setEmbeddedInText(false);
        }
    // The failure returns up to the rename and a successful Save As call this, because the open
    // notebook then goes on with its old file. After a save in place the new marks stay, as they
    // describe the new file.
    const auto restoreEmbedded = [&] {
        for (const auto &[fileRef, wasEmbedded] : embedded)
            fileRef->setEmbeddedInText(wasEmbedded);
    };

    for (const std::shared_ptr<NBElement> &section : root.children())
        if (!saveSection(*section, saveInfo)) {
            restoreEmbedded();
            return false;
        }
    // Runs after the sections, so that it picks up only the references whose data they did not
    // write.
    if (!copyPendingData(saveInfo)) {
        restoreEmbedded();
        return false;
    }
    // The GUID map grows while elements are encoded, so templates can be remapped only once the
    // sections and file data are done.
    const GuidMap templates = notebook->remapTemplateGuids(*saveInfo.guidMap);
    if (newTemplateMap)
        *newTemplateMap = templates;

    bool preserve = false;
    // A missing preview, or one that cannot be encoded, is left out, while a failed write ends the
    // save. In place the preview keeps its GUID.
    if (shouldSavePreview(true, preserve))
        if (const std::optional<QByteArray> jpeg = JpegData(FitPreview(notebook->copyCoverPagePreview()), 75))
            if (!writeData(*jpeg, inPlace ? m_previewGuid : guidString(), kQ3TypePreview, kQ3FormatJpeg,
                           QStringLiteral("jpg"), 0)) {
                restoreEmbedded();
                return false;
            }
    if (!writeRecord(root, saveInfo, kQ3TypeNotebook, "Notebook XML save failed")) {
        restoreEmbedded();
        return false;
    }

    // The notebook's entry, written last, goes first.
    const uint64_t count = m_newDirectory->count();
    uint8_t last[kQ3RecordSize];
    // Example: entries S, P, N, R give a count of 4. Entry 3 is copied out, deleted and inserted
    // at 0, leaving R, S, P, N. The count is 4 again, and the search below can start at 1 because
    // entry 0 is the notebook.
    m_newDirectory->getEntry(last, count - 1);
    m_newDirectory->deleteEntryAtIndex(count - 1);
    m_newDirectory->insertEntry(last, 0);
    for (const auto &[fileRef, wasEmbedded] : embedded) {
        if (!fileRef->embeddedInText())
            continue;
        // The directory holds the GUIDs of the new file, so after a Save As the reference's own
        // GUID would not be found there.
        const QString guid = StoreAndRemapGuid(saveInfo, dynamic_cast<NBElement *>(fileRef)->guid());
        for (uint64_t index = 1; index < count; ++index) {
            // The entry is changed in place in the array, which has to happen before
            // commitDirectory writes it out.
            auto *entry = static_cast<uint8_t *>(m_newDirectory->entryAtIndex(index));
            Q3DBDirectoryEntry unpacked = Q3DBDirectoryEntry::unpack(entry);
            if (unpacked.guid == guid.toLatin1()) {
                unpacked.embeddedInText = 1;
                unpacked.pack(*reinterpret_cast<uint8_t(*)[kQ3RecordSize]>(entry));
                break;
            }
        }
    }
    // The new file keeps the master state of the open one (during a save in
    // place, the old file).
    const QByteArray openPrefix = m_accessor ? readCommittedRecords().left(kQ3RecordSize) : QByteArray();
    if (m_accessor && openPrefix.isEmpty())
        LogString(QStringLiteral("File prefix read failed for %1").arg(m_notebookPath));
    // commitDirectory writes through m_fileWriter and not through the buffer, so the elements must
    // have left the buffer before a directory names them.
    if (!m_newFileBuffer->flush()) {
        m_fileError = m_newFileBuffer->error() ? m_newFileBuffer->error() : kFileErrorCantWrite;
        restoreEmbedded();
        return false;
    }
    QByteArray committed;
    // The order of the tests matters: without the open file's prefix nothing is committed, and
    // without a committed directory the target is not replaced. The single run from 0 to count
    // covers the whole directory, which goes right behind the last element.
    if ((m_accessor && openPrefix.isEmpty()) ||
        !commitDirectory(*m_fileWriter, m_newFileOffset, static_cast<const uint8_t *>(m_newDirectory->firstEntry()),
                         count, {Q3DirectoryImage::Run{0, count}}, saveInfo.notebookGuid, openPrefix, committed) ||
        !newFile->replaceTarget(&error)) {
        if (m_fileError == 0)
            m_fileError = kFileErrorCantWrite;
        restoreEmbedded();
        return false;
    }
    GiveUserFilePermissions(nullptr, path);

    // After a Save As the controller stays with its old file, so accessor, directory and free
    // space are left alone.
    if (!inPlace) {
        restoreEmbedded();
        return true;
    }
    // A controller making a new file has no accessor yet; controllerWithNewFile reads the file
    // afterwards.
    if (m_accessor && !reopenAfterFullSave(count))
        return false;
    m_fullSaving = false;
    m_pendingCommitDate = 0;
    return true;
}

// The controller goes on with the new file: its directory, and free space
// only where the new file has some (none, it is packed).
bool Q3FileController::reopenAfterFullSave(uint64_t entryCount)
{
    // Orders still under way belong to the old file. They must be finished and their results taken
    // in before its accessor goes and the lists below are cleared.
    waitForWorkOrders();
    processFinishedWorkOrders();
    // The write mutex is released with the old file and taken again with the new.
    m_accessor.reset();
    FileErrorCode code = 0;
    // If the file cannot be opened with the write mutex it is opened without one; only when both
    // fail does the save report an error.
    m_accessor = BWFileReaderWriter::create(m_notebookPath, nullptr, &code);
    if (!m_accessor) {
        m_accessor = BWFileReaderWriter::create(m_notebookPath, kWriteMutexNone, nullptr, &code);
        if (!m_accessor) {
            m_fileError = kFileErrorCantRead;
            return false;
        }
    }
    m_logicalFileSize = m_accessor->actualFileSize();
    m_directoryLocator = Q3ElementLocator();
    m_directoryLocator.location = m_newFileOffset;
    // One 64-byte record per entry: 200 entries make a directory of 12800 bytes.
    m_directoryLocator.length = entryCount * kQ3RecordSize;
    m_directoryLocator.type = kQ3TypeDirectory;
    m_directoryLocator.format = kQ3FormatDirectory;
    // The old locators, free blocks and failed orders describe offsets in the replaced file; kept,
    // they would lead reads and writes to wrong places in the new one.
    m_directory.clear();
    m_freeSpace.clear();
    m_pendingSpace.clear();
    m_failedOrders.clear();
    m_pendingFreeGuids.clear();
    startFromCommittedFile();
    QStringList fileRefGuids;
    QString message;
    // The entries come from the array still in memory, so saveNotebookTo may reset m_newDirectory
    // only after this has run.
    if (!storeDirectory(
            UnpackQ3DBDirectoryEntries(static_cast<const uint8_t *>(m_newDirectory->firstEntry()), entryCount),
            std::nullopt, fileRefGuids, message)) {
        m_fileError = kFileErrorDamaged;
        return false;
    }
    m_needCommit = false;
    if (Q3StoredNotebook *notebook = stored()) {
        notebook->setNeedCoverPage(false);
        notebook->notebookElement().setDirty(false);
    }
    return true;
}

// The element is filed under the GUID that saveToXml returns, since a Save As renames it. The
// failure text goes only to the log.
bool Q3FileController::writeRecord(NBElement &element, SaveInfo &saveInfo, uint32_t type, const char *failure)
{
    BWXmlEncoder encoder;
    const std::optional<QString> guid = element.saveToXml(encoder, saveInfo);
    if (!guid) {
        LogString(QString::fromLatin1(failure));
        m_fileError = kFileErrorCantEncodeItem;
        return false;
    }
    return writeString(encoder.xml(), *guid, type, kQ3FormatXml);
}

bool Q3FileController::saveSection(NBElement &section, SaveInfo &saveInfo)
{
    section.markUsedFileRefs();
    if (!writeRecord(section, saveInfo, kQ3TypeSection, "Section XML save failed"))
        return false;
    // True when the notebook has no password. The section's own, if any, then covers its pages and
    // notes but not the section record written above. It is cleared after the loops, which break
    // instead of returning, so that the next section never inherits it.
    const bool ownPassword = saveInfo.password.isEmpty();
    if (ownPassword)
        saveInfo.password = section.savePassword();
    bool saved = true;
    for (const std::shared_ptr<NBElement> &page : section.children()) {
        if (m_fileError != 0 || !writeRecord(*page, saveInfo, kQ3TypePage, "Page XML save failed")) {
            saved = false;
            break;
        }
        for (const std::shared_ptr<NBElement> &note : page->children()) {
            if (m_fileError != 0) {
                saved = false;
                break;
            }
            BWXmlEncoder encoder;
            const std::optional<QString> guid = note->saveToXml(encoder, saveInfo);
            // A note that encodes to nothing has no record to write and is no failure, whether or
            // not it returned a GUID.
            if (encoder.isEmpty())
                continue;
            if (!guid) {
                // In place, a note that cannot be encoded ends the save, because the new file
                // would replace the old one without it. A Save As leaves the note out and goes on;
                // the open file is not replaced then.
                if (saveInfo.mode == kSaveModeFull) {
                    LogString(QStringLiteral("Note XML save failed"));
                    m_fileError = kFileErrorCantEncodeItem;
                    saved = false;
                    break;
                }
                continue;
            }
            if (!writeString(encoder.xml(), *guid, kQ3TypeNote, kQ3FormatXml)) {
                saved = false;
                break;
            }
        }
        if (!saved)
            break;
    }
    if (ownPassword)
        saveInfo.password.clear();
    return saved && m_fileError == 0;
}

bool Q3FileController::copyPendingData(SaveInfo &saveInfo)
{
    Q3StoredNotebook *notebook = stored();
    // A copy is walked because encoding records below can add to the map, which could upset the
    // iteration. Keys are GUIDs in the open notebook, values those in the new file;
    // m_savedDataGuids holds the latter.
    const GuidMap remapped = *saveInfo.guidMap;
    for (auto it = remapped.cbegin(); it != remapped.cend(); ++it) {
        if (m_savedDataGuids.contains(it.value()))
            continue;
        // The map holds every element's GUID; only file references carry data.
        const std::shared_ptr<NBElement> element = notebook->registry().elementForGuid(it.key(), 0);
        auto *file = dynamic_cast<NBFileReference *>(element.get());
        if (!file)
            continue;
        // Domain 1 gets a record of the reference itself, domain 2 gets its data copied, and other
        // domains are passed over.
        if (file->domain() == 1) {
            auto *stored = dynamic_cast<Q3StoredFileRef *>(element.get());
            BW_ASSERT(!stored || stored->linkOnly() || stored->isVideoFile(), "Unexpected external file ref");
            m_savedDataGuids.insert(it.value());
            if (!writeRecord(*element, saveInfo, kQ3TypeFileRef, "File ref XML save failed"))
                return false;
        } else if (file->domain() == 2 && !saveData(*element, it.value(), saveInfo)) {
            // saveData fails in two ways. Data that cannot be read leaves m_fileError at 0 and is
            // only noted for the alert; a failed write sets the error and ends the save.
            if (m_fileError != 0)
                return false;
            saveInfo.dataNotSaved = true;
        }
    }
    return true;
}

bool Q3FileController::saveData(const QString &lumx, const QString &guid, NBElement *note, SaveInfo &saveInfo)
{
    if (saveInfo.mode == kSaveModeElement)
        return true;
    BW_ASSERT(saveInfo.mode <= kSaveModeSaveAs && m_fullSaving, "Called for odd save type", return false);
    if (m_savedDataGuids.contains(guid))
        return true;
    // Entered before the write, so copyPendingData later passes over this GUID whatever the
    // outcome here.
    m_savedDataGuids.insert(guid);
    BW_ASSERT(lumx.startsWith(kLumxHeader), "Text note data is not LUMX");
    // The password is the notebook's or, without one, the section's. Plain and enciphered text
    // differ in the type alone, so the type must match the branch taken.
    if (saveInfo.password.isEmpty())
        return writeString(lumx, guid, kQ3TypeData, kQ3FormatLumx);
    DesKeySchedule key;
    SetEncryptionPassword(key, saveInfo.password);
    const std::optional<QString> enciphered = EncryptString(key, lumx);
    if (!enciphered) {
        LogString(QStringLiteral("LUMX save for %1 failed").arg(note ? note->guid() : guid));
        return false;
    }
    return writeString(*enciphered, guid, kQ3TypeCrypt, kQ3FormatLumx);
}

// Looks the data up by the reference's own GUID but writes it under guid, which differs from it in
// a Save As.
bool Q3FileController::saveData(NBElement &fileRef, const QString &guid, SaveInfo &saveInfo)
{
    if (saveInfo.mode == kSaveModeElement)
        return true;
    BW_ASSERT(saveInfo.mode <= kSaveModeSaveAs && m_fullSaving, "Called for odd save type", return false);
    if (m_savedDataGuids.contains(guid))
        return true;
    m_savedDataGuids.insert(guid);
    auto *file = dynamic_cast<NBFileReference *>(&fileRef);
    if (!file)
        return false;
    // Fails without setting m_fileError, which is how copyPendingData tells unreadable data from a
    // failed write.
    const std::optional<QByteArray> data = file->copyFileContents(nullptr);
    if (!data)
        return false;
    auto *stored = dynamic_cast<Q3StoredFileRef *>(&fileRef);
    const uint64_t time = stored ? stored->fileModificationTime() : 0;
    const QString extension = file->extension();
    // Data copied from this file keeps its type and format: a text stored
    // enciphered stays enciphered, and is read again as what it is.
    uint32_t type = kQ3TypeData;
    uint32_t format = DataFormatForExtension(extension);
    if (file->domain() == 2 && isElementPresent(fileRef.guid())) {
        type = elementType(fileRef.guid());
        format = elementFormat(fileRef.guid());
    }
    // The stored time has 32 bits. A larger value is held at the limit: 5000000000 becomes
    // 4294967295, where a plain cast would wrap to 705032704.
    return writeData(*data, guid, type, format, extension, uint32_t(std::min<uint64_t>(time, UINT32_MAX)));
}

// m_fileError takes the outcome of each write, 0 included, so callers have to act on a false
// result before they write again.
bool Q3FileController::writeString(const QString &string, const QString &guid, uint32_t type, uint32_t format)
{
    m_fileError =
        WriteQ3DBStringElement(string, guid, type, format, *m_newDirectory, *m_newFileBuffer, m_newFileOffset);
    return m_fileError == 0;
}

// Works like writeString, but also carries the extension and the modification time into the
// element.
bool Q3FileController::writeData(const QByteArray &data, const QString &guid, uint32_t type, uint32_t format,
                                 const QString &extension, uint32_t modificationTime)
{
    m_fileError = WriteQ3DBDataElement(data, guid, type, format, extension, modificationTime, *m_newDirectory,
                                       *m_newFileBuffer, m_newFileOffset);
    return m_fileError == 0;
}
