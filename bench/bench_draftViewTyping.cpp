// Typing into the text view: 1,000 characters typed one key at a time into a
// note of 5,000 paragraphs shown in a window, each key press followed by the
// window's pending update (layout, invalidation and painting of the dirty
// region), against QTextEdit showing the same text in a window of the same
// size, in the same face. Both keep undo.
#include "DraftViewWindow.h"
#include "bench_lumaretTexts.h"

#include "LBDocument.h"
#include "LBDraftView.h"
#include "document/document.h"
#include "edit/insertText.h"
#include "host/lumaret.h"
#include "panes/select.h"
#include "properties/propertyFetch.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextEdit>

#include <benchmark/benchmark.h>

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

// Words of five letters and a space.
QKeyEvent TypedKey(int i)
{
    if (i % 6 == 5)
        return QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    const int letter = i % 26;
    return QKeyEvent(QEvent::KeyPress, Qt::Key_A + letter, Qt::NoModifier, QString(QChar(u'a' + letter)));
}

void TypeInto(QWidget *widget)
{
    for (int i = 0; i < kTyped; ++i) {
        QKeyEvent press = TypedKey(i);
        QApplication::sendEvent(widget, &press);
        QApplication::processEvents();
    }
}

// The text as an engine note in the benchmark face.
LumaretDocPtr EngineNote()
{
    LumaretDocPtr note = NewLumaretDoc(kDocNote);
    const int32_t body = FirstVisibleCp(note.get());
    PropertyRecord record;
    FetchCharProps(note.get(), body, nullptr, &record);
    DocRange range{note.get(), body, body};
    const QString &text = Paragraphs();
    InsertNewText(&range, reinterpret_cast<const char16_t *>(text.utf16()), int32_t(text.size() - 1),
                  record.props.charProps, 0, false);
    SetTextFace(note.get(), QStringLiteral("DejaVu Sans"));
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
        const int32_t cp = FirstVisibleCp(doc) + TypingOffset();
        SelectCpsCore(doc, cp, cp, false, false);
        QApplication::processEvents();
        const int32_t before = doc->userLength;
        state.ResumeTiming();
        TypeInto(window.view());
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
    for (auto _ : state) {
        state.PauseTiming();
        QTextEdit edit;
        edit.setFont(QFont(QStringLiteral("DejaVu Sans"), 12));
        edit.setPlainText(Paragraphs().chopped(1));
        edit.resize(kWindowSize);
        edit.show();
        // The whole text laid out first, so no lazy layout runs while typing.
        edit.document()->documentLayout()->documentSize();
        QTextCursor cursor(edit.document());
        cursor.setPosition(TypingOffset());
        edit.setTextCursor(cursor);
        edit.setFocus();
        QApplication::processEvents();
        const int before = edit.document()->characterCount();
        state.ResumeTiming();
        TypeInto(&edit);
        state.PauseTiming();
        if (edit.document()->characterCount() != before + kTyped) {
            state.SkipWithError("QTextEdit did not take every key");
            break;
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kTyped);
}

} // namespace

BENCHMARK(BM_DraftViewTyping)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QTextEditTyping)->Unit(benchmark::kMillisecond);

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
        g_window = &window;
        benchmark::RunSpecifiedBenchmarks();
        g_window = nullptr;
        QuitLumaret();
    }
    benchmark::Shutdown();
    return 0;
}
