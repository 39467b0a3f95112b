/*
 * Checks the conversions of the format string that write a number as something other than plain
 * digits: numerals, letters, words, symbols, character codes and measures. Each entry gives a
 * format, a number and the expected text, and the template argument of ExpectFormats sets the type
 * of the numbers. Values beyond the reach of a form come out as "!". Where a format ends in a bar,
 * the bar makes the padding before it visible.
 */
#include "FormatCases.h"
#include "ScopedAppDelegate.h"

#include <cstdint>
#include <limits>

namespace {

// U+0304, the combining macron that overlines roman letters from 4,000 on.
std::string Overlined(const std::string &letters)
{
    // The combining mark has to follow the letter it covers, so "IV" becomes I, macron, V, macron.
    // Each letter is made a string first, because adding a char to a literal would only move the
    // pointer.
    std::string text;
    for (const char letter : letters)
        text += std::string(1, letter) + "\u0304";
    return text;
}

}  // namespace

// The number is split at the thousands: 14999 is an overlined XIV for 14 and a plain CMXCIX for
// 999. As 3999 is the most the letters can write, 3999999 is the last value accepted. Zero has no
// numeral and stays "0".
TEST(FormatStringForms, WritesRomanNumerals)
{
    ExpectFormats<uint64_t>({
        {"%R", 1994, "MCMXCIV"},
        {"%r", 4, "iv"},
        {"%r", 9, "ix"},
        {"%r", 14, "xiv"},
        {"%R", 49, "XLIX"},
        {"%R", 888, "DCCCLXXXVIII"},
        {"%R", 3999, "MMMCMXCIX"},
        {"%R", 0, "0"},
        {"%r", 0, "0"},
        // From 4,000 on the thousands reuse the unit letters, overlined.
        {"%R", 4000, Overlined("IV")},
        {"%r", 4001, Overlined("iv") + "i"},
        {"%R", 5000, Overlined("V")},
        {"%R", 10000, Overlined("X")},
        {"%R", 14999, Overlined("XIV") + "CMXCIX"},
        {"%R", 1000000, Overlined("M")},
        {"%R", 3999999, Overlined("MMMCMXCIX") + "CMXCIX"},
        {"%R", 4000000, "!"},
        {"%r", std::numeric_limits<uint64_t>::max(), "!"},
    });
}

// Letters count from 1 to 26 with no digit for zero, so z is followed by aa. For example, 53 is 2
// * 26 + 1 and gives "ba", and 702 is 26 * 26 + 26 and gives "zz". The largest 64-bit number still
// fits, so this form has no "!" case.
TEST(FormatStringForms, WritesLetterSequences)
{
    ExpectFormats<uint64_t>({
        {"%l", 1, "a"},
        {"%l", 26, "z"},
        {"%l", 27, "aa"},
        {"%L", 28, "AB"},
        {"%l", 52, "az"},
        {"%l", 53, "ba"},
        {"%l", 702, "zz"},
        {"%l", 703, "aaa"},
        {"%L", 18278, "ZZZ"},
        {"%L", 18279, "AAAA"},
        {"%l", 0, "0"},
        {"%l", std::numeric_limits<uint64_t>::max(), "gkgwbylwrxtlpo"},
    });
}

// Only the last word takes the ordinal form: 21 is "twenty-first" and 12000 "twelve thousandth".
// Billions are the largest group, so 1000000000000 is refused by both conversions. The ">" flag
// capitalises the first letter alone.
TEST(FormatStringForms, WritesEnglishWords)
{
    ExpectFormats<uint64_t>({
        {"%a", 0, "zero"},
        {"%a", 7, "seven"},
        {"%a", 10, "ten"},
        {"%a", 15, "fifteen"},
        {"%a", 21, "twenty-one"},
        {"%a", 40, "forty"},
        {"%a", 100, "one hundred"},
        {"%a", 110, "one hundred ten"},
        {"%a", 1000001, "one million one"},
        {"%a", 123456, "one hundred twenty-three thousand four hundred fifty-six"},
        {"%a", 2000000000, "two billion"},
        {"%a", 999999999999,
         "nine hundred ninety-nine billion nine hundred ninety-nine million nine hundred ninety-nine "
         "thousand nine hundred ninety-nine"},
        {"%a", 1000000000000, "!"},
        {"%>a", 15, "Fifteen"},
        {"%>a", 0, "Zero"},
        {"%I", 0, "zeroth"},
        {"%I", 1, "first"},
        {"%I", 5, "fifth"},
        {"%I", 10, "tenth"},
        {"%I", 12, "twelfth"},
        {"%I", 13, "thirteenth"},
        {"%I", 20, "twentieth"},
        {"%I", 21, "twenty-first"},
        {"%I", 99, "ninety-ninth"},
        {"%I", 100, "one hundredth"},
        {"%I", 112, "one hundred twelfth"},
        {"%I", 1002, "one thousand second"},
        {"%I", 12000, "twelve thousandth"},
        {"%I", 1000000, "one millionth"},
        {"%I", 1000000000000, "!"},
        {"%>I", 3, "Third"},
        {"%>I", 90, "Ninetieth"},
        {"%14a|", 3, "three         |"},
    });
}

// The last two digits are looked at before the last one: 111 ends in 11 and takes "th", while 101
// takes "st". The digits are grouped with commas.
TEST(FormatStringForms, WritesOrdinalSuffixes)
{
    ExpectFormats<uint64_t>({
        {"%i", 0, "0th"},
        {"%i", 1, "1st"},
        {"%i", 2, "2nd"},
        {"%i", 3, "3rd"},
        {"%i", 4, "4th"},
        {"%i", 11, "11th"},
        {"%i", 12, "12th"},
        {"%i", 13, "13th"},
        {"%i", 21, "21st"},
        {"%i", 101, "101st"},
        {"%i", 111, "111th"},
        {"%i", 1011, "1,011th"},
        {"%i", 1234562, "1,234,562nd"},
    });
}

// Six symbols take turns, and each full round adds one repetition: number n repeats its symbol (n
// - 1) / 6 + 1 times. For 385 that is 384 / 6 + 1 = 65 asterisks, the longest run accepted. The
// signed type lets a negative number reach the conversion, where it is written as "0".
TEST(FormatStringForms, WritesFootnoteSymbols)
{
    ExpectFormats<int64_t>({
        {"%z", 1, "*"},
        {"%z", 2, "\u2020"},
        {"%z", 3, "\u2021"},
        {"%z", 4, "\u00A7"},
        {"%z", 5, "\u2016"},
        {"%z", 6, "#"},
        {"%z", 7, "**"},
        {"%z", 8, "\u2020\u2020"},
        {"%z", 385, std::string(65, '*')},
        {"%z", 386, "!"},
        {"%z", 0, "0"},
        {"%z", -3, "0"},
    });
}

// The bytes are read from the highest down, 0x54 being T. In 0x41420043 the zero byte ends the
// text, so the C after it is dropped. The trailing space of "PDF " belongs to the code and counts
// towards the width of 6.
TEST(FormatStringForms, WritesFourCharacterCodes)
{
    ExpectFormats<uint64_t>({
        {"%g", 0x54455854, "TEXT"},
        {"%g", 0x154455854, "TEXT"},    // only the low 32 bits
        {"%g", 0x41420043, "AB"},       // a zero byte ends the code
        {"%g", 0, ""},
        {"%g", 0x41A54243, "A\u2022BC"},  // Mac OS Roman
        {"%6g|", 0x50444620, "PDF   |"},
    });
}

// Without a unit flag the application's unit applies. Precision cuts digits: 12345 is 0.97 pt and
// becomes 0.9, not 1. A zero flag does not fill a measure with zeros. The value 0x100025350 loses
// its upper half and leaves 0x25350, which is 152400.
TEST(FormatStringForms, WritesMeasuresWithTheirUnits)
{
    ScopedAppDelegate delegate(kUnitMillimetres);
    ExpectFormats<int64_t>({
        {"%m", 900000, "25 mm"},
        {"%m", -900000, "-25 mm"},
        {"%m", 0, "0"},
        {"%m", kNoMeasure, "-"},
        // Unit flags: "," points, the double quote inches, "!" centimetres; the last wins.
        {"%,m", 152400, "12 pt"},
        {"%\"m", 1371600, "1.5\""},
        {"%!m", 900000, "2.5 cm"},
        {"%!,m", 152400, "12 pt"},
        // The precision cuts the decimals.
        {"%.1,m", 12345, "0.9 pt"},
        {"%,m", 12345, "0.97 pt"},
        {"%8,m|", 152400, "12 pt   |"},
        {"%08,m|", 152400, "12 pt   |"},
        // The measure is the low 32 bits, read signed.
        {"%,m", 0x100025350, "12 pt"},
    });
    // Takes over from the millimetre delegate for the last case: with no unit from the
    // application, a plain %m falls back to points. Being declared later, it is also destroyed
    // first.
    ScopedAppDelegate noUnit(std::nullopt);
    ExpectFormats<int64_t>({{"%m", 152400, "12 pt"}});
}
