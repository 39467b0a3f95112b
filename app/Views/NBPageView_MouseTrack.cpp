/*
 * Carries one press on the page from the hit test to the release. startMouseDrag resets the
 * gesture's state, takes a new undo ID and has hitTestAtMouseDown set m_dragZone, m_trackingNote
 * and m_dragOffset. The later steps branch on the zone and on whether a note is tracked, and
 * finishMouseDrag clears what was set up, so the order of start, continue and finish matters.
 * Hover and press share noteZone as their hit test. A click into a text is replayed to its text
 * view as events, with points scaled back by the zoom.
 */
#include "Views/NBPageView.h"

#include "Controllers/NBPrefController.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBTextNote.h"
#include "OtherSources/uiUtilities.h"
#include "Views/NBDrawingGeometry.h"
#include "Views/NBNoteView.h"
#include "Views/NBPageOverlayView.h"

#include "bwLog.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QTimer>

#include <algorithm>
#include <cmath>

// The page's part of a mouse gesture on zidir: which note and zone the
// pointer is over (hover and cursor), what a press prepares for its zone, the
// marquee that selects the zidir it touches, and the release that saves what
// moved, selects a clicked note or places the insertion point on empty page.
// The frame changes of a drag step are in NBPageView_MouseFrames.cpp, the
// drag out of the page in NBPageView_Drag.cpp.

namespace {

// Casing strips, in page points.
constexpr double kMoveStripHeight = 11;
constexpr double kHandleSize = 9;
// A marquee starts once the pointer is more than this far from the press.
constexpr float kMarqueeThreshold = 3;
// Holding the press this long on the move strip drags the zidir out.
constexpr int kExternalDragDelayMs = 750;

// Points on the lower or right edge lie outside.
bool InRect(const QRectF &rect, QPointF point)
{
    // Strips that meet share an edge without both claiming it. With a casing top at 100, y = 111
    // misses the move strip and belongs to the side handle below.
    return point.x() >= rect.left() && point.x() < rect.right() && point.y() >= rect.top() &&
           point.y() < rect.bottom();
}

Qt::CursorShape ZoneCursor(int32_t zone)
{
    switch (zone) {
    case kZoneNone:
    case kZoneMargin:
    case kZoneTextClick:
        return Qt::IBeamCursor;
    case kZoneBottomLeft:
        return Qt::SizeBDiagCursor;
    case kZoneBottom:
        return Qt::SizeVerCursor;
    case kZoneBottomRight:
        return Qt::SizeFDiagCursor;
    case kZoneLeft:
    case kZoneRight:
        return Qt::SizeHorCursor;
    case kZoneMoveStrip:
        return Qt::OpenHandCursor;
    // kZoneInside would end here too; trackZidir chooses that cursor itself and does not ask for
    // it.
    default:
        BW_ASSERT_FAILED("Unknown note zone");
        return Qt::IBeamCursor;
    }
}

} // namespace

// Finds which part of a note's casing the point is in. A null view, a locked note and a lock on a
// container all give kZoneNone, so callers need no check of their own.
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
    // A note of fixed height is resized from its sides only; it gets neither the corners nor the
    // bottom edge.
    const bool corners = note->isResizeable() && !note->isHeightFixed();
    const double sideHeight = casing.height() - kMoveStripHeight;
    const double bottom = casing.bottom() - kHandleSize;
    const double right = casing.right() - kHandleSize;
    if (note->isMoveable() && InRect({casing.x(), casing.y(), casing.width(), kMoveStripHeight}, point))
        return kZoneMoveStrip;
    // The corners overlap the side and bottom strips, so they are tested first. With a casing at
    // (100, 100) of 200 by 100, the point (105, 195) lies in all three: the corner starts at y =
    // 191, the left strip at 111.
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
    // What is left of the casing acts as the text itself for a text note, so a click just beside
    // the text still reaches it.
    return text ? kZoneTextClick : kZoneMargin;
}

// Works on each move without the button: finds the topmost note under the pointer, moves the hover
// look to it and then picks the cursor. The early returns leave the cursor to a widget or to the
// text view.
void NBPageView::trackZidir(QPointF point)
{
    if (!m_page || AnyContainerLock(m_page.get())) {
        m_currentCursor.reset();
        return;
    }
    NBNote *hit = nullptr;
    int32_t zone = kZoneNone;
    const std::vector<std::shared_ptr<NBNote>> notes = m_page->notes();
    for (auto note = notes.crbegin(); note != notes.crend() && zone == kZoneNone; ++note) {
        if ((*note)->locked())
            continue;
        zone = noteZone(noteView(note->get()), point);
        if (zone != kZoneNone)
            hit = note->get();
    }
    // A selected note is not taken as the hovered one, so only unselected notes get the hover
    // look.
    if (hit != m_hoverNote) {
        endHover();
        if (hit && !hit->isSelected()) {
            m_hoverNote = hit;
            if (NBNoteView *view = noteView(hit))
                view->setHovering(true);
            invalidateNoteCasing(hit);
        }
    }
    NBNoteView *view = hit ? noteView(hit) : nullptr;
    // The text view follows the pointer over its text too and sets its
    // cursor (a link's hand; after a pause over a table's column header, the
    // column's, which readies the column's selection).
    followTextViewCursor(zone == kZoneTextClick && view ? view->innerView() : nullptr);
    // Sent before showTextViewCursor below, which reads the cursor that the text view sets in
    // answer to this move.
    if (zone == kZoneTextClick)
        forwardToTextView(hit, QEvent::MouseMove, point, Qt::NoButton);
    // Over a subview of its own (a scroll bar, a playback control) the page
    // leaves the cursor to it.
    if (subviewAtPoint(point) != view) {
        m_currentCursor.reset();
        return;
    }
    if (showTextViewCursor())
        return;
    Qt::CursorShape cursor = Qt::IBeamCursor;
    if (zone == kZoneInside) {
        const NBNoteView *tracked = view;
        if (tracked && tracked->managesCursor()) {
            m_currentCursor.reset();
            return;
        }
        if (hit->isSelected() && tracked && tracked->canDragWithin())
            cursor = Qt::OpenHandCursor;
    } else {
        cursor = ZoneCursor(zone);
    }
    // An empty m_currentCursor differs from every shape, so after a reset the cursor is set again.
    if (m_currentCursor != cursor) {
        m_currentCursor = cursor;
        setCursor(cursor);
    }
}

// Goes through the notes from the last to the first and stops at the first that keeps a zone. On a
// locked page or notebook it returns with kZoneNone, as startMouseDrag left it.
void NBPageView::hitTestAtMouseDown(bool &maintainFocus, bool movesNote)
{
    NBNotebook *owning = notebook();
    if (!m_page || m_page->locked() || (owning && owning->isLocked()))
        return;
    const std::vector<std::shared_ptr<NBNote>> notes = m_page->notes();
    for (auto note = notes.crbegin(); note != notes.crend(); ++note) {
        m_dragZone = noteZone(noteView(note->get()), m_startDragPoint);
        if (movesNote && m_dragZone == kZoneInside && (*note)->isMoveable())
            m_dragZone = kZoneMoveStrip;
        // The zone goes in by reference: a margin comes back as kZoneNone, which lets the search
        // go on below, and a selected note may come back as kZoneMoveStrip.
        NBNoteView *view = identifyHitInNote(noteView(note->get()), m_dragZone, maintainFocus);
        if (m_dragZone != kZoneNone) {
            // The view cannot be null here, since noteZone gives a null view no zone.
            m_trackingNote = view->note();
            m_extendSelection = false;
            return;
        }
        // When no note is hit, this has recorded the whole selection at the press, which
        // updateMarquee needs for a marquee with Ctrl.
        if ((*note)->isSelected())
            m_previouslySelected.insert(note->get());
    }
}

// Stores how far the press was from the edge or corner being dragged, so that the edge does not
// jump to the pointer. With a bottom at 200 and a press at 204 the offset is 4, and dragging to
// 224 puts the bottom at 220.
NBNoteView *NBPageView::identifyHitInNote(NBNoteView *view, int32_t &zone, bool &maintainFocus)
{
    NBNote *note = view ? view->note() : nullptr;
    if (!note)
        return view;
    const QRectF frame = note->frame();
    const QPointF start = m_startDragPoint;
    switch (zone) {
    case kZoneMargin:
        // The margin of a note but a text passes the click to the zidir below.
        zone = kZoneNone;
        break;
    case kZoneBottomLeft:
        m_dragOffset = QPointF(start.x() - frame.x(), start.y() - frame.bottom());
        break;
    case kZoneBottom:
        m_dragOffset = QPointF(0, start.y() - frame.bottom());
        break;
    case kZoneBottomRight:
        m_dragOffset = QPointF(start.x() - frame.right(), start.y() - frame.bottom());
        break;
    case kZoneLeft:
        // The sign is reversed here, because trackNoteFrame subtracts both the pointer and the
        // offset from the right edge. With a frame from 100 to 300 and a press at 95 the offset is
        // 5: the width starts at 300 - 95 - 5 = 200 and grows to 210 at 85.
        m_dragOffset = QPointF(frame.x() - start.x(), 0);
        break;
    case kZoneRight:
        m_dragOffset = QPointF(start.x() - frame.right(), 0);
        break;
    case kZoneInside:
        if (const NBNoteView *tracked = view;
            note->isSelected() && tracked && tracked->canDragWithin()) {
            // A selected note that can be dragged by its content moves the whole selection, as if
            // gripped by its move strip.
            startSelectedNoteDrag(note);
            zone = kZoneMoveStrip;
        }
        break;
    case kZoneMoveStrip:
        if (!note->isSelected()) {
            m_dragOffset = start - frame.topLeft();
        } else {
            // Moving the note being typed keeps its text view's focus.
            if (typingNote().get() == note)
                maintainFocus = true;
            startSelectedNoteDrag(note);
        }
        break;
    default:
        break;
    }
    return view;
}

// Prepares moving the selection as a group. Each note keeps its own distance to the pointer, which
// moveSelectedZidir subtracts again, so the notes hold their places relative to each other.
void NBPageView::startSelectedNoteDrag(NBNote *note)
{
    m_draggingSelectedZidir = true;
    m_trackingNote = note;
    m_groupDragOffsets.clear();
    float left = 1000000;
    float top = 1000000;
    const std::vector<std::shared_ptr<NBNote>> notes = m_page->notes();
    for (auto it = notes.crbegin(); it != notes.crend(); ++it) {
        NBNote *selected = it->get();
        if (!selected->isSelected())
            continue;
        // A note that cannot move leaves the selection, so that what stays selected is what the
        // drag moves.
        if (!selected->isMoveable()) {
            selected->setSelected(false);
            invalidateNoteCasing(selected);
            continue;
        }
        const QPointF origin = selected->frame().topLeft();
        m_draggedNoteGuids.append(selected->guid());
        m_groupDragOffsets.insert(selected, m_startDragPoint - origin);
        left = std::min(left, float(origin.x()));
        top = std::min(top, float(origin.y()));
    }
    // The pointer's offset from the group's top-left corner.
    m_dragOffset = m_startDragPoint - QPointF(left, top);
}

void NBPageView::startMouseDrag(QPointF point, Qt::KeyboardModifiers modifiers, bool movesNote)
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
    m_groupDragOffsets.clear();
    // Every change of one gesture is one undo step.
    if (NBNotebook *owning = notebook()) {
        owning->setCurrentUndoID(owning->currentUndoID() + 1);
        m_undoID = owning->currentUndoID();
    }
    // Must come before the hit test, which fills the list when a selected note is dragged.
    m_draggedNoteGuids.clear();

    bool maintainFocus = false;
    hitTestAtMouseDown(maintainFocus, movesNote);
    // A hit has already switched extending off, so a press inside a note clears the selection even
    // with Ctrl. On empty page Ctrl keeps it.
    if (!m_extendSelection && (m_dragZone == kZoneNone || m_dragZone == kZoneInside))
        unselectAll();
    endHover();
    NBNote *note = m_trackingNote;
    switch (m_dragZone) {
    case kZoneNone:
        m_highlightRect = QRectF();
        break;
    case kZoneTextClick: {
        // The text view takes the click and tracks it itself.
        NBNoteView *view = noteView(note);
        if (QWidget *text = view ? view->innerView() : nullptr) {
            // The focus moves first, so the text view already has it when the press arrives.
            text->setFocus(Qt::MouseFocusReason);
            const QPointF local = text->mapFrom(this, m_startDragPoint * m_zoomValue);
            QMouseEvent press(QEvent::MouseButtonPress, local, text->mapToGlobal(local), Qt::LeftButton,
                              Qt::LeftButton, modifiers);
            QApplication::sendEvent(text, &press);
        }
        // Leaving here skips the page's own focus and arrow cursor below, which would take both
        // from the text view.
        return;
    }
    case kZoneMoveStrip:
        // Made and connected once and then reused, so a timeout starts one drag and not one for
        // each earlier press.
        if (!m_dragStartTimer) {
            m_dragStartTimer = std::make_unique<QTimer>();
            m_dragStartTimer->setSingleShot(true);
            connect(m_dragStartTimer.get(), &QTimer::timeout, this, &NBPageView::startExternalDrag);
        }
        m_dragStartTimer->start(kExternalDragDelayMs);
        // The casings of a moving group stay hidden until showCasingsAgain at the release.
        if (m_draggingSelectedZidir) {
            for (const NBNote *selected : m_groupDragOffsets.keys()) {
                if (NBNoteView *tracked = noteView(selected))
                    tracked->setSuppressCasing(true);
            }
        }
        // On the move strip Ctrl toggles the note at the release.
        m_extendSelection = modifiers.testFlag(Qt::ControlModifier);
        break;
    default:
        m_hoverNote = note;
        if (NBNoteView *view = noteView(note))
            view->setHovering(true);
        // A text note may be empty while it is being resized; finishMouseDrag takes the permission
        // back.
        if (auto *text = dynamic_cast<NBTextNote *>(note))
            text->setAllowEmpty(true);
        // Gripping a handle counts as dragging from the press on, without any movement.
        m_dragged = m_dragZone != kZoneInside;
        break;
    }
    // startSelectedNoteDrag has already listed the notes of a group, so only a single note is
    // added here. The undo steps of the drag name their notes from this list.
    if (m_dragZone != kZoneNone && !m_draggingSelectedZidir)
        m_draggedNoteGuids.append(note->guid());
    if (!maintainFocus)
        setFocus(Qt::MouseFocusReason);
    // The arrow is not recorded, so the first hover after the drag sets its cursor whatever it was
    // before.
    m_currentCursor.reset();
    setCursor(Qt::ArrowCursor);
}

void NBPageView::continueMouseDrag(QPointF point)
{
    // Moving before the press was held long enough moves the zidir on the
    // page instead of dragging them out.
    if (m_dragStartTimer)
        m_dragStartTimer->stop();
    if (m_trackingNote) {
        // A note that left the page during the drag is let go. The zone keeps its value, so
        // further moves of this press do not turn into a marquee.
        if (m_trackingNote->parent() != m_page) {
            m_hoverNote = nullptr;
            m_trackingNote = nullptr;
        } else if (m_dragZone == kZoneTextClick) {
            forwardToTextView(m_trackingNote, QEvent::MouseMove, point, Qt::LeftButton);
        } else {
            trackNoteFrame(point);
        }
        return;
    }
    if (m_dragZone == kZoneNone)
        updateMarquee(point);
}

// At most one text view is watched at a time. The filter leaves the old view before it goes to the
// new one, and null just ends the watching.
void NBPageView::followTextViewCursor(QWidget *textView)
{
    if (textView == m_cursorTextView)
        return;
    if (m_cursorTextView)
        m_cursorTextView->removeEventFilter(this);
    m_cursorTextView = textView;
    if (textView)
        textView->installEventFilter(this);
}

bool NBPageView::showTextViewCursor()
{
    if (!m_cursorTextView || !m_cursorTextView->testAttribute(Qt::WA_SetCursor))
        return false;
    const QCursor cursor = m_cursorTextView->cursor();
    // Only the shape is recorded, while the cursor is set each time: different pixmap cursors
    // report the same shape, so comparing shapes would miss a change.
    m_currentCursor = cursor.shape();
    setCursor(cursor);
    return true;
}

void NBPageView::forwardToTextView(NBNote *note, QEvent::Type type, QPointF point, Qt::MouseButtons held)
{
    NBNoteView *view = noteView(note);
    QWidget *text = view ? view->innerView() : nullptr;
    if (!text)
        return;
    const QPointF local = text->mapFrom(this, point * m_zoomValue);
    // As Qt has it, a move names no button that caused it, and the buttons still held are passed
    // separately. A release names the left button with none held.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, text->mapToGlobal(local), button, held, QApplication::keyboardModifiers());
    QApplication::sendEvent(text, &event);
}

void NBPageView::updateMarquee(QPointF point)
{
    if (!m_dragged) {
        const float dx = float(point.x() - m_startDragPoint.x());
        const float dy = float(point.y() - m_startDragPoint.y());
        // A movement of (2, 2) is about 2.8 points and still a click; (3, 1) is about 3.2 and
        // starts the marquee. Once started, it goes on even if the pointer returns to the press.
        if (std::sqrt(dx * dx + dy * dy) <= kMarqueeThreshold)
            return;
        m_dragged = true;
    }
    // Built from the smaller coordinates, so dragging up or left also gives a positive size: from
    // (100, 100) to (60, 130) it is 40 by 30 at (60, 100).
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
            // With Ctrl the marquee inverts the selection as it was at the press, not as it is
            // now. A note swept over and left again thus returns to its former state.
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

// Ends the gesture by zone. A click that nothing handled, on empty page or inside a note that
// clicks do not select, places the insertion point.
void NBPageView::finishMouseDrag(QPointF point)
{
    if (m_dragStartTimer)
        m_dragStartTimer->stop();
    m_hasDragEvent = false;
    bool handled = true;
    if (NBNote *note = m_trackingNote) {
        if (m_dragZone == kZoneTextClick) {
            forwardToTextView(note, QEvent::MouseButtonRelease, point, Qt::NoButton);
        } else {
            if (note->parent() != m_page) {
                // With no zone, finishTrackedNote saves nothing for a note that is no longer on
                // this page.
                m_dragZone = kZoneNone;
                m_hoverNote = nullptr;
            } else if (auto *text = dynamic_cast<NBTextNote *>(note)) {
                text->setAllowEmpty(false);
            }
            handled = finishTrackedNote(note);
            m_overlay->update();
        }
    } else {
        // A marquee counts as handled; a plain click on empty page does not.
        handled = m_dragged;
        if (m_dragged)
            m_overlay->clearHighlight();
    }
    // Reset only now, because finishTrackedNote and showCasingsAgain read the drag flags, the
    // tracked note and the group's offsets.
    m_showDragSize = false;
    m_dragged = false;
    m_draggingSelectedZidir = false;
    endHover();
    m_trackingNote = nullptr;
    m_groupDragOffsets.clear();
    if (!handled && m_mouseDownReceived && !AnyContainerLock(m_page.get()))
        startInsertionPoint(point);
    m_undoID = kNoUndoID;
    postSelectionNotification();
}

// Returns whether the release is used up; false lets finishMouseDrag place the insertion point.
// Without a notebook there is no storage, and the changed frames are not saved.
bool NBPageView::finishTrackedNote(NBNote *note)
{
    NBNotebook *owning = notebook();
    NBNotebookStorage *storage = owning ? owning->storage() : nullptr;
    switch (m_dragZone) {
    case kZoneNone:
    case kZoneDraggedOut:
        return true;
    case kZoneMargin:
        return false;
    case kZoneInside:
        if (!NBPrefController::sharedInstance().clickToSelect())
            return false;
        unselectAll();
        note->setSelected(true);
        return true;
    case kZoneMoveStrip:
        showCasingsAgain();
        if (m_dragged) {
            if (!storage)
                return true;
            if (!m_draggingSelectedZidir) {
                storage->saveElement(note->shared_from_this());
                return true;
            }
            for (const QString &guid : std::as_const(m_draggedNoteGuids)) {
                // Each note is looked up again by its guid, and one that the notebook no longer
                // finds is passed over.
                if (std::shared_ptr<NBElement> moved = owning->elementForGuid(guid, kElementNote))
                    storage->saveElement(moved);
            }
            return true;
        }
        // A click on the move strip selects the note, or with Ctrl toggles it.
        if (m_extendSelection) {
            note->setSelected(!note->isSelected());
        } else {
            // Clicking one of several selected notes without moving it leaves that note alone
            // selected.
            unselectAll();
            note->setSelected(true);
        }
        invalidateNoteCasing(note);
        return true;
    // The resize zones end here: the size label is cleared and the note saved.
    default:
        invalidateNoteCasing(note);
        m_overlay->setLabel(QString(), QRectF());
        if (storage)
            storage->saveElement(note->shared_from_this());
        return true;
    }
}

void NBPageView::showCasingsAgain()
{
    // Goes over the page's views in general, not just the group's, so no casing stays hidden after
    // the drag.
    for (NBNoteView *view : std::as_const(m_noteViews))
        view->setSuppressCasing(false);
    // Needs the group's offsets for the list of moved notes, so it must run before finishMouseDrag
    // clears them.
    if (m_draggingSelectedZidir) {
        for (const NBNote *moved : m_groupDragOffsets.keys())
            invalidateNoteCasing(moved);
    }
    invalidateNoteCasing(m_trackingNote);
}
