#pragma once

#include "bwMeasure.h"

#include <QVariant>

#include <cstdint>

// Converts between measures and numbers of points (for controls that show
// points, such as sliders), in both directions.
class BWMeasureTransformer
{
public:
    // A number holding a measure -> a float number of points (measure / 12,700);
    // an invalid value for anything that is not a number.
    QVariant transformedValue(const QVariant &value) const;

    // A number of points -> the measure (points x 12,700, truncated) rounded to
    // the transformer precision; an invalid value for anything that is not a number.
    QVariant reverseTransformedValue(const QVariant &value) const;

    // The rounding step of every transformer, initially 1,270 EMU. Main thread only.
    static void setPrecision(int32_t precision);

private:
    static int32_t s_precision;
};
