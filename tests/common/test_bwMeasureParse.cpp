/*
 * Checks what ParseMeasure makes of typed text: the stored value, the refusal message and the unit
 * left in g_parsedDistanceUnit. Tables of cases run through ExpectParses for accepted text and
 * ExpectRefuses for refused text, and both take the field settings separately from the case.
 * Measures count 12700 to a point, so an inch is 914400 and a millimetre 36000. Cases that prefer
 * kUnitCurrent depend on the application's unit, so a ScopedAppDelegate has to be alive while they
 * run.
 */
#include "ScopedAppDelegate.h"
#include "bwMeasureParse.h"

#include <gtest/gtest.h>

namespace {

// ExpectRefuses compares messages in full, so a change of wording in the parser must be repeated
// here.
const char *const kIllegal = "Illegal character in number.";
const char *const kZeroDenominator = "Denominator is zero.";
const char *const kTooLarge = "Number is too large.";

// Opens the range downwards, because the default minimum of 0 would refuse cases such as "-12"
// before their value could be compared. The maximum keeps its default.
MeasureFieldSettings InUnit(int32_t unit)
{
    MeasureFieldSettings settings;
    settings.minimum = -kLargestMeasure;
    settings.preferredUnit = unit;
    return settings;
}

struct ParseCase {
    const char *text;
    int32_t preferredUnit;
    measure expected;
    int32_t parsedUnit;  // g_parsedDistanceUnit afterwards
};

// Holds no value or unit, since ExpectRefuses expects the same of each refusal: the caller's value
// untouched and the parsed unit back at kUnitCurrent.
struct RefusalCase {
    const char *text;
    int32_t preferredUnit;
    const char *description;
};

void ExpectParses(const ParseCase &c, const MeasureFieldSettings &settings)
{
    measure value = 0;
    QString description;
    // No case expects 99, so a parse that forgets to set the global fails the comparison below,
    // even where kUnitCurrent is expected.
    g_parsedDistanceUnit = 99;
    // A failed ASSERT leaves only this helper. The caller's loop goes on with the next case, and
    // the comparisons of a value that was never parsed are skipped.
    ASSERT_TRUE(ParseMeasure(QString::fromUtf8(c.text), settings, &value, &description))
        << c.text << ": " << description.toStdString();
    EXPECT_EQ(value, c.expected) << c.text;
    EXPECT_EQ(g_parsedDistanceUnit, c.parsedUnit) << c.text;
}

void ExpectRefuses(const RefusalCase &c, const MeasureFieldSettings &settings)
{
    // An arbitrary non-zero start value shows that a refusal does not write to the output, not
    // even a 0.
    measure value = 12345;
    QString description;
    EXPECT_FALSE(ParseMeasure(QString::fromUtf8(c.text), settings, &value, &description)) << c.text;
    EXPECT_EQ(description, QString::fromUtf8(c.description)) << c.text;
    EXPECT_EQ(value, 12345) << c.text;
    EXPECT_EQ(g_parsedDistanceUnit, kUnitCurrent) << c.text;
}

}  // namespace

// The reported unit is the last one read: "5'" reports feet, but "5'6" reports inches and is worth
// 66 * 914400 = 60350400. A closing inch mark makes feet and inches acceptable in a points field
// too. Results are cut, not rounded: 1.123456789 * 12700 is 14267.9 and gives 14267. An unknown
// word after the number does not refuse the text.
TEST(ParseMeasure, ReadsNumbersAndUnitWords)
{
    // Gives kUnitCurrent a meaning: "2" becomes 2 * 36000 = 72000, and the unit reported is
    // millimetres, not kUnitCurrent. A preferred code that names no unit, such as 42, reads as
    // points.
    ScopedAppDelegate delegate(kUnitMillimetres);
    const ParseCase cases[] = {
        {"12", kUnitPoints, 152400, kUnitPoints},
        {"-12", kUnitPoints, -152400, kUnitPoints},
        {"1 in", kUnitPoints, 914400, kUnitInches},
        {"1IN", kUnitPoints, 914400, kUnitInches},
        {"2.5 cm", kUnitPoints, 900000, kUnitCentimetres},
        {"2.5 CM", kUnitPoints, 900000, kUnitCentimetres},
        {"1 1/2\"", kUnitPoints, 1371600, kUnitInches},
        {"1/3 in", kUnitPoints, 304800, kUnitInches},
        {"5'6\"", kUnitPoints, 60350400, kUnitInches},
        {"5'6", kUnitInches, 60350400, kUnitInches},
        {"5'6", kUnitInchFractions, 60350400, kUnitInches},
        {"5'6", kUnitFeet, 60350400, kUnitInches},
        {"5' 1/2", kUnitInches, 55321200, kUnitInches},
        {"5'1/2", kUnitInches, 55321200, kUnitInches},
        {"5'6.5", kUnitInches, 60807600, kUnitInches},
        {"5'", kUnitPoints, 54864000, kUnitFeet},
        {"1.5 '", kUnitPoints, 16459200, kUnitFeet},
        {"12 furlongs", kUnitPoints, 152400, kUnitPoints},
        {"25 mm", kUnitInches, 900000, kUnitMillimetres},
        {"1 m", kUnitPoints, 36000000, kUnitMetres},
        {"3 px", kUnitPoints, 28575, kUnitPixels},
        {"2 pc", kUnitPoints, 304800, kUnitPicas},
        {"2 em", kUnitPoints, 25400, kUnitEm},
        {"2 ex", kUnitPoints, 25400, kUnitEx},
        {"2", kUnitInches, 1828800, kUnitInches},
        {"2", kUnitCurrent, 72000, kUnitMillimetres},
        {"2 pt", kUnitCurrent, 25400, kUnitPoints},
        {"2", 42, 25400, kUnitPoints},
        // Decimals and fractions of the unit.
        {"3/4", kUnitPoints, 9525, kUnitPoints},
        {"1 3/2", kUnitPoints, 31750, kUnitPoints},
        {"7/2", kUnitPoints, 44450, kUnitPoints},
        {".5", kUnitPoints, 6350, kUnitPoints},
        {"12.", kUnitPoints, 152400, kUnitPoints},
        {"1.1234567891234", kUnitPoints, 14267, kUnitPoints},  // the tenth decimal on is ignored
        {"0.00000000000000000000000000000000000001", kUnitPoints, 0, kUnitPoints},
        // Zero is written in no unit.
        {"0 cm", kUnitPoints, 0, kUnitPoints},
        {"0/5", kUnitInches, 0, kUnitPoints},
        // The text is cleaned up first.
        {"  12   pt ", kUnitPoints, 152400, kUnitPoints},
        {"1\x01" "2", kUnitPoints, 152400, kUnitPoints},
        {"1\u200B2", kUnitPoints, 152400, kUnitPoints},
        {"1\t1/2 in", kUnitPoints, 1371600, kUnitInches},
        {"1\n1/2 in", kUnitPoints, 1371600, kUnitInches},
        // Exactly the largest measure still fits.
        {"59.65 m", kUnitPoints, 2147400000, kUnitMetres},
        {"169093.2", kUnitPoints, 2147483640, kUnitPoints},
    };
    for (const ParseCase &c : cases)
        ExpectParses(c, InUnit(c.preferredUnit));
}

// The preferred unit is also the one reported, except for percent, which is read and reported as
// points. Pixels show the cut to a whole measure: 1.5 * 9525 = 14287.5 gives 14287.
TEST(ParseMeasure, ReadsPlainNumbersInEveryPreferredUnit)
{
    const ParseCase cases[] = {
        {"1.5", kUnitPoints, 19050, kUnitPoints},
        {"1.5", kUnitInches, 1371600, kUnitInches},
        {"1.5", kUnitInchFractions, 1371600, kUnitInchFractions},
        {"1.5", kUnitFeet, 16459200, kUnitFeet},
        {"1.5", kUnitMillimetres, 54000, kUnitMillimetres},
        {"1.5", kUnitCentimetres, 540000, kUnitCentimetres},
        {"1.5", kUnitMetres, 54000000, kUnitMetres},
        {"1.5", kUnitPercent, 19050, kUnitPoints},
        {"1.5", kUnitPixels, 14287, kUnitPixels},
        {"1.5", kUnitPicas, 228600, kUnitPicas},
        {"1.5", kUnitEm, 19050, kUnitEm},
        {"1.5", kUnitEx, 19050, kUnitEx},
    };
    for (const ParseCase &c : cases)
        ExpectParses(c, InUnit(c.preferredUnit));
}

TEST(ParseMeasure, EmptyTextIsZeroAndALoneMinusIsNoValue)
{
    MeasureFieldSettings settings;
    // With a minimum of one point in force, a lone minus must still come through as kNoMeasure,
    // since it stands for no value and not for a small number.
    settings.minimum = 12700;
    for (const char *text : {"-", " - ", "\t-\n"}) {
        measure value = 0;
        g_parsedDistanceUnit = kUnitCurrent;
        EXPECT_TRUE(ParseMeasure(QString::fromUtf8(text), settings, &value, nullptr)) << text;
        EXPECT_EQ(value, kNoMeasure) << text;
    }
    // Percent fields refuse negative numbers such as "-5", yet the lone minus is still accepted
    // there.
    settings.preferredUnit = kUnitPercent;
    measure value = 0;
    EXPECT_TRUE(ParseMeasure(QStringLiteral("-"), settings, &value, nullptr));
    EXPECT_EQ(value, kNoMeasure);

    // Empty text leaves kUnitCurrent as the parsed unit, whereas a typed zero such as "0 cm"
    // leaves points. InUnit matters here, because the 0 is held against the field's minimum like
    // any other value.
    for (const char *text : {"", "   ", "\n"}) {
        ExpectParses({text, kUnitPoints, 0, kUnitCurrent}, InUnit(kUnitPoints));
    }
}

// A fraction after a whole number needs exactly one space and a numerator above zero, so "1 0/2"
// is refused although "0/5" alone is a valid zero. Decimals and fractions do not mix. The parts of
// a fraction are limited as well as its result: "1/4294967296" would be tiny but counts as too
// large. At the top of the range 59.65 m is 2147400000 and fits, while 59.66 m would be
// 2147760000.
TEST(ParseMeasure, RefusesMalformedText)
{
    ScopedAppDelegate delegate(std::nullopt);
    const RefusalCase cases[] = {
        {"abc", kUnitPoints, kIllegal},
        {"pt", kUnitPoints, kIllegal},
        {"-pt", kUnitPoints, kIllegal},
        {"--5", kUnitPoints, kIllegal},
        {".", kUnitPoints, kIllegal},
        {"1.5.5", kUnitPoints, kIllegal},
        {"1.5/2", kUnitPoints, kIllegal},
        {"1x5", kUnitPoints, kIllegal},
        {"/2", kUnitPoints, kIllegal},
        {"1 2", kUnitPoints, kIllegal},
        {"1 0/2", kUnitPoints, kIllegal},
        {"1 /2", kUnitPoints, kIllegal},
        {"1 1/2/3", kUnitPoints, kIllegal},
        {"- 5", kUnitPoints, kIllegal},
        {"1\t2", kUnitPoints, kIllegal},
        // Each line break becomes a space of its own, and two spaces may not part a number from its fraction.
        {"1\n\n1/2", kUnitPoints, kIllegal},
        // Feet and inches only in inch and foot units, inches below 12.
        {"5'6", kUnitPoints, kIllegal},
        {"5'6", kUnitMillimetres, kIllegal},
        {"5'12", kUnitInches, kIllegal},
        {"5'6'7", kUnitInches, kIllegal},
        {"'6", kUnitInches, kIllegal},
        {"3/0", kUnitPoints, kZeroDenominator},
        {"1 1/0", kUnitPoints, kZeroDenominator},
        {"3/000", kUnitInches, kZeroDenominator},
        // Percent only where the field takes percentages, and never negative.
        {"50%", kUnitPoints, kIllegal},
        {"-5", kUnitPercent, kIllegal},
        // Beyond the largest measure, however long the digits run.
        {"100000 m", kUnitPoints, kTooLarge},
        {"59.66 m", kUnitPoints, kTooLarge},
        {"60 m", kUnitPoints, kTooLarge},
        {"-60 m", kUnitPoints, kTooLarge},
        {"169093.3", kUnitPoints, kTooLarge},
        {"99999999999999999999999999999999", kUnitPoints, kTooLarge},
        {"4294967296/2", kUnitPoints, kTooLarge},
        {"1/4294967296", kUnitPoints, kTooLarge},
        {"99999999999999999999999'6", kUnitInches, kTooLarge},
    };
    for (const RefusalCase &c : cases)
        ExpectRefuses(c, InUnit(c.preferredUnit));
}

// A percentage is stored as that many points, 50 * 12700 = 635000, with or without its sign, and
// the parsed unit is points, never kUnitPercent.
TEST(ParseMeasure, PercentFieldsReadPoints)
{
    const ParseCase cases[] = {
        {"50%", kUnitPercent, 635000, kUnitPoints},
        {"50 %", kUnitPercent, 635000, kUnitPoints},
        {"50", kUnitPercent, 635000, kUnitPoints},
        {"12.5", kUnitPercent, 158750, kUnitPoints},
    };
    for (const ParseCase &c : cases)
        ExpectParses(c, InUnit(c.preferredUnit));
}

TEST(ParseMeasure, ScalarFieldsTakeNoUnitsButPercent)
{
    // In a scalar field a bare number counts points whatever unit is preferred, so "12" gives 12 *
    // 12700 = 152400 and not twelve inches.
    MeasureFieldSettings scalar = InUnit(kUnitInches);
    scalar.scalar = true;
    ExpectParses({"12", kUnitInches, 152400, kUnitPoints}, scalar);
    ExpectRefuses({"12 mm", kUnitInches, kIllegal}, scalar);
    ExpectRefuses({"12%", kUnitInches, kIllegal}, scalar);

    // The settings decide here, not the unit in the case, which the helpers do not read. Only this
    // change makes the percent sign acceptable.
    scalar.preferredUnit = kUnitPercent;
    ExpectParses({"50%", kUnitPercent, 635000, kUnitPoints}, scalar);
    ExpectParses({"50", kUnitPercent, 635000, kUnitPoints}, scalar);
}

// The message gives the limit in the field's preferred unit, not in the unit typed. The maximum of
// 127000 is 3.527 mm, shown as 3.53, but 0.3527 cm is cut to 0.352. Empty text counts as 0 and so
// falls below a minimum of one point. A refusal for range also resets the parsed unit, even though
// "1 in" was read without trouble.
TEST(ParseMeasure, RefusesValuesOutsideTheRangeNamingTheLimit)
{
    struct Case {
        const char *text;
        int32_t unit;
        const char *description;
    };
    const Case cases[] = {
        {"0.5", kUnitPoints, "Value is smaller than the minimum of 1 pt."},
        {"", kUnitPoints, "Value is smaller than the minimum of 1 pt."},
        {"11", kUnitPoints, "Value is larger than the maximum of 10 pt."},
        {"1 in", kUnitPoints, "Value is larger than the maximum of 10 pt."},
        {"1 in", kUnitMillimetres, "Value is larger than the maximum of 3.53 mm."},
        {"10 mm", kUnitMillimetres, "Value is larger than the maximum of 3.53 mm."},
        {"1 in", kUnitCentimetres, "Value is larger than the maximum of 0.352 cm."},
    };
    for (const Case &c : cases) {
        MeasureFieldSettings settings;
        settings.preferredUnit = c.unit;
        settings.minimum = 12700;
        settings.maximum = 127000;
        ExpectRefuses({c.text, c.unit, c.description}, settings);
    }
    // The default minimum is 0: negative values are refused.
    ExpectRefuses({"-1", kUnitPoints, "Value is smaller than the minimum of 0."}, MeasureFieldSettings());
}
