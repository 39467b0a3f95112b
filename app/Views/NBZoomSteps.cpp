#include "Views/NBZoomSteps.h"

#include <algorithm>

namespace {

// Past the last step a pinch goes this far beyond it, well inside the range
// that still lands on it.
constexpr double kBeyondEnd = 1.1;

} // namespace

std::optional<double> ZoomStepIn(double base, std::span<const double> steps)
{
    const auto notBelow = std::lower_bound(steps.begin(), steps.end(), base);
    if (notBelow == steps.end() || notBelow + 1 == steps.end())
        return std::nullopt;
    return *(notBelow + 1);
}

std::optional<double> ZoomStepOut(double base, std::span<const double> steps)
{
    const auto above = std::upper_bound(steps.begin(), steps.end(), base);
    if (above == steps.begin() || above - 1 == steps.begin())
        return std::nullopt;
    return *(above - 2);
}

std::optional<double> PinchTarget(double accumulated, bool widening)
{
    if (widening) {
        if (accumulated <= kSmallestZoom)
            return std::nullopt;
        if (accumulated > kLargestZoom)
            return kLargestZoom;
        return *(std::lower_bound(kZoomSteps.begin(), kZoomSteps.end(), accumulated) - 1);
    }
    if (accumulated >= kLargestZoom)
        return std::nullopt;
    if (accumulated < kSmallestZoom)
        return kSmallestZoom;
    return *std::upper_bound(kZoomSteps.begin(), kZoomSteps.end(), accumulated);
}

std::optional<double> OneStepPinchFactor(double zoom, bool widening)
{
    if (widening) {
        const auto next = std::upper_bound(kZoomSteps.begin(), kZoomSteps.end(), zoom);
        if (next == kZoomSteps.end())
            return std::nullopt;
        const double beyond = next + 1 == kZoomSteps.end() ? *next * kBeyondEnd : *(next + 1);
        return (*next + beyond) / 2 / zoom;
    }
    const auto notBelow = std::lower_bound(kZoomSteps.begin(), kZoomSteps.end(), zoom);
    if (notBelow == kZoomSteps.begin())
        return std::nullopt;
    const auto previous = notBelow - 1;
    const double beyond = previous == kZoomSteps.begin() ? *previous / kBeyondEnd : *(previous - 1);
    return (*previous + beyond) / 2 / zoom;
}
