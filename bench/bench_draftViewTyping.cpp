// Typing into the text view: 1,000 characters typed one key at a time into a
// note of 5,000 paragraphs shown in a window, each key press followed by the
// window's pending update (layout, invalidation and painting of the dirty
// region), against QTextEdit showing the same text in a window of the same
// size, in the same face. Both keep undo.
#include "DraftViewWindow.h"
#include "benchTyping.h"
#include "bench_lumaretTexts.h"

#include "LBDocument.h"
#include "LBDraftView.h"
#include "document/document.h"
#include "host/lumaret.h"
#include "panes/select.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace DraftViewTypingBench {

namespace {

constexpr int kParagraphs = 5000;
constexpr int kTyped = 1000;
constexpr int kTypedParagraph = 3;  // the caret starts in the middle of the fourth paragraph
const QSize kWindowSize(640, 480);

// The window of the engine's view, made once: its host serves the engine.
DraftViewWindow *g_window = nullptr;

// The licence's paragraphs repeated to 5,000.
const QString &Paragraphs()
{
    static const QString text = [] {
        const QString licence = LicenceText(200000);
        const QStringList source = licence.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QString joined;
        for (int i = 0; i < kParagraphs; ++i)
            joined += source.at(i % source.size()) + QLatin1Char('\n');
        return joined;
    }();
    return text;
}

// The offset in the text where typing starts.
int TypingOffset()
{
    const QString &text = Paragraphs();
    int offset = 0;
    for (int i = 0; i < kTypedParagraph; ++i)
        offset = int(text.indexOf(QLatin1Char('\n'), offset)) + 1;
    return offset + int(text.indexOf(QLatin1Char('\n'), offset) - offset) / 2;
}

// The text as an engine note in the benchmark face.
LumaretDocPtr EngineNote()
{
    LumaretDocPtr note = NewLumaretDoc(kDocNote);
    FillBenchNote(note.get(), Paragraphs());
    return note;
}

void BM_DraftViewTyping(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        DraftViewWindow &window = *g_window;
        if (!window.show(EngineNote(), kWindowSize)) {
            state.SkipWithError("the note cannot be shown");
            break;
        }
        window.setBlinking(false);
        LumaretDoc *doc = window.document()->lumaretDoc();
        const int32_t cp = FirstVisibleCp(doc, CurrentPane(doc)) + TypingOffset();
        SelectCpsCore(doc, CurrentPane(doc), cp, cp, false, false);
        QApplication::processEvents();
        const int32_t before = doc->userLength;
        state.ResumeTiming();
        TypeWords(window.view(), kTyped);
        state.PauseTiming();
        const bool typed = doc->userLength == before + kTyped;
        window.close();
        if (!typed) {
            state.SkipWithError("the view did not take every key");
            break;
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kTyped);
}

void BM_QTextEditTyping(benchmark::State &state)
{
    TimeQTextEditTyping(state, Paragraphs(), TypingOffset(), kWindowSize, kTyped);
}

} // namespace

BENCHMARK(BM_DraftViewTyping)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QTextEditTyping)->Unit(benchmark::kMillisecond);

} // namespace DraftViewTypingBench

int main(int argc, char **argv)
{
    // The windows are drawn without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    {
        DraftViewWindow window;
        if (!FinitLumaret())
            return 1;
        DraftViewTypingBench::g_window = &window;
        benchmark::RunSpecifiedBenchmarks();
        DraftViewTypingBench::g_window = nullptr;
        QuitLumaret();
    }
    benchmark::Shutdown();
    return 0;
}
