#pragma once

#include "Controllers/NBAppController.h"
#include "Core/internalLink.h"
#include "Model/NBNoteMaking.h"

// What following a link and opening a file ask of the windows: the
// application controller's, installed while it lives.
class NBAppController::OpenShell : public NBLinkShell, public NBFileOpenShell
{
public:
    explicit OpenShell(NBAppController &application) : m_application(application) {}

    // Shows the notebook's window in front, also when it was hidden.
    void bringToFront(NBNotebook &notebook) override;
    // The page the notebook was left on, when the preference honours it,
    // else its first page.
    void selectNotebook(NBNotebook &notebook) override;
    bool selectPage(NBNotebook &notebook, const QString &pageGuid) override;
    void selectText(NBNotebook &notebook, const QVariantMap &userInfo) override;

    void notebookOpened(const QString &guid) override;
    // Installing templates and archives comes with the template lists; until
    // then the user learns that nothing was installed.
    void installTemplatesAndArchives(const QStringList &paths) override;

private:
    NBAppController &m_application;
};
