// Laying out a megabyte of text: the paragraphs of a licence text repeated to
// 1,000,000 units, in a 500-point column, by the engine's line formatter (line
// metrics only, as the draft layout measures them) and by QTextDocument's
// layout of the same text at the same width, both in Nimbus Sans 12 pt.
#include "BWArrayCP.h"
#include "document/LumaretDoc.h"
#include "document/document.h"
#include "edit/replaceRange.h"
#include "layout/formatLine.h"
#include "lists/listMarker.h"
#include "panes/display.h"
#include "properties/fontNames.h"
#include "properties/propertyFetch.h"
#include "properties/property.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QTextDocument>

#include <benchmark/benchmark.h>

namespace {

constexpr int32_t kUnits = 1000000;
constexpr int32_t kBody = 14;  // the first cp after a new document's chapter knot
constexpr double kColumn = 500;

QString MegabyteOfText()
{
    QFile licence(QStringLiteral("/usr/share/common-licenses/GPL-3"));
    QString source = licence.open(QIODevice::ReadOnly) ? QString::fromUtf8(licence.readAll())
                                                       : QStringLiteral("Lorem ipsum dolor sit amet. ");
    source.replace(QStringLiteral("\n\n"), QStringLiteral("\u2029")).replace(QLatin1Char('\n'), QLatin1Char(' '));
    source.replace(QChar(0x2029), QLatin1Char('\n'));
    QString text;
    while (text.size() < kUnits)
        text += source;
    text.truncate(kUnits - 1);
    text += QLatin1Char('\n');
    return text;
}

void BM_LumaretLayoutMegabyte(benchmark::State &state)
{
    LumaretDocPtr document = NewLumaretDoc(kDocClip);
    LumaretDoc *doc = document.get();
    ReplaceRangeSimpleWithString({doc, kBody, kBody}, nullptr, MegabyteOfText());
    PropertyRecord record;
    DocRange range{doc, kBody, kBody};
    FetchCharProps(doc, kBody, &range, &record);
    record.props.charProps.fontIndex = static_cast<uint16_t>(IndexOfFont(QStringLiteral("Nimbus Sans")));
    record.props.charProps.quarto = 48;
    // Every character run takes the face (the text has one run per paragraph at most).
    const uint32_t index = IndexForProperties(doc, record);
    for (uint64_t run = 0; run < doc->charRuns->count(); ++run)
        doc->charRuns->replaceEntryAtIndex(run, &index);
    doc->charCacheIndex = ~0u;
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
