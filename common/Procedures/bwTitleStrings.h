#pragma once

#include <QString>

#include <cstdint>

// Titles: capitalisation, sort keys and the small words they pass over.

// Self is one of the 48 short English words (articles, conjunctions,
// prepositions) that titles leave in lower case, ignoring case.
bool isOnStopList(const QString &self);

// Each word (a run of letters and digits) lower-cased with an upper-case first
// letter, except stop-list words after the first word and the contraction
// endings d, m, s, t, ll, re and ve after an apostrophe.
QString titleCaseString(const QString &self);

// A key for sorting titles: the text before the first ":" (else the first "["),
// its words without stop-list words and punctuation, lower-cased and joined by
// single spaces; self when nothing remains or the mark stands first.
QString sortTitleString(const QString &self);

// Inserts a space before each upper-case letter that directly follows a
// lower-case one ("noteBook" -> "note Book"); with lowerFollowing that letter is
// lower-cased when a lower-case letter follows it. firstSpace receives the index
// of the first inserted space or white space met, whichever comes first (0 when
// none). True when a space was inserted.
bool removeCamelCase(QString &self, bool lowerFollowing, uint64_t *firstSpace = nullptr);
