#pragma once

#include <QObject>
#include <QVideoFrame>

#include <mutex>

typedef struct _GstElement GstElement;

// The pictures of a GStreamer pipeline, for the main thread: an appsink
// whose samples arrive on a streaming thread, each made into a video frame
// (BGRx, laid out as QImage::Format_RGB32) and handed over without waiting.
// Only the newest picture not yet delivered is kept: a slow main thread
// skips pictures rather than queueing them all.
class NBGstPictures : public QObject
{
    Q_OBJECT

public:
    // The sink, floating (for a bin to take); null when GStreamer's appsink
    // is missing. With prerolls, the picture shown after a seek while
    // paused comes too.
    GstElement *makeSink(bool withPrerolls);

Q_SIGNALS:
    // On the main thread.
    void frameChanged(const QVideoFrame &frame);

private:
    void take(QVideoFrame frame);
    void deliver();

    std::mutex m_lock;
    QVideoFrame m_next;
    bool m_posted = false;
};
