#include "BWCommaIntegerFormatter.h"

#include "bwFormatString.h"
#include "bwNumberValue.h"

#include <cmath>
#include <limits>

namespace {

// A limit as the whole number the messages name.
int64_t WholeLimit(double limit)
{
    return IntegerValue(QVariant(std::trunc(limit))).value_or(0);
}

}  // namespace

BWCommaIntegerFormatter::BWCommaIntegerFormatter(QObject *parent) : BWNumberFormatter(parent)
{
    setMinimumFractionDigits(0);
    setMaximumFractionDigits(0);
}

bool BWCommaIntegerFormatter::getObjectValue(QVariant *object, const QString &string,
                                             QString *errorDescription) const
{
    // Accumulated as a magnitude; a negative value may reach one further than a positive.
    const bool negative = string.startsWith(QLatin1Char('-'));
    const uint64_t largest = uint64_t(std::numeric_limits<int64_t>::max()) + (negative ? 1 : 0);
    uint64_t magnitude = 0;
    QString refusal;
    for (qsizetype i = negative ? 1 : 0; i < string.size() && refusal.isEmpty(); ++i) {
        const QChar c = string.at(i);
        if (c == QLatin1Char(','))
            continue;
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            refusal = QStringLiteral("This is not a valid number.");
        } else {
            const uint64_t digit = c.unicode() - u'0';
            if (magnitude > (largest - digit) / 10)
                refusal = QStringLiteral("Number is too large.");
            else
                magnitude = magnitude * 10 + digit;
        }
    }
    const int64_t value = negative ? int64_t(0 - magnitude) : int64_t(magnitude);
    if (refusal.isEmpty()) {
        if (minimum() && double(value) < *minimum())
            refusal = QStringLiteral("Value is smaller than the minimum of %1.").arg(WholeLimit(*minimum()));
        else if (maximum() && double(value) > *maximum())
            refusal = QStringLiteral("Value is larger than the maximum of %1.").arg(WholeLimit(*maximum()));
    }
    if (!refusal.isEmpty()) {
        if (errorDescription)
            *errorDescription = refusal;
        return false;
    }
    *object = qint64(value);
    return true;
}

std::optional<QString> BWCommaIntegerFormatter::stringForObjectValue(const QVariant &object) const
{
    const std::optional<int64_t> value = IntegerValue(object);
    if (!value)
        return std::nullopt;
    const int64_t number = *value;
    return FormatString("%,D", &number);
}
