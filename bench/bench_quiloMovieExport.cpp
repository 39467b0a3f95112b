// Saving a recording in another format: a 60-second QuickTime clip (320 x
// 240 H.264 pictures at 25 a second, AAC sound) converted to MPEG-4 by the
// application beside gst-launch-1.0 running the same pipeline (decode, 16-bit
// stereo sound at 44,100 Hz into AAC at 128 kbit/s, 4:2:0 pictures into
// H.264, MP4 muxer) in the same run. gst-launch's figure includes starting a
// process (BM_ProcessStart measures that part). The goal: within 1.1 times
// gst-launch's time.

#include "Media/NBMovieExport.h"
#include "benchProcess.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace MovieExportBench {

namespace {

QString Launcher()
{
    return QStandardPaths::findExecutable(QStringLiteral("gst-launch-1.0"));
}

// The clip, made once by gst-launch-1.0; empty when that failed.
struct Clip {
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("clip.mov"));
    QString output = folder.filePath(QStringLiteral("clip.mp4"));
    bool made = false;

    Clip()
    {
        QProcess process;
        process.start(Launcher(),
                      QProcess::splitCommand(QStringLiteral(
                          "-q videotestsrc num-buffers=1500 ! video/x-raw,width=320,height=240,framerate=25/1 ! "
                          "x264enc ! queue ! qtmux name=m ! filesink location=%1 audiotestsrc num-buffers=2584 ! "
                          "audio/x-raw,rate=44100,channels=2 ! avenc_aac ! queue ! m.")
                                                 .arg(path)));
        made = process.waitForFinished(300000) && process.exitCode() == 0;
    }
};

const Clip &TheClip()
{
    static const Clip clip;
    return clip;
}

void BM_ProcessStart(benchmark::State &state)
{
    RunProcess(state, QStringLiteral("/bin/true"), {});
}
BENCHMARK(BM_ProcessStart)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ConvertToMP4_Quilo(benchmark::State &state)
{
    const Clip &clip = TheClip();
    if (!clip.made) {
        state.SkipWithError("gst-launch-1.0 could not make the clip");
        return;
    }
    for (auto _ : state) {
        const NBExportResult result = ConvertMovie(clip.path, kVideoExportFormats[1], true, clip.output, [](double) {});
        if (!result.succeeded()) {
            state.SkipWithError(result.reason.toUtf8().constData());
            return;
        }
    }
}
BENCHMARK(BM_ConvertToMP4_Quilo)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ConvertToMP4_GstLaunch(benchmark::State &state)
{
    const Clip &clip = TheClip();
    if (!clip.made) {
        state.SkipWithError("gst-launch-1.0 could not make the clip");
        return;
    }
    RunProcess(state, Launcher(),
               QProcess::splitCommand(
                   QStringLiteral("-q filesrc location=%1 ! decodebin name=d d. ! audio/x-raw ! queue ! audioconvert ! "
                                  "audioresample ! audio/x-raw,format=S16LE,rate=44100,channels=2,layout=interleaved ! "
                                  "audioconvert ! avenc_aac bitrate=128000 ! m. d. ! video/x-raw ! queue ! videoconvert ! "
                                  "video/x-raw,format=I420 ! x264enc ! m. mp4mux name=m ! filesink location=%2")
                       .arg(clip.path, clip.output)));
}
BENCHMARK(BM_ConvertToMP4_GstLaunch)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

} // namespace MovieExportBench

int main(int argc, char **argv)
{
    // The conversion runs the main thread's events.
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
