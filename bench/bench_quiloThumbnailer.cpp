// The thumbnailer on notebooks of 1 MB and 1 GB beside ImageMagick's convert
// scaling the same stored JPEG to the same PNG on its own, in the same run.
// Both run as processes, so their figures include starting one:
// BM_ProcessStart (/bin/true) measures that part. The goal: the thumbnailer
// within 1.5 times convert's time, whatever the notebook's size, since it
// reads only the prefix, the directory and the picture.

#include "ContainerFixture.h"
#include "benchProcess.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>

namespace ThumbnailerBench {

namespace {

const QString kProgram = QStringLiteral(QUILO_THUMBNAILER);

// A cover as the application stores it: a photo-like 1024 x 640 JPEG.
QByteArray CoverJpeg()
{
    QImage image(1024, 640, QImage::Format_RGB32);
    QRandomGenerator random(136);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int noise = random.bounded(24);
            line[x] = qRgb((x / 5 + noise) % 256, (y / 3 + noise) % 256, ((x + y) / 8) % 256);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(75);
    writer.write(image);
    return bytes;
}

// A notebook file of the size: one data element filling it (a hole on
// disk), the cover, and a directory of the entries given whose last is the
// cover's, as in a notebook whose preview was written last.
struct Notebook {
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("Large.HFquilo3"));
    QString cover = folder.filePath(QStringLiteral("cover.jpg"));
    QString output = folder.filePath(QStringLiteral("thumbnail.png"));

    Notebook(uint64_t size, int entries)
    {
        const QByteArray jpeg = CoverJpeg();
        QFile coverFile(cover);
        coverFile.open(QIODevice::WriteOnly);
        coverFile.write(jpeg);

        const QByteArray guid = "0A1B2C3D-0000-4000-8000-000000000001";
        const uint64_t dataLength = size - 64 * 4 - uint64_t(jpeg.size()) - 64 * uint64_t(entries);
        const uint64_t coverAt = 64 + 64 + dataLength;
        const uint64_t directoryAt = coverAt + 64 + uint64_t(jpeg.size());
        QByteArray directory;
        for (int entry = 1; entry < entries; ++entry)
            directory += fixture::Entry("DATA", 64, dataLength, 0, 0, 0, guid);
        directory += fixture::Entry("PRVW", coverAt, uint64_t(jpeg.size()), 0, 0, 0, guid);
        const uint64_t logicalSize = directoryAt + 64 + uint64_t(directory.size());

        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(fixture::FilePrefix(4, 0, logicalSize, directoryAt, guid));
        file.write(fixture::ElementPrefix("DATA", "UNKN", dataLength, 0, guid));
        file.seek(qint64(coverAt));
        file.write(fixture::ElementPrefix("PRVW", "JPEG", uint64_t(jpeg.size()), 0, guid) + jpeg);
        file.write(fixture::ElementPrefix("DIRE", "DIRE", uint64_t(directory.size()), 0, guid) + directory);
    }
};

const Notebook &NotebookOf(uint64_t size, int entries)
{
    static std::map<uint64_t, Notebook> notebooks;
    return notebooks.try_emplace(size, size, entries).first->second;
}

void BM_ProcessStart(benchmark::State &state)
{
    RunProcess(state, QStringLiteral("/bin/true"), {});
}
BENCHMARK(BM_ProcessStart)->Unit(benchmark::kMillisecond)->UseRealTime();

// Arguments: the notebook's size in MB and its directory's entries.
void BM_Thumbnail256_Notebook(benchmark::State &state)
{
    const Notebook &notebook = NotebookOf(uint64_t(state.range(0)) << 20, int(state.range(1)));
    RunProcess(state, kProgram, {QStringLiteral("256"), notebook.path, notebook.output});
}
BENCHMARK(BM_Thumbnail256_Notebook)->Args({1, 20})->Args({1024, 20000})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Thumbnail256_ImageMagick(benchmark::State &state)
{
    const Notebook &notebook = NotebookOf(uint64_t(1) << 20, 20);
    RunProcess(state, QStringLiteral("/usr/bin/convert"),
               {notebook.cover, QStringLiteral("-resize"), QStringLiteral("256x256"), notebook.output});
}
BENCHMARK(BM_Thumbnail256_ImageMagick)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

} // namespace ThumbnailerBench

BENCHMARK_MAIN();
