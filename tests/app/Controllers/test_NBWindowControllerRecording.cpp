#include "Controllers/NBVideoController.h"
#include "Media/NBMovie.h"
#include "Model/NBFileRef.h"
#include "Model/NBLinkNote.h"
#include "Model/NBMediaNote.h"
#include "Model/NBNoteMaking.h"
#include "Model/NBPage.h"
#include "Model/NBUndo.h"
#include "NotificationCenter.h"
#include "OtherSources/uiUtilities.h"
#include "Views/NBMoviePreview.h"
#include "Views/NBMovieView.h"
#include "Views/NBMenuBar.h"
#include "Views/NBNoteMovieMaker.h"
#include "Views/NBStatusBarController.h"
#include "Views/NBStatusBarView.h"
#include "Views/NBVideoNoteView.h"
#include "Views/NBWindow.h"

#include "FakeCaptureDevices.h"
#include "GeneratedMedia.h"
#include "LogCapture.h"
#include "PrivateSoundServer.h"
#include "ScopedEnvironment.h"
#include "StatusBarSegments.h"
#include "WindowControllerFixture.h"

#include <QApplication>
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

    // A note of the notebook playing the media's file, with its view on the page.
    std::shared_ptr<NBVideoNote> showMediaNote(NBNotebook &in, NBWindowController &window, const char *file)
    {
        const std::shared_ptr<NBPage> shown = pageAt(in, 0, 0);
        auto made = std::dynamic_pointer_cast<NBVideoNote>(shown->createNote(QString(), kNoteTypeVideo));
        made->setFrame(QRectF(300, 100, 0, 0));
        made->setFileRef(NBFileRef::fileRefWithPath(media.path(file), in, QString(), QString()));
        window.pageView()->installZidir({made->guid()});
        const auto movie = std::dynamic_pointer_cast<NBMovie>(made->movie());
        if (!movie || !QTest::qWaitFor([&] { return movie->readyToPlay(); }, 20000))
            return nullptr;
        return made;
    }
    // A text note on the page.
    std::shared_ptr<NBNote> makeTextNote()
    {
        NoteSourceInfo typed;
        typed.text = QStringLiteral("Agenda");
        const std::shared_ptr<NBNote> text =
            MakeNoteFromDataOrFile(*notebook, *page, kNoteTypeText, typed, NIL_UNDO_ID, nullptr);
        if (text)
            controller->pageView()->installZidir({text->guid()});
        return text;
    }

    QTemporaryDir recordings;
    PrivateSoundServer sound;
    // Made only by the tests that play a file.
    GeneratedMedia media;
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
    // Its view shows the tone's level in the icon's place, and no strip.
    const auto *recordingView = qobject_cast<NBAudioNoteView *>(controller->pageView()->noteView(note.get()));
    ASSERT_TRUE(recordingView);
    ASSERT_TRUE(recordingView->levelMeter());
    EXPECT_FALSE(recordingView->playbackControl());
    EXPECT_EQ(recordingView->toolTipText(QPointF()), QStringLiteral("Recording in progress…"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return recordingView->levelMeter()->value() > 0; }, 5000));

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
    // Sized from the finished movie by its new view, which has its strip.
    EXPECT_GT(note->frame().height(), 0);
    const auto *finishedView = qobject_cast<NBAudioNoteView *>(controller->pageView()->noteView(note.get()));
    ASSERT_TRUE(finishedView);
    EXPECT_TRUE(finishedView->playbackControl());
    EXPECT_FALSE(finishedView->levelMeter());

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
    SelectSingleNote(note.get(), kSelectFocusPage);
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
    // The other kind keeps its title and waits.
    QAction videoItem;
    NBMenuBar::setTag(videoItem, 1);
    EXPECT_FALSE(controller->validateRecordCommand(&videoItem));
    EXPECT_EQ(videoItem.text(), QStringLiteral("New Video Recording"));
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

// While a video note records, its view shows the camera's live picture at
// the recording's size, without strip; the finished note plays its movie.
TEST_F(RecordingTest, AVideoRecordingShowsTheCameraPicture)
{
    controller->recordAudioVideo(true);
    const std::shared_ptr<NBVideoNote> note = recordingNote();
    ASSERT_TRUE(note);
    EXPECT_EQ(note->noteType(), kNoteTypeVideo);
    ASSERT_TRUE(waitRecording());
    const auto *view = qobject_cast<NBVideoNoteView *>(controller->pageView()->noteView(note.get()));
    ASSERT_TRUE(view);
    const auto *preview = qobject_cast<NBMoviePreview *>(view->innerView());
    ASSERT_TRUE(preview);
    EXPECT_FALSE(view->playbackControl());
    EXPECT_EQ(view->bestSize(), QSizeF(320, 240));
    EXPECT_TRUE(QTest::qWaitFor([&] { return preview->showsPreview() && preview->currentFrameSize() == QSize(320, 240); },
                                10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return coordinator.elapsedSeconds() >= 1; }, 20000));
    controller->recordAudioVideo(true);
    ASSERT_TRUE(waitFinished());
    const auto *finished = qobject_cast<NBVideoNoteView *>(controller->pageView()->noteView(note.get()));
    ASSERT_TRUE(finished);
    EXPECT_TRUE(qobject_cast<NBMovieView *>(finished->innerView()));
    EXPECT_TRUE(finished->playbackControl());
}

// What quitting asks (stop, then wait at most 5 s) and closing the window
// both finish the file; the note reopens with it.
TEST_F(RecordingTest, EndingWithTheNotebookFinishesTheFile)
{
    struct Case {
        const char *title;
        bool quitting;
    };
    for (const Case test : {Case{"quitting", true}, Case{"the window closes", false}}) {
        SCOPED_TRACE(test.title);
        const std::shared_ptr<NBNotebook> meeting = makeNotebookWithPages(QString::fromLatin1(test.title), {1});
        ASSERT_TRUE(meeting);
        NBWindowController *window = show(*meeting);
        page = pageAt(*meeting, 0, 0);
        ASSERT_TRUE(manager.selectPage(page));
        window->recordAudioVideo(false);
        const std::shared_ptr<NBVideoNote> note = recordingNote();
        ASSERT_TRUE(note);
        const QString path = coordinator.recordingPath();
        ASSERT_TRUE(QTest::qWaitFor([&] { return coordinator.elapsedSeconds() >= 1; }, 20000));
        const double recorded = NBRecorder::sharedInstance().elapsedTime();
        if (test.quitting) {
            coordinator.stopVideoForNotebook(meeting->guid());
            EXPECT_TRUE(coordinator.waitUntilFinished(5000));
        }
        const QString notebookFile = meeting->notebookPath();
        const QString noteGuid = note->guid();
        window->close();
        runIdle();
        EXPECT_TRUE(QTest::qWaitFor([] { return !NBRecorder::sharedInstance().hasSession(); }, 5000));
        EXPECT_TRUE(coordinator.noteGuid().isEmpty());

        const std::shared_ptr<NBNotebook> reopened = manager.openNotebook(notebookFile, kNotebookTypeUser, false);
        ASSERT_TRUE(reopened);
        const auto read = std::dynamic_pointer_cast<NBVideoNote>(reopened->elementForGuid(noteGuid, kElementNote));
        ASSERT_TRUE(read);
        const auto fileRef = std::dynamic_pointer_cast<NBFileRef>(read->fileRef());
        ASSERT_TRUE(fileRef);
        EXPECT_EQ(fileRef->url(), path);
        const auto movie = std::dynamic_pointer_cast<NBMovie>(read->movie());
        ASSERT_TRUE(movie);
        ASSERT_TRUE(QTest::qWaitFor([&] { return movie->ready(); }, 20000));
        EXPECT_NEAR(movie->duration(), recorded, 0.5);
        manager.closeNotebook(reopened.get(), false);
    }
}

// Undoing the recording takes its note away and stops the recording; the
// coordinator keeps nothing of it.
TEST_F(RecordingTest, UndoingTheRecordingStopsIt)
{
    controller->recordAudioVideo(false);
    ASSERT_TRUE(waitRecording());
    const std::shared_ptr<NBVideoNote> note = recordingNote();
    ASSERT_TRUE(note);
    ASSERT_TRUE(UndoEdit(*notebook));
    EXPECT_FALSE(recordingNote());
    EXPECT_TRUE(coordinator.recordingGuid().isEmpty());
    EXPECT_TRUE(coordinator.noteGuid().isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([] { return !NBRecorder::sharedInstance().hasSession(); }, 5000));
    EXPECT_EQ(coordinator.status(), NBVideoController::kIdle);
}

// Playback over a checkpoint shows its text note, unless a mouse button is
// held down at that moment.
TEST_F(RecordingTest, AHeldMouseButtonKeepsTheCheckpointsNoteHidden)
{
    std::string why;
    if (!media.make(&why))
        GTEST_SKIP() << why;
    controller->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller->window()));
    const std::shared_ptr<NBVideoNote> note = showMediaNote(*notebook, *controller, "bars.mov");
    ASSERT_TRUE(note);
    const std::shared_ptr<NBNote> text = makeTextNote();
    ASSERT_TRUE(text);
    note->newCheckpoint(text->guid(), 1.0);
    QWidget *elsewhere = controller->window()->statusBar();
    for (const bool held : {true, false}) {
        SCOPED_TRACE(held ? "held" : "not held");
        controller->pageView()->unselectAll();
        if (held) {
            QTest::mousePress(elsewhere, Qt::LeftButton);
            ASSERT_EQ(QApplication::mouseButtons(), Qt::LeftButton);
        }
        coordinator.play(note.get());
        ASSERT_TRUE(QTest::qWaitFor([&] { return coordinator.elapsedSeconds() >= 2; }, 10000));
        EXPECT_EQ(text->isSelected(), !held);
        if (held)
            QTest::mouseRelease(elsewhere, Qt::LeftButton);
        coordinator.pause();
        coordinator.rewind();
    }
}

// Playing another note's movie while recording finishes the recording
// without bringing its window forward over the one in front.
TEST_F(RecordingTest, SwitchingMoviesFinishesTheRecordingInTheBackground)
{
    std::string why;
    if (!media.make(&why))
        GTEST_SKIP() << why;
    const std::shared_ptr<NBNotebook> other = makeNotebookWithPages(QStringLiteral("Lecture"), {1});
    ASSERT_TRUE(other);
    NBWindowController *front = show(*other);
    ASSERT_TRUE(manager.selectPage(pageAt(*other, 0, 0)));
    const std::shared_ptr<NBVideoNote> lecture = showMediaNote(*other, *front, "bars.mov");
    ASSERT_TRUE(lecture);

    controller->window()->show();
    controller->recordAudioVideo(false);
    ASSERT_TRUE(waitRecording());
    const std::shared_ptr<NBVideoNote> recorded = recordingNote();
    ASSERT_TRUE(recorded);
    front->window()->show();
    front->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(front->window()));

    coordinator.play(lecture.get());
    EXPECT_TRUE(coordinator.recordingGuid().isEmpty());
    EXPECT_FALSE(recorded->isRecording());
    EXPECT_TRUE(recorded->fileRef());
    EXPECT_EQ(coordinator.noteGuid(), lecture->guid());
    EXPECT_EQ(coordinator.status(), NBVideoController::kPlaying);
    EXPECT_TRUE(QTest::qWaitFor([] { return !NBRecorder::sharedInstance().hasSession(); }, 5000));
    EXPECT_EQ(QApplication::activeWindow(), front->window());
    coordinator.stopVideoForNotebook(other->guid());
}

// The window's commands on the current movie: a playback link to where it
// is, and its page shown again; both wait for a movie.
TEST_F(RecordingTest, PlaybackLinkAndPageOfTheCurrentMovie)
{
    std::string why;
    if (!media.make(&why))
        GTEST_SKIP() << why;
    EXPECT_FALSE(controller->validateVideoCommand(QStringLiteral("insertVideoLink")));
    EXPECT_FALSE(controller->validateVideoCommand(QStringLiteral("showVideoPage")));
    const std::shared_ptr<NBVideoNote> note = showMediaNote(*notebook, *controller, "bars.mov");
    ASSERT_TRUE(note);
    coordinator.play(note.get());
    ASSERT_TRUE(QTest::qWaitFor([&] { return coordinator.elapsedSeconds() >= 1; }, 10000));
    coordinator.pause();
    EXPECT_TRUE(controller->validateVideoCommand(QStringLiteral("insertVideoLink")));
    EXPECT_TRUE(controller->validateVideoCommand(QStringLiteral("showVideoPage")));

    const size_t before = page->notes().size();
    controller->insertVideoLink();
    ASSERT_EQ(page->notes().size(), before + 1);
    const auto link = std::dynamic_pointer_cast<NBLinkNote>(page->notes().back());
    ASSERT_TRUE(link);
    EXPECT_TRUE(link->url().endsWith(QStringLiteral("/%1=%2A").arg(coordinator.elapsedSeconds() * 100)))
        << link->url().toStdString();

    controller->newPage(true);
    ASSERT_NE(controller->shownPageGuid(), page->guid());
    controller->showVideoPage();
    EXPECT_EQ(controller->shownPageGuid(), page->guid());

    page->setLocked(true);
    EXPECT_FALSE(controller->validateVideoCommand(QStringLiteral("insertVideoLink")));
    EXPECT_TRUE(controller->validateVideoCommand(QStringLiteral("showVideoPage")));
    page->setLocked(false);
}

} // namespace test_NBWindowControllerRecordingTests
