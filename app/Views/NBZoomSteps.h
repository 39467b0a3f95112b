#pragma once

#include <array>
#include <optional>
#include <span>

// The zoom factors a page steps through (1.0 is 100 %), ascending. The menu
// commands move from step to step; a pinch always lands on one.
inline constexpr std::array<double, 11> kZoomSteps = {0.25, 0.33, 0.5, 0.75, 1.0, 1.25, 1.5, 1.75, 2.0, 3.0, 4.0};
inline constexpr double kSmallestZoom = kZoomSteps.front();
inline constexpr double kLargestZoom = kZoomSteps.back();

// The zoom factors of a PDF note's view, ascending.
inline constexpr std::array<double, 27> kPDFZoomSteps = {0.1,  0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9,
                                                         1.0,  1.25, 1.5, 1.75, 2.0, 2.5, 3.0, 3.5, 4.0,
                                                         5.0,  6.0, 7.0, 8.0, 9.0, 10.0, 12.0, 14.0, 16.0};

// Zoom In and Zoom Out from a base zoom: the step after the first step not
// below it, or the step before the last step not above it; none at the ends.
// A base between steps so moves two steps' width at most (1.1 in: 1.5). The
// steps are the page's unless given.
std::optional<double> ZoomStepIn(double base, std::span<const double> steps = kZoomSteps);
std::optional<double> ZoomStepOut(double base, std::span<const double> steps = kZoomSteps);

// Where a pinch's accumulated zoom takes a page: widening, the largest step
// below it (4.0 above 4.0); narrowing, the smallest step above it (0.25 below
// 0.25). None when the accumulation is past the far end of its direction,
// which then starts again.
std::optional<double> PinchTarget(double accumulated, bool widening);

// The pinch factor that carries a page at the zoom exactly one step in or out
// (a notch of Ctrl+wheel): midway into the gap past the next step, so that
// PinchTarget lands on that step. None at the end of the direction.
std::optional<double> OneStepPinchFactor(double zoom, bool widening);
