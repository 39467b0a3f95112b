// The page canvas with a page of 1,000 zidir, each a box with a line of text:
// drawing one screenful, and scrolling down through the page one step per
// frame (each frame repaints what the scroll uncovered). The peer is a
// QGraphicsView showing the same boxes as items of a scene, drawn by the
// same code, in a window of the same size. Both run offscreen.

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

#include <cstdlib>
#include <memory>
#include <vector>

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

class BoxNoteView : public NBNoteView
{
public:
    BoxNoteView(const std::shared_ptr<NBNote> &note, QString text) : NBNoteView(note), m_text(std::move(text)) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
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

class BoxItem : public QGraphicsItem
{
public:
    BoxItem(const QRectF &box, QString text) : m_box(box), m_text(std::move(text)) {}
    QRectF boundingRect() const override { return m_box; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        DrawBox(*painter, m_box, m_text);
    }

private:
    QRectF m_box;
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
        for (int i = 0; i < kNotes; ++i) {
            page->createNote(QString(), kNoteTypeText)->setFrame(BoxFrame(i));
            scene.addItem(new BoxItem(BoxFrame(i), BoxText(i)));
        }
        pageView = new NBPageView(nullptr);
        pageWindow.setWidget(pageView);
        pageView->setPage(page);
        sceneWindow.setScene(&scene);
        sceneWindow.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        scene.setSceneRect(QRectF(QPointF(0, 0), page->size()));
        for (QAbstractScrollArea *window : {static_cast<QAbstractScrollArea *>(&pageWindow),
                                            static_cast<QAbstractScrollArea *>(&sceneWindow)}) {
            window->setFrameShape(QFrame::NoFrame);
            window->resize(kWindowSize);
            window->show();
        }
        QApplication::processEvents();
        if (pageView->findChildren<NBNoteView *>().size() != kNotes)
            LogString("bench_quilo_ui: the page shows %d zidir", int(pageView->findChildren<NBNoteView *>().size()));
    }
    ~Canvases() { SetNoteViewMaker(nullptr); }
};

Canvases &TheCanvases()
{
    static Canvases *const canvases = new Canvases;
    return *canvases;
}

void DrawScreenful(benchmark::State &state, QAbstractScrollArea &window)
{
    QImage screen(kWindowSize, QImage::Format_ARGB32_Premultiplied);
    window.verticalScrollBar()->setValue(window.verticalScrollBar()->maximum() / 2);
    for (auto _ : state) {
        window.viewport()->render(&screen);
        benchmark::DoNotOptimize(screen.bits());
    }
}

// One frame a step further down; back to the top at the end.
void Scroll(benchmark::State &state, QAbstractScrollArea &window)
{
    QScrollBar *scroller = window.verticalScrollBar();
    scroller->setValue(0);
    QApplication::processEvents();
    for (auto _ : state) {
        scroller->setValue(scroller->value() + kScrollStep >= scroller->maximum() ? 0 : scroller->value() + kScrollStep);
        // The window repaints what the scroll uncovered, as on screen.
        QApplication::processEvents();
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_PageViewScreenful(benchmark::State &state)
{
    DrawScreenful(state, TheCanvases().pageWindow);
}
void BM_GraphicsViewScreenful(benchmark::State &state)
{
    DrawScreenful(state, TheCanvases().sceneWindow);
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

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
