/*
 * Flashes a bubble around the selection. flashSelection works out the rectangle and runs the
 * animation to its end; flashProgress stores each stage and repaints, and drawFlash paints the
 * bubble with the text on top. They share m_flashRect, which has to stay set while the animation
 * runs.
 */
#include "LBDraftView.h"

#include "LBDocument.h"
#include "bwSpecialtyDrawing.h"
#include "layout/locator.h"
#include "panes/paneRecords.h"

#include <QPainter>

// The drag image of a selection is its text's rectangle on each of its
// lines; the flash draws the bubble around their union.
QRectF LBDraftView::selectionImageRect() const
{
    Pane *shown = pane();
    if (!shown || shown->selectState.frameIndex != kTextSelection)
        return {};
    const SelectState &selection = shown->selectState;
    PointLocator locator;
    locator.doc = m_lumaretDoc;
    locator.pane = shown;
    locator.cp = selection.firstCp;
    if (selection.firstCp == selection.limitCp) {
        QRectF caret;
        if (!GetRectContainingCp(&locator, false, &caret))
            return {};
        // A caret has no width, only the height and place of its line.
        caret.setWidth(0.0);
        return caret;
    }
    QRectF united;
    int32_t cp = selection.firstCp;
    while (cp < selection.limitCp) {
        locator = PointLocator{};
        locator.doc = m_lumaretDoc;
        locator.pane = shown;
        locator.cp = cp;
        int32_t limit = selection.limitCp;
        // The limit goes in as the selection's end and comes back as the end of the part this
        // rectangle covers, where the next pass starts.
        const QRectF part = RectOfCpRange(&locator, &limit);
        // Without progress the loop would never end.
        if (limit <= cp)
            break;
        if (!part.isEmpty())
            united = united.isNull() ? part : united.united(part);
        cp = limit;
    }
    return united;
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
    // The flag is set for exactly as long as runBlocking lasts.
    shown->flashing = 1;
    LBFlashAnimation animation(this);
    animation.runBlocking();
    shown->flashing = 0;
    // The last redraw removes the bubble and needs the rectangle, so it is requested before
    // m_flashRect is cleared.
    update(FlashRedrawRect(m_flashRect, false, m_zoomValue).toAlignedRect());
    m_flashRect = QRectF();
}

void LBDraftView::flashProgress(double progress)
{
    m_flashProgress = progress;
    // repaint draws at once, whereas update would wait for the event loop and could merge stages.
    repaint(FlashRedrawRect(m_flashRect, false, m_zoomValue).toAlignedRect());
}

void LBDraftView::drawFlash(QPainter &painter)
{
    DrawFlashBubble(painter, static_cast<float>(kFlashPaddingX), static_cast<float>(kFlashPaddingTextY),
                    static_cast<float>(m_zoomValue), static_cast<float>(m_flashProgress), m_flashRect);
    // The selection's text shows over the bubble.
    painter.save();
    painter.setClipRect(m_flashRect);
    m_document->drawView(this, m_flashRect, &painter);
    painter.restore();
}
