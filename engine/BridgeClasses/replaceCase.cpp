#include "replaceCase.h"

#include "bwTitleStrings.h"
#include "document/textFetch.h"

#include <algorithm>

bool ReplacementFollowsCase(const QString &replacement)
{
    return std::none_of(replacement.begin(), replacement.end(), [](QChar unit) {
        return unit.isUpper() || unit.isPunct() || EndsParagraph(unit.unicode());
    });
}

ReplacementForms MakeReplacementForms(const QString &replacement)
{
    return {replacement, replacement.toUpper(), titleCaseString(replacement)};
}

const QString &ReplacementForMatch(const ReplacementForms &forms, const QString &match)
{
    const bool anyUpper = std::any_of(match.begin(), match.end(), [](QChar unit) { return unit.isUpper(); });
    if (!anyUpper)
        return forms.asTyped;
    const bool onlyUpper = std::all_of(match.begin(), match.end(), [](QChar unit) { return unit.isUpper(); });
    if (onlyUpper || !match.front().isUpper())
        return forms.upper;
    return forms.title;
}
