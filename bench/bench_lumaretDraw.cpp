// Painting a screenful of a long document: 50 lines from the middle of the
// paragraphs of a licence text (about 200,000 units) in a 500-point column,
// Nimbus Sans at 12 pixels on both sides, into a 600 x 900 image. The engine's pane shows the lines
// and paints them as a view's redraw does, from the formatted lines the pane
// keeps (formatted on the first paint); QTextDocument, laid out once
// beforehand, draws the same lines with drawContents clipped to them.
#include "TestHost.h"
#include "bench_lumaretTexts.h"

#include "BWArrayCP.h"
#include "document/LumaretDoc.h"
#include "document/document.h"
#include "draw/displayLine.h"
#include "edit/replaceRange.h"
#include "layout/draftLayout.h"
#include "layout/formatLine.h"
#include "layout/lineCache.h"
#include "lists/listMarker.h"
#include "panes/display.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <benchmark/benchmark.h>

namespace LumaretDrawBench {

namespace {

constexpr int32_t kBody = 14;  // the first cp after a new document's chapter knot
constexpr double kColumn = 500;
constexpr int kScreenLines = 50;

QString LongText()
{
    return LicenceText(200000);
}

// A view as tall as the screenful, the column wide.
class ScreenHost : public TestHost
{
public:
    QRectF view{0, 0, kColumn, 900};
    QRectF ViewRectForPane(LumaretDoc *, Pane *) override { return view; }
    QRectF VisibleRectForPane(void *, bool) override { return view; }
};

void BM_LumaretDrawScreenful(benchmark::State &state)
{
    ScreenHost host;
    LumaretHost *saved = CurrentLumaretHost();
    SetLumaretHost(&host);
    int window = 0;
    LumaretDocPtr document = NewLumaretDoc(kDocClip);
    LumaretDoc *doc = document.get();
    const QString text = LongText();
    ReplaceRangeSimpleWithString({doc, kBody, kBody}, nullptr, text);
    SetTextFace(doc, QStringLiteral("Nimbus Sans"));
    doc->window = &window;
    doc->docProps.ignoreMargins = 1;
    Pane *pane = CurrentPane(doc);
    pane->hostView = &window;
    pane->paneReady = 1;
    // The screen starts at the first paragraph after the text's middle.
    pane->displayStart = kBody + static_cast<int32_t>(text.indexOf(QLatin1Char('\n'), text.size() / 2)) + 1;
    CalculateLines(doc, pane, nullptr);
    const DisplayLines lines = pane->displayLines;
    const uint64_t count = std::min<uint64_t>(lines->count(), kScreenLines);
    const int32_t width = DraftWidth(doc, pane);
    QImage image(600, 900, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        const ListCountPass pass;
        for (uint64_t i = 0; i < count; ++i) {
            const DisplayLine line = lines.valueAt(i);
            const std::shared_ptr<FormatLineState> formatted = CachedFormattedLine(doc, pane, lines->cpAtIndex(i), width);
            DrawFormattedLine(&painter, *formatted, kNoKolor, nullptr, 0,
                              QRectF(10, line.frame[1], kColumn, line.frame[3]), QRectF());
        }
    }
    state.counters["lines"] = double(count);
    state.SetItemsProcessed(state.iterations() * kScreenLines);
    document.reset();
    SetLumaretHost(saved);
}

void BM_QTextDocumentDrawScreenful(benchmark::State &state)
{
    const QString text = LongText();
    QTextDocument document;
    document.setDefaultFont(QtFaceLikeEngine(QStringLiteral("Nimbus Sans")));
    document.setDocumentMargin(0);
    document.setPlainText(text);
    document.setTextWidth(kColumn);
    // The same 50 lines: from the block after the middle, 50 line heights down.
    const QTextBlock block = document.findBlock(static_cast<int>(text.indexOf(QLatin1Char('\n'), text.size() / 2)) + 1);
    const QRectF first = document.documentLayout()->blockBoundingRect(block);
    const double lineHeight = block.layout()->lineAt(0).height();
    const QRectF screen(0, first.top(), kColumn, kScreenLines * lineHeight);
    QImage image(600, 900, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.translate(10, -screen.top());
        document.drawContents(&painter, screen);
    }
    state.SetItemsProcessed(state.iterations() * kScreenLines);
}

} // namespace

BENCHMARK(BM_LumaretDrawScreenful)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QTextDocumentDrawScreenful)->Unit(benchmark::kMillisecond);

} // namespace LumaretDrawBench
