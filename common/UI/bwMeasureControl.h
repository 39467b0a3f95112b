#pragma once

#include "bwMeasure.h"

#include <cstdint>

class QLineEdit;
class QWidget;

// A text field's value as a measure: its text read by its measure formatter
// (kNoMeasure for "-" and for text the formatter refuses), or else the text as
// a whole number (0 when it is none).
measure measureValue(const QLineEdit *field);

// Shows the measure in the field: written by its measure formatter ("-" for
// kNoMeasure), or else as a whole number.
void setMeasureValue(QLineEdit *field, measure value);

// The measure a control holds, rounded with RoundMeasure(step): a text field's
// measureValue, any other control's value (its user property) as points x 12,700.
measure MeasureFromControl(const QWidget *control, int32_t step);
// The step that rounds to the unit the user typed, or else the current unit.
inline constexpr int32_t kUserUnitStep = -1;
