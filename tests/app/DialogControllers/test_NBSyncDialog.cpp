/*
 * Checks the sync dialog's list of shared notebooks and the two text helpers behind its cells. The
 * fixture builds notebooks whose master file is a copy in a test folder, and the dialog derives
 * each row's state from that master and the last sync time. The buttons and the connect command
 * then act on the selected table row. The helpers are static, so their tests need no dialog and
 * pass in their own clock time or path.
 */
#include "DialogControllers/NBSyncDialog.h"

#include "ManagerFixture.h"
#include "Volumes.h"

#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

namespace {

// Shared notebooks whose masters lie in a folder of the test: one reachable
// and synchronised, one reachable and never synchronised, one whose master's
// folder went away.
class SyncDialogTest : public ManagerTest
{
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        shared = folders.home.filePath(QStringLiteral("Shared"));
        ASSERT_TRUE(QDir().mkpath(shared));
    }

    // Makes a local notebook, copies its file to the master folder and points the notebook there
    // by locator and last known path. A lastSync of 0 means never synchronised. Returns null if
    // the notebook can't be made.
    std::shared_ptr<NBNotebook> sharedNotebook(const QString &name, const QString &masterFolder, uint64_t lastSync)
    {
        const std::shared_ptr<NBNotebook> notebook = makeNotebook(notebookPath(name));
        if (!notebook)
            return nullptr;
        const QString master = masterFolder + u'/' + name + QStringLiteral(".HFquilo3");
        // QFile::copy does not create folders, so the master's folder has to exist first.
        QDir().mkpath(masterFolder);
        QFile::copy(notebook->notebookPath(), master);
        notebook->setMasterLocator(BWFileLocator(master));
        notebook->setLastKnownPath(master);
        notebook->setLastSyncTime(lastSync);
        return notebook;
    }

    static QString cellText(QTableWidget *table, int row, int column)
    {
        // The table shows its cells through label widgets, not item text. A cell without a label
        // reads as an empty string.
        const auto *label = qobject_cast<QLabel *>(table->cellWidget(row, column));
        return label ? label->text() : QString();
    }

    QString shared;
};

} // namespace

TEST_F(SyncDialogTest, ListsEachSharedNotebookWithItsState)
{
    const uint64_t now = uint64_t(QDateTime::currentSecsSinceEpoch());
    ASSERT_TRUE(sharedNotebook(QStringLiteral("Beta"), shared, 0));
    // Made second but expected first: a comparison by character code would put "Beta" ahead of
    // "alpha".
    ASSERT_TRUE(sharedNotebook(QStringLiteral("alpha"), shared + QStringLiteral("/gone"), now));
    ASSERT_TRUE(makeNotebook(notebookPath(QStringLiteral("Local only"))));
    // The folder goes only now because the master had to be copied into it, and before the dialog
    // is made, so that alpha is already unreachable when the list is built.
    ASSERT_TRUE(QDir(shared + QStringLiteral("/gone")).removeRecursively());

    NBSyncDialog dialog;
    const std::vector<NBSyncDialog::Candidate> &rows = dialog.syncCandidates();
    ASSERT_EQ(rows.size(), 2u);
    // Sorted by name without regard to case; the local notebook is not listed.
    EXPECT_EQ(rows[0].name, QStringLiteral("alpha"));
    EXPECT_EQ(rows[0].state, QStringLiteral("Not connected"));
    EXPECT_EQ(rows[0].location, shared + QStringLiteral("/gone/alpha.HFquilo3"));
    EXPECT_FALSE(rows[0].lastSync.isEmpty());
    EXPECT_EQ(rows[1].name, QStringLiteral("Beta"));
    EXPECT_EQ(rows[1].state, QStringLiteral("Needs sync"));
    EXPECT_TRUE(rows[1].lastSync.isEmpty());
    EXPECT_EQ(dialog.offlineCount(), 1u);
    EXPECT_EQ(dialog.needSyncCount(), 1u);
    EXPECT_EQ(dialog.upToDateCount(), 0u);
    EXPECT_TRUE(cellText(dialog.notebookTable(), 1, 1).contains(QStringLiteral("<b>Needs sync</b>")));
    // The caption stays in the cell even though Beta's sync time is empty.
    EXPECT_TRUE(cellText(dialog.notebookTable(), 1, 1).contains(QStringLiteral("Last sync: ")));

    // The buttons follow the selection.
    EXPECT_FALSE(dialog.syncOneButton()->isEnabled());
    EXPECT_FALSE(dialog.connectButton()->isEnabled());
    dialog.notebookTable()->selectRow(0);
    // Connecting is offered only for the row that is not connected, while syncing is offered for
    // both rows.
    EXPECT_TRUE(dialog.connectButton()->isEnabled());
    EXPECT_TRUE(dialog.syncOneButton()->isEnabled());
    dialog.notebookTable()->selectRow(1);
    EXPECT_FALSE(dialog.connectButton()->isEnabled());
    EXPECT_TRUE(dialog.syncOneButton()->isEnabled());
    dialog.notebookTable()->clearSelection();
    EXPECT_FALSE(dialog.syncOneButton()->isEnabled());

    // A master that can't be reached again is said to be missing.
    dialog.notebookTable()->selectRow(0);
    alerts.alerts.clear();
    dialog.connectSelection();
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts.front().message, QStringLiteral("Could not connect to alpha."));
    EXPECT_TRUE(alerts.alerts.front().moreInfo.startsWith(QStringLiteral("I could not locate the file at \"")));
}

// The calendar day decides, not the hours passed: midnight of the same day shows the time alone,
// but 23:59 of the day before shows the date too, though it is only 15 hours 31 minutes before
// now.
TEST_F(SyncDialogTest, LastSyncShowsTheTimeAloneForToday)
{
    const QDateTime now(QDate(2026, 12, 18), QTime(15, 30));
    // Expected texts come from the default locale's short format, so the test does not depend on
    // the language of the machine.
    const QLocale locale;
    const struct {
        QDateTime when;
        QString shown;
    } cases[] = {
        {QDateTime(QDate(2026, 12, 18), QTime(0, 0)), locale.toString(QTime(0, 0), QLocale::ShortFormat)},
        {QDateTime(QDate(2026, 12, 18), QTime(9, 5)), locale.toString(QTime(9, 5), QLocale::ShortFormat)},
        {QDateTime(QDate(2026, 12, 17), QTime(23, 59)),
         locale.toString(QDateTime(QDate(2026, 12, 17), QTime(23, 59)), QLocale::ShortFormat)},
    };
    for (const auto &row : cases)
        EXPECT_EQ(NBSyncDialog::lastSyncText(uint64_t(row.when.toSecsSinceEpoch()), now), row.shown)
            << row.when.toString().toStdString();
    EXPECT_TRUE(NBSyncDialog::lastSyncText(0, now).isEmpty());
}

TEST_F(SyncDialogTest, VolumeFoldersAreLeftOutOfLocations)
{
    QStringList folders = platform::VolumeMountFolders();
    // Each folder must end in a slash, since the rest of the path is appended directly:
    // "/mnt/Stick/Trip.HFquilo3" is shown as "Stick/Trip.HFquilo3".
    folders.append(QStringLiteral("/mnt/"));
    for (const QString &folder : folders)
        EXPECT_EQ(NBSyncDialog::shownLocation(folder + QStringLiteral("Stick/Trip.HFquilo3")),
                  QStringLiteral("Stick/Trip.HFquilo3"));
    // A path outside the mount folders is shown in full.
    EXPECT_EQ(NBSyncDialog::shownLocation(QStringLiteral("/srv/share/Trip.HFquilo3")),
              QStringLiteral("/srv/share/Trip.HFquilo3"));
}
