/*
 * Turns mouse events into selections, column drags and cursor shapes. A press is counted as
 * single, double or triple, and mouseDown derives a selection type from the count, the modifiers
 * and the view's state. The selection then starts at once or, on a spot where a drag may begin,
 * waits in m_dragEvent for the timer, a move or the release. Moves continue it, with a timer
 * taking over outside the view, and the release ends it. m_selectionType ties these steps
 * together: 0 means that no selection is under way.
 */
#include "LBDraftView.h"

#include "LBDocument.h"
#include "LBPaneEditor.h"
#include "LBDraftScrollView.h"
#include "LBViewService.h"
#include "bwLog.h"
#include "host/LumaretHost.h"
#include "host/engineState.h"
#include "host/lumaretConfig.h"
#include "layout/locator.h"
#include "panes/selectKey.h"
#include "panes/selectionTrack.h"
#include "formatting/brush.h"

#include <QApplication>
#include <QGuiApplication>
#include <QInputMethod>
#include <QMouseEvent>
#include <QStyleHints>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

QPointF Floored(const QPointF &point)
{
    return {std::floor(point.x()), std::floor(point.y())};
}

} // namespace

void LBDraftView::setBlockBlink(bool block)
{
    if (m_viewService)
        m_viewService->setBlockBlink(block);
}

// True for a press within the system's double click time and distance of the last one. The
// distance is the sum of both axes, so 3 across and 4 down count as 7. Before the first press the
// timer is not valid and the answer is false.
bool LBDraftView::followsLastPress(const QMouseEvent &event) const
{
    return m_lastPressTime.isValid() && m_lastPressTime.elapsed() < QApplication::doubleClickInterval()
           && (event.globalPosition() - m_lastPressPoint).manhattanLength()
                  <= QGuiApplication::styleHints()->mouseDoubleClickDistance();
}

// The count stops at 3, so a fourth quick press acts as another triple click.
void LBDraftView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        BWView::mousePressEvent(event);
        return;
    }
    // A press soon after the last one, and near it, makes a double click, a
    // third a triple click.
    m_clickCount = followsLastPress(*event) ? std::min(m_clickCount + 1, 3) : 1;
    m_lastPressTime.start();
    m_lastPressPoint = event->globalPosition();
    mouseDown(event, m_clickCount);
}

void LBDraftView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        BWView::mouseDoubleClickEvent(event);
        return;
    }
    // Its press normally came first and was counted; a double click that
    // comes alone counts as the second click.
    if (m_clickCount == 2 && followsLastPress(*event))
        return;
    m_clickCount = 2;
    m_lastPressTime.start();
    m_lastPressPoint = event->globalPosition();
    mouseDown(event, 2);
}

void LBDraftView::mouseDown(QMouseEvent *event, int clickCount)
{
    const QPointF point = toPoints(Floored(event->position()));
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (!m_document || !pane() || (m_viewService && !m_viewService->mayRespond()))
        return;
    if (!hasFocus()) {
        // Taking the focus empties the format brush; a loaded one survives it.
        const bool keepBrush = g_brush.isSet;
        // The brush is moved aside before setFocus and put back after it. Emptying g_brush in
        // between leaves the focus change nothing to clear; doing this after setFocus would come
        // too late.
        if (keepBrush) {
            if (g_savedBrush.isSet)
                LogString("Brush not restored");
            g_savedBrush = g_brush;
            g_brush = {};
        }
        setFocus(Qt::MouseFocusReason);
        if (keepBrush)
            RestoreBrushState();
    } else if (g_savedBrush.isSet) {
        // Put aside as the click moved the focus here (focusOutEvent).
        RestoreBrushState();
    }
    m_tableHoverTimer.stop();
    // A click ends a composition: what is composed stays as typed.
    if (hasMarkedText()) {
        unmarkText();
        QGuiApplication::inputMethod()->reset();
    }
    setBlockBlink(true);

    const uint32_t bits = LBPaneEditor::convertModifiers(modifiers);
    // The first condition that holds decides. A loaded brush outranks the click count, and the
    // count outranks the modifiers, so a double click with Shift held is still a double click.
    int32_t type;
    if (g_brush.isSet)
        type = kSelectBrush;
    else if (clickCount == 2)
        type = kSelectDoubleClick;
    else if (clickCount == 3)
        type = g_lumaretConfig.click3SelectLine ? kSelectTripleLine : kSelectCommandClick;
    else if (bits & kModCommand)
        type = kSelectCommandClick;
    else if (bits & kModShift)
        type = kSelectExtend;
    else if (m_initialClick)
        type = kSelectActivating;
    else if (m_tableHover)
        type = kSelectCellBlock;
    else
        type = kSelectClick;
    // A plain click alone can become a column resize, and only in an unlocked document; a negative
    // columnEdge means that no edge is near.
    if (type == kSelectClick && !isLocked()) {
        PointLocator locator;
        locator.doc = m_lumaretDoc;
        locator.pane = pane();
        LocatePointInDoc(point.x(), point.y(), &locator, 7);
        if (locator.columnEdge >= 0)
            type = kSelectColumnResize;
    }
    m_selectionType = type;

    // These types may turn into a drag of the selected text. If so, the press is stored and
    // nothing is selected yet; m_selectionType is already set, so a later start uses the type
    // chosen here.
    if (type == kSelectClick || type == kSelectActivating || type == kSelectCellBlock) {
        m_dragStartTimer.stop();
        m_dragEvent.reset();
        // A press on the selection may start a drag once held.
        if (canStartDrag(point)) {
            m_dragEvent = PendingPress{point, modifiers};
            m_dragStartTimer.start();
            // The early return skips startMouseSelection, which otherwise clears this flag.
            m_initialClick = false;
            return;
        }
    }
    startMouseSelection(point, modifiers);
}

void LBDraftView::startMouseSelection(const QPointF &point, Qt::KeyboardModifiers modifiers)
{
    Pane *shown = pane();
    if (shown)
        m_document->startSelection(point, shown, m_selectionType, modifiers);
    m_tableHover = false;
    m_initialClick = false;
    // If the engine began no selection, the type goes back to 0, so later moves and the release do
    // nothing with it, and the caret may blink again.
    if (!shown || !m_lumaretDoc->selectionBegun) {
        m_selectionType = 0;
        setBlockBlink(false);
    }
}

void LBDraftView::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF point = toPoints(Floored(event->position()));
    if (!m_document || !pane())
        return;
    if (!(event->buttons() & Qt::LeftButton)) {
        // Hover: the cursor, and the table column cursor after a pause.
        m_tableHoverTimer.stop();
        m_tableHover = false;
        PointLocator locator;
        const LBCursor cursor = m_document->cursorForPoint(point, pane(), &locator);
        if (cursor == LBCursor::NoCursor)
            return;
        setCursor(CursorImage(cursor));
        LumaretHost *host = CurrentLumaretHost();
        if (!g_brush.isSet && locator.headerColumn >= 0 && host && !host->IsDocumentLocked(m_lumaretDoc))
            m_tableHoverTimer.start();
        return;
    }
    if (m_selectionType == 0)
        return;
    if (m_columnDrag) {
        continueColumnDrag(point.x());
        return;
    }
    if (m_dragEvent) {
        // Moving before the drag starts makes the press a selection from here.
        m_dragStartTimer.stop();
        // Copied first, as the reset destroys the stored press.
        const Qt::KeyboardModifiers modifiers = m_dragEvent->modifiers;
        m_dragEvent.reset();
        startMouseSelection(point, modifiers);
        return;
    }
    const QString status = m_document->continueSelection(pane(), point);
    if (!status.isEmpty() && m_viewService)
        m_viewService->setStatusMessage(status, false, true);
    // Outside the view the selection goes on scrolling without moves.
    m_dragPoint = point;
    if (pointRect().contains(point))
        m_autoScrollTimer.stop();
    else if (!m_autoScrollTimer.isActive())
        m_autoScrollTimer.start();
}

// Repeats the last drag point so that the selection keeps growing while the mouse rests outside
// the view. It stops its timer once the point is inside again or no selection is running.
void LBDraftView::autoScrollSelection()
{
    if (!m_document || !pane() || m_selectionType == 0 || m_dragEvent || pointRect().contains(m_dragPoint)) {
        m_autoScrollTimer.stop();
        return;
    }
    m_document->continueSelection(pane(), m_dragPoint);
}

void LBDraftView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_document) {
        BWView::mouseReleaseEvent(event);
        return;
    }
    // A change the press left open is closed.
    for (uint64_t open = m_document->changeLockCount(); open > 0; --open)
        m_document->documentDidChange();
    m_autoScrollTimer.stop();
    if (m_columnDrag) {
        endColumnDrag();
        return;
    }
    if (m_selectionType == 0)
        return;
    // The button came up before a drag or a move, so the press was a plain click after all: the
    // selection starts at the stored point and is ended just below.
    if (m_dragEvent) {
        m_dragStartTimer.stop();
        const PendingPress press = *m_dragEvent;
        m_dragEvent.reset();
        startMouseSelection(press.point, press.modifiers);
    }
    setBlockBlink(false);
    if (m_viewService)
        m_viewService->setStatusMessage(QString(), false, false);
    if (Pane *shown = pane())
        m_document->endSelection(shown);
    m_selectionType = 0;
    noteAccessibleCursor();
}

void LBDraftView::leaveEvent(QEvent *event)
{
    BWView::leaveEvent(event);
    m_tableHoverTimer.stop();
    m_tableHover = false;
    setCursor(Qt::ArrowCursor);
}

// Runs after the pointer has rested, without a mouse event, so it asks for the cursor's present
// position. Over a column header it sets m_tableHover, which makes the next plain press a cell
// block selection.
void LBDraftView::tableHovering()
{
    if (!m_document || !pane() || !isVisible())
        return;
    PointLocator locator;
    locator.doc = m_lumaretDoc;
    locator.pane = pane();
    const QPointF point = toPoints(mapFromGlobal(QCursor::pos()));
    LocatePointInDoc(point.x(), point.y(), &locator, 4);
    if (locator.headerColumn >= 0) {
        setCursor(CursorImage(LBCursor::TableColumn));
        m_tableHover = true;
    }
}

void LBDraftView::wheelEvent(QWheelEvent *event)
{
    // The scroll container turns the wheel into scroll requests to the engine.
    if (auto *container = qobject_cast<LBDraftScrollView *>(parentWidget()))
        QApplication::sendEvent(container, event);
    else
        event->ignore();
}
