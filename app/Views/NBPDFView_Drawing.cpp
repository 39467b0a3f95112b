/*
 * Paints the view: each paint first makes sure the layout matches the room, then fills the
 * background and draws the pages the effective mode shows. A page is drawn in two coordinate
 * systems in turn: its fill, content and frame from its top-left corner in zoomed units, then its
 * highlights in page coordinates through the page geometry. Page rectangles and effective zoom
 * come from the layout, so that has to run before any page is drawn.
 */
#include "Views/NBPDFView.h"

#include "BWPDFPage.h"
#include "Controllers/NBPrefController.h"
#include "bwKolor.h"
#include "bwLog.h"
#include "bwQtColor.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>

#include <cmath>

namespace {

// The page's shadow: light grey, 3 points below the page, softened over a
// few steps.
constexpr double kShadowOffset = 3;
constexpr int kShadowSteps = 3;
const QColor kShadowColor(0, 0, 0, 28);
// The frame around a page: 1 view pixel of the standard grey at any zoom.
const QColor kPageFrameColor(128, 128, 128);

void FillWithShadow(QPainter &painter, const QRectF &page)
{
    // The translucent fills add up from the widest to the narrowest: the outermost ring gets one
    // coat, the area within 1 point of the shifted page gets three. The caller has to fill the
    // page in white afterwards to cover the middle.
    for (int step = kShadowSteps; step > 0; --step)
        painter.fillRect(page.translated(0, kShadowOffset).adjusted(-step, -step, step, step), kShadowColor);
}

// A layout is redone when the room changed by more than this.
constexpr double kLayoutSlack = 1;

QColor BackgroundColor()
{
    const Kolor kolor = NBPrefController::sharedInstance().pdfBackgroundKolor();
    return KolorIsValid(kolor) ? QColorFromColor(ColorFromKolor(kolor)) : QColor(Qt::white);
}

} // namespace

void NBPDFView::paintEvent(QPaintEvent *event)
{
    // On a printed page the view stands alone and draws no shadows.
    const QScrollArea *area = scrollView();
    const bool printed = !area;
    if (area) {
        const QSizeF room(area->viewport()->size());
        // A difference of exactly 1 is let through: a width going from 800 to 801 keeps the
        // layout, 802 lays the pages out again.
        if (std::abs(room.width() - m_layoutSize.width()) > kLayoutSlack ||
            std::abs(room.height() - m_layoutSize.height()) > kLayoutSlack)
            layoutPages();
    } else if (m_layoutSize.isEmpty()) {
        layoutPages();
    }
    QPainter painter(this);
    const QRectF dirty = event->rect();
    painter.fillRect(dirty, BackgroundColor());
    // At zoom 1 the shadow ends 6 below the page (3 of offset, 3 of softening) and 3 to each side,
    // so the margins let a repaint of that strip alone still draw the page. The index check also
    // drops the missing second page of a last pair.
    const auto draw = [&](uint64_t index) {
        if (index < pageCount() && m_pagesInfo[index].pageRect.adjusted(-4, -4, 4, 8).intersects(dirty))
            drawPage(index, !printed, painter);
    };
    switch (m_effectiveMode) {
    case PDFDisplayMode::singlePage:
        draw(m_soloPage);
        break;
    case PDFDisplayMode::twoUp:
        draw(m_soloPage);
        draw(m_soloPage + 1);
        break;
    default:
        for (uint64_t index = 0; index < pageCount(); ++index)
            draw(index);
        break;
    }
}

void NBPDFView::drawPage(uint64_t index, bool withShadow, QPainter &painter)
{
    const BWPDFPage *page = this->page(index);
    if (!page)
        return;
    painter.save();
    try {
        const PDFPageInfo &info = m_pagesInfo[index];
        // Kept before the translate and scale below, because the highlights' transform starts from
        // view coordinates and not from the page's corner.
        const QTransform outer = painter.worldTransform();
        painter.translate(info.pageRect.topLeft());
        painter.scale(m_effectiveZoom, m_effectiveZoom);
        const QRectF pageRect(QPointF(0, 0), mediaBoxForPage(index).size());
        if (withShadow)
            FillWithShadow(painter, pageRect);
        painter.fillRect(pageRect, Qt::white);
        page->drawMediaBox(painter, m_showAnnotations);

        painter.save();
        // Qt applies the left factor first: page to view, then view to device.
        painter.setWorldTransform(geometry(index).pageToView() * outer);
        const bool selectionShown =
            m_currentSelection && !m_currentSelection->rangesOnPage(int(index)).empty();
        if (selectionShown)
            m_currentSelection->drawForPage(painter, int(index), true);
        const QRectF selected = selectionShown ? m_currentSelection->boundsForPage(int(index)) : QRectF();
        // Drawn from last to first, so where matches overlap the earlier one in the list ends on
        // top.
        for (auto result = m_findResults.rbegin(); result != m_findResults.rend(); ++result) {
            if (result->rangesOnPage(int(index)).empty())
                continue;
            // The current selection stays in front of a match it overlaps.
            if (selectionShown && result->boundsForPage(int(index)).intersects(selected))
                continue;
            result->drawForPage(painter, int(index), true);
        }
        painter.restore();

        const double inset = 0.5 / m_zoomValue;
        painter.setPen(QPen(kPageFrameColor, 2 * inset));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(pageRect.adjusted(inset, inset, -inset, -inset));
    } catch (...) {
        LogException(std::current_exception(), QStringLiteral("PDF draw failed"));
    }
    painter.restore();
}
