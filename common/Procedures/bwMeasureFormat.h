#pragma once

#include "bwMeasure.h"

#include <QString>

#include <cstdint>

// The measure as text in a unit: "0" for 0 and "-" for kNoMeasure. maxDecimals
// (0: no limit) cuts the decimals; a scalar is a plain number of points (with
// "%" for unit 7, which is always a scalar); showUnits appends the unit's name.
// Unit 13 is the application's current unit. Whole points below 9 points stay
// in points whatever the unit (3 pt reads better than 0.042 inches).
QString FormatMeasureCore(measure m, int32_t maxDecimals, bool scalar, bool showUnits, int32_t unit);
