/*
 * Turns slider positions into percentages and back, with a straight line below 1.0 and a power of
 * ten above it.
 */
#include "FormatPanelControllers/NBLogSlider.h"

#include <cmath>

namespace {

// log10(16): the decades from 100 % to 1600 % over the slider's upper half.
constexpr double kLogSpan = 1.20411992;

} // namespace

measure ConvertFromLogSlider(double value)
{
    // 0.5 gives 51 %; 1.5 gives 10 * 10^1.602, about 400 %.
    double percent = 100.0;
    if (value < 1.0)
        percent = 100.0 * value + 1.0;
    else if (value > 1.0)
        percent = 10.0 * std::pow(10.0, (value - 1.0) * kLogSpan + 1.0);
    const int32_t step = kDistanceUnits[size_t(DistanceUnitRow(kUnitCurrent))].roundingStep;
    return RoundMeasure(TruncateToMeasure(percent * kEmuPerPoint), step);
}

double LogSliderValue(measure percent)
{
    const double p = double(percent) / kEmuPerPoint;
    if (p == 100.0)
        return 1.0;
    if (p < 100.0)
        return (p - 1.0) / 100.0;
    // 400 % gives log10(40) - 1, about 0.602, which over 1.204 is 0.5, so 1.5.
    return (std::log10(p / 10.0) - 1.0) / kLogSpan + 1.0;
}
