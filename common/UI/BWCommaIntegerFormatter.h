#pragma once

#include "BWNumberFormatter.h"

#include <cstdint>

// A formatter of whole numbers written with thousands commas ("1,234,567").
// Commas may stand anywhere in typed text; values are 64-bit integers.
class BWCommaIntegerFormatter : public BWNumberFormatter
{
    Q_OBJECT

public:
    explicit BWCommaIntegerFormatter(QObject *parent = nullptr);

    bool getObjectValue(QVariant *object, const QString &string, QString *errorDescription) const override;
    std::optional<QString> stringForObjectValue(const QVariant &object) const override;
};
