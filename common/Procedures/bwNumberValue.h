#pragma once

#include "bwMeasure.h"

#include <QVariant>

#include <cstdint>
#include <optional>

// Whether the value is a number (an integer, floating-point or Boolean value).
bool IsNumberValue(const QVariant &value);

// A number's value as a 64-bit integer: unsigned values keep their bits, floating-
// point values are truncated towards zero (saturating; NaN is 0); none for a
// value that is not a number.
std::optional<int64_t> IntegerValue(const QVariant &value);

// A number's value as a measure: integers keep their low 32 bits, floating-point
// values are truncated (TruncateToMeasure); none for a value that is not a number.
std::optional<measure> MeasureValue(const QVariant &value);
