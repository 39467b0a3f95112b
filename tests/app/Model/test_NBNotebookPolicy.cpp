/*
 * Tests when a notebook saves, backs up, takes a lock and opens, by setting its state directly and
 * comparing the answers. Most tests walk a table of cases, build a fresh notebook for each row and
 * hand in a fixed time, so a row depends on its own numbers and not on the clock. The save tests
 * put a fake storage behind the notebook that counts commits and backups and can be told to fail.
 * Several switches belong to the whole process, such as the save error, forced backups and the
 * advanced user, so the tests that change them set them back for the tests that follow.
 */
#include "BWKernel.h"
#include "ControllerFixture.h"
#include "Core/fileSupport.h"
#include "NotebookFixture.h"
#include "NotificationCenter.h"
#include "TestModelSettings.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

// Signed, because the tables below use negative offsets, such as -kHour, for times that lie ahead
// of now.
constexpr int64_t kHour = 3600;
constexpr int64_t kDay = 24 * kHour;

// Noon of a day, local time, as seconds since 1970: whole days before and
// after it stay on their own calendar days.
uint64_t LocalNoon()
{
    // The daily rows lean on noon: 11 hours earlier is 01:00 on the same day, while 12 hours and
    // 60 seconds earlier is 23:59 on the day before.
    return uint64_t(QDateTime(QDate(2026, 3, 18), QTime(12, 0)).toSecsSinceEpoch());
}

} // namespace

// A notebook is due once the user has paused for 2 seconds, and not within 2
// seconds of its last save; while editing goes on, only 30 seconds after the
// last save and after 50 changes. Times in the future hold nothing back.
TEST(NBNotebookPolicy, IsTimeToSave)
{
    const uint64_t now = 1'800'000'000;
    const struct {
        const char *title;
        // Both are seconds before now, so a negative value puts the save or the change in the
        // future.
        int64_t sinceSave, sinceChange;
        // Undo steps made since the last save, which is how the 50 changes are counted.
        uint32_t steps;
        bool due;
    } cases[] = {
        {"paused, 1 s after the save", 1, 100, 0, false},
        {"paused, 2 s after the save", 2, 100, 0, true},
        {"last change 1 s ago", 40, 1, 0, false},
        {"last change 2 s ago", 40, 2, 0, true},
        {"last change 2 s ago, saved 2 s ago", 2, 2, 0, true},
        {"editing, 49 steps", 40, 1, 49, false},
        {"editing, 50 steps", 40, 1, 50, true},
        {"editing, 50 steps, 29 s after the save", 29, 0, 50, false},
        {"last save in the future", -600, 100, 0, true},
        {"editing, 50 steps, last save in the future", -600, 0, 50, true},
        {"last change in the future", 40, -600, 0, true},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.title);
        NBNotebook notebook;
        // The subtraction is done in signed numbers: an offset of -600 gives 1'800'000'600, ten
        // minutes ahead of now.
        notebook.setLastSaveTime(uint64_t(int64_t(now) - test.sinceSave));
        notebook.setModificationTime(uint64_t(int64_t(now) - test.sinceChange));
        notebook.setSaveUndoID(1000);
        // The count is the distance between the two undo IDs, so 50 steps means IDs 1000 and 1050.
        notebook.setCurrentUndoID(1000 + test.steps);
        // No row calls setDirty, so the answer expected here rests on the two times and the step
        // count. Whether there is anything to write is a separate question, which save() settles
        // in the tests further down.
        EXPECT_EQ(notebook.isTimeToSave(now), test.due);
    }
}

// Hourly backups go by elapsed seconds, so 3599 is too early and 3600 is due. Daily backups go by
// the calendar day, so 11 hours may be too early while 12 hours and a minute is due. Weekly
// backups need seven days, and 6 days and 11 hours is not enough. A last backup in the future
// makes a new one due under all three, even when it lies later on the same day.
TEST(NBNotebookPolicy, ShouldBackup)
{
    const uint64_t now = LocalNoon();
    const struct {
        const char *title;
        // As the titles show, 4 is hourly, 3 daily, 2 weekly and 1 never; a value outside these,
        // such as 5, also gives no backup instead of falling back to a default schedule.
        int32_t frequency;
        int64_t sinceBackup;
        bool due;
    } cases[] = {
        {"hourly, 3599 s", 4, 3599, false},
        {"hourly, 3600 s", 4, 3600, true},
        {"hourly, in the future", 4, -60, true},
        {"daily, earlier today", 3, 11 * kHour, false},
        {"daily, yesterday", 3, kDay, true},
        {"daily, yesterday late", 3, 12 * kHour + 60, true},
        {"daily, later today", 3, -kHour, true},
        {"daily, tomorrow", 3, -kDay, true},
        {"weekly, 6 days", 2, 6 * kDay, false},
        {"weekly, 6 days and 11 hours", 2, 6 * kDay + 11 * kHour, false},
        {"weekly, 7 days", 2, 7 * kDay, true},
        {"weekly, in the future", 2, -kDay, true},
        {"no automatic backups", 1, 30 * kDay, false},
        {"unknown frequency", 5, 30 * kDay, false},
    };
    // shouldBackup takes no settings argument, yet its answer follows the frequency set on this
    // object, so the object has to exist before the first call and outlive the last.
    TestModelSettings settings;
    for (const auto &test : cases) {
        SCOPED_TRACE(test.title);
        settings.frequency = test.frequency;
        // A new notebook for each row keeps the flag that one call leaves behind from answering
        // for the next row.
        NBNotebook notebook;
        notebook.setLastBackupTime(uint64_t(int64_t(now) - test.sinceBackup));
        // Keeps the last save from falling before the last backup, which would refuse the backup
        // for having nothing new. When the backup lies a day ahead both times become equal, and
        // equal times still count as something to back up.
        notebook.setLastElementSaveTime(std::max(notebook.lastBackupTime(), now - 10));
        EXPECT_EQ(notebook.shouldBackup(false, now), test.due);
        // shouldBackup does more than answer: it also leaves its result in the flag that
        // needBackup reads.
        EXPECT_EQ(notebook.needBackup(), test.due);
    }
}

// Backups are for writable user notebooks with backups turned on; force
// skips only the timing.
TEST(NBNotebookPolicy, BackupRefusals)
{
    const uint64_t now = LocalNoon();
    TestModelSettings settings;
    const struct {
        const char *title;
        std::function<void(NBNotebook &, TestModelSettings &)> setUp;
        // The two differ only for a notebook with nothing saved since its backup, so force passes
        // over that check along with the schedule. A running backup, a lock, a template, a count
        // of zero and a notebook being created refuse it either way.
        bool due, forcedDue;
    } cases[] = {
        {"due", [](NBNotebook &, TestModelSettings &) {}, true, true},
        {"nothing saved since", [](NBNotebook &n, TestModelSettings &) { n.setLastElementSaveTime(n.lastBackupTime() - 1); },
         false, true},
        {"backup running", [](NBNotebook &n, TestModelSettings &) { n.setBackupPending(true); }, false, false},
        {"template notebook", [](NBNotebook &n, TestModelSettings &) { n.setNotebookType(kNotebookTypeTemplate); },
         false, false},
        {"scratchpad", [](NBNotebook &n, TestModelSettings &) { n.setNotebookType(kNotebookTypeScratchpad); }, true,
         true},
        {"locked", [](NBNotebook &n, TestModelSettings &) { n.setUserLocked(true); }, false, false},
        {"no backups kept", [](NBNotebook &, TestModelSettings &s) { s.count = 0; }, false, false},
        {"being created", [](NBNotebook &, TestModelSettings &) { SetCreatingNotebook(true); }, false, false},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.title);
        for (const bool force : {false, true}) {
            // The settings are shared by all rows, and the row that keeps no backups sets the
            // count to 0. Without this reset the row after it would be refused for the wrong
            // reason.
            settings.count = 5;
            NBNotebook notebook;
            notebook.setLastBackupTime(now - 2 * kDay);
            notebook.setLastElementSaveTime(now - 10);
            // Runs after the times are set, because one row derives its save time from
            // lastBackupTime().
            test.setUp(notebook, settings);
            // Raised beforehand so that a refusal has to clear the flag; with the flag still down,
            // a refusal that left it alone would pass unnoticed.
            notebook.setNeedBackup(true);
            EXPECT_EQ(notebook.shouldBackup(force, now), force ? test.forcedDue : test.due);
            EXPECT_EQ(notebook.needBackup(), force ? test.forcedDue : test.due);
            // The flag is not part of the notebook, so a new notebook does not reset it and the
            // next pass would be refused as well.
            SetCreatingNotebook(false);
        }
    }
}

// A failed backup clears the pending and needed flags but keeps the message that a backup is due,
// so the user still sees it. Only a successful one takes the message away.
TEST(NBNotebookPolicy, BackupCompleteClearsTheMessage)
{
    int posted = 0;
    auto &center = platform::NotificationCenter::defaultCenter();
    // The address of the counter serves as the observer's identity for removeObserver. The
    // callback refers to that local variable, so it has to be removed before the test returns.
    center.addObserver(&posted, QStringLiteral("hfquilo.messagesChange"), nullptr,
                       [&](const platform::Notification &) { ++posted; });
    NBNotebook notebook;
    notebook.addMessageMask(kMessageBackupDue);
    notebook.setBackupPending(true);
    notebook.setNeedBackup(true);
    notebook.backupComplete(false);
    EXPECT_FALSE(notebook.backupPending() || notebook.needBackup());
    // The mask keeps one bit per message, and addMessageMask takes the message's number, not its
    // bit, hence the shift here.
    EXPECT_TRUE(notebook.messageMask() & (1u << kMessageBackupDue));
    notebook.backupComplete(true);
    EXPECT_FALSE(notebook.messageMask() & (1u << kMessageBackupDue));
    // The observer was in place before the message was added, so the count covers the whole
    // sequence: of all these calls, just one notification comes out.
    EXPECT_EQ(posted, 1);
    center.removeObserver(&posted);
}

// The help notebook's GUID opens as the help notebook, unless an advanced
// user opens a copy outside the application; the reason is computed afresh.
TEST(NBNotebookPolicy, LockOnOpen)
{
    const QString help = QLatin1String(kHelpNotebookGuid);
    const struct {
        const char *title;
        QString guid, path;
        bool advanced, userLocked, password;
        int32_t type, reason;
    } cases[] = {
        {"help GUID", help, QStringLiteral("/tmp/Help.HFquilo3"), false, false, false, kNotebookTypeHelp,
         kLockReasonHelpNotebook},
        {"help GUID, advanced user", help, QStringLiteral("/tmp/Help.HFquilo3"), true, false, false, kNotebookTypeUser,
         kLockReasonNone},
        {"help GUID, advanced user, among the application's resources", help,
         PathToAppResources() + QStringLiteral("/Help.HFquilo3"), true, false, false, kNotebookTypeHelp,
         kLockReasonHelpNotebook},
        {"user locked", QString(), QString(), false, true, true, kNotebookTypeUser, kLockReasonUserLocked},
        {"password", QString(), QString(), false, false, true, kNotebookTypeUser, kLockReasonPassword},
        {"nothing", QString(), QString(), false, false, false, kNotebookTypeUser, kLockReasonNone},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.title);
        // Set before the notebook is built, since the same GUID and path lead to a different type
        // and lock for an advanced user.
        g_advancedUser = test.advanced;
        NBNotebook notebook(test.guid);
        notebook.setNotebookPath(test.path);
        notebook.setUserLocked(test.userLocked);
        notebook.setPassword(test.password ? QStringLiteral("hash1234567") : QString());
        // A stale reason left on purpose: the last row expects no lock, which holds only if
        // setLockOnOpen replaces the old reason. The row with both a user lock and a password
        // shows that the user lock comes first.
        notebook.setLockReason(kLockReasonPassword);
        notebook.setLockOnOpen();
        EXPECT_EQ(notebook.notebookType(), test.type);
        EXPECT_EQ(notebook.lockReason(), test.reason);
        EXPECT_EQ(notebook.locked(), test.reason != kLockReasonNone);
    }
    g_advancedUser = false;
}

TEST(NBNotebookPolicy, FullSaveLeavesEverythingClean)
{
    NBNotebook notebook;
    notebook.templateMap() = {{QStringLiteral("T1"), QStringLiteral("F1")}, {QStringLiteral("T2"), QStringLiteral("F2")}};
    // Each value of the template map is looked up in the map passed in. F1 becomes N1, so T1 now
    // leads to N1; F2 has no entry there, so T2 drops out of the result.
    EXPECT_EQ(notebook.remapTemplateGuids({{QStringLiteral("F1"), QStringLiteral("N1")}}),
              (GuidMap{{QStringLiteral("T1"), QStringLiteral("N1")}}));
    notebook.setCurrentUndoID(77);
    notebook.setDirty(true);
    notebook.setNeedCoverPage(true);
    notebook.addMessageMask(kMessageCompress);
    // The undo ID reached so far, 77, becomes the saved one, which brings the count of unsaved
    // steps back to zero. The template map goes from two entries to the one that was written.
    EXPECT_TRUE(notebook.finishFullSave({{QStringLiteral("T1"), QStringLiteral("N1")}}, 1'800'000'000));
    EXPECT_EQ(notebook.saveUndoID(), 77u);
    EXPECT_FALSE(notebook.dirty() || notebook.needCoverPage());
    EXPECT_EQ(notebook.lastSaveTime(), 1'800'000'000u);
    EXPECT_EQ(notebook.templateMap().size(), 1);
    EXPECT_FALSE(notebook.messageMask() & (1u << kMessageCompress));
}

namespace {

// A storage that commits and backs up as told.
class CommitStorage : public TestStorage
{
public:
    bool commit(NBNotebook &, bool force) override
    {
        commits.push_back(force);
        // The hook is empty unless a test sets it, and calling an empty std::function throws. It
        // runs before the answer is given, so a test can look at the state in the middle of a
        // save.
        if (committing)
            committing();
        return commitSucceeds;
    }
    bool largeWriteRunning(NBNotebook &) override { return writing; }
    bool performBackup(NBNotebook &) override
    {
        ++backups;
        return true;
    }
    // Only counts the request and never reports completion, so a notebook that starts a background
    // backup here stays in the pending state.
    void startBackgroundBackup(NBNotebook &) override { ++backgroundBackups; }

    std::vector<bool> commits;
    std::function<void()> committing;
    bool commitSucceeds = true;
    bool writing = false;
    int backups = 0;
    int backgroundBackups = 0;
};

} // namespace

// The incremental save: what holds it back, what a failure leaves, and the
// backup that follows a due save.
TEST(NBNotebookPolicy, IncrementalSave)
{
    const uint64_t now = LocalNoon();
    TestModelSettings settings;
    const struct {
        const char *title;
        std::function<void(NBNotebook &, CommitStorage &)> setUp;
        // What save() returns, which is not the same as having written: a clean notebook and one
        // with a large write still running both answer true without a commit, and the second stays
        // dirty for a later save.
        bool answer;
        size_t commits;
        // The save error is raised when the commit of an ordinary notebook fails. A template whose
        // commit fails also stays dirty and answers false, but raises no error.
        bool dirtyAfter, saveError;
    } cases[] = {
        {"saved", [](NBNotebook &, CommitStorage &) {}, true, 1, false, false},
        {"nothing to save", [](NBNotebook &n, CommitStorage &) { n.setDirty(false); }, true, 0, false, false},
        {"locked", [](NBNotebook &n, CommitStorage &) { n.setUserLocked(true); }, false, 0, true, false},
        {"locked, told to ignore it", [](NBNotebook &n, CommitStorage &) {
             n.setUserLocked(true);
             n.setIgnoreLocked(true);
         }, true, 1, false, false},
        {"backup running", [](NBNotebook &n, CommitStorage &) { n.setBackupPending(true); }, false, 0, true, false},
        {"backup running while syncing", [](NBNotebook &n, CommitStorage &) {
             n.setBackupPending(true);
             // Syncing lifts the refusal that a running backup would otherwise give.
             n.setSyncing(true);
         }, true, 1, false, false},
        {"too busy", [](NBNotebook &n, CommitStorage &) { n.setTooBusyToSave(true); }, false, 0, true, false},
        {"a large write runs", [](NBNotebook &, CommitStorage &s) { s.writing = true; }, true, 0, true, false},
        {"a large write runs, template", [](NBNotebook &n, CommitStorage &s) {
             s.writing = true;
             // A large write does not hold back a template: it is committed at once.
             n.setNotebookType(kNotebookTypeTemplate);
         }, true, 1, false, false},
        {"commit fails", [](NBNotebook &, CommitStorage &s) { s.commitSucceeds = false; }, false, 1, true, true},
        {"template commit fails", [](NBNotebook &n, CommitStorage &s) {
             s.commitSucceeds = false;
             n.setNotebookType(kNotebookTypeTemplate);
         }, false, 1, true, false},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.title);
        SetSaveError(false);
        // Declared before the notebook, and so destroyed after it, because the notebook is given a
        // plain pointer to this local object.
        CommitStorage storage;
        NBNotebook notebook;
        notebook.setStorage(&storage);
        // A backup one minute old, on the same day, is not due under any of the schedules, so the
        // rows see the save alone.
        notebook.setLastBackupTime(now - 60);
        notebook.setCurrentUndoID(9);
        notebook.setDirty(true);
        // Comes after the defaults so that a row can undo them, as the one with nothing to save
        // does with the dirty flag.
        test.setUp(notebook, storage);
        EXPECT_EQ(notebook.save(now), test.answer);
        EXPECT_EQ(storage.commits.size(), test.commits);
        EXPECT_EQ(notebook.dirty(), test.dirtyAfter);
        EXPECT_EQ(SaveError(), test.saveError);
        // An answer of true alone does not prove a write, so the time and the undo ID are checked
        // only where a commit was made and succeeded.
        if (test.answer && test.commits) {
            EXPECT_EQ(notebook.lastSaveTime(), now);
            EXPECT_EQ(notebook.saveUndoID(), 9u);
        }
    }
    SetSaveError(false);

    // A converted notebook is saved whole instead.
    CommitStorage storage;
    NBNotebook converted;
    converted.setStorage(&storage);
    converted.setDirty(true);
    converted.setJustConverted(true);
    EXPECT_TRUE(converted.save(now));
    EXPECT_EQ(storage.fullSaves, QStringList{QString()});
    EXPECT_TRUE(storage.commits.empty());
}

// The window's work on the typed text is stopped while the notebook is
// written and started again however the save ends, a large write still
// running included.
TEST(NBNotebookPolicy, SaveHoldsTheWindowsBackgroundWork)
{
    class PausingWindow : public TestWindow
    {
    public:
        void stopBackgroundTasks() override { events.append(QStringLiteral("stop")); }
        void startBackgroundTasks() override { events.append(QStringLiteral("start")); }
        QStringList events;
    };
    const uint64_t now = LocalNoon();
    TestModelSettings settings;
    for (const bool largeWrite : {false, true}) {
        SCOPED_TRACE(largeWrite);
        PausingWindow window;
        CommitStorage storage;
        storage.writing = largeWrite;
        QStringList atCommit;
        // Copies the list of events at the moment of the commit, which shows whether the work was
        // already stopped and not yet started again.
        storage.committing = [&] { atCommit = window.events; };
        NBNotebook notebook;
        notebook.setStorage(&storage);
        notebook.setWindowController(&window);
        notebook.setLastBackupTime(now - 60);
        notebook.setDirty(true);
        EXPECT_TRUE(notebook.save(now));
        EXPECT_EQ(window.events, (QStringList{QStringLiteral("stop"), QStringLiteral("start")}));
        // With a large write running there is no commit, so the hook never fires and the copy
        // stays empty.
        if (!largeWrite)
            EXPECT_EQ(atCommit, QStringList{QStringLiteral("stop")});
        notebook.setWindowController(nullptr);
    }
}

// With forced backups the save carries the backup out itself and ends with both flags down.
// Otherwise it hands the backup to the storage and returns with both flags up, to be cleared by
// backupComplete.
TEST(NBNotebookPolicy, SaveStartsTheDueBackup)
{
    const uint64_t now = LocalNoon();
    TestModelSettings settings;
    for (const bool forced : {false, true}) {
        SCOPED_TRACE(forced);
        SetForcedBackup(forced);
        CommitStorage storage;
        NBNotebook notebook;
        notebook.setStorage(&storage);
        // Two days without a backup and a save 10 seconds ago make the backup due, the same
        // starting point as in BackupRefusals.
        notebook.setLastBackupTime(now - 2 * kDay);
        notebook.setLastElementSaveTime(now - 10);
        notebook.setDirty(true);
        EXPECT_TRUE(notebook.save(now));
        EXPECT_EQ(storage.backups, forced ? 1 : 0);
        EXPECT_EQ(storage.backgroundBackups, forced ? 0 : 1);
        EXPECT_EQ(notebook.backupPending(), !forced);
        EXPECT_EQ(notebook.needBackup(), !forced);
    }
    SetForcedBackup(false);
}

// A notebook opens from its record and shows its lock; a record that cannot
// be read is reported in the words of its cause, when reports are asked for.
TEST(NBNotebookPolicy, LoadContents)
{
    const QString guid = QStringLiteral("5D6E7F80-91A2-4B3C-8D4E-5F6A7B8C9D0E");
    const auto record = [&](int version, const QString &children) {
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<notebook version=\"%1\" id=\"%2\">"
                              "%3<sections/></notebook>")
            .arg(version)
            .arg(guid, children);
    };
    const QString damaged = QStringLiteral("The notebook you're trying to open, \"Tom\", has been damaged. Its "
                                           "contents can't be identified, so it can't be opened.");
    const struct {
        const char *title;
        // Empty means the storage holds no record at all, which is reported like a damaged one.
        // The record cut at 90 characters ends inside the id attribute.
        std::optional<QString> record;
        bool loads;
        QString alert;
        int32_t reason;
    } cases[] = {
        {"plain", record(5, QString()), true, QString(), kLockReasonNone},
        {"locked by the user", record(5, QStringLiteral("<lock>1</lock>")), true, QString(), kLockReasonUserLocked},
        {"no record", std::nullopt, false, damaged, kLockReasonNone},
        {"not XML", QStringLiteral("notebook"), false, damaged, kLockReasonNone},
        {"cut short", record(5, QString()).left(90), false, damaged, kLockReasonNone},
        {"later version", record(6, QString()), false,
         QStringLiteral("The notebook you're trying to open, \"Tom\", was created by a later version of Quilo, so it "
                        "can't be opened.\n\nPlease go to our website and download the latest version."),
         kLockReasonNone},
    };
    AlertRecorder alerts;
    BWAlertService::setSharedService(&alerts);
    for (const auto &test : cases) {
        SCOPED_TRACE(test.title);
        // Reporting changes only whether an alert appears; the load itself succeeds or fails alike
        // in both passes.
        for (const bool report : {true, false}) {
            alerts.alerts.clear();
            TestStorage storage;
            if (test.record)
                storage.records.insert(guid, *test.record);
            const auto notebook = std::make_shared<NBNotebook>(guid);
            // These records carry no name, so the name quoted in the alerts comes from the file
            // name in this path.
            notebook->setNotebookPath(QStringLiteral("/notebooks/Tom.HFquilo3"));
            notebook->setStorage(&storage);
            EXPECT_EQ(notebook->loadContentsFromController(report), test.loads);
            if (!test.loads) {
                // An assertion that ends the test, because the first alert is read next and an
                // empty list has none.
                ASSERT_EQ(alerts.alerts.size(), report ? 1u : 0u);
                if (report) {
                    EXPECT_EQ(alerts.alerts[0].message, QStringLiteral("Can't open notebook."));
                    EXPECT_EQ(alerts.alerts[0].moreInfo, test.alert);
                }
                continue;
            }
            EXPECT_TRUE(alerts.alerts.empty());
            EXPECT_EQ(notebook->lockReason(), test.reason);
            // The lock message has to be up exactly when there is a reason for the lock.
            EXPECT_EQ(bool(notebook->messageMask() & (1u << kMessageLock)), test.reason != kLockReasonNone);
            EXPECT_EQ(notebook->workbenchFunction(), 2);
        }
    }
    BWAlertService::setSharedService(nullptr);

    NBNotebook recent;
    // A highest section version of 5 changes the workbench function that opening picks: 7 here,
    // against 2 for the notebooks loaded above.
    recent.setHighestSectionVersion(5);
    EXPECT_TRUE(recent.finishNotebookOpen());
    EXPECT_EQ(recent.workbenchFunction(), 7);
}
