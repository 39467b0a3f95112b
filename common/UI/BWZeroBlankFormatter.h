#pragma once

#include "BWNumberFormatter.h"

// A number formatter that shows zero as an empty field and reads an empty field
// as zero.
class BWZeroBlankFormatter : public BWNumberFormatter
{
    Q_OBJECT

public:
    using BWNumberFormatter::BWNumberFormatter;

    bool getObjectValue(QVariant *object, const QString &string, QString *errorDescription) const override;
    std::optional<QString> stringForObjectValue(const QVariant &object) const override;
};
