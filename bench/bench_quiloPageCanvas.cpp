// The page canvas with a page of 1,000 zidir, each a box with a line of text:
// drawing one screenful, and scrolling down through the page one step per
// frame (each frame repaints what the scroll uncovered). The peer is a
// QGraphicsView showing the same boxes as items of a scene, drawn by the
// same code, in a window of the same size. Both run offscreen, each the
// active window while it is measured.
//
// The work is the same on both sides: an item covers what its note view
// covers (the note with its casing), so an exposed area asks both for the
// same boxes, which the counter "boxes/frame" shows; both draw into their
// window's backing store, an image; the glyphs both draw are cached before
// either runs. The first screenful a window draws ("first frame us", cold:
// its views draw for the first time) is reported apart from the warm frames
// that are timed.

#include "benchPage.h"

#include "Controllers/NBPrefController.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "Views/NBNoteView.h"
#include "Views/NBPageView.h"
#include "Views/NBScrollView.h"
#include "bwLog.h"

#include <QApplication>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace QuiloPageCanvasBench {

namespace {

constexpr int kNotes = 1000;
constexpr int kColumns = 4;
constexpr QSizeF kBoxSize(150, 60);
constexpr double kSpacing = 30;
constexpr QSize kWindowSize(800, 600);
constexpr int kScrollStep = 40;

// Where box i lies on the page.
QRectF BoxFrame(int i)
{
    return QRectF(QPointF(kSpacing + (i % kColumns) * (kBoxSize.width() + kSpacing),
                          kSpacing + (i / kColumns) * (kBoxSize.height() + kSpacing)),
                  kBoxSize);
}

QString BoxText(int i)
{
    return QStringLiteral("Note %1: a line of text").arg(i);
}

// How both sides draw a box.
void DrawBox(QPainter &painter, const QRectF &box, const QString &text)
{
    painter.fillRect(box, QColor(255, 250, 220));
    painter.setPen(QColor(90, 90, 90));
    painter.drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
    painter.drawText(box.adjusted(6, 4, -6, -4), Qt::AlignLeft | Qt::AlignTop, text);
}

// Boxes drawn since the last reset, by either side.
int g_boxesDrawn = 0;

class BoxNoteView : public NBNoteView
{
public:
    BoxNoteView(const std::shared_ptr<NBNote> &note, QString text) : NBNoteView(note), m_text(std::move(text)) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        ++g_boxesDrawn;
        QPainter painter(this);
        painter.scale(zoom(), zoom());
        DrawBox(painter, note()->frame().translated(-frame().topLeft()), m_text);
    }

private:
    QString m_text;
};

class BoxMaker : public NBNoteViewMaker
{
public:
    NBNoteView *makeView(const std::shared_ptr<NBNote> &note) override
    {
        return new BoxNoteView(note, BoxText(int(note->frame().y() / (kBoxSize.height() + kSpacing)) * kColumns +
                                             int(note->frame().x() / (kBoxSize.width() + kSpacing))));
    }
};

// A box within the bounds its note view covers.
class BoxItem : public QGraphicsItem
{
public:
    BoxItem(const QRectF &box, const QRectF &bounds, QString text)
        : m_box(box), m_bounds(bounds), m_text(std::move(text))
    {
    }
    QRectF boundingRect() const override { return m_bounds; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        ++g_boxesDrawn;
        DrawBox(*painter, m_box, m_text);
    }

private:
    QRectF m_box;
    QRectF m_bounds;
    QString m_text;
};

// A window of each kind showing the page.
struct Canvases {
    QTemporaryDir home;
    BoxMaker maker;
    std::shared_ptr<NBNotebook> notebook = std::make_shared<NBNotebook>();
    std::shared_ptr<NBPage> page;
    NBScrollView pageWindow;
    NBPageView *pageView = nullptr;
    QGraphicsScene scene;
    QGraphicsView sceneWindow;

    Canvases()
    {
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
        NBPrefController::sharedInstance();
        SetNoteViewMaker(&maker);
        page = AddBenchPage(notebook, QSizeF(800, 600));
        std::vector<std::shared_ptr<NBNote>> notes;
        for (int i = 0; i < kNotes; ++i) {
            notes.push_back(page->createNote(QString(), kNoteTypeText));
            notes.back()->setFrame(BoxFrame(i));
        }
        pageView = new NBPageView(nullptr);
        pageWindow.setWidget(pageView);
        pageView->setPage(page);
        for (int i = 0; i < kNotes; ++i) {
            const NBNoteView *view = pageView->noteView(notes[size_t(i)].get());
            scene.addItem(new BoxItem(BoxFrame(i), view ? view->frame() : BoxFrame(i), BoxText(i)));
        }
        sceneWindow.setScene(&scene);
        sceneWindow.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // As large as the page view (the page and the room below it), so that
        // both windows scroll over the same range.
        scene.setSceneRect(QRectF(QPointF(0, 0), pageView->size()));
        for (QAbstractScrollArea *window : {static_cast<QAbstractScrollArea *>(&pageWindow),
                                            static_cast<QAbstractScrollArea *>(&sceneWindow)}) {
            window->setFrameShape(QFrame::NoFrame);
            window->resize(kWindowSize);
            window->show();
        }
        QApplication::processEvents();
        if (pageView->findChildren<NBNoteView *>().size() != kNotes)
            LogString("bench_quilo_ui: the page shows %d zidir", int(pageView->findChildren<NBNoteView *>().size()));
        if (pageWindow.viewport()->size() != sceneWindow.viewport()->size())
            LogString("bench_quilo_ui: the windows show %dx%d and %dx%d pixels", pageWindow.viewport()->width(),
                      pageWindow.viewport()->height(), sceneWindow.viewport()->width(),
                      sceneWindow.viewport()->height());
        CacheGlyphs();
    }

    // Draws every box's text once, so that neither side pays for the glyphs.
    static void CacheGlyphs()
    {
        QImage scratch(kBoxSize.toSize(), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&scratch);
        for (int i = 0; i < kNotes; ++i)
            DrawBox(painter, QRectF(QPointF(0, 0), kBoxSize), BoxText(i));
    }
    ~Canvases() { SetNoteViewMaker(nullptr); }
};

Canvases &TheCanvases()
{
    static Canvases *const canvases = new Canvases;
    return *canvases;
}

double BoxesPerFrame(const benchmark::State &state)
{
    return double(g_boxesDrawn) / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

double Microseconds(std::chrono::steady_clock::duration span)
{
    return std::chrono::duration<double, std::micro>(span).count();
}

// The window a benchmark draws in is the active one, as is the window a
// person scrolls: every painter a widget begins asks its palette, which asks
// whether the widget's window is active, the long way round when it is not.
void Activate(QAbstractScrollArea &window)
{
    window.activateWindow();
    QApplication::processEvents();
    if (QApplication::activeWindow() != &window)
        LogString("bench_quilo_ui: the window drawn in is not the active one");
}

// One warm screenful, out of line so that a profiler counts the
// instructions of a frame (valgrind --tool=callgrind
// --toggle-collect='*DrawOneScreenful*').
[[gnu::noinline]] void DrawOneScreenful(QWidget &view)
{
    view.repaint();
}

// The view showing the page (the page view; the graphics view's viewport)
// draws what shows of it again into the window's backing store, as on screen
// when the window is uncovered (QWidget::render would add a walk of every
// child widget that painting on screen does not make). The first frame of a
// window is drawn once, before its first timed run.
void DrawScreenful(benchmark::State &state, QAbstractScrollArea &window, QWidget &view,
                   std::optional<double> &firstFrame)
{
    Activate(window);
    window.verticalScrollBar()->setValue(window.verticalScrollBar()->maximum() / 2);
    if (!firstFrame) {
        const auto start = std::chrono::steady_clock::now();
        view.repaint();
        firstFrame = Microseconds(std::chrono::steady_clock::now() - start);
    }
    QApplication::processEvents();
    g_boxesDrawn = 0;
    for (auto _ : state)
        DrawOneScreenful(view);
    state.counters["boxes/frame"] = BoxesPerFrame(state);
    state.counters["first frame us"] = *firstFrame;
}

// One frame a step further down; back to the top at the end. Kept out of
// line so that a profiler can count the instructions of one frame
// (valgrind --tool=callgrind --toggle-collect='*ScrollOneStep*').
[[gnu::noinline]] void ScrollOneStep(QScrollBar &scroller)
{
    scroller.setValue(scroller.value() + kScrollStep >= scroller.maximum() ? 0 : scroller.value() + kScrollStep);
    // The window repaints what the scroll uncovered, as on screen.
    QApplication::processEvents();
}

void Scroll(benchmark::State &state, QAbstractScrollArea &window)
{
    Activate(window);
    QScrollBar *scroller = window.verticalScrollBar();
    scroller->setValue(0);
    QApplication::processEvents();
    g_boxesDrawn = 0;
    for (auto _ : state)
        ScrollOneStep(*scroller);
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["boxes/frame"] = BoxesPerFrame(state);
}

void BM_PageViewScreenful(benchmark::State &state)
{
    static std::optional<double> firstFrame;
    DrawScreenful(state, TheCanvases().pageWindow, *TheCanvases().pageView, firstFrame);
}
void BM_GraphicsViewScreenful(benchmark::State &state)
{
    static std::optional<double> firstFrame;
    DrawScreenful(state, TheCanvases().sceneWindow, *TheCanvases().sceneWindow.viewport(), firstFrame);
}
void BM_PageViewScroll(benchmark::State &state)
{
    Scroll(state, TheCanvases().pageWindow);
}
void BM_GraphicsViewScroll(benchmark::State &state)
{
    Scroll(state, TheCanvases().sceneWindow);
}

} // namespace

BENCHMARK(BM_PageViewScreenful)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GraphicsViewScreenful)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PageViewScroll)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GraphicsViewScroll)->Unit(benchmark::kMicrosecond);

} // namespace QuiloPageCanvasBench

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
