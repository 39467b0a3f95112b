#pragma once

#include <QLocale>
#include <QString>

// Straight quotes made typographic, with the quote characters of the user's language.

struct QuoteCharacters {
    char16_t leftDouble = 0x201C;
    char16_t rightDouble = 0x201D;
    char16_t leftSingle = 0x2018;
    char16_t rightSingle = 0x2019;
};

// The quote characters of a locale: of each of its four quote marks the first
// punctuation character, keeping the default where a mark has none. The C
// locale names no language and gives the defaults.
QuoteCharacters QuoteCharactersForLocale(const QLocale &locale);

// The quote characters of the user's first preferred language, found once and
// kept for the life of the process.
const QuoteCharacters &UserQuoteCharacters();

// For a straight double quote or apostrophe, the left or right typographic
// quote that fits between the previous and the next unit; any other unit unchanged.
char16_t quoteForCurrentChar(char16_t character, char16_t previous, char16_t next);

// Every straight quote replaced by quoteForCurrentChar; previous is the unit
// before the first character (for the others, the original unit before them).
QString stringBySubstitutingQuotes(const QString &self, char16_t previous);
