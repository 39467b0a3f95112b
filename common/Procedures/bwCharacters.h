#pragma once

#include <QString>

#include <cstdint>

// Every text scan of the system classifies UTF-16 units with TypeOfChar and
// changes case one unit at a time. The tests of a unit are made in this order,
// the first that matches wins: lower-case, upper-case, white space, digit,
// punctuation, symbol, control; anything else is "other".
enum CharType : uint32_t {
    kCharOther = 0,       // letters without case, modifier letters, marks, unassigned
    kCharUpper = 1,       // Lu and Lt
    kCharLower = 2,       // Ll
    kCharDigit = 3,       // Nd
    kCharSpace = 4,       // white space and line ends (tab, no-break space, U+2028...)
    kCharPunctuation = 5, // P* and S*
    kCharControl = 6,     // Cc and Cf that are not white space
};

CharType TypeOfChar(char16_t unit);
// The unit at the index; an index past the end asserts and answers kCharOther.
// This is also the string operation typeOfChar.
CharType TypeOfStringChar(const QString &string, uint64_t index);

// ASCII and Latin-1 by arithmetic; from U+00FF (upper) or U+00DF (lower) on, a
// letter of the other case takes its mapping when that is a single unit.
char16_t UpperCaseChar(char16_t unit);
char16_t LowerCaseChar(char16_t unit);

bool CharIsLetter(char16_t unit);         // class 1 or 2
bool CharIsLetterOrNumber(char16_t unit); // class 1, 2 or 3
bool CharIsSpace(char16_t unit);          // class 4
bool CharIsSpaceOrNumber(char16_t unit);  // class 3 or 4
bool CharIsSpaceOrPunct(char16_t unit);   // class 4 or 5
// The line separator, which breaks a line inside its paragraph.
inline constexpr char16_t kLineSeparator = 0x2028;
// U+000A to U+000D, U+0085, U+2028 and U+2029.
bool CharIsLineBreak(char16_t unit);
// One of the 38 currency signs the text engine knows.
bool CharIsCurrency(char16_t unit);

// Whole-string case mapping (full mappings: "ß" becomes "SS").
QString LowerCaseString(const QString &string);
QString UpperCaseString(const QString &string);
