#include "WindowControllerFixture.h"

#include "BWFileLocator.h"
#include "Controllers/NBNotebookSharing.h"
#include "SystemBeep.h"

#include <QFile>

namespace {

// The sharing the window asks for, as the tests script it.
class ScriptedSharing : public NBNotebookSharing
{
public:
    void sync(const std::vector<NBNotebook *> &notebooks) override { synced.push_back(notebooks); }
    bool canShare(const NBNotebook &, QString &reason) const override
    {
        reason = refusal;
        return refusal.isEmpty();
    }
    void shareTo(NBNotebook &notebook, const QString &folder, bool simpleSync) override
    {
        shared.push_back({&notebook, folder, simpleSync});
    }

    struct Share {
        NBNotebook *notebook;
        QString folder;
        bool simpleSync;
    };
    std::vector<std::vector<NBNotebook *>> synced;
    std::vector<Share> shared;
    QString refusal;
};

class WindowSharingTest : public WindowControllerTest
{
protected:
    void SetUp() override
    {
        WindowControllerTest::SetUp();
        platform::SetBeepHandler([this] { ++beeps; });
    }
    void TearDown() override
    {
        platform::SetBeepHandler(nullptr);
        NBNotebookSharing::install(nullptr);
        WindowControllerTest::TearDown();
    }

    ScriptedSharing sharing;
    int beeps = 0;
};

const QStringList kSharingCommands = {QStringLiteral("syncNotebook"), QStringLiteral("shareNotebook"),
                                      QStringLiteral("stopSharingNotebook"), QStringLiteral("showMaster")};

} // namespace

// Which sharing commands a window offers: syncing and sharing only while
// sharing is installed; a notebook with a master syncs, stops sharing and
// shows it, one without shares; a locked notebook only shows its master,
// and the scratchpad never shares.
TEST_F(WindowSharingTest, TheCommandsFollowTheMasterTheLocksAndTheInstalledSharing)
{
    struct Case {
        const char *name;
        bool installed;
        bool master;
        bool locked;
        int32_t type;
        QStringList enabled;
    };
    const QStringList all = kSharingCommands;
    const Case cases[] = {
        {"not installed, no master", false, false, false, kNotebookTypeUser, {}},
        {"not installed, master", false, true, false, kNotebookTypeUser,
         {QStringLiteral("stopSharingNotebook"), QStringLiteral("showMaster")}},
        {"no master", true, false, false, kNotebookTypeUser, {QStringLiteral("shareNotebook")}},
        {"master", true, true, false, kNotebookTypeUser,
         {QStringLiteral("syncNotebook"), QStringLiteral("stopSharingNotebook"), QStringLiteral("showMaster")}},
        {"locked, no master", true, false, true, kNotebookTypeUser, {}},
        {"locked, master", true, true, true, kNotebookTypeUser, {QStringLiteral("showMaster")}},
        {"scratchpad", true, false, false, kNotebookTypeScratchpad, {}},
    };
    std::shared_ptr<NBNotebook> notebook = makeNotebookWithPages(QStringLiteral("Shared"), {1});
    ASSERT_TRUE(notebook);
    NBWindowController *window = show(*notebook);
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        NBNotebookSharing::install(test.installed ? &sharing : nullptr);
        notebook->setMasterLocator(test.master ? std::optional<BWFileLocator>(BWFileLocator(notebookPath(QStringLiteral("Master"))))
                                               : std::nullopt);
        notebook->setLocked(test.locked);
        notebook->setNotebookType(test.type);
        for (const QString &action : all)
            EXPECT_EQ(window->validateMenuItem(action, nullptr), std::optional<bool>(test.enabled.contains(action)))
                << action.toStdString();
    }
}

// Sync hands the window's notebook to the sharing; Share asks whether the
// notebook may be shared, then for a folder, and shares into the folder
// chosen with the simple-sync choice; a refusal is told with its reason.
TEST_F(WindowSharingTest, SyncAndShareGoThroughTheSharing)
{
    std::shared_ptr<NBNotebook> notebook = makeNotebookWithPages(QStringLiteral("Shared"), {1});
    ASSERT_TRUE(notebook);
    NBWindowController *window = show(*notebook);
    NBNotebookSharing::install(&sharing);

    window->syncNotebook();
    ASSERT_EQ(sharing.synced.size(), 1u);
    EXPECT_EQ(sharing.synced[0], std::vector<NBNotebook *>{notebook.get()});

    sharing.refusal = QStringLiteral("The notebook has a password.");
    window->shareNotebook();
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].message, QStringLiteral("Can't share notebook."));
    EXPECT_EQ(alerts.alerts[0].moreInfo, sharing.refusal);
    EXPECT_TRUE(host.folderRequests.isEmpty());

    sharing.refusal.clear();
    host.chosenFolder = folders.home.filePath(QStringLiteral("Share"));
    host.simpleSyncChosen = true;
    window->shareNotebook();
    EXPECT_EQ(host.folderRequests, (QList<std::pair<bool, bool>>{{true, true}}));
    ASSERT_EQ(sharing.shared.size(), 1u);
    EXPECT_EQ(sharing.shared[0].notebook, notebook.get());
    EXPECT_EQ(sharing.shared[0].folder, host.chosenFolder);
    EXPECT_TRUE(sharing.shared[0].simpleSync);
    EXPECT_EQ(alerts.alerts.size(), 1u);
}

// Stopping to share asks first; cancelled, nothing changes; agreed, the
// notebook is saved over its own file and opened from it again.
TEST_F(WindowSharingTest, StopSharingAsksThenOpensTheNotebookAgain)
{
    std::shared_ptr<NBNotebook> notebook = makeNotebookWithPages(QStringLiteral("Local"), {1});
    ASSERT_TRUE(notebook);
    const QString path = notebook->notebookPath();
    NBWindowController *window = show(*notebook);

    alerts.answers = {1};
    window->stopSharingNotebook();
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].message, QStringLiteral("Stop sharing notebook?"));
    EXPECT_EQ(alerts.alerts[0].moreInfo,
              QStringLiteral("Are you sure you want to stop sharing the notebook \"Local\"? You will no longer be "
                             "able to sync, in either direction, with the shared copy.\n\nYou can't undo this, but "
                             "you can open the shared version again to resume sharing with a new copy."));
    ASSERT_EQ(manager.notebooks().size(), 1u);
    EXPECT_EQ(manager.notebooks()[0], notebook);

    alerts.answers = {0};
    window->stopSharingNotebook();
    ASSERT_EQ(manager.notebooks().size(), 1u);
    EXPECT_NE(manager.notebooks()[0], notebook);
    EXPECT_EQ(manager.notebooks()[0]->notebookPath(), path);
    // The window of the notebook closed goes while the notebook is still here.
    delete window;
}

// Showing the master beeps when it can't be found (none, or its file gone).
TEST_F(WindowSharingTest, ShowingAMissingMasterBeeps)
{
    std::shared_ptr<NBNotebook> notebook = makeNotebookWithPages(QStringLiteral("Local"), {1});
    ASSERT_TRUE(notebook);
    NBWindowController *window = show(*notebook);
    window->showMaster();
    EXPECT_EQ(beeps, 1);
    notebook->setMasterLocator(BWFileLocator(folders.home.filePath(QStringLiteral("gone/Master.HFquilo3"))));
    window->showMaster();
    EXPECT_EQ(beeps, 2);
}
