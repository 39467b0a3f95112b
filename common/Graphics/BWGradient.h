#pragma once

#include "BWArray.h"
#include "bwKolor.h"

#include <QPointF>

#include <cstdint>
#include <memory>

class QPainter;
class QPainterPath;

// One colour stop: a position from 0 to kGradientUnit (0.0 to 1.0) and its colour.
struct GradientStop
{
    int32_t position;
    Kolor kolor;
};
static_assert(sizeof(GradientStop) == 8, "A stop is stored as 8 bytes");

// 12700 units make one degree of linearAngle, one whole of a stop's position
// and one half-extent of radialCenter.
inline constexpr int32_t kGradientUnit = 12700;

// The radial centre relative to a path's bounds: -kGradientUnit to
// kGradientUnit from one edge to the other, y growing downward.
struct GradientCenter
{
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const GradientCenter &) const = default;
};

// The stored description of a colour gradient: at least two stops (the end
// stops stay at 0 and kGradientUnit; those between keep the caller's order)
// and a linear direction or a radial centre. A new one is linear at 180
// degrees from opaque black to opaque white.
class BWGradient
{
public:
    BWGradient();
    // A copy is a new gradient that copies the other (copyFrom).
    BWGradient(const BWGradient &other);
    BWGradient &operator=(const BWGradient &other);

    // Takes the other's stops and kind and, of direction and centre, only the
    // one its kind uses.
    void copyFrom(const BWGradient &other);
    // Same kind, same direction (linear) or centre (radial), byte-identical stops.
    bool operator==(const BWGradient &other) const;
    uint64_t hash() const;

    uint64_t stopCount() const { return m_stops->count(); }
    // Inserts before stop i (0 < i < count) a copy of stop i - 1 halfway
    // between the two. Bad indexes assert "Bad color stop index"; so do the end
    // stops given to removeStopAtIndex, which asserts "Too few color stops"
    // when only two are left.
    void insertStopAtIndex(uint64_t index);
    void removeStopAtIndex(uint64_t index);
    Kolor kolorAtStopIndex(uint64_t index) const;
    void setKolor(Kolor kolor, uint64_t index);
    int32_t positionOfStopIndex(uint64_t index) const;
    // Only for the stops between the ends.
    void setPosition(int32_t position, uint64_t index);
    // Reverses the colours over the stops; the positions stay.
    void flipColors();

    int32_t linearAngle() const { return m_linearAngle; }
    void setLinearAngle(int32_t angle) { m_linearAngle = angle; }
    bool isRadial() const { return m_radial; }
    void setRadial(bool radial) { m_radial = radial; }
    GradientCenter radialCenter() const { return m_radialCenter; }
    void setRadialCenter(GradientCenter center) { m_radialCenter = center; }
    const BWArray &stops() const { return *m_stops; }
    // The gradient keeps the array (of GradientStop entries) it is given.
    void setStops(std::unique_ptr<BWArray> stops);

    // Fills the path (first with white when shadowed). Linear: across the
    // path's bounds at linearDrawingAngle, 0 degrees from left to right and 90
    // from top to bottom. Radial without a radius: from the relative centre out
    // to the bounds' farthest corner; with one: within that circle only.
    void drawInBezier(QPainter &painter, const QPainterPath &path, bool shadowed) const;
    void drawInBezier(QPainter &painter, const QPainterPath &path, bool shadowed, const QPointF &radialCenter,
                      double radius) const;

    // The drawing angle of a linear gradient in degrees, 0 to 360: linearAngle
    // turned a quarter (single precision), with one turn added or taken away.
    float linearDrawingAngle() const;

private:
    GradientStop stopAt(uint64_t index) const;

    bool m_radial = false;
    int32_t m_linearAngle = 180 * kGradientUnit;
    GradientCenter m_radialCenter;
    std::unique_ptr<BWArray> m_stops;
};
