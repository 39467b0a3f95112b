// A 2000 x 2000 QuickDraw picture of 32-bit pixels made into an image, beside
// ImageMagick's convert decoding the same file to PNG in the same run (its
// figures include starting a process: see BM_ProcessStart).

#include "BWImage.h"
#include "benchProcess.h"
#include "bwQuickdrawImport.h"

#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace GraphicsQuickdrawBench {

namespace {

// Photo-like pixels, written as a picture file by ImageMagick; empty when it
// is not installed.
struct PictInput
{
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("photo.pict"));
    QByteArray bytes;

    PictInput()
    {
        QImage image(2000, 2000, QImage::Format_RGB32);
        QRandomGenerator random(5);
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const int noise = random.bounded(16);
                line[x] = qRgb((x / 10 + noise) % 256, (y / 9 + noise) % 256, ((x + y) / 16) % 256);
            }
        }
        const QString png = folder.filePath(QStringLiteral("photo.png"));
        image.save(png);
        QProcess convert;
        convert.start(QStringLiteral("convert"), {png, QStringLiteral("-type"), QStringLiteral("truecolor"), path});
        if (!convert.waitForFinished(120000) || convert.exitCode() != 0)
            return;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
    }
};

const PictInput &Pict()
{
    static const PictInput input;
    return input;
}

} // namespace

void BM_Pict2000_Quilo(benchmark::State &state)
{
    const PictInput &input = Pict();
    if (input.bytes.isEmpty()) {
        state.SkipWithError("ImageMagick's convert is not installed");
        return;
    }
    for (auto _ : state) {
        QuickdrawConversion report;
        const std::unique_ptr<BWImage> image = CreateImageFromQuickdrawPict(input.bytes, true, &report);
        if (!image) {
            state.SkipWithError("the picture was not converted");
            return;
        }
        benchmark::DoNotOptimize(image->size());
        QFile::remove(report.pdfPath);
    }
}
BENCHMARK(BM_Pict2000_Quilo)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Pict2000_ImageMagick(benchmark::State &state)
{
    const PictInput &input = Pict();
    if (input.bytes.isEmpty()) {
        state.SkipWithError("ImageMagick's convert is not installed");
        return;
    }
    RunProcess(state, QStringLiteral("convert"), {input.path, QStringLiteral("png:-")});
}
BENCHMARK(BM_Pict2000_ImageMagick)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace GraphicsQuickdrawBench
