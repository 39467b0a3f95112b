#include "bwGraphics.h"

#include "bwLog.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

void CenterRectangle(QRectF &rect, const QRectF &frame)
{
    if (!(frame.width() > 0.0 && frame.height() > 0.0))
        LogString("Empty frame");
    if (!(rect.width() > 0.0 && rect.height() > 0.0))
        LogString("Empty rect");
    double width = rect.width();
    double height = rect.height();
    if (width > frame.width() || height > frame.height()) {
        const double fittedHeight = frame.width() * height / width;
        if (frame.height() >= fittedHeight) {
            width = frame.width();
            height = fittedHeight;
        } else {
            width = frame.height() * width / height;
            height = frame.height();
        }
    }
    const double x = frame.x() + (frame.width() - width) * 0.5;
    const double y = frame.y() + (frame.height() - height) * 0.5;
    const auto down = [](double value) { return double(std::floor(float(value))); };
    rect = QRectF(down(x), down(y), down(width), down(height));
}

QPointF RotatePoint(const QPointF &point, const QPointF &center, double angle)
{
    if (angle == 0.0 || point == center)
        return point;
    // Polar form with y upward: the base angle from the arcsine, placed in its quadrant.
    const float dx = float(point.x() - center.x());
    const float dy = float(center.y() - point.y());
    const float radius = std::sqrt(dx * dx + dy * dy);
    const float pi = std::numbers::pi_v<float>;
    float base = std::asin(std::fabs(dy) / radius);
    if (!std::isfinite(base))
        base = pi / 2;
    if (dx < 0)
        base = dy < 0 ? pi + base : pi - base;
    else if (dy < 0)
        base = 2 * pi - base;
    const float turned = float((360.0 - angle) * std::numbers::pi / 180.0 + base);
    const QPointF result(center.x() + double(radius * std::cos(turned)),
                         center.y() - double(radius * std::sin(turned)));
    if (!std::isfinite(result.x()) || !std::isfinite(result.y()))
        LogString("Invalid rotated point");
    return result;
}

QSizeF SizeForRotatedImage(const QSizeF &size, double angle)
{
    if (angle == 0.0)
        return size;
    const QPointF origin(0, 0);
    const QPointF corners[] = {origin, QPointF(size.width(), 0), QPointF(size.width(), size.height()),
                               QPointF(0, size.height())};
    float left = 0, right = 0, top = 0, bottom = 0;
    bool first = true;
    for (const QPointF &corner : corners) {
        const QPointF turned = RotatePoint(corner, origin, angle);
        const float x = float(turned.x());
        const float y = float(turned.y());
        left = first ? x : std::min(left, x);
        right = first ? x : std::max(right, x);
        top = first ? y : std::min(top, y);
        bottom = first ? y : std::max(bottom, y);
        first = false;
    }
    return QSizeF(double(right - left), double(bottom - top));
}

QRectF FrameForRotatedImage(const QSizeF &imageSize, double angle, const QRectF &frame, QPointF *center)
{
    const QPointF middle = frame.center();
    if (center)
        *center = middle;
    if (angle == 0.0)
        return frame;
    const QSizeF bounding = SizeForRotatedImage(imageSize, angle);
    QRectF fitted(QPointF(0, 0), bounding);
    if (bounding.width() < frame.width() && bounding.height() < frame.height()) {
        const double enlargement =
            std::max(frame.width() / bounding.width(), frame.height() / bounding.height());
        fitted.setSize(bounding * enlargement);
    }
    CenterRectangle(fitted, frame);
    double scale = 1.0;
    if (bounding.width() != 0.0)
        scale = fitted.width() / bounding.width();
    else if (bounding.height() != 0.0)
        scale = fitted.height() / bounding.height();
    const QSizeF scaled = imageSize * scale;
    return QRectF(middle.x() - scaled.width() / 2, middle.y() - scaled.height() / 2, scaled.width(),
                  scaled.height());
}

void FlipContextCore(QPainter &context, const QRectF &rect)
{
    context.translate(rect.x(), rect.y() + rect.height());
    context.scale(1, -1);
    context.translate(-rect.x(), -rect.y());
}
