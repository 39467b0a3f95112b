#pragma once

#include "Media/NBGstPictures.h"

#include <QByteArray>
#include <QObject>
#include <QSize>
#include <QString>
#include <QVariantMap>

#include <atomic>
#include <memory>

typedef struct _GstElement GstElement;
typedef struct _GstMessage GstMessage;
typedef struct _GstPad GstPad;
typedef struct _GstPadProbeInfo GstPadProbeInfo;
class NBGstBusWatch;

// A GStreamer element to capture from: its factory's name and the
// properties it is given by name ("pulsesrc" with its "device", a test
// source). Nothing of it is parsed as a pipeline description.
struct NBCaptureSource {
    QByteArray factory;
    QVariantMap properties;
    bool isNull() const { return factory.isEmpty(); }
};

// One recording into a file on a GStreamer pipeline, for NBRecorder: sound
// only makes an M4A file (AAC), sound and picture a QuickTime movie (H.264
// and AAC).
//
// GStreamer's threads never wait for the main thread: they count what
// reached the file and measure the sound's power in atomics, and post the
// bus's messages to the main thread. Main thread only; signals come on the
// main thread.
class NBGstCapture : public QObject
{
    Q_OBJECT

public:
    NBGstCapture();
    // Stops at once: a file not finished is left as it is.
    ~NBGstCapture() override;

    // What a build could not make.
    enum class Failure { kNone, kSource, kOutput };
    // Builds the pipeline from the sources (no picture for a null video
    // source) into the file at the picture size; the reason in error.
    Failure build(const NBCaptureSource &audio, const NBCaptureSource &video, QSize pictureSize, const QString &path,
                  QString *error);
    // Builds a pipeline that only shows the camera's picture at the size
    // (kOutput: the picture cannot be shown); started comes with the first
    // picture.
    Failure buildCamera(const NBCaptureSource &video, QSize pictureSize, QString *error);
    // Starts capturing; false with the reason.
    bool start(QString *error);
    // A paused recording leaves no gap in the file.
    void pause();
    void resume();
    // Ends the file and waits up to the milliseconds given for it to be
    // complete; finished is emitted before this returns (with a reason when
    // the file could not be completed in time). The streaming threads never
    // wait for the main thread, so waiting here cannot deadlock.
    void finish(int waitMilliseconds);

    // The camera's pictures while they are recorded; none without a camera.
    NBGstPictures &preview() { return m_preview; }

    // Seconds of sound (or of picture, without sound) in the file so far.
    double recordedSeconds() const { return m_recordedSeconds.load(); }
    // The mean power of the channels of the newest sound, in decibels; not
    // a number before any sound (or without sound).
    double meanChannelPower() const { return m_meanPower.load(); }

Q_SIGNALS:
    // The first data reached the file.
    void started();
    // More data reached the file.
    void progressed();
    // The file is complete (empty reason) or the pipeline failed.
    void finished(const QString &error);

private:
    GstElement *add(const char *factory, QString *error);
    bool link(GstElement *from, GstElement *to, QString *error);
    GstElement *addSource(const NBCaptureSource &source, QString *error);
    bool soundBranch(GstElement *source, GstElement *mux, QString *error);
    bool pictureBranch(GstElement *source, QSize size, GstElement *mux, QString *error);
    bool previewBranch(GstElement *tee, QString *error);
    bool scaledPicture(GstElement *source, QSize size, GstElement **scaled, QString *error);
    void countData(GstPadProbeInfo *info);
    void measurePower(GstPadProbeInfo *info);
    void handleMessage(GstMessage *message);
    void end(const QString &error);

    GstElement *m_pipeline = nullptr;
    std::unique_ptr<NBGstBusWatch> m_bus;
    NBGstPictures m_preview;
    bool m_ended = false;
    // Written by the streaming threads.
    std::atomic<double> m_recordedSeconds = 0;
    std::atomic<double> m_meanPower;
    std::atomic<qint64> m_firstTime = -1;
    std::atomic<bool> m_startPosted = false;
    std::atomic<bool> m_progressPosted = false;
};
