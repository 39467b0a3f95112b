// The draft layout after a keystroke and the locator, beside QTextDocument's
// incremental layout and hit test: a licence text's lines as paragraphs
// (1,000, 5,000 or 20,000 of them), a full-height pane 400 points wide in
// DejaVu Sans at 12 pixels on both sides. A keystroke splits a paragraph near the top (a new line)
// and the next joins it again; both re-lay what they changed.
#include "TestHost.h"
#include "bench_lumaretTexts.h"

#include "BWArrayCP.h"
#include "document/LumaretDoc.h"
#include "document/document.h"
#include "edit/replaceRange.h"
#include "edit/replaceRangeCore.h"
#include "layout/draftLayout.h"
#include "layout/locator.h"
#include "panes/display.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace LumaretDraftBench {

namespace {

constexpr int32_t kBody = 14;  // the first cp after a new document's chapter knot
constexpr double kWidth = 400;

class ViewHost : public TestHost
{
public:
    QRectF view{0, 0, kWidth, 1e9};
    QRectF ViewRectForPane(LumaretDoc *, Pane *) override { return view; }
    QRectF VisibleRectForPane(void *, bool) override { return view; }
};

QString LicenceLines(int paragraphs)
{
    QFile licence(QStringLiteral("/usr/share/common-licenses/GPL-3"));
    const QStringList lines = licence.open(QIODevice::ReadOnly)
                                  ? QString::fromUtf8(licence.readAll()).split(QLatin1Char('\n'))
                                  : QStringList{QStringLiteral("Lorem ipsum dolor sit amet.")};
    QString text;
    for (int i = 0; i < paragraphs; ++i)
        text += lines[i % lines.size()] + QLatin1Char('\n');
    return text;
}

// A shown document, its pane laid out whole.
struct ShownNote
{
    ViewHost host;
    LumaretHost *saved = CurrentLumaretHost();
    int window = 0;
    LumaretDocPtr document = NewLumaretDoc(kDocClip);

    explicit ShownNote(int paragraphs)
    {
        SetLumaretHost(&host);
        LumaretDoc *doc = document.get();
        ReplaceRangeSimpleWithString({doc, kBody, kBody}, nullptr, LicenceLines(paragraphs));
        SetTextFace(doc, QStringLiteral("DejaVu Sans"));
        ShowInFullHeightPane(doc, &window);
    }
    ~ShownNote()
    {
        document.reset();
        SetLumaretHost(saved);
    }
    // The cp of paragraph 10's middle.
    int32_t NearTheTop() const
    {
        const DisplayLines lines = CurrentPane(document.get())->displayLines;
        return lines->cpAtIndex(10) + 3;
    }
};

void BM_DraftKeystrokeNewLine(benchmark::State &state)
{
    ShownNote note(static_cast<int>(state.range(0)));
    LumaretDoc *doc = note.document.get();
    const int32_t cp = note.NearTheTop();
    const char16_t mark = u'\n';
    for (auto _ : state) {
        DocRange split{doc, cp, cp};
        ReplaceRangeCore(&split, CurrentPane(split.lumaretDoc), nullptr, &mark, 1, false);
        DocRange join{doc, cp, cp + 1};
        ReplaceRangeCore(&join, CurrentPane(join.lumaretDoc), nullptr, nullptr, 0, false);
    }
    state.SetItemsProcessed(state.iterations() * 2);
    state.counters["lines"] = double(CurrentPane(doc)->displayLines->count());
}

// The same text in a QTextDocument laid out at the same width.
std::unique_ptr<QTextDocument> QtNote(int paragraphs)
{
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(QtFaceLikeEngine(QStringLiteral("DejaVu Sans")));
    document->setDocumentMargin(0);
    document->setPlainText(LicenceLines(paragraphs));
    document->setTextWidth(kWidth);
    return document;
}

void BM_QTextDocumentKeystrokeNewLine(benchmark::State &state)
{
    const std::unique_ptr<QTextDocument> note = QtNote(static_cast<int>(state.range(0)));
    QTextDocument &document = *note;
    QAbstractTextDocumentLayout *layout = document.documentLayout();
    benchmark::DoNotOptimize(layout->documentSize());
    const int position = document.findBlockByNumber(10).position() + 3;
    for (auto _ : state) {
        QTextCursor cursor(&document);
        cursor.setPosition(position);
        cursor.insertBlock();
        benchmark::DoNotOptimize(layout->documentSize());
        cursor.deletePreviousChar();
        benchmark::DoNotOptimize(layout->documentSize());
    }
    state.SetItemsProcessed(state.iterations() * 2);
}

constexpr int kPoints = 10000;

void BM_DraftPointsToCps(benchmark::State &state)
{
    ShownNote note(5000);
    LumaretDoc *doc = note.document.get();
    const float height = DocumentTotalHeight(doc, CurrentPane(doc));
    std::mt19937 random(3);
    std::uniform_real_distribution<double> x(0, kWidth), y(0, height);
    std::vector<QPointF> points;
    for (int i = 0; i < kPoints; ++i)
        points.emplace_back(x(random), y(random));
    // A shown note has painted its lines before it is clicked: the pane keeps
    // them formatted, as QTextDocument keeps its layout.
    const auto locate = [doc](const QPointF &point) {
        PointLocator locator;
        locator.doc = doc;
        locator.pane = CurrentPane(doc);
        LocatePointInDoc(point.x(), point.y(), &locator, kLocateNearest);
        return locator.cp;
    };
    for (const QPointF &point : points)
        locate(point);
    for (auto _ : state) {
        for (const QPointF &point : points)
            benchmark::DoNotOptimize(locate(point));
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_QTextDocumentPointsToPositions(benchmark::State &state)
{
    const std::unique_ptr<QTextDocument> document = QtNote(5000);
    QAbstractTextDocumentLayout *layout = document->documentLayout();
    const double height = layout->documentSize().height();
    std::mt19937 random(3);
    std::uniform_real_distribution<double> x(0, kWidth), y(0, height);
    std::vector<QPointF> points;
    for (int i = 0; i < kPoints; ++i)
        points.emplace_back(x(random), y(random));
    for (auto _ : state) {
        for (const QPointF &point : points)
            benchmark::DoNotOptimize(layout->hitTest(point, Qt::FuzzyHit));
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

}  // namespace

BENCHMARK(BM_DraftKeystrokeNewLine)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QTextDocumentKeystrokeNewLine)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DraftPointsToCps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QTextDocumentPointsToPositions)->Unit(benchmark::kMillisecond);

} // namespace LumaretDraftBench
