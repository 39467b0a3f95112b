/*
 * Paints a scroll bar by hand: paintEvent() fills the slot, then drawKnob() takes the knob's
 * rectangle from the style and turns it into a capsule whose size and colour depend on whether the
 * cursor is inside. A paint with the cursor inside also starts a timer, which polls until the
 * cursor has left and then asks for the repaint that restores the light knob. The timer is the
 * state that links one paint to the next.
 */
#include "Views/NBScroller.h"

#include <QCursor>
#include <QLinearGradient>
#include <QPainter>
#include <QStyleOptionSlider>
#include <QTimer>

namespace {

// In milliseconds, so the knob can stay dark for about a quarter of a second after the mouse has
// left.
constexpr int kHoverPoll = 250;

QColor Grey(int level)
{
    return QColor(level, level, level);
}

const QColor kSlotBorderColor = Grey(222);
const QColor kKnobLightColor = Grey(192);
const QColor kKnobDarkColor = Grey(125);

// Across the slot: grey 242, white at the middle, grey 248.
QLinearGradient SlotGradient(const QRectF &slot, Qt::Orientation orientation)
{
    QLinearGradient gradient = orientation == Qt::Horizontal ? QLinearGradient(slot.topLeft(), slot.bottomLeft())
                                                             : QLinearGradient(slot.topLeft(), slot.topRight());
    gradient.setColorAt(0, Grey(242));
    gradient.setColorAt(0.5, Grey(255));
    gradient.setColorAt(1, Grey(248));
    return gradient;
}

} // namespace

NBScroller::NBScroller(Qt::Orientation orientation, ControlSize size, QWidget *parent)
    : QScrollBar(orientation, parent), m_controlSize(size)
{
}

NBScroller::~NBScroller()
{
    stopHoverTimer();
}

QSize NBScroller::sizeHint() const
{
    QSize size = QScrollBar::sizeHint();
    if (m_controlSize == ControlSize::small) {
        if (orientation() == Qt::Horizontal)
            size.setHeight(kSmallThickness);
        else
            size.setWidth(kSmallThickness);
    }
    return size;
}

// The inset cancels out of the centre line, so hovering thickens the knob without shifting it. A
// horizontal small knob of 40 by 11 at the origin has radius 5 - 2 = 3 and y = 11 - 2 - 3 = 6,
// with centres at x 3 and 37; under the mouse the radius is 4 and y is still 6.
NBScroller::Knob NBScroller::knobShape(const QRectF &k, Qt::Orientation orientation, ControlSize size,
                                       bool mouseInside)
{
    double inset = mouseInside ? 1 : 2;
    if (size == ControlSize::regular)
        inset += 1;
    if (orientation == Qt::Horizontal) {
        const double radius = (k.height() - 1) / 2 - inset;
        const double y = k.y() + k.height() - inset - radius;
        return {radius, QPointF(k.x() + radius, y), QPointF(k.x() + k.width() - radius, y)};
    }
    const double radius = (k.width() - 1) / 2 - inset;
    const double x = k.x() + 1 + inset + radius;
    return {radius, QPointF(x, k.y() + radius), QPointF(x, k.y() + k.height() - radius)};
}

QPainterPath NBScroller::knobPath(const Knob &knob)
{
    QPainterPath path;
    // A thin knob leaves no radius, as in the regular size at thickness 7: 3 - 3 = 0. The empty
    // path then fills nothing.
    if (knob.radius <= 0)
        return path;
    const QPointF corner(knob.radius, knob.radius);
    path.addRoundedRect(QRectF(knob.firstCentre - corner, knob.lastCentre + corner), knob.radius, knob.radius);
    return path;
}

bool NBScroller::mouseInside() const
{
    return rect().contains(mapFromGlobal(QCursor::pos()));
}

void NBScroller::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    drawKnobSlot(painter, rect());
    drawKnob(painter);
}

void NBScroller::drawKnobSlot(QPainter &painter, QRectF slot) const
{
    painter.save();
    // Without antialiasing the one-pixel border stays sharp; the restore below turns it on again
    // for the knob's round ends.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(kSlotBorderColor, 1));
    if (orientation() == Qt::Horizontal) {
        slot.setWidth(slot.width() + 1);
        painter.fillRect(slot, SlotGradient(slot, Qt::Horizontal));
        painter.drawLine(QPointF(slot.x(), slot.y() + 0.5), QPointF(slot.right(), slot.y() + 0.5));
    } else {
        slot.setHeight(slot.height() + 1);
        painter.fillRect(slot, SlotGradient(slot, Qt::Vertical));
        painter.drawLine(QPointF(slot.x() + 0.5, slot.y()), QPointF(slot.x() + 0.5, slot.bottom()));
    }
    painter.restore();
}

void NBScroller::drawKnob(QPainter &painter)
{
    // Each paint drops the previous timer first, so repeated paints under the mouse don't pile up
    // timers, and a bar with nothing to scroll is left without one.
    stopHoverTimer();
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRectF knobRect = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    if (knobRect.isEmpty() || maximum() <= minimum())
        return;
    const bool inside = mouseInside();
    if (inside) {
        m_hoverTimer = new QTimer(this);
        connect(m_hoverTimer, &QTimer::timeout, this, &NBScroller::hoverTimerFired);
        m_hoverTimer->start(kHoverPoll);
    }
    painter.fillPath(knobPath(knobShape(knobRect, orientation(), m_controlSize, inside)),
                     inside ? kKnobDarkColor : kKnobLightColor);
}

void NBScroller::hoverTimerFired()
{
    if (mouseInside())
        return;
    stopHoverTimer();
    update();
}

void NBScroller::stopHoverTimer()
{
    // deleteLater() rather than delete, because hoverTimerFired() gets here from inside the
    // timer's own signal.
    if (m_hoverTimer) {
        m_hoverTimer->stop();
        m_hoverTimer->deleteLater();
    }
}
