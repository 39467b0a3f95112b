/*
 * Records sound, with or without a camera's picture, into a file, or only shows the camera, by
 * linking GStreamer elements into one pipeline. Once a build has made its pipeline another is
 * refused, even if the first failed. Streaming threads run the pad probes, which leave their
 * results in atomics, while bus messages reach handleMessage on the main thread and lead to end,
 * which stops the pipeline and reports once. Elements belong to the pipeline as soon as they are
 * added, so a failed build leaves them to the destructor.
 */
#include "Media/NBGstCapture.h"

#include "Media/NBGstBus.h"

#include <QFile>

#include <gst/gst.h>

#include <cmath>
#include <limits>

namespace {

// The sound as the power is measured and the encoder takes it.
constexpr int kRate = 44100;
constexpr int kChannels = 2;

GstCaps *PcmCaps()
{
    // measurePower reads the bytes as interleaved 16-bit samples, so this format and that loop
    // must change together. The caller owns the caps.
    return gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "rate", G_TYPE_INT, kRate, "channels",
                               G_TYPE_INT, kChannels, "layout", G_TYPE_STRING, "interleaved", nullptr);
}

} // namespace

NBGstCapture::NBGstCapture() : m_meanPower(std::numeric_limits<double>::quiet_NaN())
{
    // Needed before the first GStreamer call; calling it again does nothing.
    gst_init(nullptr, nullptr);
}

NBGstCapture::~NBGstCapture()
{
    if (!m_pipeline)
        return;
    // Stopping comes first: it ends the streaming threads, whose probes and sink callbacks hold
    // bare pointers to this object and its preview.
    gst_element_set_state(m_pipeline, GST_STATE_NULL);
    m_bus.reset();
    gst_object_unref(m_pipeline);
}

GstElement *NBGstCapture::add(const char *factory, QString *error)
{
    GstElement *element = gst_element_factory_make(factory, nullptr);
    if (!element) {
        *error = QStringLiteral("The GStreamer element %1 is missing.").arg(QString::fromLatin1(factory));
        return nullptr;
    }
    // The bin takes over the floating reference, so callers get a borrowed pointer.
    gst_bin_add(GST_BIN(m_pipeline), element);
    return element;
}

bool NBGstCapture::link(GstElement *from, GstElement *to, QString *error)
{
    // Both elements must already be in the pipeline; for a muxer or a tee this also requests a new
    // pad.
    if (gst_element_link(from, to))
        return true;
    *error = QStringLiteral("%1 cannot be linked to %2.")
                 .arg(QString::fromUtf8(GST_ELEMENT_NAME(from)), QString::fromUtf8(GST_ELEMENT_NAME(to)));
    return false;
}

NBGstCapture::Failure NBGstCapture::build(const NBCaptureSource &audio, const NBCaptureSource &video,
                                          QSize pictureSize, const QString &path, QString *error)
{
    // This refusal leaves error untouched, unlike the failures below.
    if (m_pipeline || audio.isNull())
        return Failure::kSource;
    m_pipeline = GST_ELEMENT(gst_object_ref_sink(gst_pipeline_new("recording")));
    GstElement *sound = addSource(audio, error);
    GstElement *picture = video.isNull() ? nullptr : addSource(video, error);
    // A null picture is a failure only when a video source was given.
    if (!sound || (!video.isNull() && !picture))
        return Failure::kSource;
    GstElement *mux = add(video.isNull() ? "mp4mux" : "qtmux", error);
    GstElement *file = add("filesink", error);
    // Evaluated from left to right: the first step that fails ends the build, and the later ones
    // are not tried.
    if (!mux || !file || !link(mux, file, error) || !soundBranch(sound, mux, error) ||
        (picture && !pictureBranch(picture, pictureSize, mux, error)))
        return Failure::kOutput;
    g_object_set(file, "location", QFile::encodeName(path).constData(), nullptr);

    m_bus = std::make_unique<NBGstBusWatch>(m_pipeline, this, [this](GstMessage *message) { handleMessage(message); });
    return Failure::kNone;
}

namespace {

GstElement *MakeSource(const NBCaptureSource &source, QString *error)
{
    GstElement *element = gst_element_factory_make(source.factory.constData(), nullptr);
    if (!element) {
        *error = QStringLiteral("The GStreamer source %1 is missing.").arg(QString::fromLatin1(source.factory));
        return nullptr;
    }
    // Each value is converted to its property's type, nothing more.
    for (auto property = source.properties.cbegin(); property != source.properties.cend(); ++property) {
        const QByteArray name = property.key().toUtf8();
        // gst_util_set_object_arg reports nothing back, so an unknown name has to be caught here.
        if (!g_object_class_find_property(G_OBJECT_GET_CLASS(element), name.constData())) {
            *error = QStringLiteral("The source %1 has no property %2.")
                         .arg(QString::fromLatin1(source.factory), property.key());
            // The element is still floating and in no bin, so it is sunk and released here.
            gst_object_unref(gst_object_ref_sink(element));
            return nullptr;
        }
        gst_util_set_object_arg(G_OBJECT(element), name.constData(), property.value().toString().toUtf8().constData());
    }
    return element;
}

} // namespace

GstElement *NBGstCapture::addSource(const NBCaptureSource &source, QString *error)
{
    GstElement *element = MakeSource(source, error);
    if (element)
        gst_bin_add(GST_BIN(m_pipeline), element);
    return element;
}

bool NBGstCapture::soundBranch(GstElement *source, GstElement *mux, QString *error)
{
    // The capsfilter fixes the format for the probe below; the second audioconvert turns it into
    // what the encoder accepts. The queues put capture, encoding and muxing on threads of their
    // own.
    GstElement *chain[] = {source,
                           add("queue", error),
                           add("audioconvert", error),
                           add("audioresample", error),
                           add("capsfilter", error),
                           add("audioconvert", error),
                           add("avenc_aac", error),
                           add("queue", error)};
    // Every add above has run by now, so with several elements missing the reason names the last
    // one.
    for (GstElement *element : chain)
        if (!element)
            return false;
    // The capsfilter's place in the chain; the index must follow when an element is put in before
    // it.
    GstElement *pcm = chain[4];
    GstCaps *caps = PcmCaps();
    g_object_set(pcm, "caps", caps, nullptr);
    gst_caps_unref(caps);
    for (size_t i = 1; i < std::size(chain); ++i)
        if (!link(chain[i - 1], chain[i], error))
            return false;
    if (!link(chain[std::size(chain) - 1], mux, error))
        return false;
    // The sound counts what was recorded and gives the level meter its power.
    GstPad *pad = gst_element_get_static_pad(pcm, "src");
    // The probe sits on the capsfilter's output, ahead of the encoder, so its buffers hold plain
    // samples in the format of PcmCaps. It runs on a streaming thread.
    gst_pad_add_probe(
        pad, GST_PAD_PROBE_TYPE_BUFFER,
        [](GstPad *, GstPadProbeInfo *info, gpointer data) {
            auto *capture = static_cast<NBGstCapture *>(data);
            capture->measurePower(info);
            capture->countData(info);
            return GST_PAD_PROBE_OK;
        },
        this, nullptr);
    // The probe stays with the pad, which the element keeps; only this reference is given back.
    gst_object_unref(pad);
    return true;
}

// The camera's picture converted and scaled to the size (the camera's own
// when the size is not valid); the last element in scaled.
bool NBGstCapture::scaledPicture(GstElement *source, QSize size, GstElement **scaled, QString *error)
{
    GstElement *chain[] = {source, add("queue", error), add("videoconvert", error), add("videoscale", error),
                           add("capsfilter", error)};
    for (GstElement *element : chain)
        if (!element)
            return false;
    // A default QSize is -1 by -1 and so not valid: the filter then gets no caps and lets any size
    // through.
    if (size.isValid()) {
        GstCaps *caps = gst_caps_new_simple("video/x-raw", "width", G_TYPE_INT, size.width(), "height", G_TYPE_INT,
                                            size.height(), nullptr);
        g_object_set(chain[4], "caps", caps, nullptr);
        gst_caps_unref(caps);
    }
    for (size_t i = 1; i < std::size(chain); ++i)
        if (!link(chain[i - 1], chain[i], error))
            return false;
    *scaled = chain[4];
    return true;
}

bool NBGstCapture::pictureBranch(GstElement *source, QSize size, GstElement *mux, QString *error)
{
    GstElement *scaled = nullptr;
    if (!scaledPicture(source, size, &scaled, error))
        return false;
    // The tee gives the same scaled picture to the encoder and to the preview. Each has a queue
    // right after the tee, so neither does its work on the other's thread.
    GstElement *chain[] = {scaled, add("tee", error), add("queue", error), add("x264enc", error), add("queue", error)};
    for (GstElement *element : chain)
        if (!element)
            return false;
    // A live picture is encoded as it comes, not held back for look-ahead.
    gst_util_set_object_arg(G_OBJECT(chain[3]), "tune", "zerolatency");
    // Spends less work on each picture at the cost of a larger file.
    gst_util_set_object_arg(G_OBJECT(chain[3]), "speed-preset", "veryfast");
    for (size_t i = 1; i < std::size(chain); ++i)
        if (!link(chain[i - 1], chain[i], error))
            return false;
    // Index 1 is the tee, whose second output feeds the preview; a recording whose preview cannot
    // be made fails as a whole.
    return link(chain[std::size(chain) - 1], mux, error) && previewBranch(chain[1], error);
}

NBGstCapture::Failure NBGstCapture::buildCamera(const NBCaptureSource &video, QSize pictureSize, QString *error)
{
    if (m_pipeline || video.isNull())
        return Failure::kSource;
    m_pipeline = GST_ELEMENT(gst_object_ref_sink(gst_pipeline_new("camera")));
    GstElement *camera = addSource(video, error);
    if (!camera)
        return Failure::kSource;
    GstElement *scaled = nullptr;
    // With no file to feed there is no tee: the preview hangs directly on the scaled picture.
    if (!scaledPicture(camera, pictureSize, &scaled, error) || !previewBranch(scaled, error))
        return Failure::kOutput;
    // The first picture tells that the camera started.
    GstPad *pad = gst_element_get_static_pad(scaled, "src");
    // Only countData runs here: no sound passes, so the mean power stays not a number.
    gst_pad_add_probe(
        pad, GST_PAD_PROBE_TYPE_BUFFER,
        [](GstPad *, GstPadProbeInfo *info, gpointer data) {
            static_cast<NBGstCapture *>(data)->countData(info);
            return GST_PAD_PROBE_OK;
        },
        this, nullptr);
    gst_object_unref(pad);
    m_bus = std::make_unique<NBGstBusWatch>(m_pipeline, this, [this](GstMessage *message) { handleMessage(message); });
    return Failure::kNone;
}

// The camera's picture as it is recorded, shown live: the newest only, and
// never holding back the file.
bool NBGstCapture::previewBranch(GstElement *tee, QString *error)
{
    GstElement *queue = add("queue", error);
    // Each element is made only if the one before it exists, so the reason names the first one
    // missing.
    GstElement *convert = queue ? add("videoconvert", error) : nullptr;
    GstElement *sink = convert ? m_preview.makeSink(false) : nullptr;
    if (!sink) {
        // makeSink gives no reason itself. An empty string here means that the other two elements
        // were made, which holds only if the caller passes error in empty.
        if (error->isEmpty())
            *error = QStringLiteral("The GStreamer element appsink is missing.");
        return false;
    }
    gst_bin_add(GST_BIN(m_pipeline), sink);
    // A full queue drops its oldest pictures instead of blocking the element that feeds it.
    gst_util_set_object_arg(G_OBJECT(queue), "leaky", "downstream");
    g_object_set(queue, "max-size-buffers", 2u, nullptr);
    // Pictures go out as they arrive, without waiting for the clock, and a new one replaces one
    // not yet pulled.
    g_object_set(sink, "sync", FALSE, "drop", TRUE, "max-buffers", 1u, nullptr);
    return link(tee, queue, error) && link(queue, convert, error) && link(convert, sink, error);
}

bool NBGstCapture::start(QString *error)
{
    if (!m_pipeline)
        return false;
    // Catches only an immediate failure; a later one comes over the bus and ends in finished.
    if (gst_element_set_state(m_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        *error = QStringLiteral("The recording pipeline did not start.");
        return false;
    }
    return true;
}

void NBGstCapture::pause()
{
    // A live source in a paused pipeline stops, and its time with it.
    if (m_pipeline && !m_ended)
        gst_element_set_state(m_pipeline, GST_STATE_PAUSED);
}

void NBGstCapture::resume()
{
    // After end the pipeline must stay stopped: starting it again would open the file anew and
    // overwrite it.
    if (m_pipeline && !m_ended)
        gst_element_set_state(m_pipeline, GST_STATE_PLAYING);
}

void NBGstCapture::finish(int waitMilliseconds)
{
    // Once end has run, finished has been emitted and is not emitted again.
    if (!m_pipeline || m_ended)
        return;
    // A paused live source must run to carry the end of its stream; the
    // muxer completes the file when every stream has ended.
    gst_element_set_state(m_pipeline, GST_STATE_PLAYING);
    gst_element_send_event(m_pipeline, gst_event_new_eos());
    GstBus *bus = gst_element_get_bus(m_pipeline);
    GstMessage *message = gst_bus_timed_pop_filtered(bus, GstClockTime(waitMilliseconds) * GST_MSECOND,
                                                     GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    gst_object_unref(bus);
    if (!message) {
        end(QStringLiteral("The file was not completed in time."));
        return;
    }
    handleMessage(message);
    gst_message_unref(message);
}

void NBGstCapture::countData(GstPadProbeInfo *info)
{
    GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    if (!buffer || !GST_BUFFER_PTS_IS_VALID(buffer))
        return;
    const qint64 start = qint64(GST_BUFFER_PTS(buffer));
    qint64 first = -1;
    // Only the first buffer finds -1 and stores its time; the load below gives the stored one in
    // either case.
    m_firstTime.compare_exchange_strong(first, start);
    first = m_firstTime.load();
    const qint64 end = start + (GST_BUFFER_DURATION_IS_VALID(buffer) ? qint64(GST_BUFFER_DURATION(buffer)) : 0);
    // With a first time of 2 s, a buffer at 5 s that lasts 0.5 s gives 3.5 s.
    m_recordedSeconds = double(end - first) / double(GST_SECOND);
    // This flag is never cleared, so started is posted once in the object's life.
    if (!m_startPosted.exchange(true))
        QMetaObject::invokeMethod(this, &NBGstCapture::started, Qt::QueuedConnection);
    if (!m_progressPosted.exchange(true))
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Cleared before the signal, so data that comes while listeners run posts the next
                // call.
                m_progressPosted = false;
                Q_EMIT progressed();
            },
            Qt::QueuedConnection);
}

void NBGstCapture::measurePower(GstPadProbeInfo *info)
{
    GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    GstMapInfo map;
    if (!buffer || !gst_buffer_map(buffer, &map, GST_MAP_READ))
        return;
    const auto *samples = reinterpret_cast<const int16_t *>(map.data);
    // A frame is one sample for each channel, 4 bytes here: 4096 bytes make 1024 frames.
    const size_t frames = map.size / (sizeof(int16_t) * kChannels);
    if (frames > 0) {
        // The power is the mean square in decibels: a constant 16384 scales to 0.5, squares to
        // 0.25 and gives about -6 dB.
        double decibels = 0;
        for (int channel = 0; channel < kChannels; ++channel) {
            double sum = 0;
            for (size_t frame = 0; frame < frames; ++frame) {
                // Scales to the range from -1 to just under 1. The samples are interleaved, so
                // channel 1 of frame 3 is sample 7.
                const double sample = samples[frame * kChannels + size_t(channel)] / 32768.0;
                sum += sample * sample;
            }
            // Silence is minus infinity, which makes the level 0.
            decibels += 10 * std::log10(sum / double(frames));
        }
        // Averages the channels' decibels, not their powers: -6 and -20 give -13, and one silent
        // channel makes the mean minus infinity.
        m_meanPower = decibels / kChannels;
    }
    gst_buffer_unmap(buffer, &map);
}

void NBGstCapture::handleMessage(GstMessage *message)
{
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_EOS:
        end(QString());
        return;
    case GST_MESSAGE_ERROR:
        end(ErrorReason(message));
        return;
    default:
        return;
    }
}

void NBGstCapture::end(const QString &error)
{
    // Several messages can lead here; only the first call stops the pipeline and emits.
    if (std::exchange(m_ended, true))
        return;
    // Stopped before the signal, so the file is already closed when listeners run.
    gst_element_set_state(m_pipeline, GST_STATE_NULL);
    Q_EMIT finished(error);
}
