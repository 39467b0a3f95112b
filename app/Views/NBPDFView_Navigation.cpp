/*
 * Moves the view between pages and zooms, and keeps the reading position in the note. Modes that
 * show one page or pair turn pages through m_soloPage and a repaint, while continuous modes move
 * the scroll bars of the enclosing scroll area. Both kinds of move end in saveScrollPosition(),
 * which writes the position after a delay; scrollToPrevPosition() is the way back from the stored
 * value. Zoom changes go through zoomTo(), which lays the pages out again before it stores
 * anything. Restores and jumps that come before the layout retry themselves a limited number of
 * times.
 */
#include "Views/NBPDFView.h"

#include "Model/NBNotebook.h"
#include "Model/NBPDFNote.h"
#include "NotificationCenter.h"
#include "Views/NBPageView.h"
#include "Views/NBZoomSteps.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>

namespace {

// A run of scrolling saves the position once, this long after its last step.
constexpr int kSaveScrollDelay = 500;
// Retries of a restore or a jump that found the pages not yet laid out.
constexpr int kRetryDelay = 100;
constexpr uint64_t kMaxScrollRetries = 6;
constexpr uint64_t kMaxJumpRetries = 3;
// A jump scrolls when the selection's start lies within this share of the
// visible area's edge.
constexpr double kJumpEdgeShare = 0.1;
constexpr double kJumpTargetSize = 32;

} // namespace

// The scroll area is the parent of the parent, since QScrollArea puts its widget inside a
// viewport. Null when the view sits anywhere else, and the callers then skip scrolling.
QScrollArea *NBPDFView::scrollView() const
{
    QWidget *viewport = parentWidget();
    auto *scrollView = viewport ? qobject_cast<QScrollArea *>(viewport->parentWidget()) : nullptr;
    return scrollView && scrollView->widget() == this ? scrollView : nullptr;
}

QRectF NBPDFView::visibleRect() const
{
    const QScrollArea *scrollView = this->scrollView();
    if (!scrollView)
        return QRectF();
    // Scrolling moves this widget to negative coordinates within the viewport: 200 pixels down
    // means y() is -200, so the visible part starts at 200.
    return QRectF(QPointF(-x(), -y()), QSizeF(scrollView->viewport()->size())).intersected(QRectF(rect()));
}

bool NBPDFView::canScroll() const
{
    const QWidget *superview = parentWidget();
    if (!superview)
        return false;
    // A view exactly as large as its parent in one direction already counts.
    return std::floor(width()) >= std::floor(superview->width()) ||
           std::floor(height()) >= std::floor(superview->height());
}

void NBPDFView::scrollPoint(const QPointF &point)
{
    // QScrollBar limits a value to its range, so callers may pass points slightly outside it.
    if (QScrollArea *scrollView = this->scrollView()) {
        scrollView->horizontalScrollBar()->setValue(int(std::lround(point.x())));
        scrollView->verticalScrollBar()->setValue(int(std::lround(point.y())));
    }
}

void NBPDFView::saveScrollPosition()
{
    if (pageCount() == 0)
        return;
    // Each call drops the pending one and waits anew. Steps 100 ms apart thus lead to one save,
    // 500 ms after the last, and the position is worked out then, not now.
    cancelDelayedCalls();
    callLater(kSaveScrollDelay, [this] { saveScrollPositionCore(); });
}

void NBPDFView::saveScrollPositionCore()
{
    const uint64_t index = currentPageIndex();
    // Without a page at the top the position would name none: the stored one stays.
    if (index >= pageCount())
        return;
    // Stored as the page number from 1 and the distance below the page's top in unscaled points,
    // so it survives a change of zoom. At zoom 2, with page index 2 starting at 1000 and the
    // visible part at 1300, this is (3, 150).
    QPointF position(double(index) + 1, (visibleRect().y() - m_pagesInfo[index].pageRect.y()) / m_effectiveZoom);
    // A view that starts above the page's top is stored as at the top. On the first page this
    // gives (0, 0), for which scrollToPrevPosition() scrolls nowhere.
    if (position.y() <= 0) {
        position.setY(0);
        if (index == 0)
            position.setX(0);
    }
    // An unchanged position causes neither a save nor a notification.
    if (!m_note || m_note->scrollPosition() == position)
        return;
    m_note->setScrollPosition(position);
    saveNote();
    platform::Center().postNotification(QStringLiteral("hfquilo.pdfScroll"), this);
}

void NBPDFView::scrollToPrevPosition(const QPointF &position)
{
    // Comes before the checks, so that the view appears even when the position names no page.
    show();
    const auto index = int64_t(position.x()) - 1;
    if (index < 0 || uint64_t(index) >= pageCount())
        return;
    // A view waiting hidden for its position is laid out for the scroll
    // view it is shown in, which does not paint it before.
    if (m_layoutSize.width() <= 0 && scrollView() && scrollView()->isVisible())
        layoutPages();
    // Still no size after the attempt above: up to six more tries, 100 ms apart. Without a size
    // the page rects cannot be trusted as scroll targets.
    if (m_layoutSize.width() <= 0) {
        if (m_scrollRetryCount < kMaxScrollRetries) {
            ++m_scrollRetryCount;
            callLater(kRetryDelay, [this, position] { scrollToPrevPosition(position); });
        }
        return;
    }
    switch (m_effectiveMode) {
    case PDFDisplayMode::twoUp:
        // Clearing the lowest bit gives the left page of the pair: index 5 becomes 4.
        m_soloPage = uint64_t(index) & ~uint64_t(1);
        scrollPoint(QPointF(0, 0));
        update();
        break;
    case PDFDisplayMode::singlePage:
        m_soloPage = uint64_t(index);
        scrollPoint(QPointF(0, 0));
        update();
        break;
    default: {
        const QRectF &page = m_pagesInfo[size_t(index)].pageRect;
        // Reverses the stored form with the present zoom and rect: (3, 150) at zoom 1 with the
        // page at 504 scrolls to 654.
        scrollPoint(QPointF(page.x() - 1, position.y() * m_effectiveZoom + page.y()));
        break;
    }
    }
}

// Unlike scrollToPrevPosition(), this also schedules a save of the new position. An index past the
// end is ignored.
void NBPDFView::scrollToPage(uint64_t index)
{
    if (index >= pageCount())
        return;
    QPointF point(0, 0);
    switch (m_effectiveMode) {
    case PDFDisplayMode::twoUp:
        m_soloPage = index & ~uint64_t(1);
        update();
        break;
    case PDFDisplayMode::singlePage:
        m_soloPage = index;
        update();
        break;
    default:
        point = m_pagesInfo[index].pageRect.topLeft() - QPointF(1, 1);
        break;
    }
    scrollPoint(point);
    saveScrollPosition();
}

// Does not check the index or schedule a save; moveToNextPage() and moveToPreviousPage() do both.
void NBPDFView::moveToContinuousPage(uint64_t index)
{
    scrollPoint(m_pagesInfo[index].pageRect.topLeft() - QPointF(1, 1));
}

void NBPDFView::moveToNextPage()
{
    const uint64_t index = currentPageIndex();
    if (index == kPDFNotFound)
        return;
    const uint64_t step = showsOnePageColumn() ? 1 : 2;
    if (!showsContinuousPages()) {
        if (index + step < pageCount()) {
            m_soloPage = index + step;
            update();
        }
        saveScrollPosition();
        return;
    }
    const double visibleBottom = visibleRect().bottom();
    for (uint64_t page = index; page < pageCount(); ++page) {
        if (m_pagesInfo[page].pageRect.bottom() > visibleBottom) {
            // The first page that reaches below the visible part comes to the top. If pages 2 and
            // 3 fit and 4 is cut off, 4 is the target. If the current page itself is cut off,
            // aligning it again would not advance, so the next row is taken.
            const uint64_t target = page == index ? index + step : page;
            if (target < pageCount())
                moveToContinuousPage(target);
            break;
        }
    }
    saveScrollPosition();
}

void NBPDFView::moveToPreviousPage()
{
    const uint64_t index = currentPageIndex();
    if (index == kPDFNotFound)
        return;
    // Signed, because the walk below may step past zero: from 1 by 2 it reaches -1, and then the
    // view stays put.
    const auto step = int64_t(showsOnePageColumn() ? 1 : 2);
    if (!showsContinuousPages()) {
        if (index >= uint64_t(step)) {
            m_soloPage = index - uint64_t(step);
            update();
        }
        saveScrollPosition();
        return;
    }
    const double visibleTop = visibleRect().top();
    auto target = int64_t(index);
    // Looks for a page that starts above the visible part, so a page already scrolled into returns
    // to its own top before an earlier one is reached.
    while (target > 0 && !(m_pagesInfo[size_t(target)].pageRect.top() < visibleTop))
        target -= step;
    if (target >= 0)
        moveToContinuousPage(uint64_t(target));
    saveScrollPosition();
}

void NBPDFView::zoomTo(double zoom, bool announce)
{
    // Both fields are set before layoutPages(), which reads them to choose the zoom. The note is
    // written afterwards, and without one the zoom lasts only in this view.
    m_zoomValue = zoom;
    m_autoScales = false;
    layoutPages();
    saveScrollPosition();
    if (!m_note)
        return;
    m_note->setAutoScales(false);
    m_note->setZoomValue(zoom);
    saveNote();
    if (announce) {
        auto *notebook = dynamic_cast<NBNotebook *>(m_note->notebook());
        platform::Center().postNotification(QStringLiteral("hfquilo.pdfZoom"),
                                                   notebook ? notebook->windowController() : nullptr);
    }
}

void NBPDFView::zoomIn()
{
    // Steps from the zoom on screen, so leaving automatic scaling continues from what is seen. No
    // result means no further step, and nothing changes.
    if (const std::optional<double> zoom = ZoomStepIn(m_effectiveZoom, kPDFZoomSteps))
        zoomTo(*zoom, true);
}

void NBPDFView::zoomOut()
{
    if (const std::optional<double> zoom = ZoomStepOut(m_effectiveZoom, kPDFZoomSteps))
        zoomTo(*zoom, true);
}

void NBPDFView::setActualSize()
{
    if (m_autoScales || m_zoomValue != 1.0)
        zoomTo(1.0, false);
}

void NBPDFView::copy()
{
    auto data = std::make_unique<QMimeData>();
    // The clipboard takes ownership, hence the release; with nothing to copy its content stays and
    // the data is freed here.
    if (copyToPasteboard(*data))
        QGuiApplication::clipboard()->setMimeData(data.release());
}

void NBPDFView::jumpToSelection()
{
    // Asked before visibleRect(), because it may lay the pages out again and thereby resize the
    // view.
    QPointF start = selectionStartPoint(-1);
    const QRectF visible = visibleRect();
    if (visible.isEmpty() && m_note && !m_note->frame().isEmpty() && window()->isVisible()) {
        // Not laid out yet: tried again shortly, a few times in a row.
        if (++m_jumpRetryCount > kMaxJumpRetries)
            return;
        callLater(kRetryDelay, [this] { jumpToSelection(); });
        start = QPointF(0, 0);
    } else {
        m_jumpRetryCount = 0;
        if (start.x() < 0) {
            start = QPointF(0, 0);
        } else {
            const QRectF bounds(rect());
            const double marginY = visible.height() * kJumpEdgeShare;
            const double marginX = visible.width() * kJumpEdgeShare;
            // An edge counts only where more content lies beyond it. With 100 to 600 visible the
            // margin is 50, so a start at 130 is too near the top, and the view scrolls to max(0,
            // 130 - 250) = 0.
            const bool nearEdge = (start.y() < visible.top() + marginY && visible.top() > 0) ||
                                  (start.y() > visible.bottom() - marginY && visible.bottom() < bounds.bottom()) ||
                                  (start.x() < visible.left() + marginX && visible.left() > 0) ||
                                  (start.x() > visible.right() - marginX && visible.right() < bounds.right());
            if (!visible.contains(start) || nearEdge)
                scrollPoint(QPointF(std::max(0.0, start.x() - visible.width() / 2),
                                    std::max(0.0, start.y() - visible.height() / 2)));
        }
    }
    // The surrounding page view is scrolled as well. Mapping comes after the scroll above, since
    // that moves this view within its viewport.
    if (NBPageView *pageView = NBPageView::pageViewForView(this)) {
        const QRectF target(start, QSizeF(kJumpTargetSize, kJumpTargetSize));
        pageView->scrollRectToCenter(QRectF(mapTo(pageView, target.topLeft().toPoint()), target.size()));
    }
}

// Gives whether the action is enabled and, for actions with a check mark, whether it is set;
// nullopt leaves the mark alone.
NBPDFView::ActionState NBPDFView::validateAction(Action action, PDFDisplayMode itemMode) const
{
    const uint64_t index = currentPageIndex();
    const uint64_t step = showsOnePageColumn() ? 1 : 2;
    const QRectF visible = visibleRect();
    switch (action) {
    case Action::copy:
        return {m_currentSelection.has_value(), std::nullopt};
    case Action::moveToNextPage:
        if (index == kPDFNotFound)
            return {false, std::nullopt};
        if (!showsContinuousPages())
            return {index + step < pageCount(), std::nullopt};
        return {index + 1 < pageCount() && m_pagesInfo.back().pageRect.bottom() > visible.bottom(), std::nullopt};
    case Action::moveToPreviousPage:
        if (index == kPDFNotFound)
            return {false, std::nullopt};
        if (!showsContinuousPages())
            return {index != 0, std::nullopt};
        return {visible.top() > m_pagesInfo.front().pageRect.top(), std::nullopt};
    case Action::zoomIn:
        // Under automatic scaling m_zoomValue is not the zoom shown, so both zoom actions stay
        // enabled whatever it holds.
        return {m_autoScales || m_zoomValue < kPDFZoomSteps.back(), std::nullopt};
    case Action::zoomOut:
        return {m_autoScales || m_zoomValue > kPDFZoomSteps.front(), std::nullopt};
    case Action::setActualSize:
        return {true, !m_autoScales && m_zoomValue == 1.0};
    case Action::autoResize:
        return {true, m_autoScales};
    case Action::showAnnotations:
        return {m_document != nullptr, m_showAnnotations};
    case Action::setPdfMode:
        return {true, itemMode == m_displayMode};
    }
    return {};
}
