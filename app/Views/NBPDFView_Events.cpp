/*
 * Turns mouse, wheel and key input into selections, drags and scrolling. A press sets the anchor,
 * the stop and the unit; moves and the auto-scroll timer then carry the stop along through
 * extendSelection until the release. m_mouseDownReceived tells whether this view took the press,
 * and while it is false the release and moves of the left button are passed to the page view.
 * Page, Home and End keys scroll in the continuous modes and change m_soloPage in the others.
 */
#include "Views/NBPDFView.h"

#include "BWPDFPage.h"
#include "BWPopoverBaseVC.h"
#include "Views/NBNoteView.h"
#include "Views/NBPageView.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

// The mouse: a click starts a selection by characters, a double click by
// words, a shift-click extends the selection (from its far end when the click
// falls before the anchor); a press on selected text held for a moment drags
// the text out, a move before that starts a new selection. The window's hit
// test gives this view the presses on it, an Alt press included, which it
// hands to the page view so that the note moves; a sequence this view did not
// take goes back to the page view.

namespace {

// The smallest step of the arrow keys, and the share of a page they move.
constexpr double kSmallestScrollStep = 16;
constexpr double kArrowShare = 8;
// How far apart, in pixels, two presses of a double click may be.
constexpr double kDoubleClickSlop = 4;

} // namespace

// Sends a copy with the position mapped into the page view, which must be an ancestor of this view
// for mapTo. The event itself keeps its accepted state.
void NBPDFView::passToPageView(QMouseEvent *event)
{
    NBPageView *pageView = NBPageView::pageViewForView(this);
    if (!pageView)
        return;
    const QPointF local = mapTo(pageView, event->position());
    QMouseEvent passed(event->type(), local, event->globalPosition(), event->button(), event->buttons(),
                       event->modifiers());
    QApplication::sendEvent(pageView, &passed);
}

void NBPDFView::mousePressEvent(QMouseEvent *event)
{
    // The page view hands on each press as a press: a second one soon
    // after at the same place is a double click.
    const bool again = m_lastPress.isValid() && m_lastPress.elapsed() < QApplication::doubleClickInterval() &&
                       (event->globalPosition() - m_lastPressPoint).manhattanLength() < kDoubleClickSlop;
    // Restarted on each press, so the next one is measured against this one. The distance is the
    // sum of both axes: 2 across and 1 down still pairs the presses, 2 and 2 does not.
    m_lastPress.start();
    m_lastPressPoint = event->globalPosition();
    press(event, again ? 2 : 1);
}

void NBPDFView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt has already paired these presses. Left valid, the first press could pair with a third one
    // and make a second double click.
    m_lastPress.invalidate();
    press(event, 2);
}

void NBPDFView::press(QMouseEvent *event, int clickCount)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // An Alt press is the page view's, which moves the note; the drag and
    // release that follow go there too.
    if (event->modifiers() & Qt::AltModifier) {
        m_mouseDownReceived = false;
        passToPageView(event);
        return;
    }
    const NBNoteView *noteView = nullptr;
    for (QWidget *ancestor = parentWidget(); ancestor && !noteView; ancestor = ancestor->parentWidget())
        noteView = qobject_cast<NBNoteView *>(ancestor);
    // While the nearest note view shows its file status, the press ends here and leaves selection
    // and find marks as they are.
    if (noteView && noteView->fileStatusShowing())
        return;
    clearFindResults();
    // Cleared ahead of the early returns below, so a press that hits no page or no word leaves the
    // sequence to the page view.
    m_mouseDownReceived = false;
    setFocus(Qt::MouseFocusReason);
    const QPointF point = event->position();
    PDFSelectionPoint info = infoFromViewPoint(point, false);
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    // Off the pages a plain press drops the selection; a shift press keeps it, so a missed
    // extension loses nothing.
    if (info.pageIndex == kPDFNotFound) {
        if (!shift && m_currentSelection)
            setCurrentSelectionCore(std::nullopt);
        return;
    }
    if (clickCount == 2) {
        // A drag still armed by an earlier press must not fire while words are being selected.
        m_dragStartTimer.stop();
        m_dragEvent.reset();
        setWordRange(info, info.pageIndex);
        if (!info.hasWord()) {
            setCurrentSelectionCore(std::nullopt);
            return;
        }
        setCurrentSelectionCore(BWPDFSelection::forRange(m_document, int(info.pageIndex), info.wordRange));
        m_mouseDownReceived = true;
        m_anchorInfo = info;
        m_stopInfo = info;
        m_selectionUnit = SelectionUnit::words;
        return;
    }
    if (clickCount != 1)
        return;
    if (shift && m_currentSelection) {
        // extendSelection moves only the stop, so the end to be kept must be the anchor first.
        // With the anchor at 10 and the stop at 20, a click at 5 makes 20 the anchor and the
        // selection runs between 5 and 20. The unit is not reset, so a selection made by words
        // goes on by words.
        if (shouldSwapAnchor(info, point, info.pageIndex))
            m_anchorInfo = m_stopInfo;
        m_mouseDownReceived = true;
        extendSelection(point);
        return;
    }
    m_mouseDownReceived = true;
    // Set even when a drag may follow, because a move before the pause is over selects from this
    // anchor.
    m_anchorInfo = info;
    m_stopInfo = info;
    m_selectionUnit = SelectionUnit::characters;
    if (canStartDrag(point, info.pageIndex)) {
        m_dragEvent = point;
        m_dragStartTimer.start();
    }
}

void NBPDFView::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    if (m_dragStartTimer.isActive()) {
        // The pointer moved before the pause was over: the drag is called off and the old
        // selection gives way to one growing from the pressed point.
        m_dragStartTimer.stop();
        m_dragEvent.reset();
        setCurrentSelectionCore(std::nullopt);
        m_mouseDownReceived = true;
    } else if (!m_mouseDownReceived) {
        passToPageView(event);
        return;
    }
    // A pointer held still beyond the edge sends no more moves; the timer keeps the scrolling and
    // selecting going.
    if (showsContinuousPages() && !m_autoScrollTimer.isActive())
        m_autoScrollTimer.start();
    m_lastDragPoint = event->position();
    if (QScrollArea *area = scrollView())
        area->ensureVisible(int(m_lastDragPoint.x()), int(m_lastDragPoint.y()), 0, 0);
    // The point is in this view's coordinates, so it still means the same spot on the pages after
    // the scroll above.
    extendSelection(m_lastDragPoint);
}

void NBPDFView::mouseReleaseEvent(QMouseEvent *event)
{
    // Done whether or not this view took the press, so a click on selected text released within
    // the pause starts no drag.
    stopMouseTimers();
    m_dragEvent.reset();
    if (!m_mouseDownReceived) {
        if (event->button() == Qt::LeftButton)
            passToPageView(event);
        return;
    }
    m_mouseDownReceived = false;
}

void NBPDFView::stopMouseTimers()
{
    m_dragStartTimer.stop();
    m_autoScrollTimer.stop();
}

void NBPDFView::scrollTimerFired()
{
    // The button state is asked for directly, so the timer ends even when no release reached this
    // view.
    if (!(QApplication::mouseButtons() & Qt::LeftButton)) {
        m_autoScrollTimer.stop();
        return;
    }
    // Mapped anew at each tick: the pointer may rest, but the pages move under it and its view
    // coordinates change.
    const QPointF point = mapFromGlobal(QCursor::pos());
    if (visibleRect().contains(point))
        return;
    m_lastDragPoint = point;
    if (QScrollArea *area = scrollView())
        area->ensureVisible(int(point.x()), int(point.y()), 0, 0);
    extendSelection(point);
}

// Moves the stop and leaves the anchor alone. A point for which no page is found changes neither
// the stop nor the selection.
void NBPDFView::extendSelection(const QPointF &viewPoint)
{
    PDFSelectionPoint info = infoFromViewPoint(viewPoint, false);
    if (info.pageIndex == kPDFNotFound)
        return;
    if (m_selectionUnit == SelectionUnit::words)
        setWordRange(info, info.pageIndex);
    m_stopInfo = info;
    std::optional<BWPDFSelection> selection = selectionFromAnchorToStop();
    if (selectionChanged(selection))
        setCurrentSelectionCore(std::move(selection));
}

void NBPDFView::wheelEvent(QWheelEvent *event)
{
    if (!scrollWheel(*event))
        event->ignore();
}

bool NBPDFView::scrollWheel(const QWheelEvent &event)
{
    QScrollArea *area = scrollView();
    if (!area || !canScroll())
        return false;
    // The wheel came back up while being handed over. Returning true ends the round; sending it
    // again would go on without end.
    if (m_scrollWheeling)
        return true;
    m_scrollWheeling = true;
    QWheelEvent passed(area->viewport()->mapFromGlobal(event.globalPosition()), event.globalPosition(),
                       event.pixelDelta(), event.angleDelta(), event.buttons(), event.modifiers(), event.phase(),
                       event.inverted());
    QApplication::sendEvent(area->viewport(), &passed);
    m_scrollWheeling = false;
    saveScrollPosition();
    return true;
}

void NBPDFView::keyPressEvent(QKeyEvent *event)
{
    BWPopoverBaseVC::closePopovers();
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    // Without the keypad flag the comparison for copying can be exact: Ctrl+Shift+C does not copy
    // and is ignored by the next test. Shift alone passes, so Shift+Space scrolls down like Space.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::ControlModifier && event->key() == Qt::Key_C) {
        copy();
        return;
    }
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        event->ignore();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Up:
        moveVertically(false);
        break;
    case Qt::Key_Down:
        moveVertically(true);
        break;
    case Qt::Key_Left:
        moveHorizontally(false);
        break;
    case Qt::Key_Right:
        moveHorizontally(true);
        break;
    case Qt::Key_PageUp:
        scrollPage(false);
        break;
    case Qt::Key_PageDown:
    case Qt::Key_Space:
        scrollPage(true);
        break;
    case Qt::Key_Home:
        moveToBeginningOfDocument();
        break;
    case Qt::Key_End:
        moveToEndOfDocument();
        break;
    default:
        event->ignore();
        break;
    }
}

void NBPDFView::scrollVisibleBy(const QPointF &delta)
{
    const QRectF visible = visibleRect();
    scrollPoint(visible.topLeft() + delta);
}

void NBPDFView::moveVertically(bool down)
{
    const double pageHeight = pageCount() > 0 ? m_pagesInfo[0].pageRect.height() : 0;
    // The first page sets the step for the whole document: a height of 800 gives 100, while 80
    // would give 10 and is raised to 16, as is an empty document.
    const double step = std::max(kSmallestScrollStep, pageHeight / kArrowShare);
    scrollVisibleBy(QPointF(0, down ? step : -step));
    saveScrollPosition();
}

void NBPDFView::moveHorizontally(bool right)
{
    const double pageWidth = pageCount() > 0 ? m_pagesInfo[0].pageRect.width() : 0;
    const double step = std::max(kSmallestScrollStep, pageWidth / kArrowShare);
    scrollVisibleBy(QPointF(right ? step : -step, 0));
}

void NBPDFView::scrollPage(bool down)
{
    switch (m_effectiveMode) {
    case PDFDisplayMode::twoUp:
        // Steps of 2 keep m_soloPage on the first page of a pair. Of 5 pages, 2 goes on to 4, and
        // 4 stays since 6 is past the end.
        if (down && m_soloPage + 2 < pageCount())
            m_soloPage += 2;
        else if (!down && m_soloPage >= 2)
            m_soloPage -= 2;
        update();
        break;
    case PDFDisplayMode::singlePage:
        if (down && m_soloPage + 1 < pageCount())
            ++m_soloPage;
        else if (!down && m_soloPage > 0)
            --m_soloPage;
        update();
        break;
    default: {
        // A strip of 16 stays in view for the reader: 600 visible moves by 584.
        const double step = visibleRect().height() - kSmallestScrollStep;
        scrollVisibleBy(QPointF(0, down ? step : -step));
        break;
    }
    }
    saveScrollPosition();
}

void NBPDFView::moveToBeginningOfDocument()
{
    if (showsContinuousPages()) {
        scrollPoint(QPointF(0, 0));
    } else {
        m_soloPage = 0;
        update();
    }
    saveScrollPosition();
}

void NBPDFView::moveToEndOfDocument()
{
    const uint64_t last = pageCount() > 0 ? pageCount() - 1 : 0;
    switch (m_effectiveMode) {
    case PDFDisplayMode::twoUp:
        // Clearing the lowest bit finds the first page of the last pair: 6 pages give 5, then 4; 5
        // pages give 4, which stays.
        m_soloPage = last & ~uint64_t(1);
        update();
        break;
    case PDFDisplayMode::singlePage:
        m_soloPage = last;
        update();
        break;
    default:
        // Brings the view's bottom edge to the bottom of the visible part, keeping the sideways
        // position: a height of 3000 with 600 visible scrolls to 2400.
        scrollPoint(QPointF(visibleRect().x(), height() - visibleRect().height()));
        break;
    }
    saveScrollPosition();
}
