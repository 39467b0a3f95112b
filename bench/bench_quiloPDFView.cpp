// One screenful (600 × 600 pixels) of a 300-page PDF drawn by the PDF page
// view at zoom 1 and 2, beside poppler's pdftoppm rendering the same part of
// the same page at the same resolution (72 and 144 dpi) in the same run. The
// tool runs as a process, so its figure includes starting one:
// BM_PDFView_ProcessStart (/bin/true) measures that part.

#include "Views/NBPDFView.h"

#include "BWPDFPage.h"
#include "Model/NBPDFNote.h"
#include "TestPdf.h"
#include "benchProcess.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace QuiloPDFViewBench {

namespace {

constexpr int kPages = 300;
// A zero-based index: pdftoppm counts pages from 1, so the same page is 151 there.
constexpr uint64_t kShownPage = 150;
constexpr int kScreen = 600;
// Where the screenful starts on the shown page, in points.
const QPointF kOnPage(6, 96);

// Letter pages of 40 lines of text each.
struct PdfInput
{
    QTemporaryDir folder;
    // Built from folder, so it must stay declared after it: members are initialised in declaration
    // order.
    QString path = folder.filePath(QStringLiteral("long.pdf"));
    QByteArray bytes;

    PdfInput()
    {
        QList<PageSpec> pages;
        for (int page = 0; page < kPages; ++page) {
            QByteArray content = "BT /F1 11 Tf 14 TL 56 740 Td";
            // The ' operator moves down by the 14-point leading before it shows a string, so the
            // 40 baselines run from 726 down to 180.
            for (int line = 0; line < 40; ++line)
                content += " (Page " + QByteArray::number(page + 1) + ", line " + QByteArray::number(line + 1) +
                           ": the quick brown fox jumps over the lazy dog, again and again.) '";
            content += " ET";
            pages << PageSpec{QStringLiteral("0 0 612 792"), QString(), 0, content};
        }
        bytes = MinimalPdf(pages);
        QFile file(path);
        // A short write aborts too. What is still buffered reaches the disk when file is destroyed
        // at the end of this constructor, before another process opens the path.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            std::abort();
    }
};

const PdfInput &Pdf()
{
    // Built on the first call and shared by the benchmarks that follow. Both callers reach it
    // before their measured work, so making the PDF is not timed.
    static const PdfInput input;
    return input;
}

void BM_PDFView_Screenful(benchmark::State &state)
{
    const double zoom = double(state.range(0));
    NBPDFNote note(QStringLiteral("PDF-NOTE"));
    NBPDFView view(&note);
    view.setDocument(BWPDFDocument::open(Pdf().bytes));
    view.setEffectiveMode(PDFDisplayMode::singlePageContinuous);
    view.setEffectiveZoom(zoom);
    double y = 4 * zoom;
    // Stacks the pages in one column, 8 points apart. At zoom 1 a page takes 792 + 8 = 800 units,
    // so page 150 starts at 4 + 150 * 800 = 120004.
    for (uint64_t index = 0; index < view.pageCount(); ++index) {
        const QSizeF size = view.mediaBoxForPage(index).size() * zoom;
        view.pageInfo(index).pageRect = QRectF(QPointF(10, y), size);
        y += size.height() + 8 * zoom;
    }
    // At zoom 1 this spans 120100 to 120700 downwards, inside the page that ends at 120796, so
    // only one page is drawn.
    const QRectF visible(view.pageInfo(kShownPage).pageRect.topLeft() + kOnPage * zoom, QSizeF(kScreen, kScreen));
    for (auto _ : state) {
        QImage image(kScreen, kScreen, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        // Set before the translation, so the clip is in image pixels rather than in the column's
        // coordinates.
        painter.setClipRect(QRectF(0, 0, kScreen, kScreen));
        painter.translate(-visible.topLeft());
        for (uint64_t index = 0; index < view.pageCount(); ++index) {
            if (view.pageInfo(index).pageRect.intersects(visible))
                view.drawPage(index, true, painter);
        }
        // Painting has to be finished before the image's pixels are read.
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_PDFView_Screenful)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PDFView_Screenful_pdftoppm(benchmark::State &state)
{
    const int zoom = int(state.range(0));
    // The crop offset is in pixels at the chosen resolution: (6, 96) at 72 dpi, (12, 192) at 144
    // dpi.
    const QPoint origin = (kOnPage * zoom).toPoint();
    QTemporaryDir folder;
    const QString page = QString::number(kShownPage + 1);
    RunProcess(state, QStringLiteral("/usr/bin/pdftoppm"),
               {QStringLiteral("-r"), QString::number(72 * zoom), QStringLiteral("-f"), page, QStringLiteral("-l"),
                page, QStringLiteral("-x"), QString::number(origin.x()), QStringLiteral("-y"),
                QString::number(origin.y()), QStringLiteral("-W"), QString::number(kScreen), QStringLiteral("-H"),
                QString::number(kScreen), Pdf().path, folder.filePath(QStringLiteral("screen"))});
}
// Wall-clock time, because the work happens in a child process, whose CPU time is not this
// thread's.
BENCHMARK(BM_PDFView_Screenful_pdftoppm)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PDFView_ProcessStart(benchmark::State &state)
{
    RunProcess(state, QStringLiteral("/bin/true"), {});
}
BENCHMARK(BM_PDFView_ProcessStart)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

} // namespace QuiloPDFViewBench
