#include "BWNumberFormatter.h"

#include "bwNumberValue.h"

BWNumberFormatter::BWNumberFormatter(QObject *parent) : QValidator(parent) {}

bool BWNumberFormatter::getObjectValue(QVariant *object, const QString &string,
                                       QString *errorDescription) const
{
    bool isNumber = false;
    const double number = locale().toDouble(string.trimmed(), &isNumber);
    QString refusal;
    if (!isNumber)
        refusal = QStringLiteral("This is not a valid number.");
    else if (m_minimum && number < *m_minimum)
        refusal = QStringLiteral("Value is smaller than the minimum of %1.").arg(standardString(*m_minimum));
    else if (m_maximum && number > *m_maximum)
        refusal = QStringLiteral("Value is larger than the maximum of %1.").arg(standardString(*m_maximum));
    if (!refusal.isEmpty()) {
        if (errorDescription)
            *errorDescription = refusal;
        return false;
    }
    *object = number;
    return true;
}

std::optional<QString> BWNumberFormatter::stringForObjectValue(const QVariant &object) const
{
    if (!IsNumberValue(object))
        return std::nullopt;
    return standardString(object.toDouble());
}

QString BWNumberFormatter::standardString(double number) const
{
    QString text = locale().toString(number, 'f', qMax(m_maximumFractionDigits, 0));
    const QString point = locale().decimalPoint();
    const QString zero = locale().zeroDigit();
    const qsizetype pointAt = text.lastIndexOf(point);
    if (pointAt < 0)
        return text;
    // Trailing zeros go, down to the minimum number of digits.
    const qsizetype shortest = pointAt + point.size() + qMax(m_minimumFractionDigits, 0) * zero.size();
    qsizetype end = text.size();
    while (end - zero.size() >= shortest && QStringView(text).first(end).endsWith(zero))
        end -= zero.size();
    if (end == pointAt + point.size())
        end = pointAt;
    text.truncate(end);
    return text;
}

QValidator::State BWNumberFormatter::validate(QString &input, int &pos) const
{
    Q_UNUSED(pos);
    QVariant value;
    return getObjectValue(&value, input, nullptr) ? Acceptable : Intermediate;
}
