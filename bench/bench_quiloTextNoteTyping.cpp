// Typing into a text note on the page, each key press followed by the
// window's pending update (the note's height, layout, invalidation and
// painting), beside QTextEdit showing the same text in a window of the same
// size, in the same face. Both keep undo; both run offscreen.
// - 500 characters typed one key at a time into a note of 5,000 paragraphs
//   (and, to show how time grows with the note's length, of 50 and 500) on a
//   page of 100 zidir of a notebook without a file;
// - 500 characters typed at the end of a note of 10 KB, 300 KB, 1 MB and
//   5 MB in a notebook with its own container file, whose text was stored
//   and committed first, as after a paste and a pause: what each key costs
//   while the notebook writes what changes, until the save after the pause.
//   The note's background scans (links, spelling) wait for a pause in
//   typing, so none runs between these keys.
//   The page follows the caret; the notes of 1 and 5 MB are taller than a
//   note may be, so their end lies below the note's frame and is not drawn,
//   as in the program (300 KB is about the longest text whose end shows).
#include "benchPage.h"
#include "benchTyping.h"
#include "bench_lumaretTexts.h"

#include "BWKernel.h"
#include "BWPreferences.h"
#include "Controllers/NBNotebookManager.h"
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
#include <QDateTime>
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

// A notebook with a container file of its own in a temporary folder, open
// until the end: it writes its elements as they change and commits them when
// saved.
struct NotebookFile {
    QTemporaryDir folder;
    BWPreferences preferences;
    NBNotebookManager manager{preferences};
    std::shared_ptr<NBNotebook> notebook =
        manager.createNotebookFile(folder.filePath(QStringLiteral("Typing.HFquilo3")), kNotebookTypeUser);

    // Open in the manager, as the program adds a notebook it makes: the text
    // zidir' data references find their notebook through it.
    NotebookFile()
    {
        if (notebook)
            manager.addNotebook(notebook);
    }
    ~NotebookFile()
    {
        if (notebook)
            manager.closeNotebook(notebook.get(), false);
    }
};

// A page of 100 short text zidir and one long one of the notebook, shown in
// its window.
struct TypedPage {
    TextNoteMaker maker;
    BenchPageOwner window{QRectF(QPointF(0, 0), QSizeF(kWindowSize)), 0};
    std::shared_ptr<NBNotebook> notebook;
    std::shared_ptr<NBPage> page;
    std::shared_ptr<NBTextNote> typed;
    NBScrollView scrollView;
    NBPageView *pageView = nullptr;
    NBTextNoteView *typedView = nullptr;

    TypedPage(std::shared_ptr<NBNotebook> shown, const QString &text) : notebook(std::move(shown))
    {
        SetNoteViewMaker(&maker);
        notebook->makeUndoManager();
        notebook->setWindowController(&window);
        page = AddBenchPage(notebook, QSizeF(800, 4000));
        for (int i = 0; i < kNotes - 1; ++i)
            addNote(QRectF(440 + (i % 2) * 170, 20 + (i / 2) * 60, 150, 40), QStringLiteral("Note %1").arg(i));
        typed = addNote(QRectF(20, 20, 400, 100), QStringLiteral(""));
        fill(text);
        pageView = new NBPageView(&window);
        window.view = pageView;
        scrollView.setWidget(pageView);
        scrollView.resize(kWindowSize);
        scrollView.show();
        pageView->setPage(page);
        QApplication::processEvents();
        typedView = qobject_cast<NBTextNoteView *>(pageView->noteView(typed.get()));
    }
    ~TypedPage()
    {
        scrollView.close();
        delete scrollView.takeWidget();
        for (const std::shared_ptr<NBNote> &note : page->notes())
            static_cast<NBTextNote *>(note.get())->setDocument(nullptr);
        notebook->setWindowController(nullptr);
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
    void fill(const QString &text)
    {
        // A note whose text cannot be made gets no view: the benchmark says so.
        if (NBLumaretDocument *document = typed->instantiateDocument())
            FillBenchNote(document->lumaretDoc(), text);
    }
    // The caret at the cp, the note's view taking the keys.
    void placeCaret(int32_t cp)
    {
        typedView->becomeFirstResponder(0);
        LumaretDoc *doc = typed->document()->lumaretDoc();
        SelectCpsCore(doc, CurrentPane(doc), cp, cp, false, false);
        typedView->ensureSelectionVisible();
        QApplication::processEvents();
    }
    // Types the keys into the note; whether it took every one.
    bool typeKeys(int count)
    {
        const int32_t before = typed->document()->userLength();
        TypeWords(typedView->textView(), count);
        return typed->document()->userLength() == before + count;
    }
};

void BM_TextNoteTyping(benchmark::State &state)
{
    const int paragraphs = int(state.range(0));
    const QString text = Paragraphs(paragraphs);
    for (auto _ : state) {
        state.PauseTiming();
        auto shown = std::make_unique<TypedPage>(std::make_shared<NBNotebook>(), text);
        if (!shown->typedView) {
            state.SkipWithError("the note has no view");
            break;
        }
        LumaretDoc *doc = shown->typed->document()->lumaretDoc();
        shown->placeCaret(FirstVisibleCp(doc, CurrentPane(doc)) + TypingOffset(text));
        state.ResumeTiming();
        const bool took = shown->typeKeys(kTyped);
        state.PauseTiming();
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

// The long note of a notebook file, its text written and committed, then
// typed at its end; each iteration types on where the last one stopped.
void BM_StoredNoteTypingAtEnd(benchmark::State &state)
{
    NotebookFile file;
    if (!file.notebook) {
        state.SkipWithError("the notebook file can't be made");
        return;
    }
    TypedPage shown(file.notebook, LicenceText(int32_t(state.range(0))));
    if (!shown.typedView) {
        state.SkipWithError("the note has no view");
        return;
    }
    // Stored and committed as a pause after the paste leaves it.
    shown.typed->updateText(0, nullptr);
    shown.typed->ensureChangesAreSaved();
    if (!file.notebook->save(uint64_t(QDateTime::currentSecsSinceEpoch()))) {
        state.SkipWithError("the notebook can't be saved");
        return;
    }
    // Before the text's final paragraph mark.
    shown.placeCaret(shown.typed->document()->userLength() - 1);
    for (auto _ : state) {
        if (!shown.typeKeys(kTyped)) {
            state.SkipWithError("the note did not take every key");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kTyped);
}

void BM_QTextEditTypingAtEnd(benchmark::State &state)
{
    const QString text = LicenceText(int32_t(state.range(0)));
    TimeQTextEditTyping(state, text, int(text.size()) - 1, kWindowSize, kTyped);
}

} // namespace

BENCHMARK(BM_TextNoteTyping)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QTextEditTyping)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
// The notebook writes on its own thread: the whole process's time counts.
BENCHMARK(BM_StoredNoteTypingAtEnd)
    ->Arg(10'000)->Arg(300'000)->Arg(1'000'000)->Arg(5'000'000)
    ->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QTextEditTypingAtEnd)
    ->Arg(10'000)->Arg(300'000)->Arg(1'000'000)->Arg(5'000'000)
    ->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

} // namespace QuiloTextNoteTypingBench

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // Sections record the version of the program that wrote them.
    g_appVersionString = QStringLiteral(QUILO_VERSION);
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
