#pragma once

#include "bwDayIndex.h"
#include "bwKolor.h"
#include "bwMeasure.h"

#include <QVariant>

#include <cstdint>

// The library's own values carried in the toolkit's value objects (property
// dictionaries, item data), each in one fixed type so that readers can rely on it.

// An undo context as an unsigned 64-bit number; a value that is no number reads as 0.
QVariant numberWithContext(uint64_t context);
uint64_t contextValue(const QVariant &value);

// A day index as an unsigned 32-bit number; read back as 32 bits (0 for no number).
QVariant numberWithDayIndex(DayIndex dayIndex);
DayIndex dayIndexValue(const QVariant &value);

// A measure as a signed 32-bit integer number; MeasureValue (bwNumberValue.h)
// reads it back.
QVariant numberWithMeasure(measure value);

// A Kolor as a value of its own type. Reading any other value asserts "This is
// not a color value" and answers opaque black (0x64000000).
QVariant valueWithKolor(Kolor kolor);
Kolor kolorValue(const QVariant &value);
