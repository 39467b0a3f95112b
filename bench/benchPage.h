#pragma once

#include "Model/NBNotebook.h"
#include "Model/NBNotebookParts.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "Views/NBPageViewOwner.h"

#include <QRectF>

#include <memory>
#include <optional>

// A new page of the size in a new section of the notebook, both registered
// with it: the page the page-canvas benchmarks show.
inline std::shared_ptr<NBPage> AddBenchPage(const std::shared_ptr<NBNotebook> &notebook, QSizeF size)
{
    auto section = std::make_shared<NBSection>();
    section->setParent(notebook);
    notebook->children().push_back(section);
    notebook->registerElement(section);
    auto page = std::make_shared<NBPage>();
    page->setParent(section);
    section->children().push_back(page);
    notebook->registerElement(page);
    page->setSize(size);
    return page;
}

// The notebook window around a benchmark's page view, as far as the page view
// and the navigator ask it: its content area and navigator width as given, a
// window that shows, never zoomed, and does nothing when told to.
class BenchPageOwner : public NBNotebookWindow, public NBPageViewOwner
{
public:
    BenchPageOwner(const QRectF &content, double navigator) : m_content(content), m_navigator(navigator) {}

    bool isVisible() const override { return true; }
    bool isZoomed() const override { return false; }
    QRectF contentRect() const override { return m_content; }
    double navigatorWidth() const override { return m_navigator; }
    std::optional<int32_t> workbenchFunction() const override { return std::nullopt; }
    int32_t shownPageLockReason() const override { return 0; }
    NBNotebookWindow *notebookWindow() override { return this; }
    NBPageView *pageView() override { return view; }
    bool launchComplete() const override { return true; }
    void setZoom(double) override {}
    void noteRecentPageVisit(NBPage &) override {}
    void updateToolbar() override {}
    void setWindowTitle() override {}
    void deleteSelection() override {}
    void ensureNoteDomain() override {}
    void cancelNavigatorOperation() override {}
    bool isColorWellActive() const override { return false; }
    bool fileStatusShowing() const override { return false; }
    void increaseZoomBy(double) override {}
    QWidget *viewForPoint(const QPoint &) override { return nullptr; }
    QMenu *pageContextMenu() override { return nullptr; }

    NBPageView *view = nullptr;

private:
    QRectF m_content;
    double m_navigator;
};
