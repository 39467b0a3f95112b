/*
 * Keeps one ScrollState per axis in step with the engine, the scroll bars and the wheel. Engine
 * reports enter through setScrollPosition, which stores them, moves the knob and redraws if the
 * view is affected. Bar actions, wheel turns and auto-scroll requests end in handleVerticalScroll
 * or handleHorizontalScroll, which do nothing until a document, a client view and an enabled bar
 * are present. Vertical requests go to the client and leave the state to its next report, while
 * horizontal ones change the state here first and then tell the client.
 */
#include "LBDraftScrollView.h"

#include "BWNotifyingScrollView.h"
#include "BWScroller.h"
#include "LBDocument.h"
#include "LBScrollClient.h"
#include "NotificationCenter.h"
#include "bwAppearance.h"
#include "bwLog.h"
#include "bwQtColor.h"
#include "host/engineState.h"
#include "host/lumaretConfig.h"
#include "layout/draftScroll.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QInputMethod>
#include <QPainter>
#include <QPaintEvent>
#include <QStyle>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <cmath>

const QString kScrollDoneNotification = QStringLiteral("lmb.scrollDone");

namespace {

// The scroll bar part that each auto-scroll request stands for.
constexpr std::array<ScrollerPart, 6> kAutoScrollParts = {
    ScrollerPart::IncrementLine, ScrollerPart::DecrementLine, ScrollerPart::IncrementLine,
    ScrollerPart::DecrementLine, ScrollerPart::IncrementPage, ScrollerPart::DecrementPage,
};
// These index kAutoScrollParts, so reordering that table would change the wheel's direction.
constexpr int32_t kWheelDownPart = 0;
constexpr int32_t kWheelUpPart = 3;
constexpr int32_t kWheelRightPart = 2;
constexpr int32_t kWheelLeftPart = 1;

// A wheel event moves at most this many lines.
constexpr int32_t kMaxWheelLines = 40;
// Horizontal scrolling moves by this many points a line, pages by multiples.
constexpr double kHorizontalLine = 32.0;
// A maximum that changes by at most this factor keeps the knob from shrinking,
// so that a growing document does not make it jitter.
constexpr double kKnobSlack = 1.1;

// What the knob's proportion is taken of: vertically the farthest position
// and what shows from there, horizontally the maximum.
double Extent(const ScrollState &state, bool vertical)
{
    // With a maximum of 900 and 100 visible, the vertical knob takes 100/1000 of its slot and the
    // horizontal one 100/900.
    return vertical ? state.maxPosition + state.visiblePortion : state.maxPosition;
}

// Shows the position (a fraction of the travel) and a knob in proportion to
// the visible share, which may not shrink while the extent stays near the
// one at which it was last taken.
void _PositionScroller(ScrollState &state, double value, bool vertical)
{
    BWScroller *scroller = state.scroller;
    const double extent = Extent(state, vertical);
    // Nothing to scroll on this axis. Clearing maxForKnob also makes the next real extent count as
    // fresh, whatever knob was shown before.
    if (state.maxPosition == 0.0 || state.visiblePortion >= extent) {
        state.knobFraction = 0.0;
        state.maxForKnob = 0.0;
        if (scroller)
            scroller->setKnobProportion(0.0);
        return;
    }
    if (scroller)
        scroller->setDoubleValue(value);
    double proportion;
    // Say the knob was taken at extent 1000 with 100 visible, so 0.1. At 1080 the ratio is 1.08
    // and the knob stays 0.1 rather than 0.093; at 1200 it is taken afresh as 0.083. Within the
    // slack maxForKnob is left alone, so many small changes are still measured against 1000 and
    // cannot add up unnoticed.
    if (state.maxForKnob != 0.0 && std::max(state.maxForKnob, extent) <= kKnobSlack * std::min(state.maxForKnob, extent)) {
        proportion = std::max(state.visiblePortion / extent, state.knobFraction);
    } else {
        state.maxForKnob = extent;
        proportion = state.visiblePortion / extent;
    }
    state.knobFraction = std::min(proportion, 1.0);
    if (scroller)
        scroller->setKnobProportion(state.knobFraction);
}

// The farthest position of an axis: vertically the maximum (the position at
// which the text's end rests at the bottom), horizontally the maximum less the
// visible extent.
double Limit(const ScrollState &state, bool vertical)
{
    return vertical ? state.maxPosition : std::max(state.maxPosition - state.visiblePortion, 0.0);
}

} // namespace

LBDraftScrollView::LBDraftScrollView(QWidget *parent) : BWView(parent)
{
    // Qt then skips erasing the background, so paintEvent has to fill the whole exposed rectangle
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
}

LBDraftScrollView::~LBDraftScrollView()
{
    // The closing callback captures this, so its registration must not outlive the view.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

int LBDraftScrollView::scrollBarSize()
{
    static const int size = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    return size;
}

BWScroller *LBDraftScrollView::makeScroller(Qt::Orientation orientation)
{
    auto *scroller = new BWScroller(orientation, this);
    connect(scroller, &QAbstractSlider::actionTriggered, this,
            [this, scroller](int action) { scrollerAction(scroller, action); });
    // Qt keeps a child hidden when it is added to a parent that is already visible, so it needs an
    // explicit show.
    scroller->show();
    return scroller;
}

void LBDraftScrollView::setup(bool withHorizontal)
{
    // Existing bars are kept, so setup may be called again, for instance to add the horizontal bar
    // later.
    if (withHorizontal && !m_horizontalState.scroller)
        m_horizontalState.scroller = makeScroller(Qt::Horizontal);
    if (!m_verticalState.scroller)
        m_verticalState.scroller = makeScroller(Qt::Vertical);
    layoutView();
}

void LBDraftScrollView::setDocumentView(QWidget *view)
{
    if (view && view->parentWidget() != this) {
        delete m_documentView;
        // setParent hides a widget, hence the show that follows. A view that is already a child
        // skips this block, and then the previous document view is not deleted.
        view->setParent(this);
        view->show();
    }
    m_documentView = view;
    layoutView();
}

void LBDraftScrollView::setDocument(LBDocument *document)
{
    platform::NotificationCenter &center = platform::NotificationCenter::defaultCenter();
    // Drops the registration for the previous document first, so that its closing cannot clear the
    // pointers of the new one.
    center.removeObserver(this, kDocClosingNotification);
    m_document = document;
    // No clamped position equals -1, so the first move or report counts as a change even when it
    // lands on 0.
    m_horizontalState.currentPosition = -1.0;
    m_verticalState.currentPosition = -1.0;
    if (document) {
        center.addObserver(this, kDocClosingNotification, document, [this](const platform::Notification &) {
            // Only the pointers are cleared; the view itself is not deleted here. Later reports
            // and scroll requests then stop at their m_document checks.
            m_documentView = nullptr;
            m_document = nullptr;
        });
    }
}

void LBDraftScrollView::setDrawLineAbove(bool drawLineAbove)
{
    m_drawLineAbove = drawLineAbove;
    layoutView();
}

LBScrollClient *LBDraftScrollView::client() const
{
    // Gives null both without a document view and for a view that takes no scroll requests, so
    // callers test the result.
    return dynamic_cast<LBScrollClient *>(m_documentView);
}

void LBDraftScrollView::setScrollPosition(double position, double maximum, double visible, bool vertical)
{
    if (visible == 0.0 || !m_document)
        return;
    ScrollState &state = mutableState(vertical);
    // The old values are needed for the comparison at the end, after the state has been
    // overwritten.
    const double oldPosition = state.currentPosition;
    const double oldMaximum = state.maxPosition;
    const double oldVisible = state.visiblePortion;
    state.maxPosition = maximum;
    state.visiblePortion = visible;
    const double limit = Limit(state, vertical);
    // Horizontally, a maximum of 900 with 100 visible gives a limit of 800, so a reported 850 is
    // stored as 800.
    state.currentPosition = std::min(position, limit);
    // Stored anyway: the next report mends it.
    BW_ASSERT(maximum >= 0.0 && maximum >= position, "Bad scroll parameters");
    if (limit != 0.0) {
        if (state.scroller)
            state.scroller->setEnabled(true);
        _PositionScroller(state, state.currentPosition / limit, vertical);
    } else {
        // Everything fits. The disabled bar also makes the scroll handlers ignore requests for
        // this axis until a report with a nonzero limit enables it again.
        state.currentPosition = 0.0;
        state.knobFraction = 0.0;
        state.maxForKnob = 0.0;
        if (state.scroller) {
            state.scroller->setKnobProportion(0.0);
            state.scroller->setEnabled(false);
        }
    }
    // A report that only restates what is shown changes nothing; neither does
    // a new maximum while the old view did not reach the old end.
    const double oldEnd = vertical ? oldPosition : oldPosition + oldVisible;
    // Example for the vertical axis: at position 50 of 100, growth to 200 only adjusts the knob,
    // which has been done above. At position 100 of 100, the same growth goes on to redraw and
    // tell the client, since the old end was in view.
    if (state.currentPosition == oldPosition && (maximum == oldMaximum || oldEnd < oldMaximum))
        return;
    redisplayDocument(vertical);
    if (LBScrollClient *scrollClient = client())
        scrollClient->scrollDraft(static_cast<int32_t>(state.currentPosition), kScrollToCp, vertical);
    // The corner's fill depends on whether both bars are disabled, which this report may have
    // changed. The timer is bound to this, so it does not fire once the view is gone.
    QTimer::singleShot(0, this, &LBDraftScrollView::redrawCornerRect);
}

void LBDraftScrollView::resetKnobs()
{
    // With the last fraction at 0, the next positioning takes the true proportion even within the
    // slack, so the knob may shrink once.
    m_horizontalState.knobFraction = 0.0;
    m_verticalState.knobFraction = 0.0;
}

bool LBDraftScrollView::scrollState(ScrollState &state, double position)
{
    // The axis is told by address, so callers must pass the member itself and never a copy.
    const bool vertical = &state == &m_verticalState;
    const double visible = state.visiblePortion == 0.0 ? 1.0 : state.visiblePortion;
    const double limit = vertical ? state.maxPosition : std::max(0.0, state.maxPosition - visible);
    // NaN asks for the end. It needs its own test because std::clamp would hand NaN back
    // unchanged. The inner maximum keeps the upper bound from falling below the lower one, which
    // std::clamp requires.
    const double target = std::isnan(position) ? limit : std::clamp(position, 0.0, std::max(limit, 0.0));
    // False tells the callers that nothing moved, so they skip the redraw and the notification.
    if (target == state.currentPosition)
        return false;
    state.currentPosition = target;
    _PositionScroller(state, limit > 0.0 ? target / limit : 0.0, vertical);
    // Input methods place their windows by character rectangles, which moved.
    QApplication::inputMethod()->update(Qt::ImCursorRectangle | Qt::ImAnchorRectangle);
    return true;
}

void LBDraftScrollView::scrollTo(bool vertical, double position, bool relative, bool redraw)
{
    ScrollState &state = mutableState(vertical);
    // Horizontal scrolling needs its bar; vertical positions are tracked even without one.
    if (!vertical && !state.scroller)
        return;
    const double target = relative ? state.currentPosition + position : position;
    // The position changes even when redraw is false; only the repaint and its notification are
    // left out.
    if (scrollState(state, target) && redraw)
        redisplayDocument(vertical);
}

void LBDraftScrollView::scrollToHorizontal(double position, bool relative, bool redraw)
{
    scrollTo(false, position, relative, redraw);
}

void LBDraftScrollView::scrollToVertical(double position, bool relative, bool redraw)
{
    scrollTo(true, position, relative, redraw);
}

void LBDraftScrollView::moveVertically(double position)
{
    if (scrollState(m_verticalState, position))
        redisplayDocument(true);
}

void LBDraftScrollView::scrollLineDown()
{
    moveVertically(m_verticalState.currentPosition + 1.0);
}

void LBDraftScrollView::scrollLineUp()
{
    moveVertically(m_verticalState.currentPosition - 1.0);
}

void LBDraftScrollView::scrollPageDown()
{
    // Pages overlap by one unit: from 100 with 40 visible this goes to 139, and scrollPageUp from
    // 100 goes to 61. scrollState clamps both at the ends.
    moveVertically(m_verticalState.currentPosition + m_verticalState.visiblePortion - 1.0);
}

void LBDraftScrollView::scrollPageUp()
{
    moveVertically(m_verticalState.currentPosition - m_verticalState.visiblePortion + 1.0);
}

void LBDraftScrollView::scrollToBeginningOfDocument()
{
    moveVertically(0.0);
}

void LBDraftScrollView::scrollToEndOfDocument()
{
    moveVertically(m_verticalState.maxPosition);
}

void LBDraftScrollView::autoScroll(int32_t part, bool vertical)
{
    if (part < 0 || part >= int32_t(kAutoScrollParts.size()))
        return;
    if (vertical)
        handleVerticalScroll(kAutoScrollParts[part]);
    else
        handleHorizontalScroll(kAutoScrollParts[part]);
}

// Translates the part into a signed count and a unit for the client. m_verticalState is not
// changed here; the position moves when the engine reports back through setScrollPosition.
void LBDraftScrollView::handleVerticalScroll(ScrollerPart part)
{
    const BWScroller *scroller = m_verticalState.scroller;
    LBScrollClient *scrollClient = client();
    if (!m_document || !scrollClient || !scroller || !scroller->isEnabled())
        return;
    int32_t position = 0;
    int32_t unit = kScrollLines;
    switch (part) {
    case ScrollerPart::DecrementPage:
        position = -1;
        unit = kScrollPages;
        break;
    case ScrollerPart::IncrementPage:
        position = 1;
        unit = kScrollPages;
        break;
    case ScrollerPart::DecrementLine:
        position = -1;
        break;
    case ScrollerPart::IncrementLine:
        position = 1;
        break;
    case ScrollerPart::Knob:
    case ScrollerPart::KnobSlot:
        // An absolute target rather than a step: a knob at 0.25 with a maximum of 800 asks for
        // position 200, fractions cut off.
        position = static_cast<int32_t>(scroller->doubleValue() * m_verticalState.maxPosition);
        unit = kScrollToCp;
        break;
    case ScrollerPart::NoPart:
        return;
    }
    scrollClient->scrollDraft(position, unit, true);
    postScrollDone();
}

void LBDraftScrollView::handleHorizontalScroll(ScrollerPart part)
{
    ScrollState &state = m_horizontalState;
    LBScrollClient *scrollClient = client();
    if (!m_document || !scrollClient || !state.scroller || !state.scroller->isEnabled())
        return;
    // A page is a whole number of lines: a view 500 wide pages by 15 * 32 = 480. A view narrower
    // than one line gives 0, and paging then moves nothing.
    const double page = m_documentView ? std::floor(m_documentView->width() / kHorizontalLine) * kHorizontalLine : 0.0;
    double position = state.currentPosition;
    switch (part) {
    case ScrollerPart::DecrementPage:
        position -= page;
        break;
    case ScrollerPart::IncrementPage:
        position += page;
        break;
    case ScrollerPart::DecrementLine:
        position -= kHorizontalLine;
        break;
    case ScrollerPart::IncrementLine:
        position += kHorizontalLine;
        break;
    case ScrollerPart::Knob:
    case ScrollerPart::KnobSlot:
        // The inverse of the division by the limit that places the knob, so both must use the same
        // Limit.
        position = state.scroller->doubleValue() * Limit(state, false);
        break;
    case ScrollerPart::NoPart:
        return;
    }
    // Rounded so that the integer handed to the client matches the stored position, unless
    // scrollState clamps to a fractional limit.
    position = std::round(position);
    if (!scrollState(state, position))
        return;
    scrollClient->scrollDraft(static_cast<int32_t>(state.currentPosition), kScrollToCp, false);
    redisplayDocument(false);
}

void LBDraftScrollView::scrollerAction(BWScroller *scroller, int action)
{
    // Qt emits actionTriggered after moving the slider position but before changing the value,
    // which is why the two can still be set to agree below.
    ScrollerPart part = ScrollerPart::NoPart;
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        part = ScrollerPart::IncrementLine;
        break;
    case QAbstractSlider::SliderSingleStepSub:
        part = ScrollerPart::DecrementLine;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        part = ScrollerPart::IncrementPage;
        break;
    case QAbstractSlider::SliderPageStepSub:
        part = ScrollerPart::DecrementPage;
        break;
    case QAbstractSlider::SliderMove:
    case QAbstractSlider::SliderToMinimum:
    case QAbstractSlider::SliderToMaximum:
        part = ScrollerPart::Knob;
        break;
    default:
        return;
    }
    // The knob goes where the user put it; the steps are the engine's to take,
    // and its report moves the knob.
    if (part == ScrollerPart::Knob)
        scroller->setValue(scroller->sliderPosition());
    else
        scroller->setSliderPosition(scroller->value());
    if (scroller == m_verticalState.scroller)
        handleVerticalScroll(part);
    else
        handleHorizontalScroll(part);
}

void LBDraftScrollView::postScrollDone()
{
    // Posted once the scrolling of this turn has settled; repeats coalesce.
    if (m_scrollDonePending)
        return;
    m_scrollDonePending = true;
    // The flag is cleared before posting, so an observer that scrolls in response can schedule
    // another notification. The document view is read only when the timer fires and may be null by
    // then.
    QTimer::singleShot(0, this, [this] {
        m_scrollDonePending = false;
        platform::NotificationCenter::defaultCenter().postNotification(kScrollDoneNotification,
                                                                       m_documentView);
    });
}

void LBDraftScrollView::wheelEvent(QWheelEvent *event)
{
    // One notch of the wheel is 120 eighths of a degree: one unit of delta.
    const QPointF delta = QPointF(event->angleDelta()) / 120.0;
    // Sideways, an event moves one line whatever the size of its delta; only its sign matters.
    if (delta.x() != 0.0)
        autoScroll(delta.x() < 0.0 ? kWheelRightPart : kWheelLeftPart, false);
    // A notch scrolls the desktop's number of lines; a touchpad's pixels
    // scroll a line per line height. Parts of a line add up.
    const double pixels = event->pixelDelta().y();
    // Pixels take precedence over the angle when a device sends both. With a line height of 16,
    // two events of 8 pixels add up to one line.
    if (pixels != 0.0)
        m_wheelLines += pixels / std::max(QFontMetricsF(font()).lineSpacing(), 1.0);
    else
        m_wheelLines += delta.y() * QApplication::wheelScrollLines();
    const int32_t lines = static_cast<int32_t>(std::clamp(std::trunc(m_wheelLines), double(-kMaxWheelLines),
                                                          double(kMaxWheelLines)));
    // Keeps the signed fraction and drops whole lines beyond the cap: 45.5 scrolls 40 lines and
    // leaves 0.5, while -2.75 scrolls 2 lines down and leaves -0.75.
    m_wheelLines = std::fmod(m_wheelLines, 1.0);
    const int32_t part = lines < 0 ? kWheelDownPart : kWheelUpPart;
    // Each line is a separate request to the client. With no whole line gathered yet the loop does
    // not run, so the part chosen above does not matter.
    for (int32_t i = std::abs(lines); i > 0; --i)
        autoScroll(part, true);
    event->accept();
}

void LBDraftScrollView::redisplayDocument(bool vertical)
{
    // update only queues a repaint, so observers of the notification below run before the text is
    // drawn again.
    if (m_documentView)
        m_documentView->update();
    platform::NotificationCenter::defaultCenter().postNotification(
        QLatin1String(vertical ? kVerticalScrollNotification : kHorizontalScrollNotification), m_documentView);
}

void LBDraftScrollView::layoutView()
{
    const int s = scrollBarSize();
    QRect content = rect();
    // The content rectangle is cut down first and the bars are then placed against its edges. The
    // strip on the right is kept free even before a vertical bar exists.
    content.setRight(content.right() - s);
    if (m_drawLineAbove)
        content.setTop(content.top() + 1);
    if (m_horizontalState.scroller)
        content.setBottom(content.bottom() - s);
    if (m_documentView)
        m_documentView->setGeometry(content);
    // QRect's right and bottom are inclusive, hence the + 1. For a 400 by 300 view with bars of
    // 16, content ends at x 383 and the bar covers 384 to 399. The horizontal bar stops at 383
    // too, leaving the 16 by 16 square of cornerRect.
    if (m_verticalState.scroller)
        m_verticalState.scroller->setGeometry(content.right() + 1, content.top(), s, content.height());
    if (m_horizontalState.scroller)
        m_horizontalState.scroller->setGeometry(0, content.bottom() + 1, content.width(), s);
    // Announced although no position changed, because the area that shows has.
    redisplayDocument(true);
    if (m_horizontalState.scroller)
        redisplayDocument(false);
}

QRect LBDraftScrollView::cornerRect() const
{
    const int s = scrollBarSize();
    return QRect(width() - s, height() - s, s, s);
}

void LBDraftScrollView::redrawCornerRect()
{
    update(cornerRect());
}

void LBDraftScrollView::resizeEvent(QResizeEvent *event)
{
    BWView::resizeEvent(event);
    layoutView();
}

void LBDraftScrollView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // Covers every exposed pixel before anything else is drawn, as WA_OpaquePaintEvent demands.
    painter.fillRect(event->rect(), QColorFromColor(ColorFromKolor(g_lumaretConfig.floaterBackgroundKolor)));
    const bool dark = g_darkMode;
    if (m_horizontalState.scroller && m_verticalState.scroller) {
        const QRectF corner = cornerRect();
        const bool bothDisabled = !m_horizontalState.scroller->isEnabled() && !m_verticalState.scroller->isEnabled();
        // In dark mode the corner follows the bars: it takes the knobless colour only when neither
        // can scroll, and the groove colour otherwise.
        const BWColor fill = !dark ? GrayColor(1) : bothDisabled ? g_noKnobFillColor : g_grooveFillColor;
        painter.fillRect(corner, QColorFromColor(fill));
        painter.setPen(QPen(QColorFromColor(dark ? g_grooveEdgeColor : GrayColor(2)), 1.0));
        // Half-pixel offsets centre the one-unit pen on a pixel, so the left and top edges fill
        // one column and one row instead of straddling two.
        const double left = corner.left() + 0.5, top = corner.top() + 0.5;
        painter.drawLine(QPointF(left, top), QPointF(left, corner.bottom()));
        painter.drawLine(QPointF(left, top), QPointF(corner.right(), top));
    }
    if (m_drawLineAbove) {
        painter.setPen(QPen(QColorFromColor(GrayColor(dark ? 5 : 3)), 1.0));
        // Falls in the top row, which layoutView keeps clear of the document view when the line is
        // on.
        painter.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
    }
}
