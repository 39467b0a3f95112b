#include "BWZeroBlankFormatter.h"

#include "bwNumberValue.h"

bool BWZeroBlankFormatter::getObjectValue(QVariant *object, const QString &string,
                                          QString *errorDescription) const
{
    if (string.isEmpty()) {
        *object = 0.0;
        return true;
    }
    return BWNumberFormatter::getObjectValue(object, string, errorDescription);
}

std::optional<QString> BWZeroBlankFormatter::stringForObjectValue(const QVariant &object) const
{
    if (IsNumberValue(object) && object.toDouble() == 0.0)
        return QString();
    return BWNumberFormatter::stringForObjectValue(object);
}
