// Laying out a megabyte of text: the paragraphs of a licence text repeated to
// 1,000,000 units, in a 500-point column, by the engine's line formatter (line
// metrics only, as the draft layout measures them) and by QTextDocument's
// layout of the same text at the same width, both in Nimbus Sans 12 pt.
#include "bench_lumaretTexts.h"
#include "document/LumaretDoc.h"
#include "document/document.h"
#include "edit/replaceRange.h"
#include "layout/formatLine.h"
#include "lists/listMarker.h"
#include "panes/display.h"

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>

#include <benchmark/benchmark.h>

namespace {

constexpr int32_t kUnits = 1000000;
constexpr int32_t kBody = 14;  // the first cp after a new document's chapter knot
constexpr double kColumn = 500;

QString MegabyteOfText()
{
    return LicenceText(kUnits);
}

void BM_LumaretLayoutMegabyte(benchmark::State &state)
{
    LumaretDocPtr document = NewLumaretDoc(kDocClip);
    LumaretDoc *doc = document.get();
    ReplaceRangeSimpleWithString({doc, kBody, kBody}, nullptr, MegabyteOfText());
    SetTextFace(doc, QStringLiteral("Nimbus Sans"));
    FormatLineState line;
    InitFormatLine(doc, CurrentPane(doc), &line, 0);
    int64_t lines = 0;
    for (auto _ : state) {
        const ListCountPass pass;
        lines = 0;
        for (int32_t cp = kBody; cp < doc->userLength; ++lines) {
            FormatLine(cp, static_cast<int32_t>(kColumn * kEmuPerPoint), &line);
            cp = std::max(line.limitCp, cp + 1);
        }
    }
    _ReleaseLineRuns(&line);
    state.counters["lines"] = double(lines);
}

void BM_QTextDocumentLayoutMegabyte(benchmark::State &state)
{
    const QString text = MegabyteOfText();
    QFont font(QStringLiteral("Nimbus Sans"));
    font.setPointSizeF(12);
    for (auto _ : state) {
        state.PauseTiming();
        QTextDocument document;
        document.setDefaultFont(font);
        document.setDocumentMargin(0);
        document.setPlainText(text);
        state.ResumeTiming();
        document.setTextWidth(kColumn);
        benchmark::DoNotOptimize(document.documentLayout()->documentSize());
    }
}

} // namespace

BENCHMARK(BM_LumaretLayoutMegabyte)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QTextDocumentLayoutMegabyte)->Unit(benchmark::kMillisecond)->Iterations(3);
