#include "Controllers/NBVideoController.h"
#include "Media/NBMovie.h"
#include "Model/NBFileRef.h"
#include "Model/NBMediaNote.h"
#include "Model/NBNoteMaking.h"
#include "NotificationCenter.h"
#include "OtherSources/uiUtilities.h"
#include "Views/NBNoteMovieMaker.h"
#include "Views/NBStatusBarController.h"
#include "Views/NBStatusBarView.h"
#include "Views/NBWindow.h"

#include "FakeCaptureDevices.h"
#include "LogCapture.h"
#include "PrivateSoundServer.h"
#include "ScopedEnvironment.h"
#include "StatusBarSegments.h"
#include "WindowControllerFixture.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>

#include <gtest/gtest.h>

namespace test_NBWindowControllerRecordingTests {

// A notebook shown in its window, the coordinator installed, recordings made
// from test sources into a folder of their own.
class RecordingTest : public WindowControllerTest
{
protected:
    void SetUp() override
    {
        WindowControllerTest::SetUp();
        ASSERT_TRUE(recordings.isValid());
        NBPrefController &preferences = TestPreferences();
        preferences.setRecordingPath(recordings.path());
        preferences.setMakeAVCheckpoints(true);
        SetMovieMaker(&movieMaker);
        coordinator.install(movieMaker);
        notebook = makeNotebookWithPages(QStringLiteral("Meeting"), {1});
        ASSERT_TRUE(notebook);
        controller = show(*notebook);
        page = pageAt(*notebook, 0, 0);
        ASSERT_TRUE(manager.selectPage(page));
        // Playback goes to the null sink of a sound server of the test's own.
        QString why;
        if (!sound.start(recordings.path(), {QStringLiteral("module-null-sink sink_name=QuiloTestSink")}, &why))
            GTEST_SKIP() << why.toStdString();
        environment.set("PULSE_SERVER", sound.server());
    }
    void TearDown() override
    {
        coordinator.stopVideoForNotebook(notebook ? notebook->guid() : QString());
        EXPECT_TRUE(QTest::qWaitFor([] { return !NBRecorder::sharedInstance().hasSession(); }, 5000));
        SetRecordingHost(nullptr);
        SetMovieMaker(nullptr);
        TestPreferences().setRecordingPath(QString());
        WindowControllerTest::TearDown();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The note recorded into, or last recorded into.
    std::shared_ptr<NBVideoNote> recordingNote() const
    {
        const std::vector<std::shared_ptr<NBNote>> notes = page->notes();
        for (auto note = notes.rbegin(); note != notes.rend(); ++note)
            if (auto recording = std::dynamic_pointer_cast<NBVideoNote>(*note))
                return recording;
        return nullptr;
    }
    size_t recordingCount() const
    {
        const std::vector<std::shared_ptr<NBNote>> notes = page->notes();
        return size_t(std::count_if(notes.begin(), notes.end(), [](const std::shared_ptr<NBNote> &note) {
            return dynamic_cast<NBVideoNote *>(note.get()) != nullptr;
        }));
    }
    bool waitRecording()
    {
        return QTest::qWaitFor([&] { return coordinator.status() == NBVideoController::kRecording; }, 20000);
    }
    bool waitFinished()
    {
        return QTest::qWaitFor([&] { return coordinator.recordingGuid().isEmpty() && !NBRecorder::sharedInstance().hasSession(); },
                               20000);
    }

    QTemporaryDir recordings;
    PrivateSoundServer sound;
    ScopedEnvironment environment;
    FakeCaptureDevices devices;
    NBNoteMovieMaker movieMaker;
    NBVideoController &coordinator = NBVideoController::sharedInstance();
    std::shared_ptr<NBNotebook> notebook;
    NBWindowController *controller = nullptr;
    std::shared_ptr<NBPage> page;
};

// The record command makes a note named "Recording…" on the page, a text
// note made meanwhile is a checkpoint, and the command again stops: the
// note then holds the file, as long as the recording, named by its start.
TEST_F(RecordingTest, RecordCommandRecordsIntoANewNote)
{
    const QDateTime started = QDateTime::currentDateTime();
    controller->recordAudioVideo(false);
    const std::shared_ptr<NBVideoNote> note = recordingNote();
    ASSERT_TRUE(note);
    EXPECT_EQ(note->noteType(), kNoteTypeAudio);
    EXPECT_TRUE(note->isRecording());
    EXPECT_EQ(note->displayName(), QStringLiteral("Recording…"));
    EXPECT_TRUE(coordinator.isRecordingNote(*note));
    const QString path = coordinator.recordingPath();
    EXPECT_EQ(QFileInfo(path).path(), recordings.path());
    EXPECT_TRUE(QFileInfo(path).fileName().contains(
        QRegularExpression(QStringLiteral("^Audio \\d{8} \\d{6}\\.m4a$"))));
    EXPECT_GE(QFileInfo(path).fileName().mid(6, 15), started.toString(QStringLiteral("yyyyMMdd HHmmss")));
    ASSERT_TRUE(waitRecording());

    ASSERT_TRUE(QTest::qWaitFor([&] { return coordinator.elapsedSeconds() >= 1; }, 20000));
    NoteSourceInfo typed;
    typed.text = QStringLiteral("Agenda");
    const std::shared_ptr<NBNote> text =
        MakeNoteFromDataOrFile(*notebook, *page, kNoteTypeText, typed, NIL_UNDO_ID, nullptr);
    ASSERT_TRUE(text);
    controller->pageView()->installZidir({text->guid()});
    ASSERT_EQ(note->checkpoints().size(), 1u);
    EXPECT_EQ(note->checkpoints()[0].noteGuid, text->guid());
    EXPECT_EQ(note->checkpoints()[0].time, double(coordinator.elapsedSeconds()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return coordinator.elapsedSeconds() >= 2; }, 20000));

    const double recorded = NBRecorder::sharedInstance().elapsedTime();
    controller->recordAudioVideo(false);
    ASSERT_TRUE(waitFinished());
    EXPECT_EQ(coordinator.status(), NBVideoController::kIdle);
    EXPECT_FALSE(note->isRecording());
    EXPECT_FALSE(note->displayName().contains(QStringLiteral("Recording")));
    const auto fileRef = std::dynamic_pointer_cast<NBFileRef>(note->fileRef());
    ASSERT_TRUE(fileRef);
    EXPECT_EQ(fileRef->url(), path);
    const auto movie = std::dynamic_pointer_cast<NBMovie>(note->movie());
    ASSERT_TRUE(movie);
    ASSERT_TRUE(QTest::qWaitFor([&] { return movie->ready(); }, 20000));
    // A second's grace after the command.
    EXPECT_NEAR(movie->duration(), recorded + 1.0, 0.5);
    // Sized from the finished movie by its new view.
    EXPECT_GT(note->frame().height(), 0);

    // Playing it back over the checkpoint shows that text note.
    controller->pageView()->unselectAll();
    coordinator.play(note.get());
    ASSERT_TRUE(QTest::qWaitFor([&] { return text->isSelected(); }, 10000))
        << "status " << coordinator.status() << " at " << coordinator.elapsedSeconds() << " s, playing "
        << movie->isPlaying() << ", current " << (coordinator.currentMovie() == movie) << ", text shown "
        << (controller->pageView()->noteView(text.get()) != nullptr) << ", checkpoint index "
        << coordinator.nextCheckpointIndex();
    EXPECT_EQ(coordinator.elapsedSeconds(), 1);
    // Seeking past it by more than a second does not.
    coordinator.pause();
    SelectOneNote(note.get(), kSelectFocusPage);
    ASSERT_FALSE(text->isSelected());
    coordinator.rewind();
    coordinator.currentMovie()->seekToTime(2.5);
    coordinator.play(nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return coordinator.elapsedSeconds() >= 2; }, 10000));
    QTest::qWait(300);
    EXPECT_FALSE(text->isSelected());
}

// A recording whose file is gone when it ends leaves its note on the page
// without a file reference; the coordinator never answers a duration of 0.
TEST_F(RecordingTest, MissingFileLeavesTheNoteWithoutFile)
{
    EXPECT_EQ(coordinator.duration(), 0.0001);
    controller->recordAudioVideo(false);
    ASSERT_TRUE(waitRecording());
    const std::shared_ptr<NBVideoNote> note = recordingNote();
    ASSERT_TRUE(note);
    ASSERT_TRUE(QTest::qWaitFor([] { return QFileInfo::exists(NBVideoController::sharedInstance().recordingPath()); }, 5000));
    ASSERT_TRUE(QFile::remove(coordinator.recordingPath()));
    LogCapture log;
    coordinator.stop(true);
    ASSERT_TRUE(waitFinished());
    EXPECT_TRUE(log.records().join('\n').contains(QStringLiteral("Recording file not found 1")));
    EXPECT_FALSE(note->fileRef());
    EXPECT_EQ(note->parent(), page);
}

// What the record command and the transport do in each state.
TEST_F(RecordingTest, CommandsByState)
{
    // Record while recording only stops.
    controller->recordAudioVideo(false);
    ASSERT_TRUE(waitRecording());
    ASSERT_TRUE(QTest::qWaitFor([&] { return coordinator.elapsedSeconds() >= 1; }, 20000));
    QAction item;
    EXPECT_TRUE(controller->validateRecordCommand(&item));
    EXPECT_EQ(item.text(), QStringLiteral("Stop Audio Recording"));
    coordinator.record(*controller->pageView(), false);
    ASSERT_TRUE(waitFinished());
    EXPECT_EQ(recordingCount(), 1u);

    // While paused: it stops the recording and starts a new one at once.
    controller->recordAudioVideo(false);
    ASSERT_TRUE(waitRecording());
    coordinator.pause();
    EXPECT_EQ(coordinator.status(), NBVideoController::kIdle);
    EXPECT_FALSE(coordinator.recordingGuid().isEmpty());
    QString action;
    EXPECT_EQ(coordinator.commandNameForPlay(*recordingNote(), &action), QStringLiteral("Resume"));
    coordinator.record(*controller->pageView(), false);
    EXPECT_EQ(recordingCount(), 3u);
    EXPECT_FALSE(coordinator.recordingGuid().isEmpty());
    ASSERT_TRUE(waitRecording());

    // A pause the recorder refuses (it is paused already) stops.
    coordinator.pause();
    coordinator.pause();
    ASSERT_TRUE(waitFinished());
    EXPECT_FALSE(recordingNote()->isRecording());

    // A stop before the first report forces the recorder at once.
    controller->recordAudioVideo(false);
    ASSERT_TRUE(waitRecording());
    EXPECT_LE(coordinator.elapsedSeconds(), 0);
    coordinator.stop();
    EXPECT_TRUE(coordinator.recordingGuid().isEmpty());
    EXPECT_FALSE(NBRecorder::sharedInstance().hasSession());
}

// The status bar's recorder control follows the coordinator: a recording
// shows it with rewind disabled, the recording played back with "Pause" and
// rewind enabled, "Play" once paused; a click on the elapsed time shows the
// page of the recording again.
TEST_F(RecordingTest, TheStatusBarFollowsRecordingAndPlayback)
{
    NBWindow *window = controller->window();
    StatusBarSegments answers;
    answers.controller = window->statusBarController();
    window->statusBar()->setSegmentsDelegate(&answers);
    BWToolbarSegments *control = window->statusBar()->recorderControl();
    const auto playTab = [&] { return control->tabContent(NBStatusBarController::kPlayTab); };
    const BWSegmentContent pause = NBStatusBarController::pauseImage();
    const BWSegmentContent play = NBStatusBarController::playImage();
    NBVideoController::sharedInstance().stopVideoForNotebook(notebook->guid());
    platform::Center().postNotification(kAudioVideoNotification, nullptr);
    EXPECT_TRUE(control->isHidden());

    controller->recordAudioVideo(false);
    ASSERT_TRUE(waitRecording());
    ASSERT_TRUE(QTest::qWaitFor([&] { return coordinator.elapsedSeconds() >= 1; }, 20000));
    EXPECT_FALSE(control->isHidden());
    EXPECT_TRUE(control->isEnabled());
    EXPECT_EQ(playTab(), pause);
    EXPECT_FALSE(control->isTabEnabled(NBStatusBarController::kRewindTab));
    EXPECT_EQ(control->tabContent(NBStatusBarController::kElapsedTab), BWSegmentContent(ElapsedTimeString(coordinator.elapsedSeconds())));
    controller->recordAudioVideo(false);
    ASSERT_TRUE(waitFinished());

    const std::shared_ptr<NBVideoNote> note = recordingNote();
    ASSERT_TRUE(note);
    const auto movie = std::dynamic_pointer_cast<NBMovie>(note->movie());
    ASSERT_TRUE(movie);
    ASSERT_TRUE(QTest::qWaitFor([&] { return movie->ready(); }, 20000));
    coordinator.play(note.get());
    ASSERT_TRUE(QTest::qWaitFor([&] { return coordinator.status() == NBVideoController::kPlaying; }, 10000));
    EXPECT_FALSE(control->isHidden());
    EXPECT_EQ(playTab(), pause);
    EXPECT_TRUE(control->isTabEnabled(NBStatusBarController::kRewindTab));

    // Another page shown; the click on the elapsed time brings back this one.
    controller->newPage(true);
    ASSERT_NE(controller->shownPageGuid(), page->guid());
    int64_t elapsedX = 0;
    while (elapsedX < control->width() && control->tabFromPoint(QPointF(elapsedX, control->height() / 2.0)) != 2)
        ++elapsedX;
    ASSERT_LT(elapsedX, control->width());
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(int(elapsedX) + 2, control->height() / 2));
    EXPECT_EQ(controller->shownPageGuid(), page->guid());

    coordinator.pause();
    EXPECT_EQ(coordinator.status(), NBVideoController::kIdle);
    EXPECT_EQ(playTab(), play);
    window->statusBar()->setSegmentsDelegate(nullptr);
}

} // namespace test_NBWindowControllerRecordingTests
