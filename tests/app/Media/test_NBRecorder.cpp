/*
 * Runs the shared recorder through sound, video and still-picture sessions, with fake capture
 * devices in all but one test. A session goes from a set-up through start(), perhaps a pause, to
 * stop(), and its results are read from the delegate's events, the recorded alerts and the
 * finished file. Much of this arrives later than the call that caused it, so the tests wait with
 * QTest::qWaitFor, which keeps the event loop running. The recorder is one object for the whole
 * process, so a session must end and settings must be reset before the next test.
 */
#include "Media/NBMovie.h"
#include "Media/NBRecorder.h"

#include "BWAlertService.h"
#include "FakeCaptureDevices.h"
#include "LogCapture.h"
#include "NotificationCenter.h"

#include <QFileInfo>
#include <QCameraDevice>
#include <QMediaDevices>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace test_NBRecorderTests {

// Takes the place of the shared alert service for as long as it lives, so an alert is noted down
// and answered at once instead of waiting for a user. The destructor sets the service to null
// rather than to an earlier one, so two of these must not overlap.
class AlertRecorder : public BWAlertService
{
public:
    AlertRecorder() { BWAlertService::setSharedService(this); }
    ~AlertRecorder() override { BWAlertService::setSharedService(nullptr); }
    int32_t giveAlertMessage(const QString &message, const QString &moreInfo, const QStringList &, bool *) override
    {
        // The + binds tighter than <<, so each alert adds one string, "message|moreInfo", and a
        // test can compare title and details in one go.
        alerts << message + QLatin1Char('|') + moreInfo;
        return 0;
    }
    QStringList alerts;
};

// What the recorder told, in order.
class Delegate : public NBRecorderDelegate
{
public:
    void recordingWillStart() override { events << QStringLiteral("start"); }
    void recordingDidStop() override { events << QStringLiteral("stop"); }
    // Kept apart from events, so that tests can compare the list of events exactly, however many
    // seconds were reported.
    void elapsedTime(double seconds) override { seconds_.append(seconds); }
    void recordingDidPause() override { events << QStringLiteral("pause"); }
    void recordingFailed() override { events << QStringLiteral("failed"); }
    void snapshotReady(const QImage &picture) override { pictures.append(picture); }
    bool stopped() const { return events.contains(QStringLiteral("stop")); }

    QStringList events;
    QList<double> seconds_;
    QList<QImage> pictures;
};

// The recorder outlives each test, while the devices, alerts, delegate and folder belong to the
// test. TearDown() therefore ends a session that is still open before these go away.
class RecorderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The shared recorder keeps what an earlier test set, such as a preferred video size or
        // the short timeout of 300, so both settings are put back here.
        recorder.setChoices({});
        recorder.setNoDataTimeout(10000);
    }
    void TearDown() override
    {
        // No session outlives its test.
        if (recorder.hasSession()) {
            // A forced stop can still need time to complete the file, so the end of the session is
            // waited for.
            recorder.stop(true);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !recorder.hasSession(); }, 5000));
        }
        platform::Center().removeObserver(this);
        // Objects handed to deleteLater() go away only when their events are delivered, so that is
        // done here instead of in the middle of the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QString path(const char *name) const { return folder.filePath(QString::fromLatin1(name)); }
    // The length of a finished recording; 0 when it does not load.
    static double lengthOf(const QString &file, QSizeF *picture = nullptr)
    {
        // A missing movie or one not ready in time gives 0, which fails the callers' length
        // checks; picture is then left untouched.
        auto movie = NBMovie::initWithUrl(file);
        if (!movie || !QTest::qWaitFor([&] { return movie->ready(); }, 20000))
            return 0;
        if (picture)
            *picture = movie->naturalSize();
        return movie->duration();
    }

    NBRecorder &recorder = NBRecorder::sharedInstance();
    FakeCaptureDevices devices;
    AlertRecorder alerts;
    Delegate delegate;
    QTemporaryDir folder;
};

// The delegate hears of the start, of each whole second once, with its
// fraction, and of the end after the second's grace of a stop that is not
// forced; the level meter reads the tone; the file is as long as reported.
TEST_F(RecorderTest, AudioRecordingReportsSecondsAndLevels)
{
    QList<double> levels;
    platform::Center().addObserver(this, kAudioLevelNotification, nullptr, [&](const platform::Notification &notice) {
        levels.append(notice.userInfo.value(QStringLiteral("prop")).toDouble());
    });
    ASSERT_TRUE(recorder.setupAudioRecorder(&delegate, path("talk.m4a")));
    // Set up but not started: -1 tells this state from a recording that has just begun at 0.
    EXPECT_EQ(recorder.elapsedTime(), -1);
    ASSERT_TRUE(recorder.start());
    EXPECT_FALSE(recorder.start());
    // Waiting past 2.2 seconds makes sure that the seconds 0, 1 and 2 have all been reported,
    // hence at least three entries below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.elapsedTime() >= 2.2; }, 20000));
    EXPECT_EQ(delegate.events, QStringList{QStringLiteral("start")});
    ASSERT_GE(delegate.seconds_.size(), 3);
    // Entry i must lie in second i, for example 0.0, 1.1, 2.0. A second skipped or told twice
    // would shift the entries after it and fail.
    for (qsizetype i = 0; i < delegate.seconds_.size(); ++i)
        EXPECT_EQ(std::floor(delegate.seconds_[i]), double(i)) << delegate.seconds_[i];
    // last() needs a list that is not empty. The value expected below is 40 x 0.8 x 0.707, about
    // 22.6.
    ASSERT_FALSE(levels.isEmpty());
    // A full-scale sine's mean power is -3 dB: 40 x 0.708 at the default volume of 0.8.
    EXPECT_NEAR(levels.last(), 40 * 0.8 * std::sqrt(0.5), 1.0);

    ASSERT_TRUE(recorder.stop(false));
    // Half a second into the grace the delegate must not have heard of the end yet; the wait after
    // it covers the rest.
    QTest::qWait(500);
    EXPECT_FALSE(delegate.stopped());
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.stopped(); }, 5000));
    EXPECT_FALSE(recorder.hasSession());
    EXPECT_TRUE(alerts.alerts.isEmpty());
    // Read after the session has ended, when the value no longer grows, and compared with the
    // length found by loading the file, which also shows that the file was completed.
    const double recorded = recorder.elapsedTime();
    EXPECT_NEAR(lengthOf(path("talk.m4a")), recorded, 0.5);
}

// A set-up while a session exists answers no, silently; a session that
// never started ends at once.
TEST_F(RecorderTest, SecondSetupRefusedAndUnstartedSessionEndsAtOnce)
{
    ASSERT_TRUE(recorder.setupAudioRecorder(&delegate, path("one.m4a")));
    // A delegate of its own for the refused calls, so that an event sent to it by mistake would
    // show up at the end.
    Delegate other;
    EXPECT_FALSE(recorder.setupAudioRecorder(&other, path("two.m4a")));
    EXPECT_FALSE(recorder.setupVideoRecorder(&other, path("two.mov")));
    EXPECT_FALSE(recorder.setupSnapshotRecorder(&other));
    EXPECT_TRUE(alerts.alerts.isEmpty());
    // Not forced, yet there is no grace to wait for because nothing was recorded: the stop is
    // reported before the call returns. A further stop() finds no session and answers false.
    EXPECT_TRUE(recorder.stop(false));
    EXPECT_TRUE(delegate.stopped());
    EXPECT_FALSE(recorder.hasSession());
    EXPECT_FALSE(recorder.stop(true));
    EXPECT_TRUE(other.events.isEmpty());
}

// Goes through set-ups that cannot work. Each must answer false, give exactly one alert and leave
// no session, or the next row would be refused for that reason instead of its own. The delegate
// hears nothing, not even recordingFailed(), since the alert alone tells the user.
TEST_F(RecorderTest, SetupFailuresAlertAndLeaveNoSession)
{
    const QString wrapper = QStringLiteral("\n\nOr perhaps you're currently recording in another application.");
    const QString device = QStringLiteral("I was not able to find a %1 to use. If it's not built-in, check your "
                                          "connections, or try unplugging it and restarting your computer.");
    enum Kind { kAudio, kVideo, kSnapshot };
    struct Case {
        const char *name;
        Kind kind;
        NBCaptureSource microphone;
        NBCaptureSource camera;
        QString alert;
    };
    // A default source stands for a device that was not found, while broken names an element that
    // does not exist, so it is found but cannot be opened. For sound the two give different
    // alerts; for stills they give the same one.
    const NBCaptureSource none;
    const NBCaptureSource broken{"nosuchsrc", {}};
    const Case cases[] = {
        {"no microphone", kAudio, none, devices.camera,
         QStringLiteral("Audio recording failed.|") + device.arg(QStringLiteral("microphone")) + wrapper},
        {"no camera", kVideo, devices.microphone, none,
         QStringLiteral("Video recording failed.|") + device.arg(QStringLiteral("camera")) + wrapper},
        {"a camera without sound, no microphone", kVideo, none, devices.camera,
         QStringLiteral("Video recording failed.|") + device.arg(QStringLiteral("microphone")) + wrapper},
        {"a microphone that cannot be opened", kAudio, broken, none,
         QStringLiteral("Audio recording failed.|I could not start the audio recording. If you quit and restart "
                        "Quilo the problem may go away.")},
        {"no camera for stills", kSnapshot, devices.microphone, none,
         QStringLiteral("Snapshot recording failed.|") + device.arg(QStringLiteral("camera")) + wrapper},
        {"a camera for stills that cannot be opened", kSnapshot, devices.microphone, broken,
         QStringLiteral("Snapshot recording failed.|") + device.arg(QStringLiteral("camera")) + wrapper},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The list is compared as a whole, so the alert of the row before has to go first.
        alerts.alerts.clear();
        devices.microphone = c.microphone;
        devices.camera = c.camera;
        const bool made = c.kind == kVideo      ? recorder.setupVideoRecorder(&delegate, path("x.mov"))
                          : c.kind == kAudio    ? recorder.setupAudioRecorder(&delegate, path("x.m4a"))
                                                : recorder.setupSnapshotRecorder(&delegate);
        EXPECT_FALSE(made);
        EXPECT_EQ(alerts.alerts, QStringList{c.alert});
        EXPECT_FALSE(recorder.hasSession());
    }
    EXPECT_TRUE(delegate.events.isEmpty());
}

// The camera alone, at its largest size: no picture before the first one
// came; then the newest, later; stopping needs no file to be completed.
TEST_F(RecorderTest, SnapshotSessionGivesTheCameraPictureAtItsLargestSize)
{
    // The largest size stands in the middle, so taking simply the first or the last one would
    // fail.
    devices.sizes = {QSizeF(320, 240), QSizeF(1600, 1200), QSizeF(640, 480)};
    ASSERT_TRUE(recorder.setupSnapshotRecorder(&delegate));
    EXPECT_EQ(recorder.previewSize(false), QSizeF(1600, 1200));
    EXPECT_EQ(recorder.previewSize(true), QSizeF(640, 480));
    // Before the start the answer comes at once, within the call, and is a null picture rather
    // than silence.
    recorder.takeSnapshot();
    ASSERT_EQ(delegate.pictures.size(), 1);
    EXPECT_TRUE(delegate.pictures.first().isNull());

    ASSERT_TRUE(recorder.start());
    // start() returning true is not yet the start itself; the delegate hears of that later.
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.events.contains(QStringLiteral("start")); }, 10000));
    // The first picture reaches the preview a moment after the camera started.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Each try clears the list first, so that first() is the answer to this try. A null
            // picture or no answer within a second leads to another try, until ten seconds have
            // passed.
            delegate.pictures.clear();
            recorder.takeSnapshot();
            return QTest::qWaitFor([&] { return !delegate.pictures.isEmpty(); }, 1000) &&
                   !delegate.pictures.first().isNull();
        },
        10000));
    EXPECT_EQ(delegate.pictures.first().size(), QSize(1600, 1200));
    EXPECT_TRUE(delegate.seconds_.isEmpty());

    // There is no file to complete, so the session is over when the call returns and no wait is
    // needed.
    EXPECT_TRUE(recorder.stop(true));
    EXPECT_TRUE(delegate.stopped());
    EXPECT_FALSE(recorder.hasSession());
    EXPECT_TRUE(alerts.alerts.isEmpty());
    delegate.pictures.clear();
    recorder.takeSnapshot();
    EXPECT_TRUE(delegate.pictures.isEmpty()) << "nobody to tell once the session ended";
}

// A source that gives nothing: after the wait the recording stops, the
// delegate hears of the failure and the user is told.
TEST_F(RecorderTest, NoDataInTimeFails)
{
    // appsrc hands on only what the program pushes into it, and nothing is pushed here, so the
    // source opens and starts but stays silent.
    devices.microphone = NBCaptureSource{"appsrc", {{QStringLiteral("is-live"), true}}};
    // Shortens the wait set in SetUp(), which would outlast the five seconds allowed below.
    recorder.setNoDataTimeout(300);
    ASSERT_TRUE(recorder.setupAudioRecorder(&delegate, path("silent.m4a")));
    ASSERT_TRUE(recorder.start());
    // A failed recording also reports its stop, so waiting for the stop is enough before looking
    // for the failure.
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.stopped(); }, 5000));
    EXPECT_TRUE(delegate.events.contains(QStringLiteral("failed")));
    EXPECT_EQ(alerts.alerts,
              QStringList{QStringLiteral("Recording failed.|The recording session was started but no data was received "
                                         "from the camera or microphone. Please try again. If the problem persists, "
                                         "try restarting your computer.")});
    EXPECT_FALSE(recorder.hasSession());
}

// The preferred size falls back row by row to one the camera gives; a row
// outside the table is the middle one.
// The machine's own devices: where it has no camera, the user hears so.
TEST(RecorderOnThisMachine, SnapshotWithoutACameraAlerts)
{
    // The outcome depends on the hardware, so the test is skipped where a camera is present. It
    // does without the fixture because that would put the fake devices in place.
    if (!QMediaDevices::videoInputs().isEmpty())
        GTEST_SKIP() << "this machine has a camera";
    AlertRecorder alerts;
    Delegate delegate;
    NBRecorder &recorder = NBRecorder::sharedInstance();
    recorder.setChoices({});
    EXPECT_FALSE(recorder.setupSnapshotRecorder(&delegate));
    EXPECT_FALSE(recorder.hasSession());
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_TRUE(alerts.alerts.first().startsWith(
        QStringLiteral("Snapshot recording failed.|I was not able to find a camera to use.")));
}

// The rows trace the fallback. Preferred row 4 with a camera of at most 640x480 passes row 3 and
// ends at 2, while 1280x720 satisfies row 4 directly. Without any camera sizes it runs down to 0.
// Row 9 is outside the table, so the search begins in the middle, and 352x288 brings it to 1.
TEST_F(RecorderTest, VideoSizeRowsFallBackOneByOne)
{
    struct Case {
        uint64_t preferred;
        QList<QSizeF> camera;
        uint64_t used;
    };
    const Case cases[] = {
        {4, {QSizeF(640, 480), QSizeF(320, 240)}, 2},
        {4, {QSizeF(1280, 720)}, 4},
        {3, {}, 0},
        {9, {QSizeF(352, 288)}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.preferred);
        devices.sizes = c.camera;
        // The third choice is the preferred row; the first two are left empty.
        recorder.setChoices({QString(), QString(), c.preferred});
        ASSERT_TRUE(recorder.setupVideoRecorder(&delegate, path("sized.mov")));
        EXPECT_EQ(recorder.videoSizeIndex(), c.used);
        // A session that was never started ends at once, so the next row can be set up without
        // waiting. Left open, it would make that set-up answer false.
        recorder.stop(true);
    }
}

// Picture and sound into a QuickTime movie at the row's size.
TEST_F(RecorderTest, VideoRecordingMakesAMovie)
{
    QProcess inspect;
    inspect.start(QStringLiteral("gst-inspect-1.0"), {QStringLiteral("--exists"), QStringLiteral("x264enc")});
    // waitForFinished() is also false when the program could not be started, so a machine without
    // gst-inspect-1.0 skips the test as well.
    if (!inspect.waitForFinished() || inspect.exitStatus() != QProcess::NormalExit || inspect.exitCode() != 0)
        GTEST_SKIP() << "needs x264enc (gstreamer1.0-plugins-ugly) and gst-inspect-1.0 to encode pictures";
    devices.sizes = {QSizeF(640, 480), QSizeF(320, 240)};
    recorder.setChoices({QString(), QString(), 2});
    ASSERT_TRUE(recorder.setupVideoRecorder(&delegate, path("meeting.mov")));
    EXPECT_EQ(recorder.previewSize(true), QSizeF(640, 480));
    ASSERT_TRUE(recorder.start());
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.elapsedTime() >= 1.5; }, 20000));
    ASSERT_TRUE(recorder.stop(true));
    // Even a forced stop has a movie file to complete here, so the end is waited for before the
    // file is loaded.
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.stopped(); }, 5000));
    QSizeF picture;
    // lengthOf() also fills in picture, so this line has to come before the check of the size.
    EXPECT_NEAR(lengthOf(path("meeting.mov"), &picture), recorder.elapsedTime(), 0.5);
    EXPECT_EQ(picture, QSizeF(640, 480));
}

// A pause takes a second to hold the recording, which then gains nothing
// until it resumes.
TEST_F(RecorderTest, PauseHoldsTheRecordingUntilResumed)
{
    ASSERT_TRUE(recorder.setupAudioRecorder(&delegate, path("paused.m4a")));
    // Nothing is running yet, so there is nothing to pause.
    EXPECT_FALSE(recorder.pause());
    ASSERT_TRUE(recorder.start());
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.elapsedTime() >= 0.5; }, 20000));
    ASSERT_TRUE(recorder.pause());
    // The first pause is already in force as a request, though the recording is not held yet:
    // isPaused() is true at once and a second pause is refused.
    EXPECT_FALSE(recorder.pause());
    EXPECT_TRUE(recorder.isPaused());
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.events.contains(QStringLiteral("pause")); }, 5000));
    // Read only after the delegate's pause event, because the recording goes on growing until
    // then.
    const double held = recorder.elapsedTime();
    QTest::qWait(600);
    // A recording still running would have gained about 0.6 seconds in the wait, well over the 0.1
    // allowed.
    EXPECT_NEAR(recorder.elapsedTime(), held, 0.1);
    ASSERT_TRUE(recorder.resume());
    // The time goes on from the held value. The session is left running here, and TearDown() stops
    // it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return recorder.elapsedTime() > held + 0.3; }, 5000));
}

} // namespace test_NBRecorderTests
