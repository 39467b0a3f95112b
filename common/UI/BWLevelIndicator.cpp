#include "BWLevelIndicator.h"

#include "bwKolor.h"
#include "bwQtColor.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kSegments = 14;
constexpr double kCornerRadius = 2.0;

// The colours of the level: red from 13, yellow from 10, green below.
constexpr Kolor kRedLevel{191, 43, 31, 100};
constexpr Kolor kYellowLevel{247, 236, 62, 100};
constexpr Kolor kGreenLevel{40, 199, 50, 100};

Kolor LevelKolor(double value)
{
    if (value >= 13.0)
        return kRedLevel;
    if (value >= 10.0)
        return kYellowLevel;
    return kGreenLevel;
}

// Light at the top, darker at the bottom; made once.
const QGradientStops &BackgroundStops()
{
    static const QGradientStops stops = {
        {0.0, QColorFromColor(ColorFromKolor(Kolor(240, 240, 240, 100)))},
        {1.0, QColorFromColor(ColorFromKolor(Kolor(190, 190, 190, 100)))},
    };
    return stops;
}

QPainterPath RoundedPath(const QRectF &rect)
{
    QPainterPath path;
    path.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
    return path;
}

} // namespace

BWLevelIndicator::BWLevelIndicator(QWidget *parent) : BWView(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void BWLevelIndicator::updateValue(double value)
{
    if (value == m_value)
        return;
    m_value = value;
    update();
}

void BWLevelIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    drawMeter(painter, QRectF(rect()), m_value);
}

void BWLevelIndicator::drawMeter(QPainter &painter, const QRectF &bounds, double level)
{
    // Levels outside the scale (silence measured as minus infinity decibels,
    // say) draw as its ends; the tick loop below must always come to an end.
    const double value = std::isnan(level) ? 0.0 : std::clamp(level, 0.0, double(kSegments));
    // The meter is centred in the bounds and split into whole cells.
    const double width = bounds.width() - 1.0;
    const double cell = std::floor(width / kSegments);
    const double used = kSegments * cell;
    const double x0 = bounds.x() + std::floor((width - used) / 2.0);
    const double meterWidth = used + 1.0;
    const double right = x0 + used;
    const QRectF meter(x0, bounds.y(), meterWidth, bounds.height());

    QPainterPath outline = RoundedPath(meter);
    QLinearGradient background(meter.topLeft(), meter.bottomLeft());
    background.setStops(BackgroundStops());
    painter.fillPath(outline, background);

    if (value != 0.0) {
        const double fillWidth = std::min(std::floor(value * meterWidth / kSegments), meterWidth);
        painter.fillPath(RoundedPath(QRectF(x0, bounds.y(), fillWidth, bounds.height())),
                         QColorFromColor(ColorFromKolor(LevelKolor(value))));
    }

    // Only the empty part shows its cell boundaries.
    for (double tx = x0 + std::ceil(value) * cell + 0.5; tx < right; tx += cell) {
        outline.moveTo(tx, bounds.y());
        outline.lineTo(tx, bounds.y() + bounds.height());
    }
    painter.strokePath(outline, QPen(QColorFromColor(GrayColor(3)), 1.0));
}
