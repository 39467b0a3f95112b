/*
 * Paints the page behind its notes and keeps the view's size, scroll position and invalid areas in
 * step with the page. paintEvent lays down background, rule lines, page breaks and marked text in
 * that order, then refreshes the overlay's tracking labels. Geometry is held in page points, and
 * m_zoomValue converts it where it meets widgets and scroll bars. Scrolling and viewport resizes
 * lead to setPageFrame, which sizes both the page view and the overlay. Repaints asked for while a
 * canvas is drawing gather in m_delayedInvalRect, and delayedInvalidate issues them later.
 */
#include "Views/NBPageView.h"

#include "bwMeasure.h"
#include "Controllers/NBPrefController.h"
#include "Model/NBDrawingNote.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBPageLayout.h"
#include "OtherSources/uiUtilities.h"
#include "Views/NBDrawingGeometry.h"
#include "Views/NBNoteView.h"
#include "Views/NBPageOverlayView.h"
#include "Views/NBPageViewOwner.h"

#include "BWNotifyingScrollView.h"
#include "LBRulerView.h"
#include "NotificationCenter.h"
#include "bwAppearance.h"
#include "bwLog.h"
#include "bwMeasureFormat.h"
#include "bwQtColor.h"

#include <QAbstractScrollArea>
#include <QGuiApplication>
#include <QNativeGestureEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

// Counts the living NBCanvasDrawing objects. A count rather than a flag, so that the end of a
// nested drawing does not end the outer one.
int g_canvasDrawingDepth = 0;

// In device pixels: drawFocusRing divides it by the zoom, so the ring looks equally thick at
// different zooms.
constexpr double kDropFrameWidth = 4;
const QColor kDropFrameColor(255, 196, 30);
// The user's current distance unit.
constexpr int32_t kCurrentUnit = 13;
constexpr int32_t kLabelDecimals = 2;

// The formatter takes whole EMUs, so the points are converted and rounded first.
QString MeasureText(double points)
{
    return FormatMeasureCore(measure(std::lround(points * kEmuPerPoint)), kLabelDecimals, false, true, kCurrentUnit);
}

// The print info of the preferences' paper.
NBPrintInfo PreferencesPrintInfo()
{
    return PrintInfoForLayout(NBPrefController::sharedInstance().printInfo());
}

// The positions of the breaks along one axis from the first at or after
// start, before end: the recorded ones, then every sheet length on.
std::vector<double> BreakPositions(const std::optional<std::vector<double>> &recorded, double sheetLength,
                                   double visibleStart, double end, double halfWidth)
{
    // With breaks recorded at 700 and 1400, a sheet of 700, a half width of 0.5 and an end of
    // 2500, the result is 700.5, 1400.5 and 2100.5. The sheet length must be positive, or the loop
    // would not reach the end; drawPageBreaks checks that before calling.
    std::vector<double> positions;
    size_t next = 0;
    const bool haveRecorded = recorded && !recorded->empty();
    // Without recorded breaks the first one is computed from the visible start: 1000 on sheets of
    // 700 gives (1 + 1) * 700 = 1400. Recorded breaks are taken from the first, wherever the view
    // is scrolled.
    double position = haveRecorded ? (*recorded)[next++] : (std::floor(visibleStart / sheetLength) + 1) * sheetLength;
    position += halfWidth;
    while (position < end) {
        positions.push_back(position);
        if (haveRecorded && next < recorded->size())
            position = (*recorded)[next++] + halfWidth;
        else
            position += sheetLength;
    }
    return positions;
}

} // namespace

NBCanvasDrawing::NBCanvasDrawing()
{
    ++g_canvasDrawingDepth;
}

NBCanvasDrawing::~NBCanvasDrawing()
{
    --g_canvasDrawingDepth;
}

// True from the first NBCanvasDrawing's construction to the last one's destruction;
// invalidateNoteCasing then defers its repaints.
bool NBCanvasDrawing::active()
{
    return g_canvasDrawingDepth > 0;
}

void NBPageView::paintEvent(QPaintEvent *event)
{
    NBCanvasDrawing drawing;
    // The deferred area starts empty, so what invalidateNoteCasing adds from here on comes from
    // this drawing.
    m_delayedInvalRect = QRectF();
    QPainter painter(this);
    const bool toScreen = PaintingToScreen(painter);
    // The lock status walks up to the notebook: asked once per frame.
    const int32_t lockStatus = m_page ? m_page->lockStatus() : kLockStatusNone;
    // A page locked through its notebook or section shows none of its own background: on screen it
    // stays plain white, and elsewhere nothing is painted.
    const bool shown = m_page && lockStatus != kLockStatusNotebookLocked && lockStatus != kLockStatusSectionLocked;
    // The picture wins over the colour, which is looked up only when no picture could be loaded.
    const bool picture = shown && m_backgroundImage.load(*m_page);
    const std::optional<QColor> colour = shown && !picture ? backgroundColor() : std::optional<QColor>();
    const bool opaqueColour = colour && colour->alpha() == 255;
    // In whole device pixels, before the zoom and antialiasing: the plain
    // fill, not the rasterizer's, on every frame of a scroll. An opaque
    // colour is filled here once; anything else draws over white.
    if (toScreen)
        painter.fillRect(event->rect(), opaqueColour ? *colour : QColor(Qt::white));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(m_zoomValue, m_zoomValue);
    const QRectF device(event->rect());
    // The exposed rectangle in page points: at zoom 2, a device rectangle at (100, 40) of 200 by
    // 80 becomes (50, 20) of 100 by 40.
    const QRectF dirty(device.topLeft() / m_zoomValue, device.size() / m_zoomValue);
    if (!shown)
        return;
    // An opaque colour was already filled on screen above. Off screen there was no such fill, so
    // it is painted here, as is a translucent colour on either target.
    if (picture)
        m_backgroundImage.draw(painter, *m_page, dirty);
    else if (colour && !(toScreen && opaqueColour))
        painter.fillRect(dirty, *colour);
    if (const int32_t ruleLine = DrawnRuleLine(m_page->ruleLine()); ruleLine != kRuleLineNone)
        DrawRuleLines(painter, ruleLine, dirty, 0, 0, m_zoomValue);
    // Page breaks, marked text and labels are aids for the screen; a rendering to another target
    // ends with the rule lines.
    if (!toScreen)
        return;
    if (NBPrefController::sharedInstance().showPageBreaks()) {
        const NBNotebook *owning = notebook();
        if (!(owning && owning->notebookType() == kNotebookTypeHelp))
            drawPageBreaks(painter, PreferencesPrintInfo(), dirty);
    }
    drawMarkedText(painter);
    showTrackingLabels();
    // A negative axis means a horizontal scroll is under way: observers hear of it with each
    // painted frame, and once more from scrollDidEnd.
    if (m_scrollingAxis < 0)
        NotifyNotebookChange(notebook(), nullptr, QLatin1String(kHorizontalScrollNotification), false);
}

// No value means the page has no colour of its own, which is an invalid kolor with an alpha above
// 100 percent. In dark mode, if the preferences allow it, that case and opaque white both take the
// palette's base colour; other colours stay as chosen.
std::optional<QColor> NBPageView::backgroundColor() const
{
    const Kolor kolor = m_page->backgroundKolor();
    const bool darkText = g_darkMode && NBPrefController::sharedInstance().allowDarkMode();
    if (darkText && (kolor == kOpaqueWhite || (!KolorIsValid(kolor) && kolor.alphaPercent > 100)))
        return QGuiApplication::palette().color(QPalette::Base);
    if (!KolorIsValid(kolor) && kolor.alphaPercent > 100)
        return std::nullopt;
    return QColorFromColor(ColorFromKolor(kolor));
}

void NBPageView::drawPageBreaks(QPainter &painter, const NBPrintInfo &printInfo, const QRectF &clip)
{
    // One device pixel in page points, 0.5 at zoom 2. Half of it is added to the positions, so the
    // line's edge rather than its middle lies on the break.
    const double width = 1 / m_zoomValue;
    const QRectF visible = visibleArea();
    // Recorded breaks are laid out again only when they are stale and no redraw is pending.
    if (!m_page->pageBreaks().layoutIsValid && !m_redrawNeeded)
        LayoutPage(*m_page, printInfo);
    QSizeF sheet = PageSizeForPrint(printInfo);
    // A sheet printed at a smaller scale holds more of the page: at a factor of 0.5, 700 points of
    // paper cover 1400 page points. A factor of 0 counts as unscaled, which also avoids the
    // division.
    if (printInfo.scalingFactor != 0 && printInfo.scalingFactor != 1)
        sheet /= printInfo.scalingFactor;
    // A paper without printable room has no breaks to show (and would never
    // reach the end of the page).
    if (sheet.width() < 1 || sheet.height() < 1)
        return;
    const NBPageBreaks &breaks = m_page->pageBreaks();
    QPainterPath path;
    for (double y : BreakPositions(breaks.pageHeights, sheet.height(), visible.y(), clip.bottom(), width / 2)) {
        path.moveTo(clip.x(), y);
        path.lineTo(clip.right(), y);
    }
    for (double x : BreakPositions(breaks.pageWidths, sheet.width(), visible.x(), clip.right(), width / 2)) {
        path.moveTo(x, clip.y());
        path.lineTo(x, clip.bottom());
    }
    painter.strokePath(path, QPen(QColorFromColor(GrayColor(3)), width, Qt::SolidLine, Qt::FlatCap));
}

void NBPageView::showTrackingLabels()
{
    // A drawing being turned shows its angle; each rotate step clears the
    // label, so an unchanged one is not set again from this drawing.
    if (m_rotating && m_drawingNote) {
        const QString angle =
            QStringLiteral(" %1\u00B0 ").arg(m_drawingNote->rotation() / kRotationUnitsPerDegree, 0, 'f', 2);
        if (m_overlay->label() != angle)
            m_overlay->setLabel(angle, m_drawingNote->frame());
        return;
    }
    if (!m_showDragSize || !m_trackingNote)
        return;
    // The tracked pointer is only compared with the page's own notes, so a note that has left the
    // page is not dereferenced.
    for (const std::shared_ptr<NBNote> &note : m_page->notes()) {
        if (note.get() == m_trackingNote) {
            const QRectF frame = note->frame();
            m_overlay->setLabel(QStringLiteral(" w: %1 \n h: %2 ").arg(MeasureText(frame.width()),
                                                                       MeasureText(frame.height())),
                                frame);
            // The size is shown once per request; the flag has to be set again for the next label.
            m_showDragSize = false;
            return;
        }
    }
}

void NBPageView::drawFocusRing(QPainter &painter) const
{
    if (!m_externalDragging)
        return;
    // The stroke is centred on its rectangle, so the rectangle is inset by half the width to keep
    // the whole ring inside the view: at zoom 2 the ring is 2 points wide and inset by 1.
    const double width = kDropFrameWidth / m_zoomValue;
    const QRectF bounds(0, 0, this->width() / m_zoomValue, height() / m_zoomValue);
    painter.setPen(QPen(kDropFrameColor, width));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(bounds.adjusted(width / 2, width / 2, -width / 2, -width / 2));
}

void NBPageView::setExternalDragging(bool dragging)
{
    m_externalDragging = dragging;
    m_overlay->showWhileDrawing();
    m_overlay->update();
}

// The part of the page seen through the viewport, in page points: a scroll value of 300 at zoom 2
// is 150. Empty when the page has no scroll area.
QRectF NBPageView::visibleArea() const
{
    const QAbstractScrollArea *area = scrollArea();
    if (!area)
        return QRectF();
    const QSize clip = area->viewport()->size();
    return QRectF(area->horizontalScrollBar()->value() / m_zoomValue, area->verticalScrollBar()->value() / m_zoomValue,
                  clip.width() / m_zoomValue, clip.height() / m_zoomValue);
}

void NBPageView::scrollToPoint(QPointF point)
{
    if (QAbstractScrollArea *area = scrollArea()) {
        // The scroll bars limit the value to their range, so a point beyond the page scrolls as
        // far as possible.
        area->horizontalScrollBar()->setValue(int(std::lround(point.x() * m_zoomValue)));
        area->verticalScrollBar()->setValue(int(std::lround(point.y() * m_zoomValue)));
    }
}

// The view must cover the zoomed page and also reach the viewport's far corner, or the scroll
// position would be cut back. A page 600 points wide at zoom 2 needs 1200 pixels; scrolled by 300
// in a viewport of 1000, the view becomes 1300 wide. kBottomRoom is added after the zoom and so is
// in pixels.
void NBPageView::setPageFrame()
{
    const QSizeF size = m_page ? m_page->size() : QSizeF(0, 0);
    QPointF farCorner(0, 0);
    if (const QAbstractScrollArea *area = scrollArea()) {
        farCorner = QPointF(area->horizontalScrollBar()->value() + area->viewport()->width(),
                            area->verticalScrollBar()->value() + area->viewport()->height());
    }
    const QRectF visible = visibleArea();
    const double width = std::max(farCorner.x(), size.width() * m_zoomValue);
    const double height =
        std::max({farCorner.y(), size.height() * m_zoomValue + kBottomRoom, visible.bottom() * m_zoomValue});
    resize(int(std::ceil(width)), int(std::ceil(height)));
    // The overlay reaches from the page's origin to the visible far corner, so it has to follow
    // scrolling as well as resizing.
    m_overlay->setGeometry(DeviceRectForPageRect(QRectF(0, 0, visible.right(), visible.bottom()), m_zoomValue));
}

// The page only grows here, each side on its own, until the note has kNoteRoom to its right and
// below it. Without a note the empty frame asks for just that room.
void NBPageView::updatePageSize(const NBNote *note)
{
    if (!m_page)
        return;
    const QRectF frame = note ? note->frame() : QRectF();
    const QSizeF size = m_page->size();
    const double right = frame.right() + kNoteRoom;
    const double bottom = frame.bottom() + kNoteRoom;
    if (right > size.width() || bottom > size.height()) {
        m_page->setSize(QSizeF(std::max(right, size.width()), std::max(bottom, size.height())));
        setPageFrame();
    }
}

void NBPageView::setFrameForNote(const QRectF &frame, NBNote *note)
{
    NBNoteView *view = noteView(note);
    if (!view)
        return;
    // The casing is invalidated before and after the change: the first call repaints the area the
    // note leaves, the second the area it takes up.
    invalidateNoteCasing(note);
    view->setNoteFrame(frame);
    updatePageSize(note);
    invalidateNoteCasing(note);
    view->ensureSelectionVisible();
    NBNotebook *owning = notebook();
    // During a drag the note is saved once, when the drag ends.
    if (!m_mouseDownReceived && !g_rulerIsDragging && owning && owning->storage())
        owning->storage()->saveElement(note->shared_from_this());
    NotifyNotebookChange(owning, nullptr, QStringLiteral("hfquilo.noteSize"), false);
}

void NBPageView::scrollRectToCenter(const QRectF &rect)
{
    if (m_insertingSpace || m_draggingSelectedZidir || m_dragged)
        return;
    const QRectF visible = visibleArea();
    if (visible.contains(rect))
        return;
    // Brings the rectangle's top left corner to the middle of the view, but not past the page's
    // origin: with 400 points visible, x = 1000 scrolls to 800 and x = 100 to 0.
    scrollToPoint(QPointF(std::max(rect.x() - std::floor(visible.width() / 2), 0.0),
                          std::max(rect.y() - std::floor(visible.height() / 2), 0.0)));
}

QRectF NBPageView::getNoteCasing(const NBNoteView *view) const
{
    return view ? view->frame() : QRectF();
}

void NBPageView::invalidateNoteCasing(const NBNote *note)
{
    // A note of another page has no casing in this view.
    if (!note || !m_page || note->parent() != m_page)
        return;
    NBNoteView *view = noteView(note);
    if (!view)
        return;
    const QRectF casing = getNoteCasing(view);
    // Calling update() while painting would schedule one paint after another, so the casings are
    // united in page points and handed over through a queued notification.
    if (NBCanvasDrawing::active()) {
        m_delayedInvalRect = m_delayedInvalRect.width() == 0 ? casing : m_delayedInvalRect.united(casing);
        platform::NotificationCenter::defaultCenter().enqueueNotification(QStringLiteral("hfquilo.delayInval"), this);
        return;
    }
    update(DeviceRectForPageRect(casing, m_zoomValue));
    view->update();
}

void NBPageView::delayedInvalidate()
{
    // Zero width stands for nothing gathered, the same test that invalidateNoteCasing uses to
    // start a new area.
    if (m_delayedInvalRect.width() == 0)
        return;
    update(DeviceRectForPageRect(m_delayedInvalRect, m_zoomValue));
    m_delayedInvalRect = QRectF();
}

void NBPageView::redraw(const platform::Notification &notification)
{
    // A notification without an object is meant for any page view; one with an object concerns
    // only the view whose owner has that notebook window.
    if (notification.object && (!m_owner || notification.object != static_cast<void *>(m_owner->notebookWindow())))
        return;
    // Deferred to the page timer's next tick once the page has one.
    update();
}

void NBPageView::scrollWillBegin(QScrollBar *scroller)
{
    const QAbstractScrollArea *area = scrollArea();
    if (area && scroller == area->horizontalScrollBar()) {
        // -1 is horizontal, 1 vertical and 0 no scroll; paintEvent and scrollDidEnd test for the
        // negative value.
        m_scrollingAxis = -1;
    } else if (area && scroller == area->verticalScrollBar()) {
        m_scrollingAxis = 1;
    } else {
        BW_ASSERT_FAILED("Unknown scroller");
        m_scrollingAxis = 0;
    }
}

void NBPageView::scrollDidEnd(QScrollBar *)
{
    // The last notice must go out before the axis is reset, since the axis tells whether the
    // scroll was horizontal.
    if (m_scrollingAxis < 0)
        NotifyNotebookChange(notebook(), nullptr, QLatin1String(kHorizontalScrollNotification), false);
    m_scrollingAxis = 0;
}

bool NBPageView::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
        followScrollArea();
        break;
    case QEvent::Show:
        becomeActive();
        break;
    case QEvent::WindowDeactivate:
        normalize(false);
        break;
    case QEvent::NativeGesture:
        // Accepted, or Qt passes it on to the page's ancestors too.
        event->accept();
        nativeGesture(static_cast<QNativeGestureEvent *>(event));
        return true;
    case QEvent::ToolTip: {
        // Kinds that show a tooltip answer it over their content.
        auto *help = static_cast<QHelpEvent *>(event);
        const QPointF point = pagePoint(help->pos());
        const NBNoteView *view = noteViewAtPoint(point);
        const QString text =
            view && view->toolTipRect() && view->toolTipRect()->contains(point) ? view->toolTipText(point) : QString();
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this);
        // Answered even without a text, so the base class shows no tooltip of its own.
        return true;
    }
    default:
        break;
    }
    return BWView::event(event);
}

void NBPageView::followScrollArea()
{
    QAbstractScrollArea *area = scrollArea();
    if (!area)
        return;
    // Runs again at each change of parent. Qt keeps a filter installed twice only once, and the
    // unique connection prevents a second call of setPageFrame per scroll step.
    area->viewport()->installEventFilter(this);
    for (QScrollBar *scroller : {area->horizontalScrollBar(), area->verticalScrollBar()})
        connect(scroller, &QScrollBar::valueChanged, this, &NBPageView::setPageFrame, Qt::UniqueConnection);
}

bool NBPageView::eventFilter(QObject *watched, QEvent *event)
{
    const QAbstractScrollArea *area = scrollArea();
    if (area && watched == area->viewport() && event->type() == QEvent::Resize)
        setPageFrame();
    // A text view under the pointer may change its cursor after a pause.
    if (watched == m_cursorTextView && event->type() == QEvent::CursorChange && !m_trackingNote)
        showTextViewCursor();
    return BWView::eventFilter(watched, event);
}
