#include "BWMeasureFormatter.h"

#include "bwNumberValue.h"


BWMeasureFormatter::BWMeasureFormatter(QObject *parent) : QValidator(parent) {}

bool BWMeasureFormatter::getObjectValue(QVariant *object, const QString &string,
                                        QString *errorDescription) const
{
    measure value = 0;
    if (!ParseMeasure(string, m_settings, &value, errorDescription))
        return false;
    *object = QVariant::fromValue<measure>(value);
    return true;
}

std::optional<QString> BWMeasureFormatter::stringForObjectValue(const QVariant &object) const
{
    std::optional<measure> value = MeasureValue(object);
    if (!value) {
        // Other values that read as a whole number (numeric text).
        bool isInteger = false;
        const qlonglong integer = object.toLongLong(&isInteger);
        if (!isInteger)
            return std::nullopt;
        value = measure(integer);
    }
    return FormatMeasureForField(*value, m_settings);
}

QString BWMeasureFormatter::minimumString() const
{
    return FormatMeasureForField(m_settings.minimum, m_settings);
}

QString BWMeasureFormatter::maximumString() const
{
    return FormatMeasureForField(m_settings.maximum, m_settings);
}

QValidator::State BWMeasureFormatter::validate(QString &input, int &pos) const
{
    Q_UNUSED(pos);
    const int32_t parsedUnit = g_parsedDistanceUnit;
    measure value = 0;
    const bool parsed = ParseMeasure(input, m_settings, &value, nullptr);
    g_parsedDistanceUnit = parsedUnit;
    return parsed ? Acceptable : Intermediate;
}
