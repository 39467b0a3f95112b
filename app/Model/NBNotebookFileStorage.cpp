/*
 * Passes a notebook's element reads, writes and deletes, its commits and its backups on to the
 * code that does the work, mostly the notebook's file controller. The controller is asked for on
 * each call and not kept, so once the notebook has none, element calls do nothing and commit
 * answers false. Element calls use the notebook given at construction, while the others use the
 * one passed in.
 */
#include "Model/NBNotebookFileStorage.h"

#include "BWFileSystem.h"
#include "Controllers/NBNotebookManager.h"
#include "Core/backups.h"
#include "Model/NBFileNote.h"
#include "Model/NBModelSettings.h"
#include "Model/NBNote.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"

std::optional<QString> NBNotebookFileStorage::copyString(const QString &guid)
{
    Q3FileController *controller = m_notebook.fileController();
    return controller ? controller->copyString(guid) : std::nullopt;
}

bool NBNotebookFileStorage::saveTo(NBNotebook &notebook, const QString &target, bool remember)
{
    return notebook.saveTo(target, remember);
}

void NBNotebookFileStorage::saveElement(const std::shared_ptr<NBElement> &element)
{
    if (Q3FileController *controller = m_notebook.fileController(); controller && element)
        controller->saveElement(*element);
}

void NBNotebookFileStorage::deleteElement(const std::shared_ptr<NBElement> &element)
{
    Q3FileController *controller = m_notebook.fileController();
    // A file reference is not deleted through here; it only goes along in the list below, as
    // something another element used.
    if (!controller || !element || element->elementType() == kElementFileRef)
        return;
    std::vector<std::shared_ptr<NBElement>> used;
    if (auto *note = dynamic_cast<NBNote *>(element.get()); note && note->fileRef())
        used.push_back(note->fileRef());
    if (auto *fileNote = dynamic_cast<NBFileNote *>(element.get()); fileNote && fileNote->previewFileRef())
        used.push_back(fileNote->previewFileRef());
    if (auto *page = dynamic_cast<NBPage *>(element.get()))
        if (std::shared_ptr<NBElement> background = page->backgroundFileRef())
            used.push_back(std::move(background));
    // The list holds shared pointers, so the references stay alive through this call even if the
    // element lets go of them.
    controller->deleteElement(*element, used);
}

bool NBNotebookFileStorage::commit(NBNotebook &notebook, bool force)
{
    Q3FileController *controller = notebook.fileController();
    return controller && controller->commit(force);
}

bool NBNotebookFileStorage::largeWriteRunning(NBNotebook &notebook)
{
    Q3FileController *controller = notebook.fileController();
    return controller && controller->largeWorkOrderCount() > 0;
}

bool NBNotebookFileStorage::performBackup(NBNotebook &notebook)
{
    if (notebook.userLocked() || notebook.notebookPath().isEmpty())
        return false;
    return PerformBackup(BWFileSystem::defaultFileSystem(), notebook.guid(), notebook.notebookPath(),
                         ModelSettings().backupCount());
}

void NBNotebookFileStorage::startBackgroundBackup(NBNotebook &notebook)
{
    // Without a manager the backup runs on the calling thread, and backupComplete has already been
    // called when this returns.
    if (NBNotebookManager *manager = NBNotebookManager::current())
        manager->scheduleBackup(notebook);
    else
        notebook.backupComplete(performBackup(notebook));
}
