#include "Views/NBPDFView.h"

#include "BWPDFPage.h"
#include "bwLog.h"

#include <QPainter>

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
    for (int step = kShadowSteps; step > 0; --step)
        painter.fillRect(page.translated(0, kShadowOffset).adjusted(-step, -step, step, step), kShadowColor);
}

} // namespace

void NBPDFView::drawPage(uint64_t index, bool withShadow, QPainter &painter)
{
    const BWPDFPage *page = this->page(index);
    if (!page)
        return;
    painter.save();
    try {
        const PDFPageInfo &info = m_pagesInfo[index];
        const QTransform outer = painter.worldTransform();
        painter.translate(info.pageRect.topLeft());
        painter.scale(m_effectiveZoom, m_effectiveZoom);
        const QRectF pageRect(QPointF(0, 0), mediaBoxForPage(index).size());
        if (withShadow)
            FillWithShadow(painter, pageRect);
        painter.fillRect(pageRect, Qt::white);
        page->drawMediaBox(painter, m_showAnnotations);

        painter.save();
        painter.setWorldTransform(geometry(index).pageToView() * outer);
        const bool selectionShown =
            m_currentSelection && !m_currentSelection->rangesOnPage(int(index)).empty();
        if (selectionShown)
            m_currentSelection->drawForPage(painter, int(index), true);
        const QRectF selected = selectionShown ? m_currentSelection->boundsForPage(int(index)) : QRectF();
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
