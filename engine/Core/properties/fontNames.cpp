#include "properties/fontNames.h"

QStringList g_fontNames;

int32_t IndexOfFont(const QString &name)
{
    const QString fontName = name.isEmpty() ? QStringLiteral("Helvetica") : name;
    const qsizetype index = g_fontNames.indexOf(fontName);
    if (index >= 0)
        return static_cast<int32_t>(index);
    g_fontNames.append(fontName);
    return static_cast<int32_t>(g_fontNames.size() - 1);
}
