#include "BWMeasureTransformer.h"

#include "bwNumberValue.h"

int32_t BWMeasureTransformer::s_precision = 1270;

QVariant BWMeasureTransformer::transformedValue(const QVariant &value) const
{
    const std::optional<measure> m = MeasureValue(value);
    if (!m)
        return {};
    return QVariant(float(*m) / float(kEmuPerPoint));
}

QVariant BWMeasureTransformer::reverseTransformedValue(const QVariant &value) const
{
    if (!IsNumberValue(value))
        return {};
    const measure m = MeasureFromPoints(value.toFloat());
    return QVariant::fromValue<measure>(RoundMeasure(m, s_precision));
}

void BWMeasureTransformer::setPrecision(int32_t precision)
{
    s_precision = precision;
}
