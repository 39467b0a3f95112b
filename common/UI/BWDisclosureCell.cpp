#include "BWDisclosureCell.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// The toolkit's plain grey and dark grey.
QColor TriangleFill()
{
    return QColor::fromRgbF(0.5f, 0.5f, 0.5f);
}

QColor TriangleStroke()
{
    return QColor::fromRgbF(1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f);
}

} // namespace

void BWDisclosureCell::drawInteriorWithFrame(QPainter &painter, const QRectF &frame) const
{
    painter.save();
    const float r = std::min(float(frame.width()), float(frame.height())) / 2.0f;
    painter.translate(frame.x() + frame.width() / 2.0, frame.y() + frame.height() / 2.0);
    painter.rotate(m_value * 90.0);
    // Left open: the fill closes the shape, the stroke draws two of its sides.
    QPainterPath triangle;
    triangle.moveTo(r, 0.0);
    triangle.lineTo(-r / 2.0, 0.8660254 * r);
    triangle.lineTo(-r / 2.0, -0.8660254 * r);
    painter.fillPath(triangle, TriangleFill());
    painter.strokePath(triangle, QPen(TriangleStroke(), 1.0));
    painter.restore();
}

BWDisclosureAnimation::BWDisclosureAnimation(double seconds, QEasingCurve curve,
                                             BWDisclosureAnimationDelegate *delegate, QObject *parent)
    : BWAnimation(seconds, std::move(curve), parent), m_delegate(delegate)
{
}

void BWDisclosureAnimation::setCurrentProgress(double progress)
{
    if (m_delegate)
        m_delegate->setDisclosurePosition(progress);
}
