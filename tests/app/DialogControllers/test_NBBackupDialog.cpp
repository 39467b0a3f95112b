#include "DialogControllers/NBBackupDialog.h"

#include "../Views/PageViewFixture.h"
#include "BWFileSystem.h"
#include "Controllers/NBPrefController.h"
#include "Core/backups.h"
#include "ImmutableItems.h"
#include "ManagerFixture.h"
#include "SkipReport.h"
#include "TestFiles.h"
#include "bwFileSupportCore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <map>

namespace {

const QString kGuidA = QStringLiteral("0A000000-0000-4000-8000-000000000001");
const QString kGuidB = QStringLiteral("0B000000-0000-4000-8000-000000000002");
const QString kGuidC = QStringLiteral("0C000000-0000-4000-8000-000000000003");

class BackupDialogTest : public ManagerTest
{
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        TestPreferences().setSuppressBackupWarning(false);
        ASSERT_TRUE(EnsureBackupFolder());
    }

    // A backup made by the program of the notebook of the name (made on
    // first use), dated that many seconds ago.
    QString backUp(const QString &name, qint64 secondsAgo)
    {
        std::shared_ptr<NBNotebook> &notebook = notebooks[name];
        if (!notebook)
            notebook = makeNotebook(notebookPath(name));
        EXPECT_TRUE(notebook);
        if (!notebook)
            return QString();
        const QStringList before = QDir(BackupFolderPath()).entryList(QDir::Files);
        EXPECT_TRUE(PerformBackup(BWFileSystem::defaultFileSystem(), notebook->guid(), notebook->notebookPath(), 10));
        for (const QString &file : QDir(BackupFolderPath()).entryList(QDir::Files)) {
            if (before.contains(file))
                continue;
            const QString made = BackupFolderPath() + u'/' + file;
            SetFileModificationDate(made, QDateTime::currentDateTime().addSecs(-secondsAgo));
            return made;
        }
        return QString();
    }

    static std::vector<NBBackupEntry> listed()
    {
        return CreateBackupList(BWFileSystem::defaultFileSystem(), QString()).value_or(std::vector<NBBackupEntry>());
    }
    static QTreeWidgetItem *backupRow(const NBBackupDialog &dialog, int group, int backup)
    {
        return dialog.outline()->topLevelItem(group)->child(backup);
    }

    std::map<QString, std::shared_ptr<NBNotebook>> notebooks;
};

} // namespace

// Each run of one notebook's backups is a group named after the first name
// the run has ("<Unknown>" for none), the groups by name ignoring case.
TEST(NBBackupDialogGroupsTest, GroupsAreNamedAndSorted)
{
    const std::vector<NBBackupEntry> backups = {
        {kGuidA, QStringLiteral("/b/1"), 200, QString()}, {kGuidA, QStringLiteral("/b/2"), 100, QStringLiteral("b")},
        {kGuidB, QStringLiteral("/b/3"), std::nullopt, QString()},
        {kGuidC, QStringLiteral("/b/4"), 300, QStringLiteral("A")}};
    NBBackupDialog dialog(backups);
    ASSERT_EQ(dialog.groups().size(), 3u);
    EXPECT_EQ(dialog.groups()[0].name, QStringLiteral("<Unknown>"));
    EXPECT_EQ(dialog.groups()[1].name, QStringLiteral("A"));
    EXPECT_EQ(dialog.groups()[2].name, QStringLiteral("b"));
    EXPECT_EQ(dialog.groups()[2].indexes, (std::vector<size_t>{0, 1}));
    EXPECT_EQ(dialog.dateForBackup(2), QStringLiteral("<Unknown date>"));
    EXPECT_EQ(dialog.outline()->topLevelItem(0)->child(0)->text(0), QStringLiteral("<Unknown date>"));
    // Only backups are chosen; nothing chosen, nothing to open or delete.
    EXPECT_FALSE(dialog.openButton()->isEnabled());
    dialog.outline()->setCurrentItem(dialog.outline()->topLevelItem(1));
    EXPECT_EQ(dialog.selectedBackup(), -1);
    dialog.outline()->setCurrentItem(dialog.outline()->topLevelItem(2)->child(1));
    EXPECT_EQ(dialog.selectedBackup(), 1);
    EXPECT_TRUE(dialog.openButton()->isEnabled());
    EXPECT_TRUE(dialog.deleteButton()->isEnabled());
    EXPECT_EQ(dialog.preview()->text(), QStringLiteral("No Preview"));
}

// A backup of the older folder form shows the preview in its folder.
TEST(NBBackupDialogGroupsTest, AFolderBackupShowsItsStoredPreview)
{
    QTemporaryDir folder;
    const QString backup = folder.filePath(QStringLiteral("Old.HFquilo"));
    ASSERT_TRUE(QDir().mkpath(backup + QStringLiteral("/QuickLook")));
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(backup + QStringLiteral("/QuickLook/Preview.jpg")));
    EXPECT_EQ(NBBackupDialog::previewOfBackup(backup).size(), QSize(40, 30));
    EXPECT_TRUE(NBBackupDialog::previewOfBackup(folder.filePath(QStringLiteral("None.HFquilo3"))).isNull());
}

// Backups the program made of notebooks "b" and "A": "A" first, each
// notebook's backups newest first.
TEST_F(BackupDialogTest, BackupsListByNotebookNewestFirst)
{
    const QString olderB = backUp(QStringLiteral("b"), 7200);
    const QString newerB = backUp(QStringLiteral("b"), 60);
    const QString onlyA = backUp(QStringLiteral("A"), 3600);
    NBBackupDialog dialog(listed());
    ASSERT_EQ(dialog.outline()->topLevelItemCount(), 2);
    EXPECT_EQ(dialog.outline()->topLevelItem(0)->text(0), QStringLiteral("A"));
    EXPECT_EQ(dialog.outline()->topLevelItem(1)->text(0), QStringLiteral("b"));
    ASSERT_EQ(dialog.outline()->topLevelItem(1)->childCount(), 2);
    dialog.outline()->setCurrentItem(backupRow(dialog, 1, 0));
    const std::vector<NBBackupEntry> backups = listed();
    EXPECT_EQ(backups.at(size_t(dialog.selectedBackup())).path, newerB);
    dialog.outline()->setCurrentItem(backupRow(dialog, 1, 1));
    EXPECT_EQ(backups.at(size_t(dialog.selectedBackup())).path, olderB);
    EXPECT_FALSE(onlyA.isEmpty());
}

// Delete asks (unless told not to again), then the file goes; the last
// backup of a notebook takes its group along.
TEST_F(BackupDialogTest, DeletingAsksThenRemovesTheFile)
{
    const QString older = backUp(QStringLiteral("Tom"), 7200);
    const QString newer = backUp(QStringLiteral("Tom"), 60);
    NBBackupDialog dialog(listed());

    alerts.answers = {1};
    dialog.outline()->setCurrentItem(backupRow(dialog, 0, 0));
    dialog.deleteBackup();
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].message, QStringLiteral("Delete backup?"));
    EXPECT_TRUE(alerts.alerts[0].moreInfo.startsWith(QStringLiteral("Are you sure you want to delete the backup of \"Tom\" from ")));
    EXPECT_TRUE(QFile::exists(newer));

    alerts.answers = {0};
    dialog.deleteBackup();
    EXPECT_FALSE(QFile::exists(newer));
    EXPECT_TRUE(QFile::exists(older));
    ASSERT_EQ(dialog.outline()->topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(dialog.selectedBackup(), -1);

    TestPreferences().setSuppressBackupWarning(true);
    dialog.outline()->setCurrentItem(backupRow(dialog, 0, 0));
    dialog.deleteBackup();
    EXPECT_EQ(alerts.alerts.size(), 2u);
    EXPECT_FALSE(QFile::exists(older));
    EXPECT_EQ(dialog.outline()->topLevelItemCount(), 0);
}

// A backup that can't be deleted is reported and stays listed.
TEST_F(BackupDialogTest, ABackupThatCantBeDeletedStays)
{
    const QString backup = backUp(QStringLiteral("Tom"), 60);
    TestPreferences().setSuppressBackupWarning(true);
    NBBackupDialog dialog(listed());
    dialog.outline()->setCurrentItem(backupRow(dialog, 0, 0));
    {
        const ScopedImmutable locked(BackupFolderPath());
        if (!locked.isSet())
            QUILO_SKIP_WITHOUT_PRIVILEGE() << "the file system does not let this process make a folder immutable";
        dialog.deleteBackup();
    }
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].message, QStringLiteral("Can't delete backup."));
    EXPECT_TRUE(QFile::exists(backup));
    EXPECT_EQ(dialog.outline()->topLevelItem(0)->childCount(), 1);
}

// Open opens the backup as a locked copy of its own, beside its notebook.
TEST_F(BackupDialogTest, OpenOpensACopy)
{
    backUp(QStringLiteral("Tom"), 60);
    const size_t before = manager.notebooks().size();
    NBBackupDialog dialog(listed());
    dialog.outline()->setCurrentItem(backupRow(dialog, 0, 0));
    dialog.handleOK(false);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    QTest::qWait(100);
    ASSERT_EQ(manager.notebooks().size(), before + 1);
    EXPECT_EQ(manager.notebooks().back()->lockReason(), kLockReasonBackupCopy);
}

// With no backups there is no dialog, only the alert.
TEST_F(BackupDialogTest, NoBackupsIsToldByAnAlert)
{
    NBBackupDialog::selectBackup();
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].message, QStringLiteral("No backups available."));
}
