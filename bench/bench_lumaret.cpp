// The text engine's documents and property table against their Qt peers:
// creating and destroying 1e5 empty documents of text notes (QTextDocument), and storing 1e5
// distinct character records, then finding each of them again (QTextCharFormat
// interned by a QTextDocument as text in that format is inserted; each
// character gets a paragraph of its own, because the cursor lays out its
// paragraph after every insertion, which in one long paragraph would measure
// the layout instead). Run: build/bench/bench_lumaret
#include "document/LumaretDoc.h"
#include "properties/PropertyTable.h"
#include "TestHost.h"
#include "document/document.h"
#include "host/lumaret.h"
#include "properties/property.h"

#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

namespace LumaretBench {

namespace {

constexpr int64_t kDocuments = 100000;

// Distinct records: sizes and spacings run through their ranges.
PropertyRecord CharRecord(int64_t i)
{
    PropertyRecord record;
    SetBaseProperties(kPropChar, &record);
    record.props.charProps.quarto = static_cast<int16_t>(16 + i % 7984);
    record.props.charProps.expand = static_cast<int32_t>(i / 7984);
    return record;
}

QTextCharFormat CharFormat(int64_t i)
{
    QTextCharFormat format;
    format.setFontPointSize(4 + double(i % 7984) / 4);
    format.setFontLetterSpacing(100 + double(i / 7984));
    return format;
}

// Both sides make the empty document a text note starts with: the engine's
// kind of notes (with its pane), Qt's document as constructed.
void BM_LumaretNewAndDestroyDocument(benchmark::State &state)
{
    for (auto _ : state) {
        for (int64_t i = 0; i < kDocuments; ++i) {
            LumaretDocPtr document = NewLumaretDoc(kDocNote);
            benchmark::DoNotOptimize(document.get());
        }
    }
    state.SetItemsProcessed(state.iterations() * kDocuments);
}

void BM_QTextDocumentNewAndDestroy(benchmark::State &state)
{
    for (auto _ : state) {
        for (int64_t i = 0; i < kDocuments; ++i) {
            QTextDocument document;
            benchmark::DoNotOptimize(&document);
        }
    }
    state.SetItemsProcessed(state.iterations() * kDocuments);
}

void BM_LumaretStoreDistinctRecords(benchmark::State &state)
{
    const int64_t records = state.range(0);
    for (auto _ : state) {
        LumaretDocPtr document = NewLumaretDoc(kDocClip);
        for (int64_t i = 0; i < records; ++i)
            benchmark::DoNotOptimize(IndexForProperties(document.get(), CharRecord(i)));
        // Found again, in another order so that the last-record cache never answers.
        for (int64_t i = records; i-- > 0;)
            benchmark::DoNotOptimize(IndexForProperties(document.get(), CharRecord(i)));
    }
    state.SetItemsProcessed(state.iterations() * records * 2);
}

void BM_QTextCharFormatIntern(benchmark::State &state)
{
    const int64_t records = state.range(0);
    for (auto _ : state) {
        QTextDocument document;
        document.setUndoRedoEnabled(false);  // the engine's table keeps no undo either
        QTextCursor cursor(&document);
        for (int64_t i = 0; i < records; ++i) {
            cursor.insertText(QStringLiteral("x"), CharFormat(i));
            cursor.insertBlock();
        }
        for (int64_t i = records; i-- > 0;) {
            cursor.insertText(QStringLiteral("x"), CharFormat(i));
            cursor.insertBlock();
        }
        benchmark::DoNotOptimize(document.characterCount());
    }
    state.SetItemsProcessed(state.iterations() * records * 2);
}

} // namespace

BENCHMARK(BM_LumaretNewAndDestroyDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QTextDocumentNewAndDestroy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LumaretStoreDistinctRecords)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QTextCharFormatIntern)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace LumaretBench

int main(int argc, char **argv)
{
    // QTextDocument needs the GUI application for its fonts; no window is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    TestHost host;
    SetLumaretHost(&host);
    // Notes take their defaults from the preferences document the launch makes.
    if (!FinitLumaret())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QuitLumaret();
    SetLumaretHost(nullptr);
    return 0;
}
