#pragma once

#include "bwMeasure.h"

// The scale sliders of the picture, web, picture-note and PDF panels run from
// 0.0 to 2.0 and cover 1 % to 1600 %: linear up to 100 % at 1.0, then
// logarithmic. Percentages are measures (12,700 per percent).

// The percentage of a slider value, rounded with the step of the user's
// distance unit.
measure ConvertFromLogSlider(double value);

// The slider value that shows a percentage.
double LogSliderValue(measure percent);
