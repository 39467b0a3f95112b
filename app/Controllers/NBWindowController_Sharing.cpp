/*
 * Shares the window's notebook, syncs it, ends the sharing and shows its master, leaving the work
 * itself to NBNotebookSharing and NBNotebookManager. Sharing is split in two: shareNotebook checks
 * the notebook and has the host ask for a folder, while shareNotebookTo takes a folder and shares
 * into it. A notebook counts as shared when it has a master locator, and validateSharingCommand
 * builds on that and on the lock.
 */
#include "Controllers/NBWindowController.h"

#include "BWAlertService.h"
#include "Controllers/NBNotebookManager.h"
#include "Controllers/NBNotebookSharing.h"
#include "Controllers/NBWindowControllerHost.h"
#include "Model/NBNotebook.h"
#include "SystemBeep.h"
#include "bwFileManager.h"

#include <QWidget>

// Sharing the window's notebook through a folder and synchronising it with
// its shared master (NBNotebookSharing).

void NBWindowController::syncNotebook()
{
    if (NBNotebookSharing *sharing = NBNotebookSharing::installed())
        sharing->sync({m_notebook});
}

void NBWindowController::shareNotebook()
{
    NBNotebookSharing *sharing = NBNotebookSharing::installed();
    if (!sharing)
        return;
    QString reason;
    // The check comes before the folder is asked for, so that a refusal and its reason reach the
    // user first.
    if (!sharing->canShare(*m_notebook, reason)) {
        GiveAlert(QStringLiteral("Can't share notebook."), reason);
        return;
    }
    m_host.getPathForFolder(true, true, this);
}

void NBWindowController::shareNotebookTo(const QString &folder)
{
    if (NBNotebookSharing *sharing = NBNotebookSharing::installed())
        sharing->shareTo(*m_notebook, folder, m_host.simpleSync());
    window()->update();
}

void NBWindowController::stopSharingNotebook()
{
    if (!OkToProceed(QStringLiteral("Stop sharing notebook?"),
                     QStringLiteral("Are you sure you want to stop sharing the notebook \"%1\"? You will no longer "
                                    "be able to sync, in either direction, with the shared copy.\n\nYou can't undo "
                                    "this, but you can open the shared version again to resume sharing with a new "
                                    "copy.")
                         .arg(m_notebook->name())))
        return;
    if (NBNotebookManager *manager = NBNotebookManager::current())
        manager->stopSharingNotebook(m_notebook);
}

void NBWindowController::showMaster()
{
    std::optional<BWFileLocator> master = m_notebook->masterLocator();
    bool changed = false;
    if (!master || !master->verify(&changed)) {
        platform::SystemBeep();
        return;
    }
    // The locator here is a local copy, so when verify reports a change it has to be stored back
    // in the notebook.
    if (changed)
        m_notebook->setMasterLocator(master);
    if (!showInFinder(master->path()))
        platform::SystemBeep();
}

bool NBWindowController::validateSharingCommand(const QString &action) const
{
    const bool shared = m_notebook->masterLocator().has_value();
    const bool locked = m_notebook->isLocked();
    if (action == QLatin1String("syncNotebook"))
        return NBNotebookSharing::installed() && shared && !locked;
    if (action == QLatin1String("stopSharingNotebook"))
        return shared && !locked;
    // Showing the master is the one command here that a locked notebook still allows.
    if (action == QLatin1String("showMaster"))
        return shared;
    // shareNotebook
    return NBNotebookSharing::installed() && !shared && !locked &&
           m_notebook->notebookType() != kNotebookTypeScratchpad;
}
