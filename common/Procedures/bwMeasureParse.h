#pragma once

#include "bwMeasure.h"

#include <QString>

#include <cstdint>

// How a measure field shows and reads its values.
struct MeasureFieldSettings {
    measure minimum = 0;
    measure maximum = kLargestMeasure;
    int32_t preferredUnit = kUnitCurrent;
    bool scalar = false;  // plain numbers (or percentages), no units
    bool showUnits = true;
};

// A value of the field written as FormatMeasureCore writes it.
QString FormatMeasureForField(measure m, const MeasureFieldSettings &settings);

// Reads a number with an optional unit word ("12", "2.5 cm", "1 1/2\"", "5'6")
// in the field's preferred unit. A lone "-" is kNoMeasure. On success stores the
// value and sets g_parsedDistanceUnit to the unit the text was written in; on
// refusal answers false with a description for the user.
bool ParseMeasure(const QString &text, const MeasureFieldSettings &settings, measure *value,
                  QString *errorDescription);
