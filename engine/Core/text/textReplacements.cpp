#include "text/textReplacements.h"

#include "bwCharacters.h"
#include "host/engineState.h"

#include <algorithm>
#include <mutex>

namespace {

bool MatchesIgnoringCase(const QString &key, const char16_t *characters, int32_t count)
{
    if (key.size() != count)
        return false;
    for (int32_t i = 0; i < count; ++i) {
        if (LowerCaseChar(key.at(i).unicode()) != LowerCaseChar(characters[i]))
            return false;
    }
    return true;
}

bool IsCapital(char16_t unit)
{
    return TypeOfChar(unit) == kCharUpper;
}

} // namespace

void SetUserTextReplacements(const QList<QPair<QString, QString>> &replacements)
{
    const std::lock_guard<std::mutex> lock(g_textReplacementsMutex);
    g_textReplacements = replacements;
}

std::optional<QString> ExpandSystemShorthand(const char16_t *characters, int32_t count)
{
    if (!characters || count <= 0)
        return std::nullopt;
    QPair<QString, QString> found;
    {
        const std::lock_guard<std::mutex> lock(g_textReplacementsMutex);
        const QList<QPair<QString, QString>> &replacements = g_textReplacements;
        const auto match = std::find_if(replacements.begin(), replacements.end(), [&](const auto &entry) {
            return MatchesIgnoringCase(entry.first, characters, count);
        });
        if (match == replacements.end())
            return std::nullopt;
        found = *match;
    }
    const QString &key = found.first;
    QString replacement = found.second;
    if (std::any_of(key.begin(), key.end(), [](QChar c) { return IsCapital(c.unicode()); }) || replacement.isEmpty())
        return replacement;

    int32_t capitals = 0;
    for (int32_t i = 0; i < count; ++i)
        capitals += IsCapital(characters[i]) ? 1 : 0;
    if (capitals == count && count > 1)
        return UpperCaseString(replacement);
    if (capitals == 1 && IsCapital(characters[0]))
        replacement[0] = QChar(UpperCaseChar(replacement.at(0).unicode()));
    return replacement;
}
