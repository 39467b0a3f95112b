#include "BWGradient.h"

#include "bwLog.h"
#include "bwQtColor.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

namespace {

void AddStops(QGradient &gradient, const BWArray &stops)
{
    for (uint64_t i = 0; i < stops.count(); ++i) {
        GradientStop stop;
        stops.getEntry(&stop, i);
        const float location = float(stop.position) / float(kGradientUnit);
        gradient.setColorAt(std::clamp(double(location), 0.0, 1.0), QColorFromColor(ColorFromKolor(stop.kolor)));
    }
}

// The farthest corner of the rectangle from the point.
double FarthestCornerDistance(const QRectF &rect, const QPointF &point)
{
    double farthest = 0;
    for (const QPointF &corner : {rect.topLeft(), rect.topRight(), rect.bottomLeft(), rect.bottomRight()})
        farthest = std::max(farthest, std::hypot(corner.x() - point.x(), corner.y() - point.y()));
    return farthest;
}

} // namespace

BWGradient::BWGradient() : m_stops(BWArray::create(sizeof(GradientStop)))
{
    const GradientStop first{0, kOpaqueBlack};
    const GradientStop last{kGradientUnit, kOpaqueWhite};
    m_stops->addEntry(&first);
    m_stops->addEntry(&last);
}

BWGradient::BWGradient(const BWGradient &other) : BWGradient()
{
    copyFrom(other);
}

BWGradient &BWGradient::operator=(const BWGradient &other)
{
    if (this != &other)
        copyFrom(other);
    return *this;
}

void BWGradient::copyFrom(const BWGradient &other)
{
    m_stops = other.m_stops->copy();
    m_radial = other.m_radial;
    if (m_radial)
        m_radialCenter = other.m_radialCenter;
    else
        m_linearAngle = other.m_linearAngle;
}

bool BWGradient::operator==(const BWGradient &other) const
{
    if (m_radial != other.m_radial)
        return false;
    if (m_radial ? m_radialCenter != other.m_radialCenter : m_linearAngle != other.m_linearAngle)
        return false;
    const uint64_t count = stopCount();
    return count == other.stopCount() &&
           (count == 0 ||
            std::memcmp(m_stops->firstEntry(), other.m_stops->firstEntry(), count * sizeof(GradientStop)) == 0);
}

uint64_t BWGradient::hash() const
{
    // Signed fields widen as they would in a 64-bit word.
    const auto word = [](int32_t value) { return uint64_t(int64_t(value)); };
    uint64_t h = ((m_radial ? 32768u : 0u) + stopCount()) | (m_radial ? word(m_radialCenter.x) : word(m_linearAngle));
    if (m_radial)
        h ^= word(m_radialCenter.y);
    for (uint64_t i = 0; i < stopCount(); ++i) {
        const GradientStop stop = stopAt(i);
        h = word(stop.position) ^ (uint64_t{stop.kolor.value()} ^ h);
    }
    return h;
}

GradientStop BWGradient::stopAt(uint64_t index) const
{
    GradientStop stop;
    m_stops->getEntry(&stop, index);
    return stop;
}

void BWGradient::insertStopAtIndex(uint64_t index)
{
    BW_ASSERT(index > 0 && index < stopCount(), "Bad color stop index", return);
    GradientStop stop = stopAt(index - 1);
    stop.position = (stop.position + stopAt(index).position) / 2;
    m_stops->insertEntry(&stop, index);
}

void BWGradient::removeStopAtIndex(uint64_t index)
{
    BW_ASSERT(stopCount() > 2, "Too few color stops", return);
    BW_ASSERT(index > 0 && index + 1 < stopCount(), "Bad color stop index", return);
    m_stops->deleteEntryAtIndex(index);
}

Kolor BWGradient::kolorAtStopIndex(uint64_t index) const
{
    BW_ASSERT(index < stopCount(), "Bad color stop index", return kNoKolor);
    return stopAt(index).kolor;
}

void BWGradient::setKolor(Kolor kolor, uint64_t index)
{
    BW_ASSERT(index < stopCount(), "Bad color stop index", return);
    GradientStop stop = stopAt(index);
    stop.kolor = kolor;
    m_stops->replaceEntryAtIndex(index, &stop);
}

int32_t BWGradient::positionOfStopIndex(uint64_t index) const
{
    BW_ASSERT(index < stopCount(), "Bad color stop index", return 0);
    return stopAt(index).position;
}

void BWGradient::setPosition(int32_t position, uint64_t index)
{
    BW_ASSERT(index > 0 && index + 1 < stopCount(), "Bad color stop index", return);
    GradientStop stop = stopAt(index);
    stop.position = position;
    m_stops->replaceEntryAtIndex(index, &stop);
}

void BWGradient::flipColors()
{
    const uint64_t count = stopCount();
    for (uint64_t i = 0; i < count / 2; ++i) {
        GradientStop low = stopAt(i);
        GradientStop high = stopAt(count - 1 - i);
        std::swap(low.kolor, high.kolor);
        m_stops->replaceEntryAtIndex(i, &low);
        m_stops->replaceEntryAtIndex(count - 1 - i, &high);
    }
}

void BWGradient::setStops(std::unique_ptr<BWArray> stops)
{
    m_stops = std::move(stops);
}

float BWGradient::linearDrawingAngle() const
{
    float angle = float(m_linearAngle) / float(kGradientUnit) + 90.0f;
    if (angle < 0.0f)
        angle += 360.0f;
    else if (angle >= 360.0f)
        angle -= 360.0f;
    return angle;
}

void BWGradient::drawInBezier(QPainter &painter, const QPainterPath &path, bool shadowed) const
{
    drawInBezier(painter, path, shadowed, QPointF(0, 0), 0.0);
}

void BWGradient::drawInBezier(QPainter &painter, const QPainterPath &path, bool shadowed,
                              const QPointF &radialCenter, double radius) const
{
    if (shadowed)
        painter.fillPath(path, Qt::white);
    const QRectF bounds = path.boundingRect();
    if (m_radial && radius == 0.0) {
        const QPointF center(bounds.center().x() + m_radialCenter.x * bounds.width() / 2 / kGradientUnit,
                             bounds.center().y() + m_radialCenter.y * bounds.height() / 2 / kGradientUnit);
        QRadialGradient gradient(center, FarthestCornerDistance(bounds, center));
        AddStops(gradient, *m_stops);
        painter.fillPath(path, gradient);
    } else if (m_radial) {
        QRadialGradient gradient(radialCenter, radius);
        AddStops(gradient, *m_stops);
        QPainterPath circle;
        circle.addEllipse(radialCenter, radius, radius);
        painter.fillPath(path.intersected(circle), gradient);
    } else {
        // The axis runs through the middle of the bounds at the angle and
        // reaches their corners at its ends.
        const double radians = double(linearDrawingAngle()) * std::numbers::pi / 180.0;
        const QPointF direction(std::cos(radians), std::sin(radians));
        const double half =
            (std::fabs(bounds.width() * direction.x()) + std::fabs(bounds.height() * direction.y())) / 2;
        QLinearGradient gradient(bounds.center() - direction * half, bounds.center() + direction * half);
        AddStops(gradient, *m_stops);
        painter.fillPath(path, gradient);
    }
}
