/*
 * Works out where the pages lie at the current zoom and display mode, and answers paging and hit
 * questions from the result. layoutPages() first settles the room and the zoom, then writes the
 * page rects into m_pagesInfo and sizes the view to hold them. The page lookups read those rects,
 * so a change of document, zoom, mode or size needs a new layout before they are asked. Continuous
 * modes stack the rows downwards; the other two place each page or pair in the same area. The
 * rects end up in view coordinates with the zoom already applied.
 */
#include "Views/NBPDFView.h"

#include "BWPDFPage.h"
#include "Model/NBPDFNote.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace {

// Around each page 8 points per column; between pages 8 points; above a
// pair shown alone 3 points; all times the zoom.
constexpr double kPageMargin = 8;
constexpr double kPairMargin = 3;
// A page wider than the layout starts this far from the left edge.
constexpr double kWideX = 1;

} // namespace

void NBPDFView::layoutPages()
{
    // Only a document the note already holds: loading is the note view's,
    // which tries a failed load once.
    if (!m_document && m_note) {
        if (std::shared_ptr<BWPDFDocument> cached = m_note->cachedPDFDocument())
            setDocument(std::move(cached));
    }
    m_effectiveMode = EffectiveDisplayMode(m_displayMode, pageCount());
    const bool continuous = showsContinuousPages();
    const bool hideScrollers = m_autoScales && !continuous;

    if (QScrollArea *area = scrollView()) {
        // The bars take room from the viewport, so the policies are set before it is measured.
        // They are fixed rather than as needed, which keeps the measured room independent of the
        // content size derived from it.
        const Qt::ScrollBarPolicy policy = hideScrollers ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn;
        area->setHorizontalScrollBarPolicy(policy);
        area->setVerticalScrollBarPolicy(policy);
        m_layoutSize = QSizeF(area->viewport()->size());
    } else {
        const double scroller = hideScrollers ? 0 : style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2;
        m_layoutSize = QSizeF(width() - scroller, height() - scroller);
    }
    if (pageCount() == 0) {
        // QSizeF() is -1 by -1, and scrollToPrevPosition() takes a width of 0 or less as not laid
        // out.
        m_layoutSize = QSizeF();
        update();
        return;
    }

    float maxWidth = 0;
    float maxHeight = 0;
    for (uint64_t index = 0; index < pageCount(); ++index) {
        const QSizeF size = mediaBoxForPage(index).size();
        // Starts again from the unscaled size, since the steps below multiply the stored rect;
        // without this a second layout would scale it twice.
        m_pagesInfo[index].pageRect = QRectF(QPointF(0, 0), size);
        maxWidth = std::max(maxWidth, float(size.width()));
        maxHeight = std::max(maxHeight, float(size.height()));
    }
    // The largest width and the largest height may come from different pages; together they give
    // one zoom for the whole document.
    if (m_autoScales)
        setEffectiveZoomForSize(QSizeF(maxWidth, maxHeight));
    else
        m_effectiveZoom = m_zoomValue;

    const double zoom = m_effectiveZoom;
    const double gap = kPageMargin * zoom;
    const double layoutWidth = m_layoutSize.width();
    const double layoutHeight = m_layoutSize.height();
    double centre = 0;
    // The line between the columns. With a maxWidth of 600 at zoom 1 both columns need 1216: a
    // layout 1300 wide puts the centre at 650, one 1000 wide at 4 + 600 + 1 = 605, so that the
    // widest left page starts at 605 - 4 - 600 = 1 and not outside the view.
    if (!showsOnePageColumn()) {
        centre = 2 * (maxWidth + kPageMargin) * zoom <= layoutWidth ? layoutWidth / 2
                                                                     : 4 * zoom + maxWidth * zoom + 1;
    }
    // Changes the stored rect, so it may run only once per page in a layout.
    const auto scaled = [zoom](PDFPageInfo &info) {
        info.pageRect.setSize(info.pageRect.size() * zoom);
        return info.pageRect.size();
    };
    // Needs a page at left + 1. Half the gap goes to each side of the centre, so pages of unequal
    // width still meet in the middle.
    const auto placePair = [&](uint64_t left, double y, double rowHeight, bool centreInRow) {
        const QSizeF leftSize = scaled(m_pagesInfo[left]);
        const QSizeF rightSize = scaled(m_pagesInfo[left + 1]);
        const double leftY = centreInRow ? y + (rowHeight - leftSize.height()) / 2 : y;
        const double rightY = centreInRow ? y + (rowHeight - rightSize.height()) / 2 : y;
        m_pagesInfo[left].pageRect.moveTopLeft(QPointF(centre - gap / 2 - leftSize.width(), leftY));
        m_pagesInfo[left + 1].pageRect.moveTopLeft(QPointF(centre + gap / 2, rightY));
    };

    QSizeF content;
    double stacked = 0;
    switch (m_effectiveMode) {
    case PDFDisplayMode::singlePage:
        content = QSizeF((maxWidth + kPageMargin) * zoom, (maxHeight + kPageMargin) * zoom);
        // Every page gets its place, not just the shown one, because turning a page only changes
        // m_soloPage and repaints.
        for (PDFPageInfo &info : m_pagesInfo)
            positionSolePage(info);
        break;
    case PDFDisplayMode::singlePageContinuous:
        content.setWidth((maxWidth + kPageMargin) * zoom);
        for (PDFPageInfo &info : m_pagesInfo) {
            const QSizeF size = scaled(info);
            const double x = size.width() > layoutWidth ? kWideX : std::floor((layoutWidth - size.width()) / 2);
            info.pageRect.moveTopLeft(QPointF(x, stacked));
            stacked += size.height() + gap;
        }
        break;
    case PDFDisplayMode::twoUp:
        content = QSizeF(2 * (maxWidth + kPageMargin) * zoom, (maxHeight + 2 * kPageMargin) * zoom);
        for (uint64_t left = 0; left < pageCount(); left += 2) {
            if (left + 1 == pageCount()) {
                positionSolePage(m_pagesInfo[left]);
                break;
            }
            // Multiplied here because placePair() has not scaled the rect yet. The left page sets
            // the top of both: 800 high in a layout of 1000 at zoom 1 gives floor(197 / 2) + 3 =
            // 101.
            const double leftHeight = m_pagesInfo[left].pageRect.height() * zoom;
            const double y = leftHeight + kPairMargin * zoom <= layoutHeight
                                 ? std::floor((layoutHeight - leftHeight - kPairMargin * zoom) / 2) + kPairMargin * zoom
                                 : kWideX;
            placePair(left, y, 0, false);
        }
        break;
    case PDFDisplayMode::twoUpContinuous:
        content.setWidth(2 * (maxWidth + kPageMargin) * zoom);
        for (uint64_t left = 0; left < pageCount(); left += 2) {
            if (left + 1 == pageCount()) {
                const QSizeF size = scaled(m_pagesInfo[left]);
                m_pagesInfo[left].pageRect.moveTopLeft(QPointF(centre - size.width() / 2, stacked));
                stacked += size.height() + gap;
                break;
            }
            const double rowHeight =
                std::max(m_pagesInfo[left].pageRect.height(), m_pagesInfo[left + 1].pageRect.height()) * zoom;
            placePair(left, stacked, rowHeight, true);
            stacked += rowHeight + gap;
        }
        break;
    }

    if (continuous) {
        // The stack ends with a gap below its last page. One page 400 high at zoom 1 gives stacked
        // 408 and total 412; in a layout 1000 high the shift is 296 + 4 = 300, which leaves 300
        // free above and below the page.
        const double total = stacked + gap / 2;
        const double shift = total > layoutHeight ? gap / 2 : (layoutHeight - stacked) / 2 + gap / 2;
        for (PDFPageInfo &info : m_pagesInfo)
            info.pageRect.translate(0, shift);
        content.setHeight(total > layoutHeight ? total : layoutHeight);
    }
    if (scrollView()) {
        resize(int(std::ceil(std::max(layoutWidth, content.width()))),
               int(std::ceil(std::max(layoutHeight, content.height()))));
    }
    update();
}

void NBPDFView::relayoutKeepingPage()
{
    // Asked before the layout, which moves the rects the answer depends on. The view returns to
    // the top of that page, not to the offset within it.
    const uint64_t current = currentPageIndex();
    layoutPages();
    if (current < pageCount())
        scrollToPage(current);
}

// Measured from the first page and the chosen mode, not the effective one, with zoom 1 under
// automatic scaling. A 612 by 792 page in two columns at zoom 1 gives 620 * 2 + 8 = 1248 by 800.
// The gap pointer may be null.
QSizeF NBPDFView::rowSizeForPage(double *gap) const
{
    const double zoom = m_autoScales ? 1.0 : m_zoomValue;
    if (gap)
        *gap = kPageMargin * zoom;
    const QSizeF media = mediaBoxForPage(0).size();
    const double columns = ShowsOnePageColumn(m_displayMode) ? 1 : 2;
    return QSizeF(((media.width() + kPageMargin) * columns + kPageMargin) * zoom,
                  (media.height() + kPageMargin) * zoom);
}

std::pair<uint64_t, uint64_t> NBPDFView::rangeOfVisiblePages() const
{
    const uint64_t first = currentPageIndex();
    if (first >= pageCount())
        return {kPDFNotFound, 0};
    switch (m_effectiveMode) {
    case PDFDisplayMode::singlePage:
        return {first, 1};
    case PDFDisplayMode::twoUp:
        return {first, first + 1 < pageCount() ? 2 : 1};
    default:
        break;
    }
    const QRectF visible = visibleRect();
    uint64_t count = 1;
    // The run ends at the first page outside the visible rect. The top page counts even when that
    // rect is empty, as it is without a scroll area.
    while (first + count < pageCount() && m_pagesInfo[first + count].pageRect.intersects(visible))
        ++count;
    return {first, count};
}

void NBPDFView::scrollByRow(bool down)
{
    const uint64_t current = currentPageIndex();
    if (current >= pageCount())
        return;
    const uint64_t step = showsOnePageColumn() ? 1 : 2;
    if (down) {
        if (current + step >= pageCount())
            return;
        scrollToPage(current + step);
    } else {
        if (current == 0)
            return;
        // Stops at the first page when less than a full step is left: page 1 with a step of 2 goes
        // to 0.
        scrollToPage(current >= step ? current - step : 0);
    }
}

void NBPDFView::recordContextClick(const QPointF &viewPoint)
{
    // Cleared first, so a click that hits no page does not keep the page of an earlier one.
    m_contextPage = -1;
    const uint64_t current = currentPageIndex();
    for (uint64_t index = current; index < pageCount(); ++index) {
        const QRectF &page = m_pagesInfo[index].pageRect;
        if (page.top() > viewPoint.y())
            break;
        if (page.contains(viewPoint)) {
            m_contextPage = int64_t(index);
            break;
        }
    }
}
