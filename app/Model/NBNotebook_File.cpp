/*
 * Builds a notebook around a file controller, either from the records of an existing file or with
 * a first section and page, and later saves it whole and closes it. Both builders set path, type,
 * controller and storage first, because the later steps reach the file through them, and set
 * m_openSuccessful last. Closing makes its final commit only when that flag is set, so a notebook
 * that failed to open commits nothing there.
 */
#include "Model/NBNotebook.h"

#include "BWAlertService.h"
#include "BWAppDelegate.h"
#include "BWKernel.h"
#include "Controllers/NBNotebookManager.h"
#include "Core/fileSupport.h"
#include "Model/NBFileRef.h"
#include "Model/NBNotebookFileStorage.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "Model/NBTextNote.h"
#include "NotificationCenter.h"
#include "bwFileSupportCore.h"
#include "bwLog.h"
#include "bwPathStrings.h"
#include "bwStrings.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

// The notebook's side of its file: coming into being from a file that its
// controller has opened or made, refusing a second copy of an open notebook,
// the full save, and letting go of the file when it closes.

namespace {

const QString kNotebookExtension = QStringLiteral("HFquilo3");

// Scratchpads are named so, whatever their file is called.
const QString kScratchpadSectionName = QStringLiteral("Scratchpad");

QString FileNameWithoutExtension(const QString &path)
{
    return fileNameMinusExtension(path);
}

// Compares only the last part of each path, ignoring case: "/a/Work.HFquilo3" and
// "/b/work.HFquilo3" count as the same name.
bool SameFileName(const QString &a, const QString &b)
{
    return QFileInfo(a).fileName().compare(QFileInfo(b).fileName(), Qt::CaseInsensitive) == 0;
}

// Tells which types get an undo manager when opened; for the others m_undoManager may stay null,
// so its users must check it.
bool TakesUndo(int32_t type)
{
    return type == kNotebookTypeMaster || type == kNotebookTypeUser || type == kNotebookTypeScratchpad;
}

// A new scratchpad's first page says what the scratchpad is for, in a text
// note made from the introduction among the program's resources.
void AddScratchpadIntroduction(NBPage &page)
{
    // The introduction is optional: if the resource can't be opened or converted, the page simply
    // stays without it and the scratchpad is still made.
    QFile file(QStringLiteral(":/quilo/Scratchpad Intro.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return;
    const std::optional<QString> lumx = NBTextNote::lumxFromString(QString::fromUtf8(file.readAll()).trimmed());
    if (!lumx)
        return;
    if (const auto note = std::dynamic_pointer_cast<NBTextNote>(page.createNote(QString(), kNoteTypeText))) {
        note->setLumx(*lumx);
        note->setFrame(QRectF(45, 144, 500, 72));
    }
}

} // namespace

void NBNotebook::adoptStorage(std::unique_ptr<NBNotebookStorage> storage)
{
    // m_storage is a plain pointer to the owned object. Replacing the owner destroys the earlier
    // storage, so both must change together.
    m_ownedStorage = std::move(storage);
    m_storage = m_ownedStorage.get();
}

std::shared_ptr<NBNotebook> NBNotebook::initWithFileController(const std::shared_ptr<Q3FileController> &controller,
                                                               const QString &guid, const BWFileLocator *locator,
                                                               int32_t type, const QStringList &fileRefGuids,
                                                               bool reportErrors, NBNotebook **standIn)
{
    auto notebook = std::make_shared<NBNotebook>(guid);
    notebook->m_notebookType = type;
    notebook->m_notebookPath = controller->notebookPath();
    notebook->setFileController(controller);
    // Comes after setFileController and before loadExternalFileRefs, which reads its records
    // through this storage.
    notebook->adoptStorage(std::make_unique<NBNotebookFileStorage>(*notebook));
    notebook->setName(QFileInfo(FixNotebookPathExtension(notebook->m_notebookPath, QString())).fileName());
    if (locator)
        notebook->m_localLocator = *locator;
    if (TakesUndo(type))
        notebook->makeUndoManager();
    notebook->reserveElements(controller->directory().size());
    notebook->loadExternalFileRefs(fileRefGuids);

    // Cuts the link in both directions. The controller outlives the failed notebook, so it must
    // not go on pointing to it.
    const auto fail = [&]() -> std::shared_ptr<NBNotebook> {
        // The controller stays with whoever asked for it, not with this notebook.
        notebook->setFileController(nullptr);
        controller->setNotebook(nullptr);
        return nullptr;
    };
    // Checked before the contents are loaded, so a second copy is refused early. A null result
    // with standIn filled in means that the caller can use that open notebook instead.
    if (type != kNotebookTypeMasterForSync && notebook->isNotebookAlreadyOpen(reportErrors, standIn))
        return fail();
    if (!notebook->handleSharedNotebook(fileRefGuids, reportErrors))
        return fail();
    if (!notebook->loadContentsFromController(reportErrors))
        return fail();
    notebook->finishSharedOpen();
    if (type == kNotebookTypeScratchpad && !notebook->children().empty())
        if (auto *section = dynamic_cast<NBSection *>(notebook->children().front().get()))
            section->setName(kScratchpadSectionName);
    notebook->m_openSuccessful = true;
    return notebook;
}

std::shared_ptr<NBNotebook> NBNotebook::initWithNewFile(const std::shared_ptr<Q3FileController> &controller,
                                                        const QString &path, int32_t type)
{
    auto notebook = std::make_shared<NBNotebook>(guidString());
    // A wrong extension is only logged; the notebook is still made under the path given.
    if (pathExtension(path).compare(kNotebookExtension, Qt::CaseInsensitive) != 0)
        LogString("Bad extension");
    notebook->m_notebookPath = path;
    notebook->m_notebookType = type;
    notebook->setName(FileNameWithoutExtension(path));
    notebook->m_needCoverPage = true;
    notebook->setFileController(controller);
    notebook->adoptStorage(std::make_unique<NBNotebookFileStorage>(*notebook));
    // A user notebook knows its file from the start, as one opened does.
    if (type == kNotebookTypeUser || type == kNotebookTypeScratchpad) {
        notebook->makeUndoManager();
        notebook->m_localLocator = BWFileLocator(path);
    }

    const bool scratchpad = type == kNotebookTypeScratchpad;
    const std::shared_ptr<NBSection> section =
        notebook->createSection(QString(), scratchpad ? kScratchpadSectionName : QStringLiteral("Untitled"));
    const std::shared_ptr<NBPage> page = section->createPage(
        QString(), scratchpad ? QStringLiteral("Welcome to the Scratchpad") : QStringLiteral("Untitled"), true);
    page->setDefaultOptions();
    if (NewPageOptions().showTitle)
        page->createNote(QString(), kNoteTypeTitle);
    if (scratchpad)
        AddScratchpadIntroduction(*page);
    notebook->m_openSuccessful = true;
    return notebook;
}

// True means that this notebook must not be opened. Either the open notebook was opened from the
// same master file and is handed back through standIn, or it came from another file and the user
// is told when reportErrors is set.
bool NBNotebook::isNotebookAlreadyOpen(bool reportErrors, NBNotebook **standIn)
{
    if (m_notebookType == kNotebookTypeTemplate || m_notebookType == kNotebookTypeMasterForSync)
        return false;
    NBNotebookManager *manager = NBNotebookManager::current();
    NBNotebook *other = manager ? manager->notebookForGuid(guid()) : nullptr;
    if (!other || other == this)
        return false;
    // Both tests must hold: the locator has to match the path, and the file names have to agree
    // apart from case. The locator is then renewed from the path just used, and no alert is given
    // even if reportErrors is set.
    if (other->m_masterLocator && other->m_masterLocator->isEqualToPath(m_notebookPath) &&
        SameFileName(other->m_masterLocator->path(), m_notebookPath)) {
        other->m_masterLocator = BWFileLocator(m_notebookPath);
        if (standIn)
            *standIn = other;
        return true;
    }
    if (reportErrors)
        AlertNotebookOpenFromOtherFile(m_notebookPath, other->m_notebookPath);
    return true;
}

void AlertNotebookOpenFromOtherFile(const QString &path, const QString &otherPath)
{
    // The two-argument arg fills both places in one pass, so a "%2" inside the first file name is
    // left as it is.
    GiveAlert(QStringLiteral("Can't open notebook."),
              QStringLiteral("The notebook you're trying to open, \"%1\", has already been opened from the file %2. "
                             "Most likely the notebook was duplicated in the file manager. Close the other notebook "
                             "and try again.\n\nThe safe way to duplicate a notebook is to choose Save As from the "
                             "File menu.")
                  .arg(FileNameWithoutExtension(path), FileNameWithoutExtension(otherPath)));
}

void NBNotebook::loadExternalFileRefs(const QStringList &guids)
{
    if (!m_storage)
        return;
    // A GUID without a record, or with a record that gives no file reference, is skipped without
    // failing the open.
    for (const QString &guid : guids) {
        const std::optional<QString> record = m_storage->copyString(guid);
        if (!record)
            continue;
        if (const std::shared_ptr<NBFileRef> fileRef = NBFileRef::fileRefWithXml(*record, *this, guid))
            registerElement(fileRef);
    }
}

bool NBNotebook::saveTo(const QString &target, bool remember)
{
    // Pending edits are finished first so that they are part of what gets saved.
    if (m_windowController)
        m_windowController->normalize(false);
    m_justConverted = false;
    // Both paths are made absolute before comparing, so a relative target that names the
    // notebook's own file also counts as in place. With "/n" as the working directory,
    // "a.HFquilo3" matches "/n/a.HFquilo3". Symbolic links are not resolved.
    const bool inPlace =
        target.isEmpty() || QFileInfo(target).absoluteFilePath() == QFileInfo(m_notebookPath).absoluteFilePath();
    // Only a save in place is refused while a backup is pending; a save to another file may go
    // ahead.
    if (inPlace && m_backupPending) {
        GiveAlert(QStringLiteral("Can't save notebook."),
                  QStringLiteral("I can't save the notebook \"%1\" because a backup is not yet finished. Please wait a "
                                 "moment and try again, or use File\u2192Save As to save to a different name.")
                      .arg(FileNameWithoutExtension(m_notebookPath)));
        return false;
    }
    // Lasts until the function returns, so background work starts again after a failed save too,
    // and only after the save notice has gone out.
    const BackgroundTasksPause pause(m_windowController);
    auto &center = platform::NotificationCenter::defaultCenter();
    // Posted before anything is written, so what listeners store in reply can still go into this
    // save.
    center.postNotification(QStringLiteral("hfquilo.saveScroll"), this);

    NBNotebookManager *manager = NBNotebookManager::current();
    // A progress window already up (a backup opening, going to sleep) stays up.
    const bool ownProgress = manager && !manager->isSleeping() && !ForcedBackup();
    if (ownProgress) {
        const bool backupCopy = m_notebookType == kNotebookTypeNone;
        // "Saving as" with the target's name appears only when the new file is to be remembered. A
        // copy that is not remembered shows "Saving" with the notebook's own name.
        const QString item = backupCopy ? QStringLiteral("Extracting backup\u2026")
                             : !inPlace && remember
                                 ? QStringLiteral("Saving as %1\u2026").arg(FileNameWithoutExtension(target))
                                 : QStringLiteral("Saving %1\u2026").arg(FileNameWithoutExtension(m_notebookPath));
        manager->shell().startProgress(backupCopy ? QStringLiteral("Open Backup") : QStringLiteral("Save"), item);
    }
    // Taken once, before writing, so that the backup decision and finishFullSave work with the
    // same time.
    const uint64_t now = CurrentElementTime();
    if (inPlace && shouldBackup(true, now))
        backup();

    // An empty path asks the controller to save in place.
    QString path = inPlace ? QString() : target;
    GuidMap newTemplateMap;
    const bool saved = m_fileController && m_fileController->saveNotebookTo(path, &newTemplateMap).has_value();
    if (saved && !path.isEmpty()) {
        // A copy saved elsewhere enters the recent documents unless it is a temporary file. It
        // skips finishFullSave, so the new template map is dropped here and only a save in place
        // hands it on.
        if (BWAppDelegate *delegate = BWKernel::appDelegate(); delegate && !IsTempFile(path))
            delegate->noteNewRecentDocument(QUrl::fromLocalFile(path));
    } else if (saved) {
        finishFullSave(newTemplateMap, now);
    }
    // Tests the same flag as the start, so a progress window that someone else put up is not taken
    // down.
    if (ownProgress)
        manager->shell().stopProgress();
    if (saved)
        center.postNotification(QStringLiteral("hfquilo.save"), this);
    return saved;
}

// The order matters: listeners hear of the closing while the notebook is still whole, then the
// last writes are committed, and only then are the controller and the elements let go.
void NBNotebook::prepareToClose(bool notify)
{
    m_closing = true;
    if (notify)
        platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("hfquilo.willClose"), this);
    // Forced, so that the commit is not put off by a large write still running. A locked notebook
    // is not committed.
    if (m_openSuccessful && !isLocked() && m_storage)
        m_storage->commit(*this, true);
    if (m_fileController) {
        // Queued writes must finish while this notebook still holds the controller and its
        // elements.
        m_fileController->waitForWorkOrders();
        // The back pointer is cleared only if it still names this notebook, so a controller that
        // has since been given to another keeps its link.
        if (m_fileController->notebook() == this)
            m_fileController->setNotebook(nullptr);
        m_fileController.reset();
    }
    m_guidVault.clear();
    m_vaultInstances.clear();
    m_repository.clear();
    m_templateMap.clear();
    if (m_undoManager)
        m_undoManager->clearUndo();
}
