/*
 * Finds the distance unit in force, and rounds lengths or converts numbers to EMU. The parser
 * leaves the unit it read in g_parsedDistanceUnit and the next RoundMeasure takes it, so rounding
 * with a negative step must directly follow the parse whose unit it should use.
 */
#include "bwMeasure.h"

#include "BWKernel.h"

#include <cmath>
#include <cstdlib>
#include <utility>

int32_t g_parsedDistanceUnit = kUnitCurrent;

namespace {

bool HasRow(int32_t code)
{
    return code >= 0 && code < int32_t(kDistanceUnits.size());
}

// Codes without a row of their own round to whole points.
int32_t RoundingStepOfUnit(int32_t code)
{
    return HasRow(code) ? kDistanceUnits[size_t(code)].roundingStep : kEmuPerPoint;
}

}  // namespace

std::optional<int32_t> CurrentDistanceUnit()
{
    const BWAppDelegate *delegate = BWKernel::appDelegate();
    return delegate ? delegate->currentDistanceUnit() : std::nullopt;
}

int32_t DistanceUnitRow(int32_t code)
{
    if (code == kUnitCurrent)
        code = CurrentDistanceUnit().value_or(kUnitPoints);
    return HasRow(code) ? code : kUnitPoints;
}

measure RoundMeasure(measure m, int32_t step)
{
    // Taken before the early returns, so even a call that leaves m unchanged uses up the parsed
    // unit.
    const int32_t parsedUnit = std::exchange(g_parsedDistanceUnit, int32_t(kUnitCurrent));
    if (step == 0 || m == kNoMeasure)
        return m;
    if (step < 0) {
        const std::optional<int32_t> unit =
            parsedUnit == kUnitCurrent ? CurrentDistanceUnit() : parsedUnit;
        if (!unit)
            return m;
        step = RoundingStepOfUnit(*unit);
        if (step == 0)
            return m;
    }
    const int64_t magnitude = std::llabs(int64_t(m));
    const int64_t remainder = magnitude % step;
    int64_t rounded = magnitude - remainder;
    // With step 1270, 1904 rounds to 1270 and 1905 to 2540. The test for zero matters at step 1,
    // where step / 2 is 0 and exact multiples would otherwise move up.
    if (remainder != 0 && remainder >= step / 2)
        rounded += step;
    // Rounding up at the very end of the range would leave the 32-bit measure.
    if (rounded > kLargestMeasure)
        rounded -= step;
    return measure(m < 0 ? -rounded : rounded);
}

measure TruncateToMeasure(double value)
{
    // NaN fails both comparisons below and would reach the cast, which is undefined for it as for
    // values out of range.
    if (std::isnan(value))
        return kNoMeasure;
    if (value >= double(kLargestMeasure))
        return kLargestMeasure;
    if (value <= -double(kLargestMeasure))
        return -kLargestMeasure;
    return measure(value);
}

measure MeasureFromPoints(float points)
{
    return TruncateToMeasure(double(points * float(kEmuPerPoint)));
}
