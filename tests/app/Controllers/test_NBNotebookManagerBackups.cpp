#include "SkipReport.h"
#include "BWFileSystem.h"
#include "HostileFiles.h"
#include "Core/backups.h"
#include "ImmutableItems.h"
#include "ManagerFixture.h"
#include "TestFiles.h"
#include "bwFileSupportCore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

// Backups of notebook files: the copy, the pruning to the number kept, the
// listing and the space they take, and the manager's background backups.

namespace {

// The modification time of a backup, whole seconds since 1970.
void SetFileTime(const QString &path, qint64 seconds)
{
    SetFileModificationDate(path, QDateTime::fromSecsSinceEpoch(seconds));
}

// A folder that can't be written to, for the superuser too where it can.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString &folder) : m_folder(folder)
    {
        chmod(QFile::encodeName(folder).constData(), 0555);
        m_immutable = SetImmutable(folder, true);
    }
    ~ReadOnlyFolder()
    {
        if (m_immutable)
            SetImmutable(m_folder, false);
        chmod(QFile::encodeName(m_folder).constData(), 0755);
    }
    bool holds() const { return m_immutable || geteuid() != 0; }

private:
    QString m_folder;
    bool m_immutable = false;
};

} // namespace

class BackupTest : public ManagerTest
{
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        notebook = makeNotebook(notebookPath(QStringLiteral("Backed")));
        ASSERT_TRUE(notebook);
        guid = notebook->guid();
        ASSERT_TRUE(EnsureBackupFolder());
        folder = BackupFolderPath();
    }

    // Five earlier backups of the notebook, a day apart, the oldest first.
    QStringList addOldBackups(int count = 5)
    {
        QStringList paths;
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        for (int index = 0; index < count; ++index) {
            const QString path = folder + QStringLiteral("/%1-old%2.HFquilo3").arg(guid).arg(index);
            EXPECT_TRUE(QFile::copy(notebook->notebookPath(), path));
            SetFileTime(path, now - (count - index) * 86400);
            paths.append(path);
        }
        return paths;
    }

    QStringList backupPaths() const
    {
        QStringList paths;
        const std::vector<NBBackupEntry> list = CreateBackupList(BWFileSystem::defaultFileSystem(), guid).value();
        for (const NBBackupEntry &entry : list)
            paths.append(entry.path);
        return paths;
    }

    std::shared_ptr<NBNotebook> notebook;
    QString guid;
    QString folder;
};

// With three kept and five there, a backup leaves three: the new copy, byte
// for byte the notebook's file, and the two newest before it.
TEST_F(BackupTest, ABackupKeepsTheCountWithTheNewestIdenticalToTheNotebook)
{
    const QStringList old = addOldBackups();
    ASSERT_TRUE(PerformBackup(BWFileSystem::defaultFileSystem(), guid, notebook->notebookPath(), 3));
    const QStringList remaining = backupPaths();
    ASSERT_EQ(remaining.size(), 3);
    EXPECT_EQ(ReadTestFile(remaining[0]), ReadTestFile(notebook->notebookPath()));
    EXPECT_EQ(QFileInfo(remaining[0]).fileName(), guid + QStringLiteral(".HFquilo3"));
    EXPECT_EQ(remaining.mid(1), (QStringList{old[4], old[3]}));
}

// A copy that cannot be made deletes nothing: not in a folder that can't be
// written to ...
TEST_F(BackupTest, AFailedCopyLeavesEveryOldBackup)
{
    const QStringList old = addOldBackups();
    {
        const ReadOnlyFolder readOnly(folder);
        if (!readOnly.holds())
            QUILO_SKIP_WITHOUT_PRIVILEGE() << "the backup folder can't be made unwritable: the superuser writes whatever its mode, "
                            "and the file system takes no immutable flag";
        EXPECT_FALSE(PerformBackup(BWFileSystem::defaultFileSystem(), guid, notebook->notebookPath(), 3));
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), old.size());
    }
    EXPECT_EQ(backupPaths().size(), old.size());
}

// ... nor on a disk that fills up halfway.
TEST_F(BackupTest, ACopyOntoAFullDiskLeavesEveryOldBackup)
{
    const QStringList old = addOldBackups();
    // The disk is full once the copy has written half the file: a file size
    // limit on this process for the copy's length, not a forked child, which
    // could inherit a lock another thread held at the fork.
    const qint64 size = QFileInfo(notebook->notebookPath()).size();
    ASSERT_GT(size, 2);
    struct rlimit saved = {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const struct rlimit limit = {rlim_t(size / 2), saved.rlim_max};
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const bool copied = PerformBackup(BWFileSystem::defaultFileSystem(), guid, notebook->notebookPath(), 3);
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(copied);
    EXPECT_EQ(backupPaths(), (QStringList{old[4], old[3], old[2], old[1], old[0]}));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), old.size());
}

// The list groups backups by notebook, newest first; a version-3 file under
// the old extension gets its own; two notebooks' backups count apart.
TEST_F(BackupTest, TheListRenamesOldExtensionsAndTheUsageCountsNotebooks)
{
    const QString oldName = folder + QStringLiteral("/Legacy.HFquilo");
    ASSERT_TRUE(QFile::copy(notebook->notebookPath(), oldName));
    SetFileTime(oldName, QDateTime::currentSecsSinceEpoch() - 3600);
    ASSERT_TRUE(PerformBackup(BWFileSystem::defaultFileSystem(), guid, notebook->notebookPath(), 5));
    const std::shared_ptr<NBNotebook> other = makeNotebook(notebookPath(QStringLiteral("Other")));
    ASSERT_TRUE(other);
    ASSERT_TRUE(PerformBackup(BWFileSystem::defaultFileSystem(), other->guid(), other->notebookPath(), 5));

    const std::vector<NBBackupEntry> list = CreateBackupList(BWFileSystem::defaultFileSystem(), QString()).value();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_FALSE(QFile::exists(oldName));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/Legacy.HFquilo3")));
    for (size_t index = 1; index < list.size(); ++index)
        EXPECT_LE(list[index - 1].guid, list[index].guid);
    const auto mine = std::find_if(list.begin(), list.end(), [&](const auto &entry) { return entry.guid == guid; });
    ASSERT_NE(mine, list.end());
    EXPECT_EQ(mine->name, QStringLiteral("Backed"));
    EXPECT_EQ(QFileInfo(mine->path).fileName(), guid + QStringLiteral(".HFquilo3"));
    EXPECT_EQ(QFileInfo(std::next(mine)->path).fileName(), QStringLiteral("Legacy.HFquilo3"));

    uint64_t backups = 0;
    uint64_t notebooks = 0;
    const uint64_t total = GetBackupDiskUsage(&backups, &notebooks);
    EXPECT_EQ(backups, 3u);
    EXPECT_EQ(notebooks, 2u);
    EXPECT_EQ(total, uint64_t(2 * QFileInfo(notebook->notebookPath()).size() + QFileInfo(other->notebookPath()).size()));
}

TEST(BackupUsage, ShowsFromFiveHundredMillionBytesInSteps)
{
    const std::vector<std::pair<uint64_t, uint64_t>> cases = {
        {0, 0}, {499'999'999, 0}, {500'000'000, 500'000'000}, {524'999'999, 500'000'000}, {525'000'001, 525'000'000}};
    for (const auto &[total, shown] : cases) {
        SetBackupUsage(total);
        EXPECT_EQ(BackupUsage(), shown) << total;
    }
    SetBackupUsage(0);
}

// The manager's background backup copies the file on the operation queue and
// clears the notebook's pending state on the main thread; a notebook the
// user locked is never backed up.
TEST_F(BackupTest, TheBackgroundBackupEndsOnTheMainThreadAndSkipsLockedNotebooks)
{
    settings.count = 2;
    notebook->scheduleBackgroundBackup(0);
    EXPECT_TRUE(notebook->backupPending());
    EXPECT_EQ(manager.pendingBackups(), QStringList{notebook->notebookPath()});
    manager.operationQueue().waitForDone();
    runIdle();
    EXPECT_FALSE(notebook->backupPending());
    EXPECT_TRUE(manager.pendingBackups().isEmpty());
    EXPECT_EQ(backupPaths().size(), 1);

    notebook->setUserLocked(true);
    notebook->scheduleBackgroundBackup(0);
    manager.operationQueue().waitForDone();
    runIdle();
    EXPECT_FALSE(notebook->backupPending());
    EXPECT_EQ(backupPaths().size(), 1);
}

// A notebook whose backups are all older than 31 days says so when it opens;
// one without backups says nothing.
TEST_F(BackupTest, OldBackupsRaiseTheBackupMessageWhenTheNotebookOpens)
{
    settings.frequency = 0;  // no backups of its own on opening
    const QString path = notebook->notebookPath();
    manager.closeNotebookCore(notebook.get());
    notebook.reset();
    std::shared_ptr<NBNotebook> reopened = manager.openNotebook(path, kNotebookTypeUser, true);
    ASSERT_TRUE(reopened);
    EXPECT_FALSE(reopened->messageMask() & (1u << kMessageBackupDue));
    manager.closeNotebookCore(reopened.get());
    reopened.reset();

    const QString backup = folder + u'/' + guid + QStringLiteral(".HFquilo3");
    ASSERT_TRUE(QFile::copy(path, backup));
    SetFileTime(backup, QDateTime::currentSecsSinceEpoch() - 32 * 86400);
    reopened = manager.openNotebook(path, kNotebookTypeUser, true);
    ASSERT_TRUE(reopened);
    EXPECT_TRUE(reopened->messageMask() & (1u << kMessageBackupDue));
}

// A backup opens as a locked copy beside the notebook it copies, named with
// its date, and is not remembered at quit.
TEST_F(BackupTest, ABackupOpensAsALockedCopyBesideItsNotebook)
{
    ASSERT_TRUE(PerformBackup(BWFileSystem::defaultFileSystem(), guid, notebook->notebookPath(), 3));
    const std::vector<NBBackupEntry> list = CreateBackupList(BWFileSystem::defaultFileSystem(), guid).value();
    ASSERT_EQ(list.size(), 1u);
    const std::shared_ptr<NBNotebook> copy = manager.openBackupCopy(list[0]);
    ASSERT_TRUE(copy) << (alerts.alerts.empty() ? std::string() : alerts.alerts[0].moreInfo.toStdString());
    EXPECT_NE(copy->guid(), guid);
    EXPECT_EQ(copy->lockReason(), kLockReasonBackupCopy);
    EXPECT_TRUE(copy->deleteOnClose());
    EXPECT_TRUE(copy->name().startsWith(QStringLiteral("Backed [")));
    EXPECT_FALSE(notebook->isHidden());
    EXPECT_EQ(manager.notebookForGuid(guid), notebook.get());
    std::optional<BWFileLocator> locator;
    EXPECT_EQ(manager.notebookPathFromHistory(guid, locator), notebook->notebookPath());
    manager.rememberNotebooks();
    EXPECT_EQ(preferences.writingDict().value(QStringLiteral("hfquilo.openNotebookList4")).toList().size(), 1);
}

// The GUID and name of a notebook without opening it, from each kind of file.
TEST_F(BackupTest, NotebookGuidFromPathReadsEachKindOfNotebook)
{
    QString name;
    EXPECT_EQ(NotebookGuidFromPath(notebook->notebookPath(), &name), guid);
    EXPECT_EQ(name, QStringLiteral("Backed"));

    const QString version1 = notebookFolder + QStringLiteral("/Old.HFquilo");
    ASSERT_TRUE(QDir().mkpath(version1));
    ASSERT_TRUE(WriteTestFile(version1 + QStringLiteral("/.7A1B2C3D-0000-4000-8000-000000000001.root"), "x"));
    EXPECT_EQ(NotebookGuidFromPath(version1, &name), QStringLiteral("7A1B2C3D-0000-4000-8000-000000000001"));
    ASSERT_TRUE(WriteTestFile(version1 + QStringLiteral("/toc.plist"),
                              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                              "<key>id</key><string>ABCDEF00-0000-4000-8000-000000000002</string>"
                              "<key>name</key><string>Old Work</string></dict></plist>\n"));
    EXPECT_EQ(NotebookGuidFromPath(version1, &name), QStringLiteral("ABCDEF00-0000-4000-8000-000000000002"));
    EXPECT_EQ(name, QStringLiteral("Old Work"));

    ASSERT_TRUE(WriteTestFile(notebookFolder + QStringLiteral("/Broken.HFquilo3"), QByteArray(100, 'b')));
    EXPECT_FALSE(NotebookGuidFromPath(notebookFolder + QStringLiteral("/Broken.HFquilo3")));
    EXPECT_FALSE(NotebookGuidFromPath(notebookFolder + QStringLiteral("/Missing.HFquilo")));
}

// A version-1 folder whose table of contents is no bounded regular file is
// named by its root file, at once.
TEST_F(BackupTest, NotebookGuidFromPathRefusesATableOfContentsThatIsNoFile)
{
    const HostileFiles hostile(notebookFolder + QStringLiteral("/hostile"), QStringLiteral("toc.plist"));
    ASSERT_TRUE(hostile.isValid());
    for (const HostileFile &file : hostile.files()) {
        SCOPED_TRACE(file.what);
        const QString version1 = QFileInfo(file.path).path();
        ASSERT_TRUE(WriteTestFile(version1 + QStringLiteral("/.7A1B2C3D-0000-4000-8000-000000000001.root"), "x"));
        const FifoWatch watch(hostile.fifo());
        QString name = QStringLiteral("unchanged");
        EXPECT_EQ(NotebookGuidFromPath(version1, &name), QStringLiteral("7A1B2C3D-0000-4000-8000-000000000001"));
        EXPECT_TRUE(name.isEmpty());
        EXPECT_FALSE(watch.released()) << "the read waited for a writer";
    }
}
