#pragma once

#include "Controllers/NBPageHistory.h"
#include "Controllers/NBWindowController.h"
#include "Controllers/NBWindowControllerHost.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBPasswordScheme.h"
#include "Model/NBSection.h"
#include "Views/NBPageView.h"
#include "Views/NBWorkbenchView.h"

#include "../Views/PageViewFixture.h"
#include "ManagerFixture.h"
#include "NoticeRecorder.h"
#include "NotificationCenter.h"

#include <QPointer>
#include <QTest>

// The application as a window controller sees it in the tests: launched,
// always safe to save, notebooks found through the manager, and password
// questions kept until the test answers them.
class WindowHost : public NBWindowControllerHost
{
public:
    bool launchComplete() const override { return launched; }
    bool safeToSave() const override { return true; }
    bool fileStatusShowing() const override { return false; }
    void closeReturnDialog() override {}
    NBPageHistory &applicationHistory() override { return history; }
    NBNotebook *findNotebook(const QString &guid) override
    {
        return NBNotebookManager::sharedInstance().findNotebook(guid, QString()).get();
    }
    void verifyPassword(NBContainerElement &element, NBWindowController &controller) override
    {
        questions.append(element.guid());
        asker = &controller;
        askedHash = element.password();
    }
    const QVariantList &pageEditHistory() const override { return editHistory; }
    bool simpleSync() const override { return simpleSyncChosen; }
    // The folder panel: the folder the test chose, if any, is shared into.
    void getPathForFolder(bool folder, bool shared, NBWindowController *controller) override
    {
        folderRequests.append({folder, shared});
        if (controller && !chosenFolder.isEmpty())
            controller->shareNotebookTo(chosenFolder);
    }
    void updateNotebookMenu(QMenu &menu, bool forContextMenu) override
    {
        notebookMenus.append({&menu, forContextMenu});
    }
    // Answers the open question as the password sheet does.
    void answer(const QString &password)
    {
        ASSERT_TRUE(asker);
        const QString guid = questions.last();
        asker->passwordValidated(HashPassword(password) == askedHash, password, guid);
        asker = nullptr;
    }

    bool launched = true;
    NBPageHistory history;
    QStringList questions;
    QPointer<NBWindowController> asker;
    QString askedHash;
    QList<std::pair<QMenu *, bool>> notebookMenus;
    QVariantList editHistory;
    bool simpleSyncChosen = false;
    QList<std::pair<bool, bool>> folderRequests;
    QString chosenFolder;
};

// Notebooks in files, open in a manager of their own, each shown in a window.
class WindowControllerTest : public ManagerTest
{
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        NBPrefController &preferences = TestPreferences();
        preferences.setGlobalNav(false);
        preferences.setHonorLastPage(true);
        preferences.setWorkbenchOpen(false);
        preferences.setStartRuler(false);
        preferences.setLockOnDeparture(false);
        NBWindowController::setSharedSplitPosition(0);
    }
    void TearDown() override
    {
        for (const QPointer<NBWindowController> &controller : controllers)
            delete controller.data();
        ManagerTest::TearDown();
    }

    // A notebook file of the name with sections of the given page counts,
    // open and not yet shown.
    std::shared_ptr<NBNotebook> makeNotebookWithPages(const QString &name, const std::vector<int> &pageCounts)
    {
        std::shared_ptr<NBNotebook> notebook = makeNotebook(notebookPath(name));
        if (!notebook)
            return nullptr;
        // As a notebook read from its file: no workbench function given yet.
        notebook->setWorkbenchFunction(kWorkbenchNoneYet);
        for (size_t index = 0; index < pageCounts.size(); ++index) {
            std::shared_ptr<NBSection> section = index == 0
                ? std::dynamic_pointer_cast<NBSection>(notebook->children().front())
                : notebook->createSection(QString(), QStringLiteral("S%1").arg(index));
            for (int page = int(section->children().size()); page < pageCounts[index]; ++page)
                section->createPage(QString(), QStringLiteral("P%1.%2").arg(index).arg(page), true);
        }
        return notebook;
    }
    NBWindowController *show(NBNotebook &notebook)
    {
        NBWindowController *controller = NBWindowController::createWindow(notebook, host);
        controllers.append(controller);
        controller->window()->resize(900, 600);
        return controller;
    }
    static std::shared_ptr<NBPage> pageAt(NBNotebook &notebook, size_t section, size_t page)
    {
        return std::dynamic_pointer_cast<NBPage>(notebook.children().at(section)->children().at(page));
    }

    WindowHost host;
    QList<QPointer<NBWindowController>> controllers;
};

