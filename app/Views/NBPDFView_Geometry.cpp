/*
 * Converts points between the view and the pages and finds the current page. Each conversion
 * builds its geometry anew from the page's record, media box, rotation and the effective zoom, so
 * a result holds only until the next layout.
 */
#include "Views/NBPDFView.h"

#include "BWPDFPage.h"
#include "bwLog.h"

#include <QScrollArea>

QRectF NBPDFView::mediaBoxForPage(uint64_t index) const
{
    const BWPDFPage *page = this->page(index);
    if (!page)
        return QRectF();
    const QRectF mediaBox = page->mediaBox();
    const auto rotation = int32_t(page->pageRotation());
    if ((rotation == 90 || rotation == 270) && mediaBox.topLeft() != QPointF(0, 0))
        BW_ASSERT_FAILED("Page origin not zero");
    return TurnedMediaBox(mediaBox, rotation);
}

uint64_t NBPDFView::currentPageIndex() const
{
    if (!showsContinuousPages())
        return m_soloPage;
    const QRectF visible = visibleRect();
    // The first page showing even a sliver counts, though the next may fill most of the view.
    // Without a scroll view the visible part is empty and no page is found, so callers must expect
    // kPDFNotFound.
    for (uint64_t index = 0; index < m_pagesInfo.size(); ++index) {
        if (m_pagesInfo[index].pageRect.intersects(visible))
            return index;
    }
    return kPDFNotFound;
}

void NBPDFView::setEffectiveZoomForSize(const QSizeF &pageSize)
{
    m_effectiveZoom = FitWidthZoom(pageSize, m_layoutSize, m_effectiveMode);
}

void NBPDFView::positionSolePage(PDFPageInfo &info) const
{
    PositionSolePage(info, m_layoutSize, m_effectiveZoom, m_zoomValue, m_autoScales);
}

int32_t NBPDFView::rotationForPage(uint64_t index)
{
    PDFPageInfo &info = m_pagesInfo[index];
    const BWPDFPage *page = this->page(index);
    // The text is searched once per page and the outcome kept in its record. Without a page object
    // the record stays unknown and a later call tries again.
    if (!info.rotationKnown && page) {
        const BWPDFPageText &text = page->text();
        const ImplicitRotation implicit = FindImplicitRotation(
            text.characterCount(), [&text](int32_t at) { return text.boxes[size_t(at)]; }, page->mediaBox());
        info.implicitRotation = implicit.rotation;
        info.textOffset = implicit.textOffset;
        info.pageRotation = page->pageRotation();
        info.rotationKnown = true;
    }
    // Added in 64 bits so the sum cannot overflow: 270 and 90 make 360, which becomes 0.
    return int32_t((int64_t(info.pageRotation) + int64_t(info.implicitRotation)) % 360);
}

PDFPageGeometry NBPDFView::geometry(uint64_t index)
{
    // Must come first, as it fills in the record's pageRotation and text offset used below.
    const int32_t rotation = rotationForPage(index);
    const BWPDFPage *page = this->page(index);
    return PDFPageGeometry{m_pagesInfo[index], page ? page->mediaBox() : QRectF(), rotation,
                           int32_t(m_pagesInfo[index].pageRotation), m_effectiveZoom};
}

QPointF NBPDFView::convertPointToPage(const QPointF &viewPoint, uint64_t index, QPointF *characterPoint)
{
    return geometry(index).toPage(viewPoint, characterPoint);
}

QPointF NBPDFView::convertPointFromPage(const QPointF &pagePoint, uint64_t index)
{
    return geometry(index).toView(pagePoint);
}

QPointF NBPDFView::convertCharPoint(int32_t characterIndex, uint64_t index, bool rightEdge)
{
    const BWPDFPage *page = this->page(index);
    // Of 10 characters the last index is 9; 10 already fails and gives the point (0, 0).
    BW_ASSERT(page && characterIndex >= 0 && characterIndex < page->text().characterCount(),
              "Character index out of range", return QPointF());
    return geometry(index).characterPoint(page->text().boxes[size_t(characterIndex)], rightEdge);
}
