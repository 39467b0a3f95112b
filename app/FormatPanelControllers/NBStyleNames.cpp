/*
 * Tries candidate names in turn until the comparison with the taken ones finds no match.
 */
#include "FormatPanelControllers/NBStyleNames.h"

#include "bwStrings.h"

#include <algorithm>

bool NameIsTaken(const QStringList &names, const QString &name)
{
    return std::any_of(names.begin(), names.end(),
                       [&name](const QString &taken) { return isFuzzyEqualToString(taken, name); });
}

QString UnusedStyleName(const QStringList &names)
{
    QString name = QStringLiteral("Unnamed");
    // With "Unnamed" and "Unnamed 1" taken, the result is "Unnamed 2".
    for (int number = 1; NameIsTaken(names, name); ++number)
        name = QStringLiteral("Unnamed %1").arg(number);
    return name;
}
