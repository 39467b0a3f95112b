/*
 * Receives the page widget's pointer input and decides who acts on it: a widget inside a note, the
 * insert-space gesture, a drawing tool or the page's own drag. The press settles this for the
 * events that follow. Content that takes it becomes m_mouseEventOwner and gets the moves and the
 * release, while a press that sets m_mouseDownReceived sends them to the matching continue and
 * finish methods. Widget positions are divided by the zoom first, so the rest works in page
 * points. Wheel notches and native gestures go to a note under the pointer or reach the owner as
 * zoom factors.
 */
#include "Views/NBPageView.h"

#include "Model/NBDrawingNote.h"
#include "Model/NBImageNote.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "OtherSources/uiUtilities.h"
#include "Views/NBDrawingGeometry.h"
#include "Views/NBNoteHolderView.h"
#include "Views/NBMovieView.h"
#include "Views/NBNoteView.h"
#include "Views/NBPageOverlayView.h"
#include "Views/NBPageViewOwner.h"
#include "Views/NBZoomSteps.h"

#include "BWNotifyingScrollView.h"
#include "NotificationCenter.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

// The number of the last mouse-down the page handled, which the text views
// compare to tell whether a drag or release belongs to a click of the page.
uint64_t g_lastMouseDownEvent = 0;
// Only counts up, and is raised before it is used, so the first press is number 1 and a 0 in
// g_lastMouseDownEvent means no press.
uint64_t g_mouseDownCount = 0;

// Rotations in the EMU scale: 12,700 per degree, kept within a turn.
constexpr int64_t kEmuPerDegree = 12700;
constexpr int64_t kFullTurn = 360 * kEmuPerDegree;

// The event at the same place on the screen, sent to the receiver.
void SendMouseEvent(QWidget &receiver, const QMouseEvent &event)
{
    // Only the local position is worked out anew. The receiver accepts or ignores this copy; the
    // original event keeps its own state.
    QMouseEvent moved(event.type(), receiver.mapFromGlobal(event.globalPosition()), event.globalPosition(),
                      event.button(), event.buttons(), event.modifiers());
    QApplication::sendEvent(&receiver, &moved);
}

int64_t NoteRotation(const NBNote &note)
{
    if (const auto *drawing = dynamic_cast<const NBDrawingNote *>(&note))
        return drawing->rotation();
    if (const auto *image = dynamic_cast<const NBImageNote *>(&note))
        return image->rotation();
    return 0;
}

// Looks at the page's direct parent. Without a page, or with a parent of another kind, the answer
// is false.
bool SectionLocked(const NBPage *page)
{
    const auto section = page ? std::dynamic_pointer_cast<NBSection>(page->parent()) : nullptr;
    return section && section->isLocked();
}

} // namespace

uint64_t NBPageView::lastMouseDownEvent()
{
    return g_lastMouseDownEvent;
}

void NBPageView::forgetMouseDownEvent()
{
    g_lastMouseDownEvent = 0;
}

// At a zoom of 2, widget position 300 is page point 150. The way back multiplies by the same
// value, as subviewAtPoint does.
QPointF NBPageView::pagePoint(QPointF widgetPoint) const
{
    return widgetPoint / m_zoomValue;
}

// A click into a text does not count, because its text view tracks the drag itself although the
// page received the press.
bool NBPageView::isHandlingMouse() const
{
    return m_mouseDownReceived && m_dragZone != kZoneTextClick;
}

// Returning before one of the start methods leaves m_mouseDownReceived unset, and the moves and
// the release of that press then go through forwardMouseEvent.
void NBPageView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    if (m_owner && m_owner->fileStatusShowing())
        return;
    clearFindResults();
    Qt::KeyboardModifiers modifiers = event->modifiers();
    if (takeContentClick(*event))
        return;
    // With Alt a note's content leaves the click to the page: the note moves
    // as by its move strip.
    const bool movesNote = (modifiers & Qt::AltModifier) && contentClickTarget(*event);
    // This drops Ctrl as well, so a press that moves a note by its content neither extends nor
    // toggles the selection.
    if (movesNote)
        modifiers = Qt::NoModifier;
    // The drawing tools and inserting space take their own gestures; the
    // page's zidir are tracked otherwise. A locked section starts none.
    if (!SectionLocked(m_page.get())) {
        if (m_insertingSpace) {
            startInsertingSpace(pagePoint(event->position()));
        } else if (m_drawingTool == kNoTool) {
            // A held press may become a drag out of the page.
            m_hasDragEvent = true;
            startMouseDrag(pagePoint(event->position()), modifiers, movesNote);
        } else {
            startDrawingDrag(pagePoint(event->position()), modifiers);
        }
    }
    g_lastMouseDownEvent = ++g_mouseDownCount;
}

void NBPageView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second click's press came first and was handled; a text view
    // counts the clicks from its presses. A movie's picture plays or stops
    // on the release of a double click, which it gets after the page.
    if (takeContentClick(*event))
        return;
    const NBNoteView *view = noteViewAtPoint(pagePoint(event->position()));
    auto *movie = qobject_cast<NBMovieView *>(view ? view->innerView() : nullptr);
    // Tested in the movie's own coordinates, so a double click elsewhere on the note is not passed
    // on.
    if (movie && movie->rect().contains(movie->mapFromGlobal(event->globalPosition()).toPoint())) {
        m_doubleClickedMovie = movie;
        SendMouseEvent(*movie, *event);
    }
    event->accept();
}

void NBPageView::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        // Hover: where a click would act.
        if (m_insertingSpace)
            trackInsertSpace(pagePoint(event->position()));
        else if (m_owner && m_owner->fileStatusShowing())
            return;
        else if (m_drawingTool == kNoTool)
            trackZidir(pagePoint(event->position()));
        else
            trackDrawing(pagePoint(event->position()));
        return;
    }
    // The page tracks no press of its own, so the drag belongs to the content that took the click
    // or to the widget with the focus.
    if (!m_mouseDownReceived) {
        forwardMouseEvent(event);
        return;
    }
    const QPointF point = pagePoint(event->position());
    if (m_drawingTool != kRotateTool && m_dragZone != kZoneDraggedOut) {
        // Dragging past the visible area scrolls towards the pointer.
        const QRectF visible = visibleArea();
        if (!visible.isEmpty() && !visible.contains(point)) {
            // The nearest scroll position that shows the pointer. With the area from 100 to 500
            // and the pointer at 520, clamping 100 to the range 120 to 520 gives 120, a scroll of
            // just 20.
            const double x = std::clamp(visible.x(), point.x() - visible.width(), point.x());
            const double y = std::clamp(visible.y(), point.y() - visible.height(), point.y());
            scrollToPoint(QPointF(std::max(x, 0.0), std::max(y, 0.0)));
            // The area is read again after the scroll, so one that changed only the vertical
            // position sends no notice.
            if (visibleArea().x() != visible.x())
                NotifyNotebookChange(notebook(), nullptr, QLatin1String(kHorizontalScrollNotification), false);
        }
    }
    if (m_insertingSpace)
        continueInsertingSpace(point);
    else if (m_drawingTool == kNoTool)
        continueMouseDrag(point);
    else
        continueDrawingDrag(point, event->modifiers());
}

void NBPageView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    if (!m_mouseDownReceived) {
        forwardMouseEvent(event);
        // The forward above still needs the owner, so it is let go only afterwards.
        if (std::exchange(m_contentOwnsMouse, false))
            m_mouseEventOwner = nullptr;
    } else {
        if (m_insertingSpace)
            finishInsertingSpace();
        else if (m_drawingTool == kNoTool)
            finishMouseDrag(pagePoint(event->position()));
        else
            finishDrawingDrag();
        // Cleared after the finish methods, because finishMouseDrag still reads this flag and the
        // guids of the dragged notes.
        m_mouseDownReceived = false;
        g_lastMouseDownEvent = 0;
        m_draggedNoteGuids.clear();
    }
    if (const QPointer<QWidget> movie = std::exchange(m_doubleClickedMovie, nullptr))
        SendMouseEvent(*movie, *event);
}

QWidget *NBPageView::contentClickTarget(const QMouseEvent &event) const
{
    const NBNoteView *view = noteViewAtPoint(pagePoint(event.position()));
    return view && !m_insertingSpace && m_drawingTool == kNoTool ? view->clickTarget(event.globalPosition())
                                                                   : nullptr;
}

bool NBPageView::takeContentClick(const QMouseEvent &event)
{
    QWidget *content = contentClickTarget(event);
    if (!content)
        return false;
    // With Alt the content gets the click only if the note's view allows it. Otherwise the answer
    // is false and mousePressEvent goes on to move the note.
    if (event.modifiers() & Qt::AltModifier) {
        const NBNoteView *view = noteViewAtPoint(pagePoint(event.position()));
        if (!view || !view->takesAltClicks(*content))
            return false;
    }
    // From here on forwardMouseEvent sends the moves and the release to this widget, until
    // mouseReleaseEvent clears both members.
    m_mouseEventOwner = content;
    m_contentOwnsMouse = true;
    SendMouseEvent(*content, event);
    return true;
}

void NBPageView::forwardMouseEvent(QMouseEvent *event)
{
    if (m_mouseUpReceived)
        return;
    QWidget *receiver = m_mouseEventOwner ? m_mouseEventOwner.data() : window()->focusWidget();
    if (!receiver || receiver == this)
        return;
    // Qt passes a mouse event that the receiver ignores up to its parents, which can bring it back
    // to this page. The flag stops it from being forwarded a second time.
    m_mouseUpReceived = true;
    SendMouseEvent(*receiver, *event);
    m_mouseUpReceived = false;
}

void NBPageView::leaveEvent(QEvent *event)
{
    // During a drag the pointer may leave the page, and the tracked note keeps its hover look
    // until the release.
    if (!m_trackingNote)
        endHover();
    followTextViewCursor(nullptr);
    unsetCursor();
    // Forgotten so that the next hover sets its cursor again, even one of the same shape.
    m_currentCursor.reset();
    if (m_insertingSpace)
        m_overlay->clearHighlight();
    BWView::leaveEvent(event);
}

void NBPageView::contextMenuEvent(QContextMenuEvent *event)
{
    if (QMenu *menu = menuForEvent(event))
        menu->popup(event->globalPos());
}

// Asks the note view drawn at the point first, then the note whose frame holds the point, and last
// the owner for the page's menu. The result is null while the file status shows or when nobody
// offers a menu.
QMenu *NBPageView::menuForEvent(QContextMenuEvent *event)
{
    if (m_owner && m_owner->fileStatusShowing())
        return nullptr;
    clearFindResults();
    const QPointF point = pagePoint(event->pos());
    QMenu *menu = nullptr;
    if (auto *subview = qobject_cast<NBNoteView *>(subviewAtPoint(point)))
        menu = subview->menuForEvent(event);
    if (!menu) {
        if (NBNoteView *view = noteViewAtPoint(point))
            menu = view->menuForEvent(event);
    }
    if (!menu && m_owner)
        menu = m_owner->pageContextMenu();
    return menu;
}

QWidget *NBPageView::subviewAtPoint(QPointF point) const
{
    const QPoint device = (point * m_zoomValue).toPoint();
    const QList<QWidget *> subviews = m_noteHolder->noteViews();
    // Searched from the back, so the last of overlapping views wins.
    for (auto view = subviews.crbegin(); view != subviews.crend(); ++view) {
        if ((*view)->isVisible() && NBNoteHolderView::pageGeometry(**view).contains(device))
            return *view;
    }
    return nullptr;
}

// Goes by the frames in the model, not by the widgets, and the last of overlapping notes wins.
// Callers check for null, which is the answer on empty page.
NBNoteView *NBPageView::noteViewAtPoint(QPointF point) const
{
    if (!m_page)
        return nullptr;
    const std::vector<std::shared_ptr<NBNote>> notes = m_page->notes();
    for (auto note = notes.crbegin(); note != notes.crend(); ++note) {
        if ((*note)->frame().contains(point))
            return noteView(note->get());
    }
    return nullptr;
}

// Type 0 leaves the gesture open for the first zoom or rotate event to claim. The owner gets -1
// once at the start, ahead of the factors, just as wheelEvent does for a run of notches.
void NBPageView::beginGesture()
{
    m_gestureEventType = 0;
    m_wheelZooming = false;
    if (m_owner)
        m_owner->increaseZoomBy(-1);
}

void NBPageView::endGesture()
{
    m_gestureNote = nullptr;
    m_gestureEventType = 0;
}

// The first type asked for claims the gesture, and until endGesture another type gets null. The
// note is looked up only at that claim, so the gesture stays with it when the pointer drifts off.
NBNote *NBPageView::gestureNote(int32_t type)
{
    if (AnyContainerLock(m_page.get()))
        return nullptr;
    if (m_gestureEventType != 0)
        return m_gestureEventType == type ? m_gestureNote : nullptr;
    m_gestureEventType = type;
    m_gestureNote = nullptr;
    for (const std::shared_ptr<NBNote> &note : m_page->notes()) {
        if (!note->frame().contains(m_gesturePoint))
            continue;
        const NBNoteView *view = noteView(note.get());
        const bool picture = note->noteType() == kNoteTypeDrawing || note->noteType() == kNoteTypeImage;
        const bool pictureInText = note->noteType() == kNoteTypeText && type == kGestureMagnify && view &&
                                   view->isImageUnderPoint(m_gesturePoint);
        if (!note->locked() && (picture || pictureInText))
            m_gestureNote = note.get();
        // The first note holding the point decides, even when it is locked or of a kind that takes
        // no gesture; the notes after it are not tried.
        break;
    }
    return m_gestureNote;
}

void NBPageView::wheelEvent(QWheelEvent *event)
{
    if (!event->modifiers().testFlag(Qt::ControlModifier)) {
        NBNoteView *view = noteViewAtPoint(pagePoint(event->position()));
        if (view && view->scrollContent(*event)) {
            event->accept();
            return;
        }
    }
    if (!event->modifiers().testFlag(Qt::ControlModifier) || !m_owner) {
        event->ignore();
        return;
    }
    // Notches in a row are one gesture; a pinch in between starts another.
    if (!m_wheelZooming) {
        m_wheelZooming = true;
        m_wheelZoomDelta = 0;
        m_owner->increaseZoomBy(-1);
    }
    m_wheelZoomDelta += event->angleDelta().y();
    // Fine-grained devices send parts of a notch, which add up here. Three deltas of 50 make 150:
    // one step is taken at 120 and 30 is kept for the next event.
    while (std::abs(m_wheelZoomDelta) >= QWheelEvent::DefaultDeltasPerStep) {
        const bool widening = m_wheelZoomDelta > 0;
        m_wheelZoomDelta += widening ? -QWheelEvent::DefaultDeltasPerStep : QWheelEvent::DefaultDeltasPerStep;
        if (const std::optional<double> factor = OneStepPinchFactor(m_zoomValue, widening))
            m_owner->increaseZoomBy(*factor);
    }
}

void NBPageView::nativeGesture(QNativeGestureEvent *event)
{
    // A gesture over a note comes up through the note holder's tiles, which
    // Qt does not map it from: its place on the screen holds.
    const QPointF at = pagePoint(mapFromGlobal(event->globalPosition()));
    switch (event->gestureType()) {
    case Qt::BeginNativeGesture:
        beginGesture();
        return;
    case Qt::EndNativeGesture:
        endGesture();
        return;
    case Qt::ZoomNativeGesture: {
        m_gesturePoint = at;
        if (NBNote *note = gestureNote(kGestureMagnify)) {
            // The event's value is the change in scale, so 0.05 becomes the factor 1.05.
            if (NBNoteView *view = noteView(note))
                view->magnifyBy(event->value() + 1);
        } else if (m_gestureEventType == kGestureMagnify && m_owner) {
            m_owner->increaseZoomBy(event->value() + 1);
        }
        return;
    }
    case Qt::RotateNativeGesture: {
        m_gesturePoint = at;
        NBNote *note = gestureNote(kGestureRotate);
        NBNoteView *view = note && m_gestureEventType == kGestureRotate ? noteView(note) : nullptr;
        if (!view)
            return;
        SelectSingleNote(note, kSelectFocusPage);
        const int64_t degrees = int64_t(std::trunc(event->value()));
        // Two full turns are added so that the remainder is not negative. From 5 degrees, a turn
        // by -10 gives -63,500 + 9,144,000 = 9,080,500, which leaves 4,508,500, or 355 degrees.
        const int64_t rotation = (NoteRotation(*note) + degrees * kEmuPerDegree + 2 * kFullTurn) % kFullTurn;
        view->setRotation(int32_t(rotation));
        return;
    }
    default:
        return;
    }
}
