/*
 * Turns an appsink's samples into Qt video frames and brings them to the main thread. The sink's
 * callbacks copy each sample on a streaming thread and pass the frame to take, which stores it in
 * a single slot and queues deliver if no call is pending. The lock guards the slot and the pending
 * flag, and the signal goes out after it is released.
 */
#include "Media/NBGstPictures.h"

#include <QVideoFrameFormat>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <cstring>
#include <utility>

namespace {

// The picture of a sample, timed in microseconds of the stream; invalid
// when it cannot be read.
QVideoFrame FrameOfSample(GstSample *sample)
{
    GstVideoInfo info;
    GstBuffer *buffer = gst_sample_get_buffer(sample);
    if (!buffer || !gst_video_info_from_caps(&info, gst_sample_get_caps(sample)))
        return QVideoFrame();
    GstVideoFrame source;
    if (!gst_video_frame_map(&source, &info, buffer, GST_MAP_READ))
        return QVideoFrame();
    const QSize size(GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info));
    // The same byte order as the BGRx caps that makeSink demands; the plain copy below rests on
    // it.
    QVideoFrame frame(QVideoFrameFormat(size, QVideoFrameFormat::Format_BGRX8888));
    const bool copied = frame.map(QVideoFrame::WriteOnly);
    if (copied) {
        const auto *from = static_cast<const uchar *>(GST_VIDEO_FRAME_PLANE_DATA(&source, 0));
        const int fromStride = GST_VIDEO_FRAME_PLANE_STRIDE(&source, 0);
        // Row by row, since the two sides may pad their lines differently: 640 pixels copy 2560
        // bytes whatever the strides.
        for (int y = 0; y < size.height(); ++y)
            std::memcpy(frame.bits(0) + y * frame.bytesPerLine(0), from + y * fromStride, size_t(size.width()) * 4);
        frame.unmap();
    }
    gst_video_frame_unmap(&source);
    if (!copied)
        return QVideoFrame();
    const GstSegment *segment = gst_sample_get_segment(sample);
    const GstClockTime start = GST_BUFFER_PTS(buffer);
    // Stream time is the place in the media, which a raw timestamp need not be. Outside the
    // segment there is none, and the frame stays untimed.
    const guint64 streamTime = segment && GST_CLOCK_TIME_IS_VALID(start)
                                   ? gst_segment_to_stream_time(segment, GST_FORMAT_TIME, start)
                                   : GST_CLOCK_TIME_NONE;
    if (streamTime != GST_CLOCK_TIME_NONE) {
        // From nanoseconds to microseconds: 1,500,000,000 becomes 1,500,000.
        frame.setStartTime(qint64(streamTime / GST_USECOND));
        if (GST_BUFFER_DURATION_IS_VALID(buffer))
            frame.setEndTime(qint64((streamTime + GST_BUFFER_DURATION(buffer)) / GST_USECOND));
    }
    return frame;
}

} // namespace

GstElement *NBGstPictures::makeSink(bool withPrerolls)
{
    GstElement *sink = gst_element_factory_make("appsink", nullptr);
    if (!sink)
        return nullptr;
    GstCaps *caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx", nullptr);
    g_object_set(sink, "caps", caps, nullptr);
    gst_caps_unref(caps);
    // Called on the streaming thread.
    GstAppSinkCallbacks callbacks{};
    if (withPrerolls) {
        callbacks.new_preroll = [](GstAppSink *appSink, gpointer pictures) {
            if (GstSample *sample = gst_app_sink_pull_preroll(appSink)) {
                static_cast<NBGstPictures *>(pictures)->take(FrameOfSample(sample));
                gst_sample_unref(sample);
            }
            return GST_FLOW_OK;
        };
    }
    callbacks.new_sample = [](GstAppSink *appSink, gpointer pictures) {
        if (GstSample *sample = gst_app_sink_pull_sample(appSink)) {
            static_cast<NBGstPictures *>(pictures)->take(FrameOfSample(sample));
            gst_sample_unref(sample);
        }
        return GST_FLOW_OK;
    };
    // The struct is copied, so it may be local. This object is passed as a bare pointer, so the
    // pipeline must stop before it goes.
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, this, nullptr);
    return sink;
}

void NBGstPictures::take(QVideoFrame frame)
{
    if (!frame.isValid())
        return;
    std::lock_guard lock(m_lock);
    m_next = std::move(frame);
    // Three pictures that come before the main thread gets round to it make one call, which
    // delivers the third.
    if (!std::exchange(m_posted, true))
        QMetaObject::invokeMethod(this, &NBGstPictures::deliver, Qt::QueuedConnection);
}

void NBGstPictures::deliver()
{
    QVideoFrame frame;
    {
        std::lock_guard lock(m_lock);
        frame = std::exchange(m_next, QVideoFrame());
        m_posted = false;
    }
    Q_EMIT frameChanged(frame);
}
