#include "Views/NBPageView.h"

#include "Controllers/NBPrefController.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "OtherSources/uiUtilities.h"
#include "Views/NBNoteView.h"
#include "Views/NBPageOverlayView.h"

#include <QApplication>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>

// The page's part of a mouse gesture on zidir: which note and zone a press
// hits, the marquee that selects the zidir it touches, and the release that
// selects a clicked note or places the insertion point on empty page.
// Moving and resizing the tracked note, and dragging zidir out of the page,
// belong to the note tracking that builds on this.

namespace {

// Casing strips, in page points.
constexpr double kMoveStripHeight = 11;
constexpr double kHandleSize = 9;
// A marquee starts once the pointer is more than this far from the press.
constexpr float kMarqueeThreshold = 3;
constexpr int32_t kNoTool = 0;

// Points on the lower or right edge lie outside.
bool InRect(const QRectF &rect, QPointF point)
{
    return point.x() >= rect.left() && point.x() < rect.right() && point.y() >= rect.top() &&
           point.y() < rect.bottom();
}

} // namespace

int32_t NBPageView::noteZone(const NBNoteView *view, QPointF point) const
{
    const NBNote *note = view ? view->note() : nullptr;
    if (!note || note->locked() || AnyContainerLock(m_page.get()))
        return kZoneNone;
    const QRectF casing = getNoteCasing(view);
    if (!InRect(casing, point))
        return kZoneNone;
    const bool text = note->noteType() == kNoteTypeText;
    if (InRect(note->frame(), point))
        return text ? kZoneTextClick : kZoneInside;
    const bool corners = note->isResizeable() && !note->isHeightFixed();
    const double sideHeight = casing.height() - kMoveStripHeight;
    const double bottom = casing.bottom() - kHandleSize;
    const double right = casing.right() - kHandleSize;
    if (note->isMoveable() && InRect({casing.x(), casing.y(), casing.width(), kMoveStripHeight}, point))
        return kZoneMoveStrip;
    if (corners && InRect({casing.x(), bottom, kHandleSize, kHandleSize}, point))
        return kZoneBottomLeft;
    if (corners && InRect({right, bottom, kHandleSize, kHandleSize}, point))
        return kZoneBottomRight;
    if (note->isResizeable() && InRect({casing.x(), casing.y() + kMoveStripHeight, kHandleSize, sideHeight}, point))
        return kZoneLeft;
    if (note->isResizeable() && InRect({right, casing.y() + kMoveStripHeight, kHandleSize, sideHeight}, point))
        return kZoneRight;
    if (corners && InRect({casing.x(), bottom, casing.width(), kHandleSize}, point))
        return kZoneBottom;
    return text ? kZoneTextClick : kZoneMargin;
}

void NBPageView::hitTestAtMouseDown()
{
    NBNotebook *owning = notebook();
    if (!m_page || m_page->locked() || (owning && owning->isLocked()))
        return;
    const std::vector<std::shared_ptr<NBNote>> notes = m_page->notes();
    for (auto note = notes.crbegin(); note != notes.crend(); ++note) {
        m_dragZone = noteZone(noteView(note->get()), m_startDragPoint);
        // The margin of a note but a text passes the click to the zidir below.
        if (m_dragZone == kZoneMargin)
            m_dragZone = kZoneNone;
        if (m_dragZone != kZoneNone) {
            m_trackingNote = note->get();
            m_extendSelection = false;
            return;
        }
        if ((*note)->isSelected())
            m_previouslySelected.insert(note->get());
    }
}

void NBPageView::startMouseDrag(QPointF point, Qt::KeyboardModifiers modifiers)
{
    normalize(true);
    m_mouseDownReceived = true;
    m_dragged = false;
    m_draggingSelectedZidir = false;
    m_extendSelection = modifiers.testFlag(Qt::ControlModifier);
    m_startDragPoint = point;
    m_dragZone = kZoneNone;
    m_trackingNote = nullptr;
    m_previouslySelected.clear();
    // Every change of one gesture is one undo step.
    if (NBNotebook *owning = notebook()) {
        owning->setCurrentUndoID(owning->currentUndoID() + 1);
        m_undoID = owning->currentUndoID();
    }
    m_draggedNoteGuids.clear();

    hitTestAtMouseDown();
    if (!m_extendSelection && (m_dragZone == kZoneNone || m_dragZone == kZoneInside))
        unselectAll();
    endHover();
    if (m_dragZone == kZoneNone) {
        m_highlightRect = QRectF();
    } else if (m_dragZone == kZoneTextClick) {
        // The text view takes the click and tracks it itself.
        NBNoteView *view = noteView(m_trackingNote);
        if (QWidget *text = view ? view->innerView() : nullptr) {
            text->setFocus(Qt::MouseFocusReason);
            const QPointF local = text->mapFrom(this, m_startDragPoint * m_zoomValue);
            QMouseEvent press(QEvent::MouseButtonPress, local, text->mapToGlobal(local), Qt::LeftButton,
                              Qt::LeftButton, modifiers);
            QApplication::sendEvent(text, &press);
        }
        return;
    } else {
        // On the move strip Ctrl toggles the note at the release.
        if (m_dragZone == kZoneMoveStrip)
            m_extendSelection = modifiers.testFlag(Qt::ControlModifier);
        m_draggedNoteGuids.append(m_trackingNote->guid());
    }
    setFocus(Qt::MouseFocusReason);
    unsetCursor();
}

void NBPageView::continueMouseDrag(QPointF point)
{
    if (m_trackingNote) {
        if (m_trackingNote->parent() != m_page) {
            m_hoverNote = nullptr;
            m_trackingNote = nullptr;
        }
        return;
    }
    if (m_dragZone == kZoneNone)
        updateMarquee(point);
}

void NBPageView::updateMarquee(QPointF point)
{
    if (!m_dragged) {
        const float dx = float(point.x() - m_startDragPoint.x());
        const float dy = float(point.y() - m_startDragPoint.y());
        if (std::sqrt(dx * dx + dy * dy) <= kMarqueeThreshold)
            return;
        m_dragged = true;
    }
    const QRectF marquee(std::min(point.x(), m_startDragPoint.x()), std::min(point.y(), m_startDragPoint.y()),
                         std::abs(point.x() - m_startDragPoint.x()), std::abs(point.y() - m_startDragPoint.y()));
    if (marquee == m_highlightRect)
        return;
    // Zidir of a locked page are never selected.
    if (!AnyContainerLock(m_page.get())) {
        const std::vector<std::shared_ptr<NBNote>> notes = m_page->notes();
        for (auto it = notes.crbegin(); it != notes.crend(); ++it) {
            NBNote *note = it->get();
            if (note->locked() || !noteView(note) ||
                (m_drawingTool != kNoTool && note->noteType() != kNoteTypeDrawing))
                continue;
            bool select = note->frame().intersects(marquee);
            if (m_extendSelection)
                select = select != m_previouslySelected.contains(note);
            if (select != note->isSelected()) {
                note->setSelected(select);
                invalidateNoteCasing(note);
            }
        }
    }
    m_highlightRect = marquee;
    m_overlay->setHighlight(marquee);
}

void NBPageView::finishMouseDrag(QPointF point)
{
    bool handled = true;
    if (NBNote *note = m_trackingNote) {
        NBNoteView *view = noteView(note);
        if (m_dragZone == kZoneTextClick) {
            if (QWidget *text = view ? view->innerView() : nullptr) {
                const QPointF local = text->mapFrom(this, point * m_zoomValue);
                QMouseEvent release(QEvent::MouseButtonRelease, local, text->mapToGlobal(local), Qt::LeftButton,
                                    Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(text, &release);
            }
        } else if (note->parent() != m_page) {
            m_dragZone = kZoneNone;
            m_hoverNote = nullptr;
        } else if (m_dragZone == kZoneInside) {
            handled = NBPrefController::sharedInstance().clickToSelect();
            if (handled) {
                unselectAll();
                note->setSelected(true);
            }
        } else if (m_dragZone == kZoneMoveStrip && !m_dragged) {
            // A click on the move strip selects the note, or with Ctrl
            // toggles it.
            if (!m_extendSelection)
                unselectAll();
            note->setSelected(!(m_extendSelection && note->isSelected()));
            invalidateNoteCasing(note);
        } else if (m_dragZone != kZoneMoveStrip) {
            invalidateNoteCasing(note);
            m_overlay->setLabel(QString(), QRectF());
        }
    } else {
        handled = m_dragged;
        if (m_dragged)
            m_overlay->clearHighlight();
    }
    m_showDragSize = false;
    m_dragged = false;
    m_draggingSelectedZidir = false;
    endHover();
    m_trackingNote = nullptr;
    if (!handled && m_mouseDownReceived && !AnyContainerLock(m_page.get()))
        startInsertionPoint(point);
    m_undoID = kNoUndoID;
    postSelectionNotification();
}
