#pragma once

#include <QString>

#include <cstdint>

// The forms of numbers that lists and fields need beside digits; each appends
// to text. Values outside a form's range write "!" (zero, where a form has
// none, writes "0").

// Roman numerals up to 3999999 ("mcmxciv"); from 4000 up the thousands and
// higher places reuse the letters of the lower places, each followed by
// U+0304 (combining macron) as an overline.
void AppendRomanNumeral(QString &text, uint64_t value, bool upperCase);

// Letter sequences: 1 "a", 26 "z", 27 "aa", 702 "zz", 703 "aaa" (bijective base 26).
void AppendLetters(QString &text, uint64_t value, bool upperCase);

// Footnote symbols for 1 to 385: "*", "†", "‡", "§", "‖", "#", then doubled
// ("**") and so on.
void AppendFootnoteSymbols(QString &text, int64_t value);

// "st", "nd", "rd" or "th" for the number.
void AppendOrdinalSuffix(QString &text, uint64_t value);

// The number in English words, as a cardinal ("one hundred twenty-three") or an
// ordinal ("one hundred twenty-third"); capitalise upper-cases the first letter.
// Words reach 999,999,999,999; larger values write "!".
void FormatTextNumber(QString &text, uint64_t value, bool ordinal, bool capitalise);
