/*
 * Wraps the library's values in QVariant and unwraps them again. The number readers accept what
 * IntegerValue can read and fall back to 0, while the color reader insists on the exact type.
 */
#include "bwValueBoxing.h"

#include "bwLog.h"
#include "bwNumberValue.h"

QVariant numberWithContext(uint64_t context)
{
    return QVariant::fromValue<quint64>(context);
}

uint64_t contextValue(const QVariant &value)
{
    return uint64_t(IntegerValue(value).value_or(0));
}

QVariant numberWithDayIndex(DayIndex dayIndex)
{
    return QVariant::fromValue<quint32>(uint32_t(dayIndex));
}

DayIndex dayIndexValue(const QVariant &value)
{
    return DayIndex(IntegerValue(value).value_or(0));
}

QVariant numberWithMeasure(measure value)
{
    return QVariant::fromValue<measure>(value);
}

QVariant valueWithKolor(Kolor kolor)
{
    return QVariant::fromValue(kolor);
}

Kolor kolorValue(const QVariant &value)
{
    // Compares the stored type itself, so an empty variant or a plain number fails too, with no
    // conversion tried.
    BW_ASSERT(value.metaType() == QMetaType::fromType<Kolor>(), "This is not a color value",
              return Kolor(0x64000000u));
    return value.value<Kolor>();
}
