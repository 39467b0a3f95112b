// Image previews and PDF pages beside the command-line tools that do the same
// work in the same run: ImageMagick's convert (decode a 3000 x 2000 JPEG and
// scale it to a 400-pixel preview) and poppler's pdftoppm (render a page at
// 150 dpi). The tools run as processes, so their figures include starting
// one: BM_ProcessStart (/bin/true) measures that part.

#include "BWImage.h"
#include "BWPDFPage.h"

#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// A photo-like 3000 x 2000 JPEG: smooth colour with fine noise.
struct JpegInput
{
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("photo.jpg"));
    QByteArray bytes;

    JpegInput()
    {
        QImage image(3000, 2000, QImage::Format_RGB32);
        QRandomGenerator random(3);
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const int noise = random.bounded(24);
                line[x] = qRgb((x / 12 + noise) % 256, (y / 8 + noise) % 256, ((x + y) / 20) % 256);
            }
        }
        QImageWriter writer(path, "jpeg");
        writer.setQuality(90);
        writer.write(image);
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        bytes = file.readAll();
    }
};

const JpegInput &Jpeg()
{
    static const JpegInput input;
    return input;
}

// A one-page PDF like a manual's page: columns of text, rules and a filled box.
struct PdfInput
{
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("page.pdf"));

    PdfInput()
    {
        QPdfWriter writer(path);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(72);
        QPainter painter(&writer);
        painter.setFont(QFont(QStringLiteral("DejaVu Serif"), 10));
        for (int line = 0; line < 60; ++line) {
            const QString text = QStringLiteral("%1. A line of running text that fills the column with words.").arg(line);
            painter.drawText(QPointF(40, 60 + 12 * line), text);
        }
        painter.drawLine(QPointF(40, 40), QPointF(555, 40));
        painter.fillRect(QRectF(380, 700, 170, 80), QColor(200, 220, 255));
    }
};

const PdfInput &Pdf()
{
    static const PdfInput input;
    return input;
}

void RunProcess(benchmark::State &state, const QString &program, const QStringList &arguments)
{
    for (auto _ : state) {
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForFinished(60000) || process.exitCode() != 0) {
            state.SkipWithError("the tool failed");
            return;
        }
    }
}

void BM_ProcessStart(benchmark::State &state)
{
    RunProcess(state, QStringLiteral("/bin/true"), {});
}
BENCHMARK(BM_ProcessStart)->Unit(benchmark::kMillisecond);

void BM_JpegPreview_BWImage(benchmark::State &state)
{
    const QByteArray &bytes = Jpeg().bytes;
    for (auto _ : state) {
        const std::unique_ptr<BWImage> preview = BWImage::initWithData(bytes, QSizeF(400, 267));
        benchmark::DoNotOptimize(preview->bitmap().constBits());
    }
}
BENCHMARK(BM_JpegPreview_BWImage)->Unit(benchmark::kMillisecond);

void BM_JpegPreview_ImageMagick(benchmark::State &state)
{
    RunProcess(state, QStringLiteral("/usr/bin/convert"),
               {Jpeg().path, QStringLiteral("-resize"), QStringLiteral("400x267!"), QStringLiteral("bmp:/dev/null")});
}
BENCHMARK(BM_JpegPreview_ImageMagick)->Unit(benchmark::kMillisecond);

void BM_PdfPage150_BWPDFPage(benchmark::State &state)
{
    const std::shared_ptr<BWPDFDocument> document = BWPDFDocument::openFile(Pdf().path);
    const std::unique_ptr<BWPDFPage> page = BWPDFPage::initWithPage(document, 0);
    if (!page) {
        state.SkipWithError("no page");
        return;
    }
    const QRectF bounds(QPointF(0, 0), page->bounds().size());
    const double scale = 150.0 / 72.0;
    for (auto _ : state) {
        QImage image((bounds.size() * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.scale(scale, scale);
        page->drawInRect(painter, bounds);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_PdfPage150_BWPDFPage)->Unit(benchmark::kMillisecond);

void BM_PdfPage150_pdftoppm(benchmark::State &state)
{
    QTemporaryDir folder;
    RunProcess(state, QStringLiteral("/usr/bin/pdftoppm"),
               {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-f"), QStringLiteral("1"),
                QStringLiteral("-l"), QStringLiteral("1"), Pdf().path, folder.filePath(QStringLiteral("page"))});
}
BENCHMARK(BM_PdfPage150_pdftoppm)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
