// Laying out and drawing a table of 25 columns and 500 rows, each cell a
// short text, in a full-height pane 800 points wide in DejaVu Sans at 12 pixels on both sides,
// beside a QTextDocument holding a QTextTable of the same cells at the same
// width: the whole layout, then painting the laid-out table whole into a
// view-sized image, one view's height after another, as scrolling through it
// paints it.
#include "TestHost.h"
#include "bench_lumaretTexts.h"

#include "BWArrayCP.h"
#include "document/LumaretDoc.h"
#include "document/document.h"
#include "draw/displayLine.h"
#include "edit/replaceRangeCore.h"
#include "knots/knot.h"
#include "layout/draftLayout.h"
#include "layout/lineCache.h"
#include "panes/display.h"
#include "tables/tableEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <benchmark/benchmark.h>

#include <memory>

namespace LumaretTablesBench {

namespace {

constexpr int32_t kBody = 14;  // the first cp after a new document's chapter knot
constexpr int kRows = 500;
constexpr int kColumns = 25;
constexpr double kWidth = 800;
constexpr int kViewHeight = 1000;

class ViewHost : public TestHost
{
public:
    QRectF view{0, 0, kWidth, 1e9};
    QRectF ViewRectForPane(LumaretDoc *, Pane *) override { return view; }
    QRectF VisibleRectForPane(void *, bool) override { return view; }
};

QString CellText(int row, int column)
{
    return QStringLiteral("r%1c%2").arg(row).arg(column);
}

// The table shown in a full-height pane, laid out whole.
struct ShownTable
{
    ViewHost host;
    LumaretHost *saved = CurrentLumaretHost();
    int window = 0;
    LumaretDocPtr document = NewLumaretDoc(kDocClip);

    ShownTable()
    {
        SetLumaretHost(&host);
        LumaretDoc *doc = document.get();
        SetTextFace(doc, QStringLiteral("DejaVu Sans"));
        DocRange table;
        NewTableCore(doc, CurrentPane(doc), kBody, kRows, kColumns, &table);
        // Cells from the last, so that the kinks ahead stay where they are.
        for (int row = kRows - 1; row >= 0; --row) {
            KnotInfo knot;
            int32_t cp = table.firstCp + 1;
            for (int r = 0; r < row; ++r)
                cp = KnotLimitCp(doc, cp);
            FetchKnot(doc, cp, &knot, kKnotRow);
            for (int column = kColumns - 1; column >= 0; --column) {
                const QString text = CellText(row, column);
                DocRange at{doc, knot.kinkCps[column] + 1, knot.kinkCps[column] + 1};
                ReplaceRangeCore(&at, CurrentPane(at.lumaretDoc), nullptr,
                                 reinterpret_cast<const char16_t *>(text.utf16()),
                                 int32_t(text.size()), true);
            }
        }
        ShowInFullHeightPane(doc, &window);
    }
    ~ShownTable()
    {
        document.reset();
        SetLumaretHost(saved);
    }
};

void BM_LumaretTableLayout(benchmark::State &state)
{
    ShownTable shown;
    LumaretDoc *doc = shown.document.get();
    float height = 0;
    for (auto _ : state)
        height = DocumentTotalHeight(doc, CurrentPane(doc));
    state.counters["height"] = height;
    state.counters["lines"] = double(CurrentPane(doc)->displayLines->count());
}

// Each view's height of a table so high, from the top.
template <typename PaintView>
void PaintInViews(QImage *image, double height, PaintView paintView)
{
    QPainter painter(image);
    for (double top = 0; top < height; top += kViewHeight) {
        painter.resetTransform();
        painter.translate(0, -top);
        paintView(&painter, QRectF(0, top, kWidth, kViewHeight));
    }
}

// Paints the display lines that meet the area where they stand, as the view
// does, from the lines the pane keeps.
void PaintLines(LumaretDoc *document, QPainter *painter, const QRectF &area)
{
    Pane *pane = CurrentPane(document);
    const int32_t width = DraftWidth(document, pane);
    const DisplayLines lines = pane->displayLines;
    for (uint64_t i = 0; i < lines->count(); ++i) {
        const DisplayLine line = lines.valueAt(i);
        const QRectF frame(line.frame[0], line.frame[1], line.frame[2], line.frame[3]);
        if (!frame.intersects(area))
            continue;
        const std::shared_ptr<FormatLineState> format = CachedFormattedLine(document, pane, lines->cpAtIndex(i), width);
        DrawFormattedLine(painter, *format, kNoKolor, nullptr, float(area.right()), frame, area);
    }
}

// Both sides paint into a view-sized image, over what they painted before.
QImage ViewImage()
{
    QImage image(int(kWidth), kViewHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

void BM_LumaretTableDraw(benchmark::State &state)
{
    ShownTable shown;
    LumaretDoc *doc = shown.document.get();
    const double height = DocumentTotalHeight(doc, CurrentPane(doc));
    const auto paint = [doc](QPainter *painter, const QRectF &area) { PaintLines(doc, painter, area); };
    QImage image = ViewImage();
    // The first painting keeps the rows, as a view's first painting does.
    PaintInViews(&image, height, paint);
    for (auto _ : state)
        PaintInViews(&image, height, paint);
    state.counters["height"] = height;
}

std::unique_ptr<QTextDocument> QtTable()
{
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(QtFaceLikeEngine(QStringLiteral("DejaVu Sans")));
    document->setDocumentMargin(0);
    QTextCursor cursor(document.get());
    QTextTableFormat format;
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    QTextTable *table = cursor.insertTable(kRows, kColumns, format);
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column)
            table->cellAt(row, column).firstCursorPosition().insertText(CellText(row, column));
    }
    document->setTextWidth(kWidth);
    return document;
}

void BM_QTextDocumentTableLayout(benchmark::State &state)
{
    const std::unique_ptr<QTextDocument> document = QtTable();
    double height = 0;
    for (auto _ : state) {
        document->markContentsDirty(0, document->characterCount());
        height = document->documentLayout()->documentSize().height();
    }
    state.counters["height"] = height;
}

void BM_QTextDocumentTableDraw(benchmark::State &state)
{
    const std::unique_ptr<QTextDocument> document = QtTable();
    const double height = document->documentLayout()->documentSize().height();
    const auto paint = [&document](QPainter *painter, const QRectF &area) { document->drawContents(painter, area); };
    QImage image = ViewImage();
    for (auto _ : state)
        PaintInViews(&image, height, paint);
    state.counters["height"] = height;
}

} // namespace

BENCHMARK(BM_LumaretTableLayout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QTextDocumentTableLayout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LumaretTableDraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QTextDocumentTableDraw)->Unit(benchmark::kMillisecond);

} // namespace LumaretTablesBench
