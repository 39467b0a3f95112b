#pragma once

#include <QString>

#include <array>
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

// Any unit's class from its Unicode category.
CharType TypeOfCharByCategory(char16_t unit);

namespace bwCharactersDetail {
// ASCII, by far the most frequent, by a table the compiler sees: letters,
// digits, tab to carriage return and space, the printable rest punctuation,
// the other codes control.
inline constexpr auto kAsciiTypes = [] {
    std::array<CharType, 0x80> types{};
    for (char16_t unit = 0; unit < 0x80; ++unit) {
        if (unit >= u'a' && unit <= u'z')
            types[unit] = kCharLower;
        else if (unit >= u'A' && unit <= u'Z')
            types[unit] = kCharUpper;
        else if ((unit >= 0x09 && unit <= 0x0D) || unit == u' ')
            types[unit] = kCharSpace;
        else if (unit >= u'0' && unit <= u'9')
            types[unit] = kCharDigit;
        else if (unit > u' ' && unit < 0x7F)
            types[unit] = kCharPunctuation;
        else
            types[unit] = kCharControl;
    }
    return types;
}();
} // namespace bwCharactersDetail

inline CharType TypeOfChar(char16_t unit)
{
    return unit < 0x80 ? bwCharactersDetail::kAsciiTypes[unit] : TypeOfCharByCategory(unit);
}
// The unit at the index; an index past the end asserts and answers kCharOther.
// This is also the string operation typeOfChar.
CharType TypeOfStringChar(const QString &string, uint64_t index);

// ASCII and Latin-1 by arithmetic; from U+00FF (upper) or U+00DF (lower) on, a
// letter of the other case takes its mapping when that is a single unit.
char16_t UpperCaseChar(char16_t unit);
char16_t LowerCaseChar(char16_t unit);

inline bool CharIsLetter(char16_t unit) // class 1 or 2
{
    const CharType type = TypeOfChar(unit);
    return type == kCharUpper || type == kCharLower;
}
inline bool CharIsLetterOrNumber(char16_t unit) // class 1, 2 or 3
{
    const CharType type = TypeOfChar(unit);
    return type == kCharUpper || type == kCharLower || type == kCharDigit;
}
inline bool CharIsSpace(char16_t unit) // class 4
{
    return TypeOfChar(unit) == kCharSpace;
}
bool CharIsSpaceOrNumber(char16_t unit);  // class 3 or 4
bool CharIsSpaceOrPunct(char16_t unit);   // class 4 or 5
// The line separator, which breaks a line inside its paragraph.
inline constexpr char16_t kLineSeparator = 0x2028;
inline constexpr char16_t kSoftHyphen = 0x00AD;
// U+000A to U+000D, U+0085, U+2028 and U+2029.
inline bool CharIsLineBreak(char16_t unit)
{
    return (unit >= 0x0A && unit <= 0x0D) || unit == 0x85 || unit == 0x2028 || unit == 0x2029;
}
// One of the 38 currency signs the text engine knows.
bool CharIsCurrency(char16_t unit);

// Whole-string case mapping (full mappings: "ß" becomes "SS").
QString LowerCaseString(const QString &string);
QString UpperCaseString(const QString &string);
