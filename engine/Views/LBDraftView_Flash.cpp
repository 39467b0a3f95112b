#include "LBDraftView.h"

#include "LBDocument.h"
#include "bwSpecialtyDrawing.h"
#include "panes/paneRecords.h"

#include <QPainter>

// The drag image of a selection is its text's rectangle on each of its
// lines; the flash draws the bubble around their union. An insertion point
// gives the caret's rectangle with no width.
QRectF LBDraftView::selectionImageRect() const
{
    const Pane *shown = pane();
    if (!shown || shown->selectState.frameIndex != kTextSelection)
        return {};
    return textRect(shown->selectState.firstCp, shown->selectState.limitCp, true);
}

void LBDraftView::flashSelection()
{
    Pane *shown = pane();
    if (!shown)
        return;
    const bool insertionPoint = IsInsertionPoint(shown->selectState);
    const std::optional<QRectF> rect = FlashRectForSelection(selectionImageRect(), insertionPoint);
    if (!rect)
        return;
    m_flashRect = *rect;
    shown->flashing = 1;
    LBFlashAnimation animation(this);
    animation.runBlocking();
    shown->flashing = 0;
    update(FlashRedrawRect(m_flashRect, false, m_zoomValue).toAlignedRect());
    m_flashRect = QRectF();
}

void LBDraftView::flashProgress(double progress)
{
    m_flashProgress = progress;
    repaint(FlashRedrawRect(m_flashRect, false, m_zoomValue).toAlignedRect());
}

void LBDraftView::drawFlash(QPainter &painter)
{
    DrawFlashBubble(painter, static_cast<float>(kFlashPaddingX), static_cast<float>(kFlashPaddingTextY),
                    static_cast<float>(m_zoomValue), static_cast<float>(m_flashProgress), m_flashRect);
    // The selected text shows over the bubble; a caret has none to show.
    Pane *shown = pane();
    if (!shown || IsInsertionPoint(shown->selectState))
        return;
    painter.save();
    painter.setClipRect(m_flashRect);
    const double scale = pointScale();
    painter.scale(scale, scale);
    m_document->drawView(shown, QRectF(m_flashRect.topLeft() / scale, m_flashRect.size() / scale), &painter);
    painter.restore();
}
