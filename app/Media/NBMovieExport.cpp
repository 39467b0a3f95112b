/*
 * Converts a movie into another file type with a GStreamer pipeline built for the one call.
 * ConvertMovie asks which tracks there are, lets a Conversion write them to a temporary file,
 * copies the picture's turn and puts the file in the target's place; a failed step skips those
 * after it. In the pipeline filesrc and decodebin feed a sound and a picture branch that meet in
 * one muxer, and padAdded joins the decoder to them while it runs. The bus handler records an
 * error and ends the event loop in which run waits.
 */
#include "Media/NBMovieExport.h"

#include "Media/NBGstBus.h"
#include "Media/NBMovieTracks.h"

#include "BWFileSystem.h"
#include "bwLog.h"
#include "bwSafeFileReplace.h"

#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QUrl>

#include <gst/gst.h>
#include <gst/pbutils/pbutils.h>

#include <cmath>
#include <memory>

namespace {

// Above 0, soundBranch puts in an identity element that fails after so many buffers; at 0 it is
// left out.
int g_writerFailureBuffers = 0;

// The kinds of track in the file: the first of each is converted.
struct Tracks {
    bool sound = false;
    bool picture = false;
};

// Blocks until the file has been examined, for up to 30 seconds; GStreamer must be initialised
// before. An error can come together with tracks: ConvertMovie then goes on, and uses the text
// only when there is nothing to convert.
Tracks TracksOf(const QString &source, QString *error)
{
    Tracks tracks;
    GError *failure = nullptr;
    GstDiscoverer *discoverer = gst_discoverer_new(30 * GST_SECOND, &failure);
    if (!discoverer) {
        *error = QString::fromUtf8(failure ? failure->message : "no discoverer");
        g_clear_error(&failure);
        return tracks;
    }
    const QByteArray uri = QUrl::fromLocalFile(source).toEncoded();
    GstDiscovererInfo *info = gst_discoverer_discover_uri(discoverer, uri.constData(), &failure);
    if (info) {
        GList *sounds = gst_discoverer_info_get_audio_streams(info);
        GList *pictures = gst_discoverer_info_get_video_streams(info);
        tracks.sound = sounds != nullptr;
        tracks.picture = pictures != nullptr;
        gst_discoverer_stream_info_list_free(sounds);
        gst_discoverer_stream_info_list_free(pictures);
        gst_discoverer_info_unref(info);
    }
    if (failure)
        *error = QString::fromUtf8(failure->message);
    g_clear_error(&failure);
    g_object_unref(discoverer);
    return tracks;
}

// The sound's encoding and the file's muxer by the row.
struct RowElements {
    const char *pcmFormat;   // the 16-bit sample layout
    const char *soundEncoder; // null: PCM goes to the muxer as it is
    const char *muxer;
};

// The file type decides first: wav and aiff hold PCM whatever audioFormat says, in the container's
// byte order, little-endian for WAV and big-endian for AIFF. Otherwise lpcm stays unencoded, alac
// is encoded losslessly and any other format becomes AAC. So m4a with alac gives avenc_alac into
// mp4mux, and a type not named here goes to qtmux.
RowElements ElementsOf(const NBExportFormat &format)
{
    const QByteArray type(format.fileType);
    const bool pcm = format.audioFormat == FourCharCode("lpcm");
    const bool lossless = format.audioFormat == FourCharCode("alac");
    const char *encoder = pcm ? nullptr : lossless ? "avenc_alac" : "avenc_aac";
    if (type == "wav")
        return {"S16LE", nullptr, "wavenc"};
    if (type == "aiff")
        return {"S16BE", nullptr, "avmux_aiff"};
    if (type == "m4a" || type == "m4v" || type == "mp4")
        return {"S16LE", encoder, "mp4mux"};
    return {"S16LE", encoder, "qtmux"};
}

// One conversion: the pipeline from the file through the branches of its
// tracks into the temporary file, its bus and its end.
class Conversion : public QObject
{
public:
    ~Conversion() override
    {
        if (!m_pipeline)
            return;
        // Going to NULL stops the streaming threads, so padAdded cannot run on a Conversion half
        // destroyed; the bus watch and the reference go after that. It is needed here too because
        // run returns early when setup or start fails.
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        m_bus.reset();
        gst_object_unref(m_pipeline);
    }

    NBExportResult run(const QString &source, const NBExportFormat &format, const Tracks &tracks,
                       const QString &temporary, const std::function<void(double)> &progress)
    {
        QString error;
        if (!build(source, format, tracks, temporary, &error))
            return {QStringLiteral("setup"), error};
        m_bus = std::make_unique<NBGstBusWatch>(m_pipeline, this, [this](GstMessage *message) { handle(message); });
        if (gst_element_set_state(m_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
            return {QStringLiteral("writer"), QStringLiteral("The conversion did not start.")};
        // At most once per whole percent.
        int shownPercent = -1;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            gint64 position = 0;
            gint64 duration = 0;
            if (!gst_element_query_position(m_pipeline, GST_FORMAT_TIME, &position) ||
                !gst_element_query_duration(m_pipeline, GST_FORMAT_TIME, &duration) || duration <= 0)
                return;
            const double fraction = std::min(1.0, double(position) / double(duration));
            const int percent = int(std::floor(fraction * 100));
            // A fraction of 0.426 is reported as percent 42, then nothing until 43. 100 is held
            // back, since the muxer may still have to finish the file: 1.0 is reported below, once
            // the end has come without an error.
            if (percent > shownPercent && percent < 100) {
                shownPercent = percent;
                progress(fraction);
            }
        });
        poll.start(20);
        m_loop.exec();
        poll.stop();
        // Closes the temporary file, which ConvertMovie edits and moves afterwards.
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        if (m_result.succeeded())
            progress(1.0);
        return m_result;
    }

private:
    // The pipeline owns the element from here and callers borrow the pointer, so whatever was
    // added before a later failure goes with the pipeline. GStreamer makes the name from the
    // factory's; handle relies on that for filesrc.
    GstElement *add(const char *factory, QString *error)
    {
        GstElement *element = gst_element_factory_make(factory, nullptr);
        if (!element) {
            *error = QStringLiteral("The GStreamer element %1 is missing.").arg(QString::fromLatin1(factory));
            return nullptr;
        }
        gst_bin_add(GST_BIN(m_pipeline), element);
        return element;
    }
    // Links neighbours in order, {a, b, c} as a to b and b to c, and stops at the first pair that
    // does not fit. The chain must not be empty, and its elements must already be in the pipeline.
    static bool linkChain(std::initializer_list<GstElement *> chain, QString *error)
    {
        const auto *previous = chain.begin();
        for (auto *next = previous + 1; next != chain.end(); previous = next++) {
            if (!gst_element_link(*previous, *next)) {
                *error = QStringLiteral("%1 cannot be linked to %2.")
                             .arg(QString::fromUtf8(GST_ELEMENT_NAME(*previous)),
                                  QString::fromUtf8(GST_ELEMENT_NAME(*next)));
                return false;
            }
        }
        return true;
    }

    bool build(const QString &source, const NBExportFormat &format, const Tracks &tracks, const QString &temporary,
               QString *error)
    {
        m_pipeline = GST_ELEMENT(gst_object_ref_sink(gst_pipeline_new("quilo-movie-export")));
        const RowElements row = ElementsOf(format);
        GstElement *file = add("filesrc", error);
        m_decoder = file ? add("decodebin", error) : nullptr;
        GstElement *mux = m_decoder ? add(row.muxer, error) : nullptr;
        GstElement *sink = mux ? add("filesink", error) : nullptr;
        if (!sink || !linkChain({file, m_decoder}, error) || !linkChain({mux, sink}, error))
            return false;
        g_object_set(file, "location", QFile::encodeName(source).constData(), nullptr);
        g_object_set(sink, "location", QFile::encodeName(temporary).constData(), nullptr);
        // A branch is built only for a track that was found: the muxer waits for data on its
        // inputs, so one that is never fed would hold up the whole file.
        if (tracks.sound && !soundBranch(row, mux, error))
            return false;
        if (tracks.picture && !pictureBranch(mux, error))
            return false;
        // decodebin has no outputs until it has looked into the file, so the branches are joined
        // to it later, in padAdded.
        g_signal_connect(m_decoder, "pad-added", G_CALLBACK(&Conversion::padAdded), this);
        return true;
    }

    bool soundBranch(const RowElements &row, GstElement *mux, QString *error)
    {
        // The queue gives the branch a thread of its own, so that sound and picture do not block
        // each other while the muxer waits for one of them.
        GstElement *queue = add("queue", error);
        GstElement *convert = queue ? add("audioconvert", error) : nullptr;
        GstElement *resample = convert ? add("audioresample", error) : nullptr;
        GstElement *pcm = resample ? add("capsfilter", error) : nullptr;
        if (!pcm)
            return false;
        GstCaps *caps = gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, row.pcmFormat, "rate", G_TYPE_INT,
                                            44100, "channels", G_TYPE_INT, 2, "layout", G_TYPE_STRING, "interleaved",
                                            nullptr);
        g_object_set(pcm, "caps", caps, nullptr);
        gst_caps_unref(caps);
        // The end of the branch so far. The elements that follow are optional, and whichever is
        // last is linked to the muxer.
        GstElement *last = pcm;
        if (g_writerFailureBuffers > 0) {
            GstElement *failing = add("identity", error);
            if (!failing || !linkChain({last, failing}, error))
                return false;
            g_object_set(failing, "error-after", g_writerFailureBuffers, nullptr);
            last = failing;
        }
        if (row.soundEncoder) {
            // The encoder takes the samples in its own layout.
            GstElement *layout = add("audioconvert", error);
            GstElement *encoder = layout ? add(row.soundEncoder, error) : nullptr;
            if (!encoder || !linkChain({last, layout, encoder}, error))
                return false;
            if (QByteArray(row.soundEncoder) == "avenc_aac")
                g_object_set(encoder, "bitrate", 128000, nullptr);
            last = encoder;
        }
        m_soundInput = queue;
        return linkChain({queue, convert, resample, pcm}, error) && linkChain({last, mux}, error);
    }

    bool pictureBranch(GstElement *mux, QString *error)
    {
        GstElement *queue = add("queue", error);
        GstElement *convert = queue ? add("videoconvert", error) : nullptr;
        GstElement *planar = convert ? add("capsfilter", error) : nullptr;
        GstElement *encoder = planar ? add("x264enc", error) : nullptr;
        if (!encoder)
            return false;
        // 4:2:0, which every player of H.264 takes.
        GstCaps *caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "I420", nullptr);
        g_object_set(planar, "caps", caps, nullptr);
        gst_caps_unref(caps);
        m_pictureInput = queue;
        return linkChain({queue, convert, planar, encoder, mux}, error);
    }

    // On a streaming thread: the first track of each kind goes into its
    // branch, others stay unlinked.
    static void padAdded(GstElement *, GstPad *pad, gpointer data)
    {
        auto *conversion = static_cast<Conversion *>(data);
        // A pad may not have settled on a format yet; what it could deliver tells the kind as
        // well.
        GstCaps *caps = gst_pad_get_current_caps(pad);
        if (!caps)
            caps = gst_pad_query_caps(pad, nullptr);
        // Copied, because the name belongs to the caps released next. A name like video/x-raw
        // picks the picture branch, one for text none.
        const QByteArray kind = gst_structure_get_name(gst_caps_get_structure(caps, 0));
        gst_caps_unref(caps);
        GstElement *input = kind.startsWith("audio/")   ? conversion->m_soundInput
                            : kind.startsWith("video/") ? conversion->m_pictureInput
                                                        : nullptr;
        if (!input)
            return;
        GstPad *sinkPad = gst_element_get_static_pad(input, "sink");
        // A second track of the same kind finds the queue taken and is left out.
        if (!gst_pad_is_linked(sinkPad))
            gst_pad_link(pad, sinkPad);
        gst_object_unref(sinkPad);
    }

    void handle(GstMessage *message)
    {
        switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_EOS:
            m_loop.quit();
            break;
        case GST_MESSAGE_ERROR: {
            // What reads and decodes the file is the reader; the rest writes.
            GstObject *from = GST_MESSAGE_SRC(message);
            // Elements inside decodebin have it as ancestor. filesrc lies outside and is known by
            // its generated name, such as filesrc0; the filesink, the branches and the muxer count
            // as writing.
            const bool reading = from == GST_OBJECT(m_decoder) || gst_object_has_as_ancestor(from, GST_OBJECT(m_decoder)) ||
                                 QByteArray(GST_OBJECT_NAME(from)).startsWith("filesrc");
            // The first error tells where it failed; the rest follow from it.
            if (m_result.succeeded())
                m_result = {reading ? QStringLiteral("reader") : QStringLiteral("writer"), ErrorReason(message)};
            m_loop.quit();
            break;
        }
        default:
            break;
        }
    }

    GstElement *m_pipeline = nullptr;
    GstElement *m_decoder = nullptr;
    // The branches' first elements; set before the pipeline starts.
    GstElement *m_soundInput = nullptr;
    GstElement *m_pictureInput = nullptr;
    std::unique_ptr<NBGstBusWatch> m_bus;
    QEventLoop m_loop;
    // Counts as success until handle puts an error in, so the end of the stream needs no entry.
    NBExportResult m_result;
};

} // namespace

// Lasting: it holds for later conversions with sound too, until set back to 0.
void SetExportWriterFailureForTests(int buffers)
{
    g_writerFailureBuffers = buffers;
}

NBExportResult ConvertMovie(const QString &source, const NBExportFormat &format, bool withPicture,
                            const QString &target, const std::function<void(double)> &progress)
{
    gst_init(nullptr, nullptr);
    QString reason;
    Tracks tracks = TracksOf(source, &reason);
    // For wav the caller has to leave the picture out: wavenc takes sound only, so linking a
    // picture branch to it fails as setup.
    tracks.picture = tracks.picture && withPicture;
    if (!tracks.sound && !tracks.picture)
        return {QStringLiteral("setup"), reason.isEmpty() ? QStringLiteral("The file has no track to convert.") : reason};
    // Written beside the target and moved there last, so a conversion that fails leaves an
    // existing target untouched.
    const QString temporary = TemporaryPathBeside(target);
    NBExportResult result;
    {
        Conversion conversion;
        result = conversion.run(source, format, tracks, temporary, progress);
    }
    // The muxer writes no turn: the picture takes its source's matrix.
    const std::vector<NBVideoTrackHeader> sourcePictures =
        tracks.picture ? ReadVideoTrackHeaders(source) : std::vector<NBVideoTrackHeader>();
    // Without track headers in the source there is no matrix to copy, and the picture stays as the
    // muxer wrote it.
    if (result.succeeded() && !sourcePictures.empty() &&
        !WriteFirstVideoTrackMatrix(temporary, sourcePictures.front().matrix))
        result = {QStringLiteral("writer"), QStringLiteral("The picture's turn could not be written.")};
    QString replaced = target;
    BWError error;
    if (result.succeeded() && !SafeFileReplace(BWFileSystem::defaultFileSystem(), temporary, replaced, &error))
        result = {QStringLiteral("writer"), error.failureReason};
    if (!result.succeeded()) {
        QFile::remove(temporary);
        LogString(QStringLiteral("Export failed in %1. %2").arg(result.failedStage, result.reason));
    }
    return result;
}
