/*
 * Takes a pipeline's messages on the posting threads through the bus's sync handler, collects them
 * under a lock and runs the caller's function on them from the context's event loop. The lock
 * guards the list and the posted flag together, since the two must change as one. The handler
 * keeps a bare pointer to the watch, so the destructor removes it before emptying the list.
 */
#include "Media/NBGstBus.h"

#include <gst/gst.h>

#include <utility>

NBGstBusWatch::NBGstBusWatch(GstElement *pipeline, QObject *context, std::function<void(GstMessage *)> handler)
    : m_pipeline(GST_ELEMENT(gst_object_ref(pipeline))), m_context(context), m_handler(std::move(handler))
{
    // Called on whichever thread posts; the message goes to the watch's queue.
    GstBus *bus = gst_element_get_bus(m_pipeline);
    gst_bus_set_sync_handler(
        bus,
        [](GstBus *, GstMessage *message, gpointer data) {
            auto *watch = static_cast<NBGstBusWatch *>(data);
            std::lock_guard lock(watch->m_lock);
            watch->m_waiting.push_back(gst_message_ref(message));
            if (!std::exchange(watch->m_drainPosted, true))
                QMetaObject::invokeMethod(watch->m_context, [watch] { watch->drain(); }, Qt::QueuedConnection);
            return GST_BUS_DROP;
        },
        this, nullptr);
    gst_object_unref(bus);
}

NBGstBusWatch::~NBGstBusWatch()
{
    GstBus *bus = gst_element_get_bus(m_pipeline);
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    for (GstMessage *message : m_waiting)
        gst_message_unref(message);
    gst_object_unref(m_pipeline);
}

void NBGstBusWatch::drain()
{
    std::deque<GstMessage *> messages;
    {
        std::lock_guard lock(m_lock);
        messages.swap(m_waiting);
        // Cleared together with the swap: a message that comes later finds the flag down and posts
        // the next call.
        m_drainPosted = false;
    }
    for (GstMessage *message : messages) {
        m_handler(message);
        gst_message_unref(message);
    }
}

QString ErrorReason(GstMessage *message)
{
    GError *error = nullptr;
    gst_message_parse_error(message, &error, nullptr);
    // Copied into the string before the error is freed.
    const QString reason = QString::fromUtf8(error ? error->message : "unknown error");
    g_clear_error(&error);
    return reason;
}
