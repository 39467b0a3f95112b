#include "bwCharacters.h"

#include "bwLog.h"

#include <algorithm>
#include <array>

namespace {

bool IsWhiteSpaceOrLineEnd(char32_t character)
{
    if ((character >= 0x09 && character <= 0x0D) || character == 0x85)
        return true;
    switch (QChar::category(character)) {
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

CharType ClassOf(char32_t character)
{
    const QChar::Category category = QChar::category(character);
    if (category == QChar::Letter_Lowercase)
        return kCharLower;
    if (category == QChar::Letter_Uppercase || category == QChar::Letter_Titlecase)
        return kCharUpper;
    if (IsWhiteSpaceOrLineEnd(character))
        return kCharSpace;
    switch (category) {
    case QChar::Number_DecimalDigit:
        return kCharDigit;
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other:
    case QChar::Symbol_Math:
    case QChar::Symbol_Currency:
    case QChar::Symbol_Modifier:
    case QChar::Symbol_Other:
        return kCharPunctuation;
    case QChar::Other_Control:
    case QChar::Other_Format:
        return kCharControl;
    default:
        return kCharOther;
    }
}

// Units below 256 are by far the most frequent: they are answered from a table
// made once (thread-safe static initialisation).
const std::array<uint8_t, 256> &Latin1Classes()
{
    static const std::array<uint8_t, 256> table = [] {
        std::array<uint8_t, 256> classes{};
        for (char32_t c = 0; c < 256; ++c)
            classes[c] = uint8_t(ClassOf(c));
        return classes;
    }();
    return table;
}

// Sorted, for a binary search.
constexpr std::array<char16_t, 38> kCurrencySigns = [] {
    std::array<char16_t, 38> signs = {
        0x0024, 0x00A2, 0x20BD, 0x20BA, 0x20B4, 0x00A3, 0x20A8, 0x20AE, 0x20A6, 0x00A5,
        0x20A9, 0x20B1, 0x09F2, 0x20AC, 0x0E3F, 0x20AD, 0x09F3, 0x0AF1, 0x0BF9, 0xFDFC,
        0x20B9, 0x20B2, 0x20AA, 0x20A1, 0x20AB, 0x17DB, 0x20B5, 0x20A2, 0x20B8, 0x20A4,
        0x20B3, 0x20A5, 0x20A0, 0x20A3, 0x20B0, 0x20A7, 0x20AF, 0x20B6,
    };
    std::sort(signs.begin(), signs.end());
    return signs;
}();

} // namespace

CharType TypeOfCharByCategory(char16_t unit)
{
    if (unit < 256)
        return CharType(Latin1Classes()[unit]);
    return ClassOf(unit);
}

CharType TypeOfStringChar(const QString &string, uint64_t index)
{
    BW_ASSERT(index < uint64_t(string.size()), "Index beyond end of string", return kCharOther);
    return TypeOfChar(string.at(qsizetype(index)).unicode());
}

char16_t UpperCaseChar(char16_t unit)
{
    if (unit >= u'a' && unit <= u'z')
        return unit - 32;
    if ((unit >= 0xE0 && unit <= 0xF6) || (unit >= 0xF8 && unit <= 0xFE))
        return unit - 32;
    if (unit < 0xFF)
        return unit;
    // Qt's one-unit mapping is the full mapping where that is a single unit,
    // and the unit itself where it is longer ("ŉ" to "ʼN").
    const char16_t upper = QChar::toUpper(unit);
    return upper != unit && QChar::category(unit) == QChar::Letter_Lowercase ? upper : unit;
}

char16_t LowerCaseChar(char16_t unit)
{
    if (unit >= u'A' && unit <= u'Z')
        return unit + 32;
    if ((unit >= 0xC0 && unit <= 0xD6) || (unit >= 0xD8 && unit <= 0xDE))
        return unit + 32;
    if (unit < 0xDF)
        return unit;
    const char16_t lower = QChar::toLower(unit);
    if (lower == unit)
        return unit;
    const QChar::Category category = QChar::category(unit);
    return category == QChar::Letter_Uppercase || category == QChar::Letter_Titlecase ? lower : unit;
}

bool CharIsSpaceOrNumber(char16_t unit)
{
    const CharType type = TypeOfChar(unit);
    return type == kCharDigit || type == kCharSpace;
}

bool CharIsSpaceOrPunct(char16_t unit)
{
    const CharType type = TypeOfChar(unit);
    return type == kCharSpace || type == kCharPunctuation;
}

bool CharIsCurrency(char16_t unit)
{
    return std::binary_search(kCurrencySigns.begin(), kCurrencySigns.end(), unit);
}

QString LowerCaseString(const QString &string)
{
    return string.toLower();
}

QString UpperCaseString(const QString &string)
{
    return string.toUpper();
}
