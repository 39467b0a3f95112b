// The navigator of a notebook of 200 sections of 200 pages each, all open
// (40,200 tabs): laying every tab out, rebuilding the list, and drawing one
// frame of a 250 x 800 window scrolled to the middle, in both looks, once as
// it stands and once after a resize (which lays every tab out again before
// drawing). The peer is a QTreeView of the same 200 x 200 names, expanded, in
// a window of the same size: its item layout and its frame. Both run offscreen.

#include "benchPage.h"

#include "Controllers/NBPrefController.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "Views/NBNavigationBar.h"
#include "Views/NBPageView.h"

#include <QApplication>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <memory>

namespace QuiloNavigatorBench {

namespace {

constexpr int kSections = 200;
constexpr int kPagesPerSection = 200;
constexpr QSize kWindowSize(250, 800);

struct Navigators {
    QTemporaryDir home;
    std::shared_ptr<NBNotebook> notebook = std::make_shared<NBNotebook>();
    // The navigator sits in the window's navigator column.
    BenchPageOwner owner{QRectF(), kWindowSize.width()};
    std::unique_ptr<NBPageView> pageView;
    NBLeftScrollView window;
    Q4NavigationView *navigator = new Q4NavigationView;
    QStandardItemModel model;
    QTreeView tree;

    Navigators()
    {
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
        NBPrefController::sharedInstance();
        notebook->setName(QStringLiteral("Large notebook"));
        std::shared_ptr<NBPage> middle;
        for (int s = 0; s < kSections; ++s) {
            auto section = std::make_shared<NBSection>();
            section->setName(QStringLiteral("Section %1").arg(s));
            section->setColorIndex(s % 8);
            section->setParent(notebook);
            notebook->children().push_back(section);
            notebook->registerElement(section);
            auto *sectionItem = new QStandardItem(section->name());
            for (int p = 0; p < kPagesPerSection; ++p) {
                auto page = std::make_shared<NBPage>();
                page->setName(QStringLiteral("Page %1 of section %2").arg(p).arg(s));
                page->setParent(section);
                section->children().push_back(page);
                notebook->registerElement(page);
                sectionItem->appendRow(new QStandardItem(page->name()));
                if (s == kSections / 2 && p == kPagesPerSection / 2)
                    middle = page;
            }
            model.appendRow(sectionItem);
        }
        notebook->setWindowController(&owner);
        pageView = std::make_unique<NBPageView>(&owner);
        owner.view = pageView.get();
        pageView->setPage(middle);

        window.setWidget(navigator);
        window.retile();
        navigator->setNotebook(notebook.get());
        tree.setModel(&model);
        tree.setHeaderHidden(true);
        tree.setUniformRowHeights(true);
        tree.expandAll();
        for (QAbstractScrollArea *view : {static_cast<QAbstractScrollArea *>(&window),
                                          static_cast<QAbstractScrollArea *>(&tree)}) {
            view->resize(kWindowSize);
            view->show();
        }
        navigator->updateNavigator(true, true);
        QApplication::processEvents();
        navigator->ensurePageIsVisible();
        tree.scrollTo(model.index(kPagesPerSection / 2, 0, model.index(kSections / 2, 0)),
                      QAbstractItemView::PositionAtCenter);
        QApplication::processEvents();
    }
};

Navigators &TheNavigators()
{
    static Navigators *const navigators = new Navigators;
    return *navigators;
}

void SetLook(bool serious)
{
    NBPrefController::sharedInstance().setSeriousLook(serious);
    TheNavigators().navigator->updateNavigator(false, true);
    QApplication::processEvents();
}

void BM_NavigatorLayout(benchmark::State &state)
{
    Q4NavigationView &navigator = *TheNavigators().navigator;
    for (auto _ : state)
        navigator.layoutTabs();
    state.counters["tabs"] = double(navigator.elements().size());
}

void BM_NavigatorRebuild(benchmark::State &state)
{
    Q4NavigationView &navigator = *TheNavigators().navigator;
    for (auto _ : state)
        navigator.updateNavigator(true, true);
}

void BM_TreeViewLayout(benchmark::State &state)
{
    QTreeView &tree = TheNavigators().tree;
    for (auto _ : state)
        tree.doItemsLayout();
}

// One frame of the window; with resize, the width changes by a point first,
// so that the navigator lays every tab out again as it draws.
void DrawFrame(benchmark::State &state, QAbstractScrollArea &window, bool resize)
{
    QWidget *content = window.viewport();
    QImage screen(kWindowSize, QImage::Format_ARGB32_Premultiplied);
    bool wider = false;
    for (auto _ : state) {
        if (resize) {
            wider = !wider;
            window.resize(kWindowSize + QSize(wider ? 1 : 0, 0));
            QApplication::processEvents();
        }
        content->render(&screen);
        benchmark::DoNotOptimize(screen.bits());
    }
}

void BM_NavigatorFrame(benchmark::State &state)
{
    SetLook(state.range(0) == 1);
    DrawFrame(state, TheNavigators().window, false);
    state.SetLabel(state.range(0) == 1 ? "plain look" : "coloured look");
}

void BM_NavigatorFrameAfterResize(benchmark::State &state)
{
    SetLook(state.range(0) == 1);
    DrawFrame(state, TheNavigators().window, true);
    state.SetLabel(state.range(0) == 1 ? "plain look" : "coloured look");
}

void BM_TreeViewFrame(benchmark::State &state)
{
    DrawFrame(state, TheNavigators().tree, false);
}

void BM_TreeViewFrameAfterResize(benchmark::State &state)
{
    DrawFrame(state, TheNavigators().tree, true);
}

} // namespace

BENCHMARK(BM_NavigatorLayout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NavigatorRebuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeViewLayout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NavigatorFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeViewFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NavigatorFrameAfterResize)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeViewFrameAfterResize)->Unit(benchmark::kMillisecond);

} // namespace QuiloNavigatorBench
