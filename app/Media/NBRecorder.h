#pragma once

#include "Media/NBGstCapture.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <QVideoFrame>

#include <cstdint>
#include <memory>

class QVideoSink;

// What the recorder tells the one it records for, always on the main thread.
class NBRecorderDelegate
{
public:
    virtual ~NBRecorderDelegate() = default;
    // The recording started: its first data came.
    virtual void recordingWillStart() = 0;
    // The session ended; its file, if any, is complete.
    virtual void recordingDidStop() = 0;
    // Seconds recorded so far, once per whole second.
    virtual void elapsedTime(double seconds) = 0;
    virtual void recordingDidPause() {}
    // No data came in time.
    virtual void recordingFailed() {}
    // The still picture asked of a snapshot session; null when none could be had.
    virtual void snapshotReady(const QImage &picture) { Q_UNUSED(picture); }
};

// The machine's microphones and cameras, and the GStreamer sources that
// capture from them. The recorder asks the installed one (tests install a
// fake with test sources); by default the machine's, as Qt Multimedia lists
// them, captured through PulseAudio and video4linux.
class NBCaptureDevices
{
public:
    virtual ~NBCaptureDevices() = default;
    // One dictionary per device, {"name", "guid"}, the default first; empty
    // without a sound server or device.
    virtual QVariantList audioInputs() const = 0;
    virtual QVariantList videoInputs() const = 0;
    // The source of the device with the GUID. Null when there is none.
    virtual NBCaptureSource audioSource(const QString &guid) const = 0;
    // hasSound tells whether the camera brings its own sound.
    virtual NBCaptureSource videoSource(const QString &guid, bool *hasSound) const = 0;
    // Whether the camera can give pictures of the size.
    virtual bool supportsSize(const QString &guid, QSizeF size) const = 0;
    // The camera's largest picture, for stills; empty when it tells none.
    virtual QSizeF largestSize(const QString &guid) const = 0;
};
void SetCaptureDevices(NBCaptureDevices *devices);
NBCaptureDevices &CaptureDevices();

// Which devices and picture size the user chose; the recorder takes them
// at each set-up. The preferred devices are used while connected.
struct NBRecorderChoices {
    QString audioGuid;
    QString videoGuid;
    uint64_t videoSizeIndex = 0;
};

// Posted with {"prop": the sound's level, 0 to 40} every tenth of a second
// of an audio recording while the level changes.
inline const QString kAudioLevelNotification = QStringLiteral("hfquilo.audioLevel");

// The one capture object: at most one session at a time, an audio recording
// into an M4A file, a video recording into a QuickTime movie, or the camera's
// live picture from which stills are taken. It picks the
// devices, the picture size from its table, runs the level meter and a
// 10-second wait for data, tells its delegate on the main thread, alerts
// when it cannot start, and ends the session when the recording ends. Main
// thread only.
class NBRecorder : public QObject
{
    Q_OBJECT

public:
    static NBRecorder &sharedInstance();

    // The devices for the preferences window.
    static QVariantList copyAudioInputDicts();
    static QVariantList copyVideoInputDicts();

    // The choices used by the next set-up.
    void setChoices(const NBRecorderChoices &choices) { m_choices = choices; }

    // Set-ups: false, with an alert, when the devices or the file cannot be
    // had; false without one while a session exists.
    bool setupAudioRecorder(NBRecorderDelegate *delegate, const QString &path);
    bool setupVideoRecorder(NBRecorderDelegate *delegate, const QString &path);
    // The camera alone, at its largest picture, for stills: no file.
    bool setupSnapshotRecorder(NBRecorderDelegate *delegate);
    bool start();
    // Pauses a second later; false when nothing records.
    bool pause();
    bool resume();
    // Ends the recording, at once when forced, else a second later; the
    // delegate hears of the end once the file is complete.
    bool stop(bool force);

    // The picture's size in the table's row in use (fromTable), else the
    // camera's, 320 x 240 without one (empty when a snapshot camera tells none).
    QSizeF previewSize(bool fromTable) const;
    // The camera's newest picture goes to the delegate's snapshotReady on a
    // later turn of the loop; null at once before the first picture or
    // outside a running snapshot session.
    void takeSnapshot();

    // Sends the camera's pictures of the video session to the sink while
    // the session lasts; false without one.
    bool attachPreview(QVideoSink &sink);

    bool hasSession() const { return m_capture != nullptr; }
    double elapsedTime() const { return m_elapsedTime; }
    bool isPaused() const { return m_paused; }
    bool isRecording() const { return m_recording; }
    uint64_t videoSizeIndex() const { return m_videoSizeIndex; }
    const QString &filePath() const { return m_filePath; }

    // How long the recorder waits for data, for tests; 10 s by default.
    void setNoDataTimeout(int milliseconds) { m_timeoutTimer.setInterval(milliseconds); }

private:
    NBRecorder();
    void setupSession(NBRecorderDelegate *delegate, const QString &path);
    bool failSetup(const QString &message, const QString &reason);
    void captureStarted();
    void deliverSnapshot(const QString &session);
    void captureProgressed();
    void captureFinished(const QString &error);
    void progressTimerFired();
    void timeoutTimerFired();
    void stopRecording();
    void tearDownSession();
    void tellStopped();

    NBRecorderChoices m_choices;
    NBRecorderDelegate *m_delegate = nullptr;
    // The session: null while idle. Given up on a later turn of the loop,
    // as it may end from inside one of its own signals.
    std::unique_ptr<NBGstCapture, void (*)(NBGstCapture *)> m_capture;
    QString m_filePath;
    QString m_sessionGuid;
    QString m_cameraGuid;
    // A snapshot session's camera size and newest picture.
    QSizeF m_cameraSize;
    QVideoFrame m_newestPicture;
    QTimer m_timeoutTimer;
    QTimer m_progressTimer;
    double m_elapsedTime = -1;
    double m_reportedAudioLevel = -1;
    uint64_t m_videoSizeIndex = 0;
    bool m_recording = false;
    bool m_paused = false;
    bool m_startReceived = false;
    bool m_sampleReceived = false;
    bool m_forceShutdown = false;
    bool m_recordingAudio = false;
    bool m_snapshotSession = false;
};
