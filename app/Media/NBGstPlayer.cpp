/*
 * Plays a media file through playbin, with picture and sound each going to a real sink or thrown
 * away. setSource pauses the pipeline on the new file; the first async-done message then runs
 * prerolled, which reads the length and the streams, does a waiting seek and emits loaded. While
 * m_playing is set the position is asked of the pipeline, otherwise it is m_position, so the order
 * in which the two change matters.
 */
#include "Media/NBGstPlayer.h"

#include "Media/NBGstBus.h"

#include <QFile>

#include <gst/gst.h>

#include <algorithm>
#include <utility>

NBGstPlayer::NBGstPlayer(bool showsPicture, bool playsSound)
    : m_showsPicture(showsPicture)
{
    gst_init(nullptr, nullptr);
    GstElement *pipeline = gst_element_factory_make("playbin", nullptr);
    // fakesink takes the stream and shows nothing; with no sink set, playbin would pick one
    // itself.
    GstElement *pictureSink = showsPicture ? m_pictures.makeSink(true) : gst_element_factory_make("fakesink", nullptr);
    GstElement *soundSink = gst_element_factory_make(playsSound ? "autoaudiosink" : "fakesink", nullptr);
    if (!pipeline || !pictureSink || !soundSink) {
        // A broken installation: setSource reports it.
        for (GstElement *element : {pipeline, pictureSink, soundSink})
            if (element)
                gst_object_unref(gst_object_ref_sink(element));
        return;
    }
    m_pipeline = GST_ELEMENT(gst_object_ref_sink(pipeline));
    g_object_set(m_pipeline, "video-sink", pictureSink, "audio-sink", soundSink, nullptr);
    connect(&m_pictures, &NBGstPictures::frameChanged, this, &NBGstPlayer::frameChanged);
    m_bus = std::make_unique<NBGstBusWatch>(m_pipeline, this, [this](GstMessage *message) { handleMessage(message); });
}

NBGstPlayer::~NBGstPlayer()
{
    if (!m_pipeline)
        return;
    // Stops the streaming threads, the only callers of this object off the
    // main thread besides the bus.
    gst_element_set_state(m_pipeline, GST_STATE_NULL);
    m_bus.reset();
    gst_object_unref(m_pipeline);
}

void NBGstPlayer::setSource(const QString &path)
{
    m_loaded = false;
    m_failed = false;
    m_hasVideo = false;
    m_duration = 0;
    m_position = 0;
    m_pendingSeek = -1;
    m_atEnd = false;
    setPlaying(false);
    if (!m_pipeline) {
        m_failed = true;
        // Queued, so the caller hears of it after setSource has returned, as with failures from
        // the bus.
        QMetaObject::invokeMethod(
            this, [this] { Q_EMIT failed(QStringLiteral("GStreamer's playbin, appsink or autoaudiosink is missing.")); },
            Qt::QueuedConnection);
        return;
    }
    // A new uri takes effect only when the pipeline comes up again, so the old file is stopped
    // first.
    gst_element_set_state(m_pipeline, GST_STATE_NULL);
    gchar *uri = gst_filename_to_uri(QFile::encodeName(path).constData(), nullptr);
    g_object_set(m_pipeline, "uri", uri, "volume", m_volume, nullptr);
    g_free(uri);
    // A failure is posted on the bus as an error.
    gst_element_set_state(m_pipeline, GST_STATE_PAUSED);
}

void NBGstPlayer::play()
{
    if (!m_pipeline || m_failed)
        return;
    m_atEnd = false;
    gst_element_set_state(m_pipeline, GST_STATE_PLAYING);
    setPlaying(true);
}

void NBGstPlayer::pause()
{
    if (!m_pipeline || m_failed)
        return;
    // Read while m_playing is still set: afterwards position() returns only the stored value.
    m_position = position();
    gst_element_set_state(m_pipeline, GST_STATE_PAUSED);
    setPlaying(false);
}

qint64 NBGstPlayer::position() const
{
    gint64 now = 0;
    // 1,234,567,890 ns give 1234 ms. A query that fails falls back to the stored position.
    if (m_playing && gst_element_query_position(m_pipeline, GST_FORMAT_TIME, &now) && now >= 0)
        return now / GST_MSECOND;
    return m_position;
}

void NBGstPlayer::setPosition(qint64 milliseconds)
{
    // Values below 0 count as 0; the upper end is not checked against the length.
    m_position = std::max<qint64>(milliseconds, 0);
    m_atEnd = false;
    // Seeking before the file has prerolled races with the streams' linking.
    if (m_loaded)
        seekPipeline(m_position);
    else
        m_pendingSeek = m_position;
}

void NBGstPlayer::seekPipeline(qint64 milliseconds)
{
    // Flushing throws away what is queued, so the jump takes effect at once; an accurate seek
    // lands on the time itself rather than on a nearby keyframe.
    gst_element_seek(m_pipeline, m_rate, GST_FORMAT_TIME, GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                     GST_SEEK_TYPE_SET, milliseconds * GST_MSECOND, GST_SEEK_TYPE_NONE, GST_CLOCK_TIME_NONE);
}

void NBGstPlayer::setPlaybackRate(double rate)
{
    // Only forward rates pass: seekPipeline sets just a start position, which suits forward play
    // alone.
    if (rate <= 0 || rate == m_rate)
        return;
    // Stored first, since seekPipeline reads it.
    m_rate = rate;
    // A rate takes effect with a seek, here to where playback stands.
    setPosition(position());
}

void NBGstPlayer::setVolume(double volume)
{
    // Kept even without a pipeline; setSource hands it to playbin again.
    m_volume = std::clamp(volume, 0.0, 1.0);
    if (m_pipeline)
        g_object_set(m_pipeline, "volume", m_volume, nullptr);
}

void NBGstPlayer::setPlaying(bool playing)
{
    // The flag changes before the signal, and setting it to the value it has emits nothing.
    if (std::exchange(m_playing, playing) != playing)
        Q_EMIT playingChanged(playing);
}

void NBGstPlayer::handleMessage(GstMessage *message)
{
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ASYNC_DONE:
        // Later ones end seeks.
        if (!m_loaded && !m_failed)
            prerolled();
        return;
    case GST_MESSAGE_DURATION_CHANGED:
        readDuration();
        return;
    case GST_MESSAGE_EOS:
        // Set before m_playing falls, so that listeners of both signals below read the length as
        // the position.
        m_position = m_duration;
        gst_element_set_state(m_pipeline, GST_STATE_PAUSED);
        m_atEnd = true;
        setPlaying(false);
        Q_EMIT endOfMedia();
        return;
    case GST_MESSAGE_CLOCK_LOST:
        // The sound sink's clock went with a pause: playing again picks a new one.
        if (m_playing) {
            gst_element_set_state(m_pipeline, GST_STATE_PAUSED);
            gst_element_set_state(m_pipeline, GST_STATE_PLAYING);
        }
        return;
    case GST_MESSAGE_ERROR: {
        // One fault can post several errors: the first is reported, and m_failed then blocks play
        // and pause until the next setSource.
        if (std::exchange(m_failed, true))
            return;
        const QString reason = ErrorReason(message);
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        setPlaying(false);
        Q_EMIT failed(reason);
        return;
    }
    default:
        return;
    }
}

void NBGstPlayer::prerolled()
{
    // Set before the seek below, which ends with an async-done of its own that must not count as a
    // load.
    m_loaded = true;
    readDuration();
    gint videoStreams = 0;
    g_object_get(m_pipeline, "n-video", &videoStreams, nullptr);
    m_hasVideo = videoStreams > 0;
    // -1 means that no seek is waiting; 0 is a real target.
    if (m_pendingSeek >= 0)
        seekPipeline(std::exchange(m_pendingSeek, -1));
    Q_EMIT loaded();
}

void NBGstPlayer::readDuration()
{
    gint64 length = 0;
    // A length not yet known leaves the old value; 65,432,100,000 ns give 65432 ms.
    if (gst_element_query_duration(m_pipeline, GST_FORMAT_TIME, &length) && length > 0)
        m_duration = length / GST_MSECOND;
}
