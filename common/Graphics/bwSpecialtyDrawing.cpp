#include "bwSpecialtyDrawing.h"

#include "bwAppearance.h"
#include "bwLog.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPalette>

#include <cmath>

std::optional<QColor> g_casingColor;

namespace {

constexpr float kFlashRamp = 0.17f;

const QGradientStops &BottomBarStops(bool dark)
{
    static const QGradientStops light{{0.0, QColor(161, 161, 161)}, {1.0, QColor(237, 237, 237)}};
    static const QGradientStops darkStops{{0.0, QColor(32, 32, 32)}, {1.0, QColor(80, 80, 80)}};
    return dark ? darkStops : light;
}

float Snap(float value, float scale)
{
    return std::round(value * scale) / scale;
}

}  // namespace

void DrawGradientBottomBar(QPainter &painter, const QRectF &rect)
{
    // Location 0 goes to whichever edge lies lower on the device.
    const QTransform &transform = painter.worldTransform();
    const bool flipped = transform.map(rect.bottomLeft()).y() < transform.map(rect.topLeft()).y();
    QLinearGradient gradient(flipped ? rect.topLeft() : rect.bottomLeft(),
                             flipped ? rect.bottomLeft() : rect.topLeft());
    gradient.setStops(BottomBarStops(g_darkMode));
    painter.fillRect(rect, gradient);
}

QRectF FlashBubbleRect(float dx, float dy, float scale, float progress, const QRectF &rect)
{
    float growth = 1.0f;
    if (progress <= kFlashRamp)
        growth = progress / kFlashRamp;
    else if (progress >= 1.0f - kFlashRamp)
        growth = (1.0f - progress) / kFlashRamp;
    if (scale <= 0)
        scale = 1.0f;
    const QRectF grown = rect.adjusted(-growth * dx, -growth * dy, growth * dx, growth * dy);
    const float left = Snap(float(grown.left()), scale);
    const float top = Snap(float(grown.top()), scale);
    const float right = Snap(float(grown.left() + grown.width()), scale);
    const float bottom = Snap(float(grown.top() + grown.height()), scale);
    return QRectF(left, top, right - left, bottom - top);
}

void DrawFlashBubble(QPainter &painter, float dx, float dy, float scale, float progress, const QRectF &rect)
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    painter.fillRect(FlashBubbleRect(dx, dy, scale, progress, rect), QGuiApplication::palette().color(QPalette::Highlight));
}

void DrawGrabDot(QPainter &painter, const QRectF &rect)
{
    if (!g_casingColor)
        LogString("Call EnsureGrabDotColors first");
    const QColor casing = g_casingColor.value_or(Qt::transparent);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(rect);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(casing, 1.0));
    painter.drawEllipse(rect.adjusted(0.5, 0.5, -0.5, -0.5));
    painter.setPen(Qt::NoPen);
    painter.setBrush(casing);
    painter.drawEllipse(rect.adjusted(2.0, 2.0, -2.0, -2.0));
    painter.restore();
}
