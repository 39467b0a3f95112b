#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>

typedef struct _GstElement GstElement;
typedef struct _GstMessage GstMessage;

// Hands a pipeline's bus messages, in order, to a handler on the thread of a
// context object (the main thread). GStreamer's threads only post one queued
// call at a time; they never wait for the main thread. The context owns the
// watch: a call queued for a context that is gone is dropped with it.
class NBGstBusWatch
{
public:
    NBGstBusWatch(GstElement *pipeline, QObject *context, std::function<void(GstMessage *)> handler);
    // No handler runs any more.
    ~NBGstBusWatch();
    NBGstBusWatch(const NBGstBusWatch &) = delete;
    NBGstBusWatch &operator=(const NBGstBusWatch &) = delete;

    // Hands over the messages waiting now.
    void drain();

private:
    GstElement *m_pipeline;
    QObject *m_context;
    std::function<void(GstMessage *)> m_handler;
    std::atomic<bool> m_drainPosted = false;
};

// The text of an error message.
QString ErrorReason(GstMessage *message);
