#include "SkipReport.h"
#include "BWAlert.h"
#include "BWAlertController.h"
#include "Controllers/NBAppController.h"
#include "Controllers/NBPrefController.h"
#include "Controllers/Q3FileController.h"
#include "ImmutableItems.h"
#include "ElementRecords.h"
#include "ManagerFixture.h"
#include "Model/NBSection.h"
#include "Model/NBTagManager.h"
#include "NotificationCenter.h"
#include "SleepWatch.h"
#include "bwFileErrors.h"
#include "document/document.h"
#include "openIntoDoc.h"

#include <QApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>

namespace {

// A recording coordinator that records what quitting asks of it.
class RecordingProbe : public NBRecordingCoordinator
{
public:
    QString notebookGuid() const override { return guid; }
    void stopVideoForNotebook(const QString &stopped) override { calls.append(QStringLiteral("stop ") + stopped); }
    bool waitUntilFinished(int milliseconds) override
    {
        calls.append(QStringLiteral("wait %1").arg(milliseconds));
        return finishes;
    }

    QString guid;
    bool finishes = true;
    QStringList calls;
};

uint64_t WallSeconds()
{
    return uint64_t(QDateTime::currentSecsSinceEpoch());
}

} // namespace

// The application delegate over the test's own manager, preferences and
// tags, in a temporary home, with alerts recorded.
class AppControllerTest : public ManagerTest
{
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        SetSaveError(false);
    }
    void TearDown() override
    {
        SetSaveError(false);
        ManagerTest::TearDown();
    }

    // A notebook with one change not yet saved.
    std::shared_ptr<NBNotebook> editedNotebook(const QString &name)
    {
        std::shared_ptr<NBNotebook> notebook = makeNotebook(notebookPath(name));
        if (notebook) {
            notebook->makeNewSection();
            runIdle();
        }
        return notebook;
    }

    // The notebook as its file holds it now, read again.
    std::shared_ptr<NBNotebook> reopen(std::shared_ptr<NBNotebook> &notebook)
    {
        const QString path = notebook->notebookPath();
        manager.closeNotebookCore(notebook.get());
        notebook.reset();
        return manager.openNotebook(path, kNotebookTypeUser, true);
    }

    NBPrefController preferencesController{preferences};
    NBTagManager tags{preferences};
    NBAppController controller{&manager, &preferencesController, &tags};
};

// The save tick saves a notebook only when it is due: once the user paused
// for 2 seconds (not within 2 seconds of the last save) or, while editing goes
// on, 30 seconds after the last save and 50 undo steps.
TEST_F(AppControllerTest, TheSaveTickSavesANotebookOnlyWhenItIsDue)
{
    struct Case {
        const char *title;
        uint64_t sinceSave;
        uint64_t sinceChange;
        uint32_t steps;
        bool saved;
    };
    const Case cases[] = {
        {"a pause of 2 s", 60, 2, 1, true},
        {"a pause of 2 s, 1 s after the last save", 1, 2, 1, false},
        {"still editing, 49 steps", 60, 1, 49, false},
        {"still editing, 50 steps", 60, 1, 50, true},
        {"50 steps, but 29 s after the last save", 29, 0, 50, false},
    };
    settings.count = 0;  // a backup running would hold the next save back
    const uint64_t now = WallSeconds();
    controller.setClock([now] { return now; });
    std::shared_ptr<NBNotebook> notebook = editedNotebook(QStringLiteral("Ticks"));
    ASSERT_TRUE(notebook);
    for (const Case &test : cases) {
        SCOPED_TRACE(test.title);
        notebook->setDirty(true);
        notebook->setModificationTime(now - test.sinceChange);
        notebook->setLastSaveTime(now - test.sinceSave);
        notebook->setSaveUndoID(100);
        notebook->setCurrentUndoID(100 + test.steps);
        controller.saveTimerFired();
        EXPECT_EQ(!notebook->dirty(), test.saved);
    }
}

// While an alert is on screen the tick saves nothing; the next tick does.
TEST_F(AppControllerTest, NothingIsSavedWhileAnAlertShows)
{
    const uint64_t now = WallSeconds();
    controller.setClock([now] { return now + 60; });
    std::shared_ptr<NBNotebook> notebook = editedNotebook(QStringLiteral("Alerted"));
    ASSERT_TRUE(notebook && notebook->dirty());

    std::optional<bool> dirtyDuringAlert;
    QTimer::singleShot(0, [&] {
        controller.saveTimerFired();
        dirtyDuringAlert = notebook->dirty();
        for (QWidget *window : QApplication::topLevelWidgets())
            if (auto *alert = qobject_cast<BWAlertController *>(window))
                if (auto *button = alert->findChild<QPushButton *>())
                    button->click();
    });
    BWAlert::sharedInstance().giveAlertMessage(QStringLiteral("Look"), QString(), {QStringLiteral("OK")}, nullptr,
                                               false);
    ASSERT_TRUE(dirtyDuringAlert);
    EXPECT_TRUE(*dirtyDuringAlert);

    controller.saveTimerFired();
    EXPECT_FALSE(notebook->dirty());
}

// Activation starts one save timer however often it comes; stepping back
// stops it.
TEST_F(AppControllerTest, OneSaveTimerRunsWhileTheApplicationIsActive)
{
    controller.applicationDidBecomeActive();
    controller.applicationDidBecomeActive();
    const auto timers = controller.findChildren<QTimer *>();
    EXPECT_EQ(std::count_if(timers.begin(), timers.end(), [](QTimer *t) { return t->interval() == 1'000; }), 1);
    controller.applicationDidResignActive();
    EXPECT_FALSE(controller.hasSaveTimer());
}

// Quitting saves every changed notebook before the manager is marked as
// quitting, which ends its saving.
TEST_F(AppControllerTest, AQuitSavesEveryChangedNotebookAndThenNoMore)
{
    std::shared_ptr<NBNotebook> notebook = editedNotebook(QStringLiteral("Leaving"));
    ASSERT_TRUE(notebook && notebook->dirty());
    EXPECT_TRUE(controller.terminate());
    EXPECT_FALSE(notebook->dirty());
    EXPECT_TRUE(manager.isQuitting());
}

// A notebook that can't be written refuses the quit with the save-failure
// alert; the quit leaves saving working, so once the folder can be written
// again the next tick writes the notebook.
TEST_F(AppControllerTest, AQuitThatCantSaveIsCancelledAndLaterSavesStillWrite)
{
    std::shared_ptr<NBNotebook> notebook = editedNotebook(QStringLiteral("Stuck"));
    ASSERT_TRUE(notebook);
    {
        const ScopedImmutable file(notebook->notebookPath());
        const ScopedImmutable folder(notebookFolder);
        if (!file.isSet() || !folder.isSet())
            QUILO_SKIP_WITHOUT_PRIVILEGE() << "the file system can't make the notebook unwritable";
        EXPECT_FALSE(controller.terminate());
        runIdle();
    }
    EXPECT_FALSE(controller.terminated());
    EXPECT_FALSE(manager.isQuitting());
    EXPECT_FALSE(QFileInfo::exists(preferences.filePath()));
    // One alert tells of the notebook, with the reason the store found.
    ASSERT_EQ(alerts.alerts.size(), 1u);
    const AlertRecorder::Alert &failure = alerts.alerts[0];
    EXPECT_EQ(failure.message, QStringLiteral("Save failed for notebook \"Stuck\"."));
    EXPECT_TRUE(failure.moreInfo.startsWith(QStringLiteral("The notebook could not be saved to the location\n\t") +
                                            notebookFolder + u'\n'));
    ASSERT_NE(notebook->fileController()->failure(), 0);
    EXPECT_TRUE(failure.moreInfo.contains(FileErrorDescription(notebook->fileController()->failure()) + u'.'))
        << failure.moreInfo.toStdString();
    EXPECT_EQ(failure.buttons, (QStringList{QStringLiteral("OK"), QStringLiteral("Close")}));
    EXPECT_FALSE(SaveError());
    ASSERT_TRUE(notebook->dirty());

    controller.setClock([] { return WallSeconds() + 60; });
    controller.saveTimerFired();
    EXPECT_FALSE(notebook->dirty());
    EXPECT_FALSE(SaveError());
    const std::shared_ptr<NBNotebook> reopened = reopen(notebook);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->children().size(), 2u);
}

// Ticks that keep failing tell the user once; after a save succeeds, the next
// failure is told again. The alert names a command the File menu has.
TEST_F(AppControllerTest, ASaveThatKeepsFailingIsToldOnceUntilASaveSucceeds)
{
    settings.count = 0;  // a backup running would hold the next save back
    std::shared_ptr<NBNotebook> notebook = editedNotebook(QStringLiteral("Full"));
    ASSERT_TRUE(notebook);
    uint64_t now = WallSeconds() + 60;
    controller.setClock([&now] { return now; });
    const auto failuresTold = [&] {
        return std::count_if(alerts.alerts.begin(), alerts.alerts.end(), [](const AlertRecorder::Alert &alert) {
            return alert.message == QStringLiteral("Save failed for notebook \"Full\".");
        });
    };
    {
        const ScopedImmutable file(notebook->notebookPath());
        const ScopedImmutable folder(notebookFolder);
        if (!file.isSet() || !folder.isSet())
            QUILO_SKIP_WITHOUT_PRIVILEGE() << "the file system can't make the notebook unwritable";
        for (int tick = 0; tick < 5; ++tick, now += 5) {
            controller.saveTimerFired();
            runIdle();
        }
        EXPECT_TRUE(notebook->dirty());
        EXPECT_EQ(failuresTold(), 1);
    }
    ASSERT_FALSE(alerts.alerts.empty());
    EXPECT_TRUE(alerts.alerts.front().moreInfo.contains(QStringLiteral("File\u2192Save As\u2026")));
    EXPECT_FALSE(alerts.alerts.front().moreInfo.contains(QStringLiteral("Compress")));
    controller.saveTimerFired();
    EXPECT_FALSE(notebook->dirty());

    notebook->setDirty(true);
    now += 60;
    const ScopedImmutable file(notebook->notebookPath());
    const ScopedImmutable folder(notebookFolder);
    controller.saveTimerFired();
    runIdle();
    EXPECT_EQ(failuresTold(), 2);
}

// "Close" in the save-failure alert locks the notebook and closes it.
TEST_F(AppControllerTest, CloseInTheSaveFailureAlertClosesTheNotebook)
{
    std::shared_ptr<NBNotebook> notebook = editedNotebook(QStringLiteral("Given up"));
    ASSERT_TRUE(notebook);
    alerts.answers = {1};
    SetSaveError(true);
    platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("hfquilo.saveError"),
                                                                   notebook.get());
    EXPECT_TRUE(notebook->isLocked());
    EXPECT_FALSE(manager.sharedNotebook(notebook.get()));
    EXPECT_FALSE(SaveError());
}

// A file the text engine could not open is told in the alert "Can't open
// file." with the reader's message.
TEST_F(AppControllerTest, AFileThatCannotBeOpenedIntoTextIsTold)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("empty.txt"));
    QFile(path).open(QIODevice::WriteOnly);
    LumaretDocPtr document = NewLumaretDoc(kDocMove);
    FileTypeCode code = kFileTypePlainText;
    ASSERT_FALSE(OpenIntoLumaretDoc(document.get(), path, &code));
    runIdle();
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].message, QStringLiteral("Can't open file."));
    EXPECT_EQ(alerts.alerts[0].moreInfo,
              QStringLiteral("I couldn't read the file \"empty.txt\". The file's format could not be determined."));
}

// The terminate signal runs the ordinary quit: the edit is in the file, and
// the preferences file holds what quitting writes.
TEST_F(AppControllerTest, TheTerminateSignalQuitsSavingEverything)
{
    std::shared_ptr<NBNotebook> notebook = editedNotebook(QStringLiteral("Signalled"));
    ASSERT_TRUE(notebook);
    const QString path = notebook->notebookPath();
    controller.catchTerminateSignal();
    ASSERT_EQ(raise(SIGTERM), 0);
    const QDeadlineTimer deadline(10'000);
    while (!controller.terminated() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(controller.terminated());
    EXPECT_TRUE(manager.isQuitting());

    BWPreferences written;
    EXPECT_EQ(written.integerForKey(QStringLiteral("hfquilo.lastRunVersion")), 4);
    const QVariantList open = written.arrayForKey(QStringLiteral("hfquilo.openNotebookList4")).value_or(QVariantList());
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open[0].toMap().value(QStringLiteral("path")).toString(), path);
    EXPECT_EQ(written.stringForKey(QStringLiteral("hfquilo.notebookFolder")), notebookFolder);

    const std::shared_ptr<NBNotebook> reopened = reopen(notebook);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->children().size(), 2u);
}

// A recording that runs at quit is stopped and waited for, for a bounded
// time; without one nothing is asked.
TEST_F(AppControllerTest, QuittingFinishesARunningRecording)
{
    struct Case {
        const char *title;
        QString guid;
        bool finishes;
        QStringList calls;
    };
    const Case cases[] = {
        {"nothing records", QString(), true, {}},
        {"a recording finishes", QStringLiteral("N1"), true, {QStringLiteral("stop N1"), QStringLiteral("wait 5000")}},
        {"a recording that doesn't", QStringLiteral("N2"), false,
         {QStringLiteral("stop N2"), QStringLiteral("wait 5000")}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.title);
        RecordingProbe probe;
        probe.guid = test.guid;
        probe.finishes = test.finishes;
        controller.setRecordingCoordinator(&probe);
        EXPECT_EQ(controller.applicationShouldTerminate(), NBAppController::TerminateReply::Now);
        EXPECT_EQ(probe.calls, test.calls);
        controller.setRecordingCoordinator(nullptr);
    }
}

// A change of displays moves a window that no longer fits back inside the
// visible area, and gives one larger than it the standard size; before
// launch completes nothing moves.
TEST_F(AppControllerTest, WindowsOffTheScreenAreBroughtBack)
{
    const QString path = notebookPath(QStringLiteral("Placed"));
    {
        std::shared_ptr<NBNotebook> made = makeNotebook(path);
        ASSERT_TRUE(made);
        manager.closeNotebook(made.get(), false);
    }
    const std::shared_ptr<NBNotebook> notebook = manager.openNotebook(path, kNotebookTypeUser, true);
    ASSERT_TRUE(notebook);
    QWidget *window = controller.windowForNotebook(*notebook);
    ASSERT_TRUE(window);
    const QRect visible = window->screen()->availableGeometry();

    window->setGeometry(5000, 5000, 200, 100);
    controller.applicationDidChangeScreenParameters();
    QCoreApplication::processEvents();
    EXPECT_EQ(window->pos(), QPoint(5000, 5000));

    controller.adjustWindows();
    EXPECT_EQ(window->frameGeometry(), QRect(visible.right() - 199, visible.bottom() - 99, 200, 100));

    window->setGeometry(-50, 10, visible.width() + 100, 100);
    controller.adjustWindows();
    EXPECT_TRUE(visible.contains(window->frameGeometry()) || window->isMaximized());
}

// Leaving the session saves every notebook ...
TEST_F(AppControllerTest, TheSessionsEndSavesEverything)
{
    std::shared_ptr<NBNotebook> notebook = editedNotebook(QStringLiteral("Session"));
    ASSERT_TRUE(notebook && notebook->dirty());
    EXPECT_TRUE(controller.commitSessionData());
    EXPECT_FALSE(notebook->dirty());
    const std::shared_ptr<NBNotebook> reopened = reopen(notebook);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->children().size(), 2u);
}

// ... and a notebook that can't be saved answers false, so that the logout is
// stopped; the next end of the session saves it.
TEST_F(AppControllerTest, TheSessionsEndSaysWhenANotebookCantBeSaved)
{
    std::shared_ptr<NBNotebook> notebook = editedNotebook(QStringLiteral("Session"));
    ASSERT_TRUE(notebook && notebook->dirty());
    {
        const ScopedImmutable file(notebook->notebookPath());
        const ScopedImmutable folder(notebookFolder);
        if (!file.isSet() || !folder.isSet())
            QUILO_SKIP_WITHOUT_PRIVILEGE() << "the file system can't make the notebook unwritable";
        EXPECT_FALSE(controller.commitSessionData());
        EXPECT_TRUE(notebook->dirty());
        runIdle();
        SetSaveError(false);
    }
    EXPECT_TRUE(controller.commitSessionData());
    EXPECT_FALSE(notebook->dirty());
    const std::shared_ptr<NBNotebook> reopened = reopen(notebook);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->children().size(), 2u);
}

// The computer about to sleep has every notebook saved, whatever its time.
TEST_F(AppControllerTest, EverythingIsSavedBeforeTheComputerSleeps)
{
    std::shared_ptr<NBNotebook> notebook = editedNotebook(QStringLiteral("Sleepy"));
    ASSERT_TRUE(notebook && notebook->dirty());
    controller.sleepWatch().prepareForSleep(false);
    EXPECT_TRUE(notebook->dirty());
    controller.sleepWatch().prepareForSleep(true);
    EXPECT_FALSE(notebook->dirty());
    EXPECT_FALSE(manager.isSleeping());
}

namespace {

struct LaunchCase {
    const char *title;
    bool scratchpadClosed;      // its record says its window was hidden
    bool userNotebook;          // another notebook was reinstated
    bool orderNamesScratchpad;  // an older window order still names it
    bool scratchpadShown;
    uint64_t counted;
};

void PrintTo(const LaunchCase &test, std::ostream *out)
{
    *out << test.title;
}

} // namespace

// The windows launch shows: a scratchpad the user had closed stays hidden
// and uncounted; while nothing else would show, it stands in.
class LaunchWindowsTest : public AppControllerTest, public ::testing::WithParamInterface<LaunchCase>
{
};

TEST_P(LaunchWindowsTest, AClosedScratchpadStaysHiddenUnlessNothingElseShows)
{
    const LaunchCase &test = GetParam();
    preferencesController.setForceScratchpadOpen(false);
    const std::shared_ptr<NBNotebook> scratchpad = manager.openScratchpad();
    ASSERT_TRUE(scratchpad);
    scratchpad->setHideWindow(test.scratchpadClosed);
    std::shared_ptr<NBNotebook> other;
    if (test.userNotebook) {
        other = makeNotebook(notebookPath(QStringLiteral("Reinstated")));
        ASSERT_TRUE(other);
    }
    if (test.orderNamesScratchpad)
        preferences.useDictionary({{QStringLiteral("hfquilo.windowOrder"), QVariantList{scratchpad->guid()}}});

    controller.showLaunchWindows();
    QTest::qWait(300);
    QWidget *window = controller.windowForNotebook(*scratchpad);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->isVisible(), test.scratchpadShown);
    EXPECT_EQ(scratchpad->hideWindow(), !test.scratchpadShown);
    EXPECT_EQ(controller.initialOpenCount(), test.counted);
    if (other) {
        EXPECT_TRUE(controller.windowForNotebook(*other)->isVisible());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LaunchWindowsTest,
    ::testing::Values(LaunchCase{"a closed scratchpad beside a notebook", true, true, false, false, 1},
                      LaunchCase{"a closed scratchpad an older order names", true, true, true, false, 1},
                      LaunchCase{"a closed scratchpad alone stands in", true, false, false, true, 0},
                      LaunchCase{"an open scratchpad alone", false, false, false, true, 1},
                      LaunchCase{"an open scratchpad beside a notebook", false, true, false, true, 2}));

// Closing the scratchpad's window only hides it, and the file says so, so
// that the next launch keeps it hidden; showing it again clears the mark.
TEST_F(AppControllerTest, TheScratchpadsClosedWindowIsRememberedAsHidden)
{
    const std::shared_ptr<NBNotebook> scratchpad = manager.openScratchpad();
    ASSERT_TRUE(scratchpad);
    controller.showLaunchWindows();
    QTest::qWait(300);
    QWidget *window = controller.windowForNotebook(*scratchpad);
    ASSERT_TRUE(window && window->isVisible());
    const QString hidden = QStringLiteral("<hide>1</hide>");
    EXPECT_FALSE(ElementRecordText(*scratchpad, *scratchpad).contains(hidden));

    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(scratchpad->hideWindow());
    EXPECT_TRUE(ElementRecordText(*scratchpad, *scratchpad).contains(hidden));

    platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("hfquilo.selectText"),
                                                                   scratchpad->windowController());
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(scratchpad->hideWindow());
}
