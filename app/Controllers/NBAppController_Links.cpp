#include "Controllers/NBAppController_OpenShell.h"

#include "BWAlertService.h"
#include "Controllers/NBPrefController.h"
#include "Core/fileSupport.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBTemplateFiles.h"
#include "NotificationCenter.h"
#include "SystemBeep.h"
#include "bwPathStrings.h"

#include <QFileInfo>

// Links followed inside the program and from outside, and files the model
// opens, shown in the notebooks' windows.
//
// A link from outside may come from anywhere (a web page, a mail), so it
// opens nothing the user has not had open here unasked: a notebook that is
// open, remembered in the notebook history or the help notebook is shown at
// once; any other is looked for (the notebook folder, the locator the link
// carries, never mounting a volume for it, then the user by name) only once
// the user agrees.

void NBAppController::OpenShell::bringToFront(NBNotebook &notebook)
{
    notebook.setHideWindow(false);
    m_application.bringToFront(notebook);
}

void NBAppController::OpenShell::selectNotebook(NBNotebook &notebook)
{
    const bool honorLastPage = !m_application.m_preferences || m_application.m_preferences->honorLastPage();
    if (honorLastPage && !notebook.lastPage().isEmpty() && selectPage(notebook, notebook.lastPage()))
        return;
    selectPage(notebook, notebook.firstPageGuid());
}

bool NBAppController::OpenShell::selectPage(NBNotebook &notebook, const QString &pageGuid)
{
    const auto page = std::dynamic_pointer_cast<NBPage>(notebook.elementForGuid(pageGuid, kElementPage));
    return page && m_application.m_manager->selectPage(page);
}

void NBAppController::OpenShell::selectText(NBNotebook &notebook, const QVariantMap &userInfo)
{
    if (NBNotebookWindow *window = notebook.windowController())
        platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("hfquilo.selectText"), window,
                                                                      userInfo);
}

void NBAppController::OpenShell::notebookOpened(const QString &guid)
{
    if (NBNotebook *notebook = m_application.m_manager->notebookForGuid(guid))
        bringToFront(*notebook);
}

void NBAppController::OpenShell::installTemplatesAndArchives(const QStringList &paths)
{
    InstallTemplatesAndArchives(paths);
}

void NBAppController::installOpenShell()
{
    m_openShell = std::make_unique<OpenShell>(*this);
    SetLinkShell(m_openShell.get());
    SetFileOpenShell(m_openShell.get());
    // A shared master opened as an ordinary notebook.
    platform::NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("hfquilo.casualMaster"), nullptr,
                       [this](const platform::Notification &notice) {
                           const std::shared_ptr<NBNotebook> notebook =
                               m_manager->sharedNotebook(static_cast<NBNotebook *>(notice.object));
                           if (!notebook)
                               return;
                           GiveAlert(QStringLiteral("This is a shared notebook."),
                                     QStringLiteral("You're editing a local copy of the shared notebook \"%1\". Use "
                                                    "the commands on the Share menu to sync the notebook or manage "
                                                    "its status.\n\nSee the Shared Notebooks page in the help "
                                                    "notebook.")
                                         .arg(notebook->name()));
                       });
}

void NBAppController::removeOpenShell()
{
    SetLinkShell(nullptr);
    SetFileOpenShell(nullptr);
    m_openShell.reset();
}

void NBAppController::handleLink(const QString &link)
{
    InternalLinkInfo info;
    const int32_t type = IdentifyInternalLink(link, info, true);
    if (info.notebookGuid.isEmpty()) {
        platform::SystemBeep();
        return;
    }
    const std::shared_ptr<NBNotebook> notebook = notebookForOutsideLink(info);
    if (!notebook)
        return;
    FollowInternalLink(type, info);
    m_openShell->bringToFront(*notebook);
}

std::shared_ptr<NBNotebook> NBAppController::notebookForOutsideLink(const InternalLinkInfo &info)
{
    const QString &guid = info.notebookGuid;
    const bool known = m_manager->notebookForGuid(guid) || m_manager->notebookHistory().contains(guid) ||
                       guid == QLatin1String(kHelpNotebookGuid);
    if (known)
        if (std::shared_ptr<NBNotebook> notebook = m_manager->findNotebook(guid, QString()))
            return notebook;

    const QString name = info.notebookName.isEmpty() ? guid : info.notebookName;
    if (!OkToProceed(QStringLiteral("Open the notebook \"%1\"?").arg(name),
                     QStringLiteral("A link from another program asks for the notebook \"%1\", which isn't open and "
                                    "hasn't been opened here before. Open it only if you trust where the link came "
                                    "from.")
                         .arg(name)))
        return nullptr;
    if (!known)
        if (std::shared_ptr<NBNotebook> notebook = m_manager->findNotebook(guid, QString()))
            return notebook;
    // The file the link's locator names, where it is now on a volume that is
    // already there; only when it holds this very notebook.
    if (info.locator) {
        BWFileLocator locator = *info.locator;
        bool changed = false;
        if (locator.verify(&changed, false, nullptr) && IsNotebookPath(locator.path()) &&
            NotebookGuidFromPath(locator.path()) == guid)
            if (std::shared_ptr<NBNotebook> notebook = m_manager->openNotebook(locator.path(), kNotebookTypeUser, false))
                if (notebook->guid() == guid)
                    return notebook;
    }
    return m_manager->findNotebook(guid, name);
}
