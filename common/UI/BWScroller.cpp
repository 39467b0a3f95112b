/*
 * Translates fractions into the integer range of a QScrollBar and paints the dark appearance. The
 * constructor and setKnobProportion keep page step plus maximum at kSteps, and painting reads the
 * knob's share back from them: at 0, or when disabled, the groove has no knob. Wheel events go to
 * the parent.
 */
#include "BWScroller.h"

#include "bwAppearance.h"
#include "bwQtColor.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// The scroll bar's integer range stands for fractions: the travel and the knob
// share this many steps, so a proportion p is a page step of p * kSteps.
constexpr int kSteps = 1'000'000;

constexpr BWColor kKnobFillColor{70 / 255.0, 70 / 255.0, 70 / 255.0, 1.0};
constexpr BWColor kKnobHighlightColor{140 / 255.0, 140 / 255.0, 140 / 255.0, 1.0};
constexpr BWColor kKnobOutlineColor{24 / 255.0, 24 / 255.0, 24 / 255.0, 1.0};

} // namespace

BWScroller::BWScroller(Qt::Orientation orientation, QWidget *parent) : QScrollBar(orientation, parent)
{
    setRange(0, kSteps);
    setPageStep(0);
    // Keys scroll the text through the text view, never the bar itself.
    setFocusPolicy(Qt::NoFocus);
}

void BWScroller::setHorizontal(bool horizontal)
{
    setOrientation(horizontal ? Qt::Horizontal : Qt::Vertical);
}

double BWScroller::doubleValue() const
{
    // The maximum is 0 when the knob fills the groove; there is no travel then, and the position
    // reads as 0.
    return maximum() > 0 ? double(value()) / maximum() : 0.0;
}

void BWScroller::setDoubleValue(double value)
{
    setValue(static_cast<int>(std::lround(std::clamp(value, 0.0, 1.0) * maximum())));
}

double BWScroller::knobProportion() const
{
    const int total = maximum() + pageStep();
    return total > 0 ? double(pageStep()) / total : 0.0;
}

void BWScroller::setKnobProportion(double proportion)
{
    // NaN is caught first because std::clamp would let it through, and converting it to an int has
    // no defined result.
    const double fraction = std::isnan(proportion) ? 0.0 : std::clamp(proportion, 0.0, 1.0);
    const double knob = std::round(fraction * kSteps);
    // Read before the page step and maximum change, since a smaller maximum can cut the value
    // down. At position 0.5, going from no knob to 0.25 sets the page step to 250000 and the
    // maximum to 750000, and the value goes from 500000 to 375000. A proportion of 1 leaves no
    // travel, so the position becomes 0 and a later, smaller knob does not bring it back.
    const double position = doubleValue();
    setPageStep(static_cast<int>(knob));
    setMaximum(kSteps - static_cast<int>(knob));
    setDoubleValue(position);
}

void BWScroller::paintEvent(QPaintEvent *event)
{
    if (!g_darkMode) {
        QScrollBar::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawDarkGroove(painter, rect());
    // The style's arrows stay where the style puts them, drawn over the groove.
    QStyleOptionSlider option;
    initStyleOption(&option);
    // Limited to the two arrows, or the style would paint its own groove and knob over the dark
    // groove.
    option.subControls = QStyle::SC_ScrollBarAddLine | QStyle::SC_ScrollBarSubLine;
    style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
    if (isEnabled() && knobProportion() != 0.0)
        drawDarkKnob(painter);
}

void BWScroller::drawDarkGroove(QPainter &painter, const QRectF &slot) const
{
    const bool withKnob = isEnabled() && knobProportion() != 0.0;
    painter.fillRect(slot, QColorFromColor(withKnob ? g_grooveFillColor : g_noKnobFillColor));
    painter.setPen(QPen(QColorFromColor(g_grooveEdgeColor), 1.0));
    const double x = slot.x(), y = slot.y(), w = slot.width(), h = slot.height();
    if (horizontal()) {
        painter.drawLine(QPointF(x, y + 0.5), QPointF(x + w, y + 0.5));
        painter.drawLine(QPointF(x, y + h - 0.5), QPointF(x + w, y + h - 0.5));
    } else {
        painter.drawLine(QPointF(x + 0.5, y), QPointF(x + 0.5, y + h));
        painter.drawLine(QPointF(x + w - 0.5, y), QPointF(x + w - 0.5, y + h));
    }
}

QPainterPath BWScroller::darkKnobPath(const QRectF &knob) const
{
    const int regular = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const int thickness = horizontal() ? height() : width();
    const double inset = thickness >= regular ? 3.0 : 2.0;
    const double x = knob.x(), y = knob.y(), w = knob.width(), h = knob.height();
    QPainterPath path;
    // For a horizontal knob 16 high with an inset of 3, r is 5. The path starts at the bottom of
    // the left cap and runs clockwise to its top; arcTo then adds the straight edge to the right
    // cap. Qt counts angles anticlockwise from three o'clock, hence the negative sweeps. The inset
    // applies to the long sides only: the caps reach the ends of the knob rectangle.
    if (horizontal()) {
        const double r = h / 2 - inset;
        path.moveTo(x + r, y + h - inset);
        path.arcTo(QRectF(x, y + h - inset - 2 * r, 2 * r, 2 * r), 270, -180);
        path.arcTo(QRectF(x + w - 2 * r, y + h - inset - 2 * r, 2 * r, 2 * r), 90, -180);
    } else {
        const double r = w / 2 - inset;
        path.moveTo(x + inset, y + r);
        path.arcTo(QRectF(x + inset, y, 2 * r, 2 * r), 180, -180);
        path.arcTo(QRectF(x + inset, y + h - 2 * r, 2 * r, 2 * r), 0, -180);
    }
    path.closeSubpath();
    return path;
}

void BWScroller::drawDarkKnob(QPainter &painter) const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    // The style supplies the rectangle, so the drawn knob sits where the scroll bar itself takes
    // the mouse for dragging.
    const QRect knob = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColorFromColor(kKnobOutlineColor), 1.0));
    painter.setBrush(QColorFromColor(m_highlighted ? kKnobHighlightColor : kKnobFillColor));
    painter.drawPath(darkKnobPath(knob));
}

void BWScroller::enterEvent(QEnterEvent *event)
{
    m_highlighted = true;
    update();
    QScrollBar::enterEvent(event);
}

void BWScroller::leaveEvent(QEvent *event)
{
    m_highlighted = false;
    update();
    QScrollBar::leaveEvent(event);
}

void BWScroller::wheelEvent(QWheelEvent *event)
{
    // Handed on explicitly: Qt does not pass a synthesised wheel event up.
    if (QWidget *owner = parentWidget())
        QCoreApplication::sendEvent(owner, event);
    else
        event->ignore();
}
