#include "bwNumberValue.h"

#include <cmath>
#include <limits>

namespace {

bool IsFloatingPoint(const QVariant &value)
{
    const int type = value.typeId();
    return type == QMetaType::Double || type == QMetaType::Float;
}

bool IsUnsigned(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

}  // namespace

bool IsNumberValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return IsUnsigned(value);
    }
}

std::optional<int64_t> IntegerValue(const QVariant &value)
{
    if (!IsNumberValue(value))
        return std::nullopt;
    if (IsFloatingPoint(value)) {
        const double number = value.toDouble();
        if (std::isnan(number))
            return 0;
        // 2^63 is exact in a double; anything at or beyond it saturates.
        constexpr double kLimit = 9223372036854775808.0;
        if (number >= kLimit)
            return std::numeric_limits<int64_t>::max();
        if (number <= -kLimit)
            return std::numeric_limits<int64_t>::min();
        return int64_t(number);
    }
    if (IsUnsigned(value))
        return int64_t(value.toULongLong());
    return value.toLongLong();
}

std::optional<measure> MeasureValue(const QVariant &value)
{
    if (IsFloatingPoint(value))
        return TruncateToMeasure(value.toDouble());
    const std::optional<int64_t> integer = IntegerValue(value);
    if (!integer)
        return std::nullopt;
    return measure(*integer);
}
