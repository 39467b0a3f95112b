#include "Media/NBGstBus.h"

#include <gst/gst.h>

NBGstBusWatch::NBGstBusWatch(GstElement *pipeline, QObject *context, std::function<void(GstMessage *)> handler)
    : m_pipeline(GST_ELEMENT(gst_object_ref(pipeline))), m_context(context), m_handler(std::move(handler))
{
    // Called on whichever thread posts: the messages wait on the bus.
    GstBus *bus = gst_element_get_bus(m_pipeline);
    gst_bus_set_sync_handler(
        bus,
        [](GstBus *, GstMessage *, gpointer data) {
            auto *watch = static_cast<NBGstBusWatch *>(data);
            if (!watch->m_drainPosted.exchange(true))
                QMetaObject::invokeMethod(watch->m_context, [watch] { watch->drain(); }, Qt::QueuedConnection);
            return GST_BUS_PASS;
        },
        this, nullptr);
    gst_object_unref(bus);
}

NBGstBusWatch::~NBGstBusWatch()
{
    GstBus *bus = gst_element_get_bus(m_pipeline);
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    gst_object_unref(m_pipeline);
}

void NBGstBusWatch::drain()
{
    m_drainPosted = false;
    GstBus *bus = gst_element_get_bus(m_pipeline);
    while (GstMessage *message = gst_bus_pop(bus)) {
        m_handler(message);
        gst_message_unref(message);
    }
    gst_object_unref(bus);
}

QString ErrorReason(GstMessage *message)
{
    GError *error = nullptr;
    gst_message_parse_error(message, &error, nullptr);
    const QString reason = QString::fromUtf8(error ? error->message : "unknown error");
    g_clear_error(&error);
    return reason;
}
