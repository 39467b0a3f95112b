// Image previews and PDF pages beside the command-line tools that do the same
// work in the same run: ImageMagick's convert (decode a 3000 x 2000 JPEG and
// scale it to a 400-pixel preview) and poppler's pdftoppm (render a page at
// 150 dpi). The tools run as processes, so their figures include starting
// one: BM_ProcessStart (/bin/true) measures that part.

#include "BWImage.h"
#include "BWPDFPage.h"
#include "benchProcess.h"

#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace GraphicsImagesBench {

namespace {

// A photo-like 3000 x 2000 JPEG: smooth colour with fine noise.
struct JpegInput
{
    // Declared before path, whose initialiser uses it. The folder and its file are deleted when
    // the static that Jpeg() keeps is destroyed at exit.
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("photo.jpg"));
    QByteArray bytes;

    // The fixed seed gives the same pixels in every run. The encoded file is read back into bytes,
    // so the in-process decoder and the tool, which takes the path, start from the same JPEG.
    JpegInput()
    {
        QImage image(3000, 2000, QImage::Format_RGB32);
        QRandomGenerator random(3);
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const int noise = random.bounded(24);
                // The modulo keeps red and green in a byte: at x = 2999 with noise 23, 249 + 23 =
                // 272 wraps to 16. Blue carries no noise and peaks at 4998 / 20 = 249.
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

// Built on the first call, so callers fetch it before their timed loop starts.
const JpegInput &Jpeg()
{
    static const JpegInput input;
    return input;
}

// A one-page PDF like a manual's page: 60 lines of text in a standard face, a
// rule and a filled box. Written by hand, so that no font database is needed.
struct PdfInput
{
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("page.pdf"));

    PdfInput()
    {
        // The ' operator moves down by the 12-point leading before it shows its string, so the
        // lines run from y = 768 to 780 - 60 * 12 = 60 and stay on the page.
        QByteArray content = "0.8 0.86 1 rg 380 60 170 80 re f 0 g 40 800 m 555 800 l S BT /F1 10 Tf 40 780 Td 12 TL\n";
        for (int line = 0; line < 60; ++line)
            content += "(" + QByteArray::number(line) + ". A line of running text that fills the column with words.) '\n";
        content += "ET";
        // An object's number is its place in this list plus one, and references such as "4 0 R"
        // rely on that order. The content must be complete here, because /Length takes its size.
        const QList<QByteArray> objects = {
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R"
            " /Resources << /Font << /F1 5 0 R >> >> >>",
            "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream",
            "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>",
        };
        QByteArray pdf = "%PDF-1.4\n";
        QList<qsizetype> offsets;
        for (qsizetype i = 0; i < objects.size(); ++i) {
            // Taken before the object is appended, so it points at the object's first byte; the
            // first is 9, the length of the header line.
            offsets.append(pdf.size());
            pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
        }
        const qsizetype xref = pdf.size();
        // The count is one more than the objects, for the free entry 0. Each entry must be exactly
        // 20 bytes, hence the padding to ten digits and the space before the newline.
        pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
        for (const qsizetype offset : offsets)
            pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
        pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
               + QByteArray::number(xref) + "\n%%EOF\n";
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(pdf);
    }
};

const PdfInput &Pdf()
{
    static const PdfInput input;
    return input;
}

void BM_ProcessStart(benchmark::State &state)
{
    RunProcess(state, QStringLiteral("/bin/true"), {});
}
BENCHMARK(BM_ProcessStart)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_JpegPreview_BWImage(benchmark::State &state)
{
    const QByteArray &bytes = Jpeg().bytes;
    for (auto _ : state) {
        // Decoding starts from the encoded bytes in each iteration. 2000 * 400 / 3000 is 266.7,
        // hence 267; the "!" in the peer's argument forces the same size.
        const std::unique_ptr<BWImage> preview = BWImage::initWithData(bytes, QSizeF(400, 267));
        benchmark::DoNotOptimize(preview->bitmap().constBits());
    }
}
BENCHMARK(BM_JpegPreview_BWImage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_JpegPreview_ImageMagick(benchmark::State &state)
{
    RunProcess(state, QStringLiteral("/usr/bin/convert"),
               {Jpeg().path, QStringLiteral("-resize"), QStringLiteral("400x267!"), QStringLiteral("bmp:/dev/null")});
}
BENCHMARK(BM_JpegPreview_ImageMagick)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PdfPage150_BWPDFPage(benchmark::State &state)
{
    // Opening the document stays outside the loop, so only rendering is timed here, whereas
    // pdftoppm opens the file in each run.
    const std::shared_ptr<BWPDFDocument> document = BWPDFDocument::openFile(Pdf().path);
    const std::unique_ptr<BWPDFPage> page = BWPDFPage::initWithPage(document, 0);
    if (!page) {
        state.SkipWithError("no page");
        return;
    }
    const QRectF bounds(QPointF(0, 0), page->bounds().size());
    // PDF units are 1/72 inch: a 595 x 842 page becomes 1240 x 1754 pixels.
    const double scale = 150.0 / 72.0;
    for (auto _ : state) {
        QImage image((bounds.size() * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage has uninitialised pixels, so the paper has to be filled in first.
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.scale(scale, scale);
        page->drawInRect(painter, bounds);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_PdfPage150_BWPDFPage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PdfPage150_pdftoppm(benchmark::State &state)
{
    // Receives the rendered page and outlives all the runs; it is deleted on return.
    QTemporaryDir folder;
    RunProcess(state, QStringLiteral("/usr/bin/pdftoppm"),
               {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-f"), QStringLiteral("1"),
                QStringLiteral("-l"), QStringLiteral("1"), Pdf().path, folder.filePath(QStringLiteral("page"))});
}
BENCHMARK(BM_PdfPage150_pdftoppm)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

} // namespace GraphicsImagesBench

// Defines main, so no other file linked into this program may do so. It creates no Qt application
// object.
BENCHMARK_MAIN();
