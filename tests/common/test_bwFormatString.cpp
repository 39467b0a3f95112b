#include "FormatCases.h"

#include <QRegularExpression>

#include <bit>
#include <cmath>
#include <functional>
#include <cstdint>
#include <limits>

namespace {

std::string Repeated(int count, const std::string &unit)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += unit;
    return text;
}

}  // namespace

TEST(FormatString, CopiesTextAndPercentSigns)
{
    ExpectFormats<int64_t>({
        {"", 1, ""},
        {"plain text", 1, "plain text"},
        {"100%% sure", 1, "100% sure"},
        {"%%", 1, "%"},
        // A "%" that is no directive is dropped, the rest of its piece stays.
        {"50% off", 1, "50 off"},
        {"ends in %", 1, "ends in "},
        {"%", 1, ""},
        // The piece after "%%" is still a directive.
        {"%%d", 7, "%7"},
        {"%%%%", 1, "%%%"},
        // Unknown letters and flags alone are text, and take no argument.
        {"%q%d", 7, "q7"},
        {"%5", 7, "5"},
        {"%5-d%d", 7, "5-d7"},
        {"%d%%", 7, "7%"},
        {"[%d]", 7, "[7]"},
    });
    EXPECT_EQ(FormatString(QString()), QString());
    EXPECT_EQ(FormatString(QStringLiteral("no directives")), QStringLiteral("no directives"));
}

TEST(FormatString, FillsSeveralDirectivesInOrder)
{
    LogCapture capture;
    EXPECT_EQ(FormatString("Page %,d of %,d", 3, 1234), QStringLiteral("Page 3 of 1,234"));
    EXPECT_EQ(FormatString("%d:%02d%t %@", 9, 5, 30, QStringLiteral("am")), QStringLiteral("9:05 am"));
    EXPECT_EQ(FormatString("%.0,f %@", 1234567.0f, QStringLiteral("bytes")), QStringLiteral("1,234,567 bytes"));
    EXPECT_EQ(FormatString("%C{%@}%C", u'(', QStringLiteral("decimal"), u')'), QStringLiteral("({decimal})"));
    EXPECT_EQ(FormatString("%C{%@}%C", 0, QStringLiteral("decimal"), 0), QStringLiteral("{decimal}"));
    EXPECT_EQ(FormatString("%C%02x", 0x2022, 11), QStringLiteral("\u20220B"));
    EXPECT_EQ(capture.assertions(), QStringList());
}

TEST(FormatString, WritesSignedIntegers)
{
    ExpectFormats<int64_t>({
        {"%d", 0, "0"},
        {"%d", 42, "42"},
        {"%d", -42, "-42"},
        {"%d", std::numeric_limits<int32_t>::min(), "-2147483648"},
        // Only the low 32 bits count, read signed.
        {"%d", 0x100000005, "5"},
        {"%d", 0xFFFFFFFF, "-1"},
        {"%,d", 1234567, "1,234,567"},
        {"%,d", -1234, "-1,234"},
        {"%,d", 999, "999"},
        {"%,d", 1000, "1,000"},
        {"%,d", std::numeric_limits<int32_t>::min(), "-2,147,483,648"},
        {"%!d", 0, ""},
        {"%!d", -5, "-5"},
        {"%!,d", 1000, "1,000"},
    });
}

TEST(FormatString, WritesSixtyFourBitIntegersThroughPointers)
{
    const int64_t values[] = {0, 1234567890123, std::numeric_limits<int64_t>::min(),
                              std::numeric_limits<int64_t>::max()};
    const char *expected[] = {"0", "1,234,567,890,123", "-9,223,372,036,854,775,808", "9,223,372,036,854,775,807"};
    for (size_t i = 0; i < std::size(values); ++i)
        EXPECT_EQ(FormatString("%,D", &values[i]), QString::fromUtf8(expected[i]));
    const qint64 qtValue = -12;
    EXPECT_EQ(FormatString("%D", &qtValue), QStringLiteral("-12"));
    // No pointer counts as 0.
    EXPECT_EQ(FormatString("%D", nullptr), QStringLiteral("0"));
    EXPECT_EQ(FormatString("%!D", nullptr), QString());
    EXPECT_EQ(FormatString("%05D", nullptr), QStringLiteral("00000"));

    const uint64_t wide = 0xDEADBEEFCAFEBABE;
    EXPECT_EQ(FormatString("%y", &wide), QStringLiteral("DEADBEEFCAFEBABE"));
    EXPECT_EQ(FormatString("%Y", &wide), QStringLiteral("DEADBEEFCAFEBABE"));
    EXPECT_EQ(FormatString("%y", nullptr), QStringLiteral("0"));
    EXPECT_EQ(FormatString("%4Y", nullptr), QStringLiteral("0000"));
}

TEST(FormatString, WritesHexadecimalOctalAndBinaryDigits)
{
    ExpectFormats<uint64_t>({
        {"%x", 255, "FF"},
        {"%X", 0xabc, "ABC"},
        {"%x", 0, "0"},
        {"%x", std::numeric_limits<uint64_t>::max(), "FFFFFFFFFFFFFFFF"},
        // The width asks for "0" digits in front whatever the pad; the precision is unused.
        {"%4x", 255, "00FF"},
        {"%.4x", 255, "FF"},
        {"%02x", 11, "0B"},
        {"%#4x", 255, "00FF"},
        {"%-4x", 255, "00FF"},
        {"%1x", 255, "FF"},
        {"%70x", 1, std::string(63, '0') + "1"},
        {"%b", 5, std::string(29, '0') + "101"},
        {"%b", 0xFFFFFFFF00000001, std::string(31, '0') + "1"},
        {"%o", 8, "00000000010"},
        {"%o", 0x1FFFFFFFF, "77777777777"},
        {"%o", 0x200000000, "00000000000"},
    });
}

TEST(FormatString, SignedArgumentsAreSignExtended)
{
    ExpectFormats<int8_t>({{"%x", -1, "FFFFFFFFFFFFFFFF"}, {"%d", -1, "-1"}});
    ExpectFormats<uint8_t>({{"%x", 255, "FF"}});
    ExpectFormats<uint32_t>({{"%x", 0xFFFFFFFF, "FFFFFFFF"}, {"%d", 0xFFFFFFFF, "-1"}});
}

TEST(FormatString, PadsToTheWidth)
{
    ExpectFormats<int64_t>({
        // Space, figure space and no-break space go after the text.
        {"%5d", 42, "42   "},
        {"%#5d", 42, "42" + Repeated(3, "\u2007")},
        {"%=4d", 42, "42" + Repeated(2, "\u00A0")},
        {"%3d", 12345, "12345"},
        {"%3r", 1, "i  "},
        {"%6z", 7, "**    "},
        {"%70d", 1, "1" + std::string(69, ' ')},
        // A first digit 0 fills numbers with zeros in front, after the sign.
        {"%05d", 42, "00042"},
        {"%05d", -42, "-0042"},
        {"%02d", 5, "05"},
        {"%,07d", 1234, "001,234"},
        {"%070d", 1, std::string(63, '0') + "1"},
        {"%10d", 7, "7" + std::string(9, ' ')},
        // Zeros after a number would change it: the left flag and the other
        // directives pad with spaces instead.
        {"%-05d", 42, "42   "},
        {"%-5d", 42, "42   "},
        {"%-05d", -42, "-42  "},
        {"%03r", 1, "i  "},
        {"%05i", 1, "1st  "},
        {"%040b", 1, std::string(31, '0') + "1" + std::string(8, ' ')},
        {"%012o", 1, "00000000001 "},
        // Digits run on to one width; a long run saturates instead of overflowing.
        {"%99999999999999999999d", 1, "1" + std::string(9998, ' ')},
    });
    ExpectFormats<float>({
        {"%08.2f", 1.5f, "00001.50"},
        {"%08.2f", -1.5f, "-0001.50"},
        {"%-08.2f", 1.5f, "1.50    "},
        {"%8.2f", 1.5f, "1.50    "},
        // The scientific forms are padded after, with spaces for a "0" pad.
        {"%09.2f", 0.001f, "1.00E-3  "},
    });
}

TEST(FormatString, WritesFloatsInFixedForm)
{
    ExpectFormats<float>({
        {"%f", 0.0f, "0"},
        {"%.2f", 0.0f, "0.00"},
        {"%f", 7.9f, "7"},
        {"%.2f", 1.5f, "1.50"},
        {"%.2f", -2.25f, "-2.25"},
        {"%.2f", -0.5f, "-0.50"},
        {"%.2f", 123.456f, "123.45"},
        // Decimals are truncated, not rounded.
        {"%.2f", 2.999f, "2.99"},
        {"%.1f", 0.96f, "0.9"},
        // Leading zeros of the decimals survive.
        {"%.3f", 1.05f, "1.050"},
        {"%.2f", 0.05f, "0.05"},
        {"%.4f", 3.0625f, "3.0625"},
        {"%,.0f", 1234567.0f, "1,234,567"},
        {"%.2,f", -1234.5f, "-1,234.50"},
        {"%f", 18446744073709551616.0f, "18446744073709551616"},
        // The blank-zero flag drops an integer part of 0, but never the sign.
        {"%!.2f", 0.5f, ".50"},
        {"%!.2f", -0.5f, "-.50"},
        {"%!f", 0.0f, ""},
        {"%!.2f", 2.5f, "2.50"},
        // A width leaves room for the integer part and the point.
        {"%6.2f", 12.5f, "12.50 "},
        {"%3.2f", 12.5f, "12 "},
        {"%4.2f", 12.5f, "12.5"},
    });
}

TEST(FormatString, WritesFloatsInScientificForm)
{
    ExpectFormats<float>({
        {"%^.2f", 12345.0f, "1.23E+4"},
        {"%^.2f", -12345.0f, "-1.23E+4"},
        {"%^f", 5.0f, "5E+0"},
        {"%^.1f", 0.0f, "0.0E+0"},
        {"%^f", 1.0f, "1E-0"},
        {"%^.2f", 0.25f, "2.50E-1"},
        {"%.2f", 0.001f, "1.00E-3"},
        {"%.2f", -0.001f, "-1.00E-3"},
        {"%f", 0.5f, "5E-1"},
        {"%.1f", 0.05f, "5.0E-2"},
        {"%f", 1e-45f, "1E-45"},
        // Beyond 2^64 without the flag.
        {"%.1f", 1e30f, "1.0E+30"},
        {"%f", -3.4e38f, "-3E+38"},
    });
}

TEST(FormatString, LongPrecisionsAndOddFloatsStaySafe)
{
    LogCapture capture;
    // An integer part and its decimals are cut to 63 digits; scaling a float
    // 60 times by ten neither overflows nor loses the point.
    const QRegularExpression fixedForm(QStringLiteral("^\\d+\\.\\d+$"));
    const struct {
        float value;
        int precision;
        qsizetype length;
    } cases[] = {{1.5f, 99, 64}, {0.75f, 60, 62}, {3e9f, 99, 64}, {1e19f, 50, 64}};
    for (const auto &c : cases) {
        const QString text = FormatString(QStringLiteral("%.%1f").arg(c.precision), c.value);
        EXPECT_EQ(text.size(), c.length) << text.toStdString();
        EXPECT_TRUE(fixedForm.match(text).hasMatch()) << text.toStdString();
    }
    for (const float odd : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN()}) {
        EXPECT_EQ(FormatString("%.2f", odd), QStringLiteral("!"));
        EXPECT_EQ(FormatString("%^f", odd), QStringLiteral("!"));
    }
    // A float travels as its bits in a number: the same bits give the same text.
    EXPECT_EQ(FormatString("%.2f", std::bit_cast<uint32_t>(1.5f)), QStringLiteral("1.50"));
    EXPECT_EQ(capture.assertions(), QStringList());
}

TEST(FormatString, WritesCharactersAndStrings)
{
    ExpectFormats<uint64_t>({
        {"%c", 'A', "A"},
        {"%c", 0, ""},
        {"%c", 0x141, "A"},
        {"%c", 0x8A, "ä"},  // Mac OS Roman
        {"%>c", 'a', "A"},
        {"%<c", 0x80, "ä"},
        {"%C", 0x2022, "\u2022"},
        {"%C", 0, ""},
        {"%C", 0x10041, "A"},
        {"%<C", 0xC9, "é"},
        {"%3C", 'x', "x  "},
    });
    LogCapture capture;
    EXPECT_EQ(FormatString("%s", "plain"), QStringLiteral("plain"));
    EXPECT_EQ(FormatString("%s", "caf\x8E \xA5"), QStringLiteral("caf\u00E9 \u2022"));
    EXPECT_EQ(FormatString("%>s", "caf\x8E"), QStringLiteral("CAF\u00C9"));
    EXPECT_EQ(FormatString("[%s]", nullptr), QStringLiteral("[]"));
    EXPECT_EQ(FormatString("%S", QStringLiteral("\u00DCn\u00EFcode")), QStringLiteral("\u00DCn\u00EFcode"));
    EXPECT_EQ(FormatString("%>S", QStringLiteral("Stra\u00DFe")), QStringLiteral("STRASSE"));
    EXPECT_EQ(FormatString("%<S", QStringLiteral("ABC")), QStringLiteral("abc"));
    EXPECT_EQ(FormatString("%6S|", QStringLiteral("ab")), QStringLiteral("ab    |"));
    EXPECT_EQ(FormatString("[%S]", nullptr), QStringLiteral("[]"));
    // "%@" writes a value's text; the case flags leave it alone.
    EXPECT_EQ(FormatString("%>@", QStringLiteral("am")), QStringLiteral("am"));
    EXPECT_EQ(FormatString("%@", QVariant(42)), QStringLiteral("42"));
    EXPECT_EQ(FormatString("%@", nullptr), QStringLiteral("(null)"));
    // "%t" takes its argument, writes nothing and is never padded.
    EXPECT_EQ(FormatString("a%5tb%d", 99, 7), QStringLiteral("ab7"));
    EXPECT_EQ(FormatString("%t%S", QStringLiteral("skipped"), QStringLiteral("kept")), QStringLiteral("kept"));
    EXPECT_EQ(capture.assertions(), QStringList());
}

TEST(FormatString, MismatchedArgumentsAssertAndReadAsNothing)
{
    const QString tooFew = QStringLiteral("Too few arguments");
    const QString doesNotFit = QStringLiteral("Argument does not fit its directive");
    const QString name = QStringLiteral("name");
    const int64_t wide = 5;
    struct Case {
        std::function<QString()> format;
        const char *expected;
        QStringList assertions;
    };
    const Case cases[] = {
        {[] { return FormatString("%d and %d", 5); }, "5 and 0", {tooFew}},
        {[] { return FormatString("%d %d %d", 1); }, "1 0 0", {tooFew, tooFew}},
        {[] { return FormatString("%S|%t|%f"); }, "||0", {tooFew, tooFew, tooFew}},
        {[&] { return FormatString("%d", name); }, "0", {doesNotFit}},
        {[&] { return FormatString("%x", &wide); }, "0", {doesNotFit}},
        {[] { return FormatString("%d", nullptr); }, "0", {doesNotFit}},
        {[] { return FormatString("%D", 5); }, "0", {doesNotFit}},
        {[] { return FormatString("%S", 5); }, "", {doesNotFit}},
        {[&] { return FormatString("%s", name); }, "", {doesNotFit}},
        {[] { return FormatString("%@", 5); }, "", {doesNotFit}},
        {[] { return FormatString("%@", "bytes"); }, "", {doesNotFit}},
        // The directives after a mismatch still take their own arguments.
        {[&] { return FormatString("%d %S %d", name, name, 3); }, "0 name 3", {doesNotFit}},
        // Extra arguments are left unread.
        {[] { return FormatString("%d", 1, 2, 3); }, "1", {}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        LogCapture capture;
        EXPECT_EQ(cases[i].format(), QString::fromUtf8(cases[i].expected)) << "case " << i;
        EXPECT_EQ(capture.assertions(), cases[i].assertions) << "case " << i;
    }
}
