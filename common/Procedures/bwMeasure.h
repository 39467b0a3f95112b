#pragma once

#include <array>
#include <cstdint>
#include <optional>

// A length in EMU: 12,700 per point, 914,400 per inch, 36,000 per millimetre.
// Percentages and plain numbers are stored the same way, as the number x 12,700.
using measure = int32_t;

inline constexpr measure kNoMeasure = 0x7fffffff;  // no value, or mixed values
inline constexpr measure kLargestMeasure = 0x7ffffffe;
inline constexpr int32_t kEmuPerPoint = 12700;
inline constexpr int32_t kEmuPerInch = 914400;

// Distance unit codes: the index into kDistanceUnits, and 13 for the user's unit.
enum DistanceUnitCode : int32_t {
    kUnitPoints = 0,
    kUnitInches = 1,
    kUnitInchFractions = 2,
    kUnitFeet = 3,
    kUnitMillimetres = 4,
    kUnitCentimetres = 5,
    kUnitMetres = 6,
    kUnitPercent = 7,
    kUnitPixels = 8,
    kUnitPicas = 9,
    kUnitEm = 10,
    kUnitEx = 11,
    kUnitCurrent = 13,
};

struct DistanceUnit {
    const char *name;      // shown after a value and typed after a number; "" for feet
    int32_t emuPerUnit;
    bool twoDecimals;      // decimals rounded to hundredths, else up to three
    int32_t roundingStep;  // RoundMeasure's step in EMU; 0 leaves values unchanged
};

inline constexpr std::array<DistanceUnit, 12> kDistanceUnits{{
    {"pt", 12700, true, 1270},
    {"\"", kEmuPerInch, false, 0},
    {"\"", kEmuPerInch, false, 28575},
    {"", 10972800, false, 9144},
    {"mm", 36000, true, 3600},
    {"cm", 360000, false, 0},
    {"m", 36000000, false, 36000},
    {"%", 12700, true, 1270},
    {"px", 9525, true, 952},
    {"pc", 152400, true, 1270},
    {"em", 12700, true, 12700},
    {"ex", 12700, true, 12700},
}};

// The application's distance unit, asked of the application delegate; none when
// there is no delegate or it keeps no such setting.
std::optional<int32_t> CurrentDistanceUnit();

// The table row that formatting and parsing use for a unit code: 13 becomes the
// current unit; codes without a row (and a missing current unit) become points.
int32_t DistanceUnitRow(int32_t code);

// The unit in which the last successfully parsed text was written (0 when the
// value was zero); 13 when nothing was parsed since the last RoundMeasure.
// Main thread only.
extern int32_t g_parsedDistanceUnit;

// Rounds the magnitude to the nearest multiple of step (a remainder of at least
// half a step rounds away from zero). Step 0 and kNoMeasure leave m unchanged; a
// negative step means the step of the unit last parsed, or of the current unit.
// Consumes g_parsedDistanceUnit, resetting it to 13.
measure RoundMeasure(measure m, int32_t step);

// A number truncated towards zero into a measure; values beyond the range become
// the largest measure of their sign, NaN becomes kNoMeasure.
measure TruncateToMeasure(double value);

// Points x 12,700 in single precision, truncated (TruncateToMeasure).
measure MeasureFromPoints(float points);
