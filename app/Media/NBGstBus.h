#pragma once

#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <mutex>

typedef struct _GstElement GstElement;
typedef struct _GstMessage GstMessage;

// Hands a pipeline's bus messages, in order, to a handler on the thread of a
// context object (the main thread). The posting threads keep each message in
// a queue of the watch's own and post at most one queued call at a time;
// they never wait for the main thread. (Leaving the messages on the bus and
// popping them there would strand one that is posted while a hand-over is
// ending: the bus queues a message only after the handler that decides
// whether to post has returned.) The context owns the watch: a call queued
// for a context that is gone is dropped with it.
class NBGstBusWatch
{
public:
    NBGstBusWatch(GstElement *pipeline, QObject *context, std::function<void(GstMessage *)> handler);
    // No handler runs any more; messages not handed over are dropped.
    ~NBGstBusWatch();
    NBGstBusWatch(const NBGstBusWatch &) = delete;
    NBGstBusWatch &operator=(const NBGstBusWatch &) = delete;

private:
    // Hands over the messages waiting now.
    void drain();

    GstElement *m_pipeline;
    QObject *m_context;
    std::function<void(GstMessage *)> m_handler;
    std::mutex m_lock;
    std::deque<GstMessage *> m_waiting;
    bool m_drainPosted = false;
};

// The text of an error message.
QString ErrorReason(GstMessage *message);
