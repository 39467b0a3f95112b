#pragma once

#include <QString>

// Replacing found text while the find ignores case: a replacement typed all
// in lower case takes on the case of each match.

// Whether the replacement may follow the case of the matches: it holds no
// upper-case letter, no punctuation and no paragraph end.
bool ReplacementFollowsCase(const QString &replacement);

// The forms of one replacement for the matches it may meet.
struct ReplacementForms
{
    QString asTyped;
    QString upper;
    QString title;
};
ReplacementForms MakeReplacementForms(const QString &replacement);

// The form for a match: as typed for a match without upper-case letters; upper
// case for one of upper-case letters only, or with an upper-case letter but
// not at its start; title case for one that starts with an upper-case letter
// and holds anything else.
const QString &ReplacementForMatch(const ReplacementForms &forms, const QString &match);
