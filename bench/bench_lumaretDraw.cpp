// Painting a screenful of a long document: 50 lines from the middle of the
// paragraphs of a licence text (about 200,000 units) in a 500-point column,
// Nimbus Sans 12 pt, into a 600 x 900 image. The engine lays out each line
// with its runs and paints it (FormatLine + DrawFormattedLine, as a view's
// redraw does); QTextDocument, laid out once beforehand, draws the same lines
// with drawContents clipped to them.
#include "bench_lumaretTexts.h"
#include "document/LumaretDoc.h"
#include "document/document.h"
#include "draw/displayLine.h"
#include "edit/replaceRange.h"
#include "layout/formatLine.h"
#include "lists/listMarker.h"
#include "panes/display.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <benchmark/benchmark.h>

namespace {

constexpr int32_t kBody = 14;  // the first cp after a new document's chapter knot
constexpr double kColumn = 500;
constexpr int kScreenLines = 50;

QString LongText()
{
    return LicenceText(200000);
}

QFont BenchFont()
{
    QFont font(QStringLiteral("Nimbus Sans"));
    font.setPointSizeF(12);
    return font;
}

void BM_LumaretDrawScreenful(benchmark::State &state)
{
    LumaretDocPtr document = NewLumaretDoc(kDocClip);
    LumaretDoc *doc = document.get();
    const QString text = LongText();
    ReplaceRangeSimpleWithString({doc, kBody, kBody}, nullptr, text);
    SetTextFace(doc, QStringLiteral("Nimbus Sans"));
    // The screen starts at the first paragraph after the text's middle.
    const int32_t top = kBody + static_cast<int32_t>(text.indexOf(QLatin1Char('\n'), text.size() / 2)) + 1;
    QImage image(600, 900, QImage::Format_ARGB32_Premultiplied);
    FormatLineState line;
    InitFormatLine(doc, CurrentPane(doc), &line, kFormatKeepRuns | kFormatDraft);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        const ListCountPass pass;
        double y = 0;
        int32_t cp = top;
        for (int i = 0; i < kScreenLines && cp < doc->userLength; ++i) {
            FormatLine(cp, static_cast<int32_t>(kColumn * kEmuPerPoint), &line);
            DrawFormattedLine(&painter, line, kNoKolor, nullptr, 0, QRectF(10, y, kColumn, line.height), QRectF());
            y += line.height;
            cp = std::max(line.limitCp, cp + 1);
        }
    }
    _ReleaseLineRuns(&line);
    state.SetItemsProcessed(state.iterations() * kScreenLines);
}

void BM_QTextDocumentDrawScreenful(benchmark::State &state)
{
    const QString text = LongText();
    QTextDocument document;
    document.setDefaultFont(BenchFont());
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
