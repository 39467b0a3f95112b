#include "BWPreferences.h"

#include <QFont>

// A font is kept as data: the UTF-8 text of its description (family, size,
// style and the rest), which gives the same font back at its own size.

std::optional<QFont> BWPreferences::fontForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    if (value.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    QFont font;
    if (!font.fromString(QString::fromUtf8(value.toByteArray())))
        return std::nullopt;
    return font;
}

void BWPreferences::setFont(const std::optional<QFont> &font, const QString &key)
{
    if (font)
        setObject(font->toString().toUtf8(), key);
}
