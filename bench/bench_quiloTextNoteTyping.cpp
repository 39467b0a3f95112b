// Typing into a text note on the page: 500 characters typed one key at a
// time into a note of 5,000 paragraphs (and, to show how time grows with the
// note's length, of 50 and 500) on a page of 100 zidir, each key press
// followed by the window's pending update (the note's height, layout,
// invalidation and painting). The peer is QTextEdit showing the same text in
// a window of the same size, in the same face. Both keep undo; both run
// offscreen.
#include "benchPage.h"
#include "benchTyping.h"
#include "bench_lumaretTexts.h"

#include "Controllers/NBPrefController.h"
#include "LBDocument.h"
#include "Model/NBEngineHost.h"
#include "Model/NBLumaretDocument.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "Model/NBTextNote.h"
#include "Views/NBNoteTextView.h"
#include "Views/NBPageView.h"
#include "Views/NBScrollView.h"
#include "Views/NBTextNoteView.h"
#include "Views/NBTextViewPlaces.h"
#include "document/document.h"
#include "host/lumaret.h"
#include "lumx/lumxKeys.h"
#include "panes/select.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace QuiloTextNoteTypingBench {

namespace {

constexpr int kNotes = 100;
constexpr int kTyped = 500;
constexpr int kTypedParagraph = 3;  // the caret starts in the middle of the fourth paragraph
const QSize kWindowSize(800, 600);

QString Paragraphs(int count)
{
    static const QStringList source =
        LicenceText(200000).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QString joined;
    for (int i = 0; i < count; ++i)
        joined += source.at(i % source.size()) + QLatin1Char('\n');
    return joined;
}

int TypingOffset(const QString &text)
{
    int offset = 0;
    for (int i = 0; i < kTypedParagraph; ++i)
        offset = int(text.indexOf(QLatin1Char('\n'), offset)) + 1;
    return offset + int(text.indexOf(QLatin1Char('\n'), offset) - offset) / 2;
}

class TextNoteMaker : public NBNoteViewMaker
{
public:
    NBNoteView *makeView(const std::shared_ptr<NBNote> &note) override
    {
        return NBTextNoteView::create(note, QPointF());
    }
};

// A page of 100 short text zidir and one long one, shown in its window.
struct TypedPage {
    QTemporaryDir home;
    TextNoteMaker maker;
    BenchPageOwner window{QRectF(QPointF(0, 0), QSizeF(kWindowSize)), 0};
    std::shared_ptr<NBNotebook> notebook = std::make_shared<NBNotebook>();
    std::shared_ptr<NBPage> page;
    std::shared_ptr<NBTextNote> typed;
    NBScrollView scrollView;
    NBPageView *pageView = nullptr;

    explicit TypedPage(int paragraphs)
    {
        SetNoteViewMaker(&maker);
        notebook->makeUndoManager();
        notebook->setWindowController(&window);
        page = AddBenchPage(notebook, QSizeF(800, 4000));
        for (int i = 0; i < kNotes - 1; ++i)
            addNote(QRectF(440 + (i % 2) * 170, 20 + (i / 2) * 60, 150, 40), QStringLiteral("Note %1").arg(i));
        typed = addNote(QRectF(20, 20, 400, 100), QStringLiteral(""));
        fill(paragraphs);
        pageView = new NBPageView(&window);
        window.view = pageView;
        scrollView.setWidget(pageView);
        scrollView.resize(kWindowSize);
        scrollView.show();
        pageView->setPage(page);
        QApplication::processEvents();
    }
    ~TypedPage()
    {
        scrollView.close();
        delete scrollView.takeWidget();
        for (const std::shared_ptr<NBNote> &note : page->notes())
            static_cast<NBTextNote *>(note.get())->setDocument(nullptr);
        SetNoteViewMaker(nullptr);
    }
    // A text note of the page with the text (empty, not null, for none).
    std::shared_ptr<NBTextNote> addNote(const QRectF &frame, const QString &text)
    {
        auto note = std::static_pointer_cast<NBTextNote>(page->createNote(QString(), kNoteTypeText));
        note->setFrame(frame);
        note->setLumx(NBTextNote::lumxFromString(text).value_or(QString()));
        return note;
    }
    // The long note's text, in the benchmark face.
    void fill(int paragraphs)
    {
        // A note whose text cannot be made gets no view: the benchmark says so.
        if (NBLumaretDocument *document = typed->instantiateDocument())
            FillBenchNote(document->lumaretDoc(), Paragraphs(paragraphs));
    }
};

void BM_TextNoteTyping(benchmark::State &state)
{
    const int paragraphs = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto shown = std::make_unique<TypedPage>(paragraphs);
        auto *view = qobject_cast<NBTextNoteView *>(shown->pageView->noteView(shown->typed.get()));
        if (!view) {
            state.SkipWithError("the note has no view");
            break;
        }
        view->becomeFirstResponder(0);
        LumaretDoc *doc = shown->typed->document()->lumaretDoc();
        const int32_t cp = FirstVisibleCp(doc, CurrentPane(doc)) + TypingOffset(Paragraphs(paragraphs));
        SelectCpsCore(doc, cp, cp, false, false);
        QApplication::processEvents();
        const int32_t before = doc->userLength;
        state.ResumeTiming();
        TypeWords(view->textView(), kTyped);
        state.PauseTiming();
        const bool took = doc->userLength == before + kTyped;
        shown.reset();
        if (!took) {
            state.SkipWithError("the note did not take every key");
            break;
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kTyped);
}

void BM_QTextEditTyping(benchmark::State &state)
{
    const QString text = Paragraphs(int(state.range(0)));
    TimeQTextEditTyping(state, text, TypingOffset(text), kWindowSize, kTyped);
}

} // namespace

BENCHMARK(BM_TextNoteTyping)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QTextEditTyping)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace QuiloTextNoteTypingBench

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    NBPrefController::sharedInstance();
    benchmark::Initialize(&argc, argv);
    NBEngineHost host;
    NBTextViewPlaces places;
    SetLumaretHost(&host);
    SetHostViews(&places);
    if (!FinitLumaret())
        return 1;
    CreateLumaretXmlDecoder();
    benchmark::RunSpecifiedBenchmarks();
    QuitLumaret();
    SetHostViews(nullptr);
    SetLumaretHost(nullptr);
    benchmark::Shutdown();
    return 0;
}
