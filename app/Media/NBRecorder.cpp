/*
 * Takes one capture session at a time from set-up to its end, for sound, video or stills. A set-up
 * builds the pipeline in an NBGstCapture, start() runs it, and its signals then move the state
 * flags and call the delegate. Ends lead to tellStopped or, for a failed set-up, failSetup; both
 * tear the session down before they tell anyone. Delayed work carries the session's GUID and does
 * nothing once that session is gone.
 */
#include "Media/NBRecorder.h"

#include "BWAlertService.h"
#include "NotificationCenter.h"
#include "bwLog.h"
#include "bwStrings.h"

#include <QVideoSink>

#include <array>
#include <cmath>

namespace {

// The picture sizes offered, by the videoSizeIndex preference.
constexpr std::array<QSizeF, 5> kVideoSizes{QSizeF(320, 240), QSizeF(352, 288), QSizeF(640, 480), QSizeF(960, 540),
                                            QSizeF(1280, 720)};
// The size of a row outside the table: the camera's middle quality.
constexpr uint64_t kMediumSizeIndex = 1;
constexpr int kNoDataMilliseconds = 10000;
constexpr int kLevelMilliseconds = 100;
// A pause, and a stop that is not forced, take effect this much later.
constexpr int kGraceMilliseconds = 1000;
// How long a stop waits for the file to be completed; quitting waits 5 s.
constexpr int kFinishMilliseconds = 3000;
// The level meter's scale.
constexpr double kLevelScale = 40;

const QString kAudioFailed = QStringLiteral("Audio recording failed.");
const QString kVideoFailed = QStringLiteral("Video recording failed.");
const QString kSnapshotFailed = QStringLiteral("Snapshot recording failed.");
// The table's row a snapshot session counts as.
constexpr uint64_t kSnapshotSizeIndex = 2;

QString DeviceText(const QString &device)
{
    return QStringLiteral("I was not able to find a %1 to use. If it's not built-in, check your connections, or try "
                          "unplugging it and restarting your computer.")
        .arg(device);
}

QString StorageText()
{
    return QStringLiteral(
        "I was not able to store the recording in the notebook file. Your recording hardware seems to be OK.");
}

QString StillImageText()
{
    return QStringLiteral("I was not able to capture still images with your camera.");
}

QString Wrapped(const QString &reason)
{
    return QStringLiteral("%1\n\nOr perhaps you're currently recording in another application.").arg(reason);
}

QString StartText(const QString &kind)
{
    return QStringLiteral("I could not start the %1 recording. If you quit and restart Quilo the problem may go away.")
        .arg(kind);
}

// The deleter of the empty pointer an idle recorder starts with. setupSession assigns a pointer
// that brings GiveUpLater along.
void NoCapture(NBGstCapture *) {}

// The capture may be in the middle of emitting a signal when it is given up, so it is deleted from
// the event loop. Disconnecting first keeps its later signals from reaching the recorder, which
// may have a new session by then.
void GiveUpLater(NBGstCapture *capture)
{
    capture->disconnect();
    capture->deleteLater();
}

} // namespace

NBRecorder &NBRecorder::sharedInstance()
{
    // Never destroyed: a recording may end while the application quits.
    static NBRecorder *recorder = new NBRecorder;
    return *recorder;
}

NBRecorder::NBRecorder() : m_capture(nullptr, NoCapture)
{
    m_timeoutTimer.setSingleShot(true);
    m_timeoutTimer.setInterval(kNoDataMilliseconds);
    connect(&m_timeoutTimer, &QTimer::timeout, this, &NBRecorder::timeoutTimerFired);
    m_progressTimer.setInterval(kLevelMilliseconds);
    connect(&m_progressTimer, &QTimer::timeout, this, &NBRecorder::progressTimerFired);
}

QVariantList NBRecorder::copyAudioInputDicts()
{
    return CaptureDevices().audioInputs();
}

QVariantList NBRecorder::copyVideoInputDicts()
{
    return CaptureDevices().videoInputs();
}

// Resets what the last session left behind and connects a new capture. It clears
// m_snapshotSession, so a snapshot set-up must set that flag after this call.
void NBRecorder::setupSession(NBRecorderDelegate *delegate, const QString &path)
{
    m_delegate = delegate;
    m_filePath = path;
    m_forceShutdown = m_recording = m_paused = m_startReceived = m_sampleReceived = false;
    m_snapshotSession = false;
    // Below every real time, so that the first progress, even at 0 seconds, counts as a new whole
    // second and reaches the delegate.
    m_elapsedTime = -1;
    // No level is negative, so the first one measured is always posted.
    m_reportedAudioLevel = -1;
    m_capture = std::unique_ptr<NBGstCapture, void (*)(NBGstCapture *)>(new NBGstCapture, GiveUpLater);
    m_sessionGuid = guidString();
    connect(m_capture.get(), &NBGstCapture::started, this, &NBRecorder::captureStarted);
    connect(m_capture.get(), &NBGstCapture::progressed, this, &NBRecorder::captureProgressed);
    connect(m_capture.get(), &NBGstCapture::finished, this, &NBRecorder::captureFinished);
}

// Tearing down also forgets the delegate, which hears nothing of a failed set-up: the caller
// learns of it from the false returned here.
bool NBRecorder::failSetup(const QString &message, const QString &reason)
{
    tearDownSession();
    GiveAlert(message, reason);
    return false;
}

bool NBRecorder::setupAudioRecorder(NBRecorderDelegate *delegate, const QString &path)
{
    if (hasSession())
        return false;
    m_recordingAudio = true;
    setupSession(delegate, path);
    const NBCaptureSource microphone = CaptureDevices().audioSource(m_choices.audioGuid);
    if (microphone.isNull())
        return failSetup(kAudioFailed, Wrapped(DeviceText(QStringLiteral("microphone"))));
    QString error;
    // The null source and empty size stand for no picture.
    switch (m_capture->build(microphone, NBCaptureSource(), QSize(), path, &error)) {
    case NBGstCapture::Failure::kNone:
        return true;
    case NBGstCapture::Failure::kSource:
        LogString(QStringLiteral("NBRecorder setAudioInput failed: %1").arg(error));
        return failSetup(kAudioFailed, StartText(QStringLiteral("audio")));
    case NBGstCapture::Failure::kOutput:
        LogString(QStringLiteral("Recording failed -- can't add the audio file output. %1").arg(error));
        return failSetup(kAudioFailed, Wrapped(StorageText()));
    }
    return false;
}

bool NBRecorder::setupVideoRecorder(NBRecorderDelegate *delegate, const QString &path)
{
    if (hasSession())
        return false;
    m_recordingAudio = false;
    setupSession(delegate, path);
    NBCaptureDevices &devices = CaptureDevices();
    bool cameraHasSound = false;
    // This must come before the choice of sound below, because it fills in cameraHasSound.
    const NBCaptureSource camera = devices.videoSource(m_choices.videoGuid, &cameraHasSound);
    if (camera.isNull())
        return failSetup(kVideoFailed, Wrapped(DeviceText(QStringLiteral("camera"))));
    // A camera with sound of its own needs no microphone.
    const NBCaptureSource sound = devices.audioSource(cameraHasSound ? m_choices.videoGuid : m_choices.audioGuid);
    if (sound.isNull())
        return failSetup(kVideoFailed, Wrapped(DeviceText(QStringLiteral("microphone"))));
    m_cameraGuid = m_choices.videoGuid;
    // The preferred size, else the next smaller one the camera can give.
    m_videoSizeIndex = m_choices.videoSizeIndex;
    // An index of 7, say, becomes row 1, 352 x 288.
    if (m_videoSizeIndex >= kVideoSizes.size())
        m_videoSizeIndex = kMediumSizeIndex;
    // With row 4 (1280 x 720) preferred and a camera that can give neither that nor 960 x 540,
    // this ends at row 2, 640 x 480. Row 0 is taken without asking the camera.
    while (m_videoSizeIndex > 0 && !devices.supportsSize(m_cameraGuid, kVideoSizes[m_videoSizeIndex]))
        --m_videoSizeIndex;
    QString error;
    switch (m_capture->build(sound, camera, kVideoSizes[m_videoSizeIndex].toSize(), path, &error)) {
    case NBGstCapture::Failure::kNone:
        return true;
    case NBGstCapture::Failure::kSource:
        LogString(QStringLiteral("NBRecorder setVideoInput/setAudioInput failed: %1").arg(error));
        return failSetup(kVideoFailed, StartText(QStringLiteral("video")));
    case NBGstCapture::Failure::kOutput:
        LogString(QStringLiteral("Recording failed -- can't add the movie file output. %1").arg(error));
        return failSetup(kVideoFailed, Wrapped(StorageText()));
    }
    return false;
}

bool NBRecorder::setupSnapshotRecorder(NBRecorderDelegate *delegate)
{
    if (hasSession())
        return false;
    m_recordingAudio = false;
    setupSession(delegate, QString());
    m_snapshotSession = true;
    NBCaptureDevices &devices = CaptureDevices();
    bool cameraHasSound = false;
    const NBCaptureSource camera = devices.videoSource(m_choices.videoGuid, &cameraHasSound);
    if (camera.isNull())
        return failSetup(kSnapshotFailed, Wrapped(DeviceText(QStringLiteral("camera"))));
    m_cameraGuid = m_choices.videoGuid;
    // Only previewSize(true) and videoSizeIndex() show this row, 640 x 480; the stills themselves
    // have m_cameraSize.
    m_videoSizeIndex = kSnapshotSizeIndex;
    // Stills at the camera's best.
    m_cameraSize = devices.largestSize(m_cameraGuid);
    QString error;
    switch (m_capture->buildCamera(camera, m_cameraSize.toSize(), &error)) {
    case NBGstCapture::Failure::kNone:
        break;
    case NBGstCapture::Failure::kSource:
        LogString(QStringLiteral("Recording failed -- can't add video input. %1").arg(error));
        return failSetup(kSnapshotFailed, Wrapped(DeviceText(QStringLiteral("camera"))));
    case NBGstCapture::Failure::kOutput:
        LogString(QStringLiteral("Recording failed -- can't add the still image output. %1").arg(error));
        return failSetup(kSnapshotFailed, Wrapped(StillImageText()));
    }
    // Keeps just the latest picture, for takeSnapshot to hand out. It is connected only once the
    // camera's pipeline is built.
    connect(&m_capture->preview(), &NBGstPictures::frameChanged, this,
            [this](const QVideoFrame &picture) { m_newestPicture = picture; });
    return true;
}

// The row index outlives its session, so with fromTable the answer while idle is the row used
// last. Without fromTable, an idle recorder and a sound recording give 320 x 240.
QSizeF NBRecorder::previewSize(bool fromTable) const
{
    if (fromTable)
        return kVideoSizes[std::min<uint64_t>(m_videoSizeIndex, kVideoSizes.size() - 1)];
    if (m_snapshotSession)
        return m_cameraSize;
    // The camera gives the table's size: it is scaled to it.
    return hasSession() && !m_recordingAudio ? kVideoSizes[m_videoSizeIndex] : QSizeF(320, 240);
}

bool NBRecorder::start()
{
    if (!hasSession() || m_recording)
        return false;
    // Set before the capture starts, so that whatever is reported during the start already finds
    // the session recording.
    m_recording = true;
    QString error;
    if (!m_capture->start(&error)) {
        LogString(QStringLiteral("NBRecorder startRunning failed: %1").arg(error));
        GiveAlert(m_recordingAudio ? kAudioFailed : kVideoFailed,
                  StartText(m_recordingAudio ? QStringLiteral("audio") : QStringLiteral("video")));
        // The session does not survive a failed start: the delegate still hears recordingDidStop,
        // besides the false returned here, and a new attempt needs a new set-up.
        stopRecording();
        return false;
    }
    if (m_recordingAudio)
        m_progressTimer.start();
    // Harmless if data came during the start already: timeoutTimerFired checks m_sampleReceived.
    m_timeoutTimer.start();
    return true;
}

void NBRecorder::captureStarted()
{
    m_startReceived = true;
    // A camera's first picture is all the data a snapshot session waits for.
    if (m_snapshotSession) {
        m_sampleReceived = true;
        m_timeoutTimer.stop();
    }
    if (m_delegate)
        m_delegate->recordingWillStart();
}

void NBRecorder::captureProgressed()
{
    if (!m_startReceived || !m_capture || m_snapshotSession)
        return;
    const double recorded = m_capture->recordedSeconds();
    // Time above zero proves that data flows and ends the wait for it. A report of exactly 0
    // passes on to the delegate but leaves the wait running.
    if (recorded > 0) {
        m_sampleReceived = true;
        m_timeoutTimer.stop();
    }
    // Repeated or earlier times are dropped, so m_elapsedTime never runs backwards within a
    // session.
    if (recorded <= m_elapsedTime)
        return;
    const double before = m_elapsedTime;
    // Going from 1.9 to 2.1 tells the delegate 2.1, and from 2.1 to 2.9 nothing. A jump from 2.9
    // to 5.2 makes one call, not three.
    m_elapsedTime = recorded;
    // Once per whole second.
    if (std::floor(recorded) > std::floor(before) && m_delegate)
        m_delegate->elapsedTime(recorded);
}

// Turns decibels into the meter's scale: 0 dB gives 40, -20 dB gives 4 and -40 dB gives 0.4.
void NBRecorder::progressTimerFired()
{
    if (!m_capture)
        return;
    // The mean channel power as an amplitude ratio, scaled; not a number
    // before any sound, which differs from every level and is posted.
    const double level = kLevelScale * std::pow(10.0, m_capture->meanChannelPower() / 20);
    if (level == m_reportedAudioLevel)
        return;
    m_reportedAudioLevel = level;
    platform::Center().postNotification(kAudioLevelNotification, nullptr, {{QStringLiteral("prop"), level}});
}

void NBRecorder::timeoutTimerFired()
{
    if (!m_recording || m_sampleReceived)
        return;
    // Kept aside because stop() ends the session and clears m_delegate. The delegate hears
    // recordingDidStop first and recordingFailed second, so it must still exist after the first
    // call.
    NBRecorderDelegate *delegate = m_delegate;
    stop(true);
    if (delegate)
        delegate->recordingFailed();
    GiveAlert(QStringLiteral("Recording failed."),
              QStringLiteral("The recording session was started but no data was received from the camera or "
                             "microphone. Please try again. If the problem persists, try restarting your computer."));
}

bool NBRecorder::pause()
{
    if (!hasSession() || !m_recording || m_paused)
        return false;
    m_timeoutTimer.stop();
    // The flags change at once while the capture runs on for the grace time: isPaused() is true a
    // second before recordingDidPause.
    m_recording = false;
    m_paused = true;
    QTimer::singleShot(kGraceMilliseconds, this, [this, session = m_sessionGuid] {
        // Nothing is left to pause if the session ended, another took its place or resume() came
        // within the second.
        if (!m_capture || m_sessionGuid != session || !m_paused)
            return;
        m_capture->pause();
        if (m_delegate)
            m_delegate->recordingDidPause();
    });
    return true;
}

bool NBRecorder::resume()
{
    if (!hasSession() || m_recording || !m_paused)
        return false;
    m_recording = true;
    m_paused = false;
    m_capture->resume();
    return true;
}

bool NBRecorder::stop(bool force)
{
    if (!hasSession())
        return false;
    m_timeoutTimer.stop();
    // Set for an unforced stop too. It tells captureFinished that the end was asked for, so that
    // it is accepted without data or during a pause.
    m_forceShutdown = true;
    if (!m_recording && !m_paused) {
        // Set up and never started: nothing to finish.
        tellStopped();
        return true;
    }
    if (force)
        stopRecording();
    else
        QTimer::singleShot(kGraceMilliseconds, this, [this, session = m_sessionGuid] {
            // The session may have ended by itself, or through a second, forced stop, during this
            // second. Its GUID is then cleared or replaced, and a newer recording is left alone.
            if (m_sessionGuid == session)
                stopRecording();
        });
    return true;
}

void NBRecorder::stopRecording()
{
    if (!m_capture)
        return;
    // Without a file there is nothing to complete.
    if (m_snapshotSession) {
        tellStopped();
        return;
    }
    // The capture reports its end (captureFinished) before it returns; one
    // that could not complete its file in time is ended all the same.
    m_capture->finish(kFinishMilliseconds);
    // Still set only if captureFinished did not end the session during finish(), for instance when
    // the time ran out. Otherwise the delegate has been told already and must not be told twice.
    if (m_capture)
        tellStopped();
}

// Handles an end reported by the capture, whether stopRecording asked for it or it came unasked.
// An error is only logged here; the delegate gets the same recordingDidStop as after a good
// recording.
void NBRecorder::captureFinished(const QString &error)
{
    // An end without data, error or a request to stop is ignored; the session then stays until the
    // wait for data or a stop ends it.
    if (!m_sampleReceived && !m_forceShutdown && error.isEmpty())
        return;
    // While paused, only a requested stop ends the session.
    if (m_paused && !m_forceShutdown)
        return;
    if (!error.isEmpty())
        LogString(QStringLiteral("Recording of \"%1\" failed: %2").arg(m_filePath, error));
    m_timeoutTimer.stop();
    tellStopped();
}

// Copies the delegate first, since tearing down clears it. When recordingDidStop runs,
// hasSession() is already false and filePath() empty, so a delegate that needs the path must have
// kept it.
void NBRecorder::tellStopped()
{
    NBRecorderDelegate *delegate = m_delegate;
    tearDownSession();
    if (delegate)
        delegate->recordingDidStop();
}

void NBRecorder::takeSnapshot()
{
    if (!hasSession() || !m_recording || !m_snapshotSession || !m_newestPicture.isValid()) {
        if (m_delegate)
            m_delegate->snapshotReady(QImage());
        return;
    }
    // Even with a picture at hand the answer comes from the event loop, so the delegate is not
    // called back from inside its own request.
    QTimer::singleShot(0, this, [this, session = m_sessionGuid] { deliverSnapshot(session); });
}

void NBRecorder::deliverSnapshot(const QString &session)
{
    // A session that ended in between gets no answer, not even a null picture.
    if (session != m_sessionGuid || !m_delegate)
        return;
    // Reads the newest picture at this moment, which may be later than the one present when the
    // still was asked for. One that cannot be converted goes out as a null image, so the request
    // is still answered.
    const QImage picture = m_newestPicture.toImage();
    if (picture.isNull())
        LogString(QStringLiteral("Image capture failed. The picture could not be read."));
    m_delegate->snapshotReady(picture);
}

// Returns the recorder to idle without telling the delegate. The elapsed time stays readable until
// the next set-up, and the user's choices are kept.
void NBRecorder::tearDownSession()
{
    m_recording = false;
    m_snapshotSession = false;
    m_newestPicture = QVideoFrame();
    m_cameraSize = QSizeF();
    m_progressTimer.stop();
    m_timeoutTimer.stop();
    // hasSession() is false from here on, though GiveUpLater leaves the object itself alive until
    // the event loop deletes it.
    m_capture.reset();
    // No session has an empty GUID, so delayed work still waiting no longer matches.
    m_sessionGuid.clear();
    m_filePath.clear();
    m_cameraGuid.clear();
    m_delegate = nullptr;
}

bool NBRecorder::attachPreview(QVideoSink &sink)
{
    if (!m_capture || m_recordingAudio)
        return false;
    // The sink is the receiver, so Qt drops the connection when either side is destroyed, and
    // nothing needs detaching. A snapshot session's camera can be shown this way too.
    connect(&m_capture->preview(), &NBGstPictures::frameChanged, &sink, &QVideoSink::setVideoFrame);
    return true;
}
