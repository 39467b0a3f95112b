/*
 * Computes the ticks and numbers of a ruler for a unit, a zoom and a horizontal offset.
 * MakeRulerScale picks a step, a count of steps between numbers and a tick function, then walks
 * the steps from the left edge to the right. The tick functions shorten or drop ticks as the zoom
 * falls. Numbers are not thinned here: the interval is returned beside them for that.
 */
#include "rulerScale.h"

#include "bwMeasure.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kMaxTicks = 1000;

// The length of the tick at the step index of each scale; 0 for none.
int32_t InchTick(int32_t index, double zoom)
{
    const double eighth = 9.0 * zoom;  // points per eighth
    const bool dense = eighth >= 2.0;
    switch (index % 8) {
    case 0:
        // Below half size only every third inch keeps the long tick, in line with the interval of
        // 3 set in MakeRulerScale.
        if (zoom >= 0.5 || (index / 8) % 3 == 0)
            return 8;
        return dense ? 4 : 2;
    case 4:
        if (!dense)
            return 1;
        return zoom >= 0.5 ? 4 : 2;
    case 2:
    case 6:
        if (!dense)
            return 0;
        return zoom >= 0.5 ? 2 : 1;
    default:
        return dense ? 1 : 0;
    }
}

int32_t CentimetreInterval(double zoom)
{
    return zoom >= 1.25 ? 1 : zoom >= 0.5 ? 2 : 5;
}

int32_t CentimetreTick(int32_t index, double zoom)
{
    const double millimetre = 2.8346457 * zoom;  // points per millimetre
    if (index % 10 != 0)
        return millimetre >= 2.0 ? 1 : 0;
    // Uses the same interval as the numbers. At zoom 0.5 it is 2, so 4 cm gets length 8 and 3 cm
    // gets 2.
    if (zoom >= 1.25 || (index / 10) % CentimetreInterval(zoom) == 0)
        return 8;
    return millimetre < 2.0 ? 2 : 4;
}

// Every tenth point is numbered, in groups of s.
int32_t PointGroup(double zoom)
{
    return zoom >= 4 ? 1 : zoom >= 2 ? 2 : zoom >= 1 ? 5 : zoom >= 0.5 ? 10 : 20;
}

int32_t PointTick(int32_t index, double zoom)
{
    if (index % 10 != 0)
        return zoom >= 2 ? 1 : 0;
    const int32_t s = PointGroup(zoom);
    const int32_t group = index / 10;
    if (s == 1 || group % s == 0)
        return 8;
    // An even group marks its middle with a longer tick. At zoom 0.5 the group is 10: point 100
    // gets 8, point 50 gets 4 and point 30 gets 2.
    if (zoom < 2 && s % 2 == 0 && group % s != s / 2)
        return 2;
    return 4;
}

} // namespace

RulerScale MakeRulerScale(int32_t units, double zoom, double originX, double rightEdge)
{
    RulerScale scale;
    // Written as a negation so that NaN is caught too; the result then has no ticks or numbers.
    if (!(zoom > 0) || !std::isfinite(zoom))
        return scale;
    int32_t step = kEmuPerPoint;
    int32_t perNumber = 10;  // steps between numbers
    int32_t (*tick)(int32_t, double) = PointTick;
    if (units == kUnitInches || units == kUnitInchFractions) {
        step = 114300;
        perNumber = 8;
        tick = InchTick;
        scale.interval = zoom < 0.5 ? 3 : 1;
    } else if (units == kUnitCentimetres) {
        step = 36000;
        perNumber = 10;
        tick = CentimetreTick;
        scale.interval = CentimetreInterval(zoom);
    } else {
        scale.interval = 10 * PointGroup(zoom);
    }
    // Positions left of the view are skipped without visiting each.
    const double stepPoints = double(step) / kEmuPerPoint * zoom;
    // Starts one step early to allow for rounding; the x < 0 test drops the surplus. With inches,
    // zoom 1 and originX -100, 100 / 9 gives 11, so the walk starts at 10 and step 12 is the first
    // kept, at 8.
    const int64_t first = originX < 0 ? std::max<int64_t>(0, int64_t(-originX / stepPoints) - 1) : 0;
    for (int64_t index = first; int32_t(scale.ticks.size()) < kMaxTicks && index - first < 100 * kMaxTicks;
         ++index) {
        // Worked out from the index each time, so rounding errors do not add up along the ruler.
        const double scaled = double(index * step) / kEmuPerPoint * zoom;
        const double x = std::rint(scaled + originX);
        if (x >= rightEdge)
            break;
        if (x < 0)
            continue;
        if (const int32_t length = tick(int32_t(index), zoom))
            scale.ticks.push_back({x, length});
        if (index % perNumber == 0) {
            const int32_t value = units == kUnitInches || units == kUnitInchFractions || units == kUnitCentimetres
                                      ? int32_t(index / perNumber)
                                      : int32_t(index);
            scale.numbers.push_back({scaled + originX + 2, value});
        }
    }
    return scale;
}
