#include "ScopedAppDelegate.h"
#include "bwMeasureFormat.h"

#include <gtest/gtest.h>

#include <limits>

namespace BwMeasureFormatTests {

namespace {

struct FormatCase {
    measure m;
    int32_t unit;
    const char *expected;
};

void ExpectFormats(const FormatCase &c, int32_t maxDecimals, bool scalar, bool showUnits)
{
    EXPECT_EQ(FormatMeasureCore(c.m, maxDecimals, scalar, showUnits, c.unit), QString::fromUtf8(c.expected))
        << c.m << " in unit " << c.unit;
}

}  // namespace

TEST(FormatMeasureCore, WritesEveryUnitWithItsName)
{
    ScopedAppDelegate delegate(kUnitMillimetres);
    const FormatCase cases[] = {
        {0, kUnitPoints, "0"},
        {kNoMeasure, kUnitInches, "-"},
        // Points: two decimals, rounded to hundredths.
        {152400, kUnitPoints, "12 pt"},
        {19050, kUnitPoints, "1.5 pt"},
        {15875, kUnitPoints, "1.25 pt"},
        {12345, kUnitPoints, "0.97 pt"},
        {1588, kUnitPoints, "0.13 pt"},  // a thousandth of 5 rounds up
        {-6350, kUnitPoints, "-0.5 pt"},
        {-25387, kUnitPoints, "-2 pt"},  // the rounding carries away from zero
        {-12690, kUnitPoints, "-1 pt"},  // ... also from a whole part of 0
        {std::numeric_limits<measure>::min(), kUnitPoints, "-169093.2 pt"},
        // Decimal inches: up to three decimals, no rounding to hundredths.
        {457200, kUnitInches, "0.5\""},
        {123456, kUnitInches, "0.135\""},
        {1371600, kUnitInches, "1.5\""},
        {914399, kUnitInches, "1\""},  // a hair below a whole inch carries
        // Whole points below 9 points stay in points; 9 points do not.
        {38100, kUnitInches, "3 pt"},
        {101600, kUnitInches, "8 pt"},
        {114300, kUnitInches, "0.125\""},
        {38100, kUnitInchFractions, "3 pt"},
        {12700, kUnitEm, "1 pt"},
        // Inches with fractions down to 1/32, finer remainders as decimals.
        {1371600, kUnitInchFractions, "1 1/2\""},
        {-1371600, kUnitInchFractions, "-1 1/2\""},
        {28575, kUnitInchFractions, "1/32\""},
        {304800, kUnitInchFractions, "1/3\""},
        {100000, kUnitInchFractions, "3/32\""},  // cut down to a whole 1/32
        {10000, kUnitInchFractions, "0.01\""},
        {1828800, kUnitInchFractions, "2\""},
        // Feet and inches: the inch mark is part of the text, tenths of an inch.
        {11430000, kUnitFeet, "1'0.5\""},
        {10972800, kUnitFeet, "1'0\""},
        {13716000, kUnitFeet, "1'3\""},
        {457200, kUnitFeet, "0'0.5\""},
        {-12344400, kUnitFeet, "-1'1.5\""},
        {10972799, kUnitFeet, "1'0\""},  // 11.9999 inches carry into a foot
        // Metric units.
        {900000, kUnitMillimetres, "25 mm"},
        {54000, kUnitMillimetres, "1.5 mm"},
        {3600, kUnitMillimetres, "0.1 mm"},
        {4500, kUnitMillimetres, "0.13 mm"},
        {900000, kUnitCentimetres, "2.5 cm"},
        {359999, kUnitCentimetres, "1 cm"},
        {36000000, kUnitMetres, "1 m"},
        {450000, kUnitMetres, "0.012 m"},
        // Percent: never in points, the sign follows without a space.
        {635000, kUnitPercent, "50%"},
        {38100, kUnitPercent, "3%"},
        // Pixels keep small whole points in pixels.
        {9525, kUnitPixels, "1 px"},
        {12700, kUnitPixels, "1.33 px"},
        {152400, kUnitPicas, "1 pc"},
        {152399, kUnitPicas, "1 pc"},
        {127000, kUnitEm, "10 em"},
        {254000, kUnitEx, "20 ex"},
        // 13 is the application's unit; codes without a row are points.
        {900000, kUnitCurrent, "25 mm"},
        {152400, 12, "12 pt"},
        {152400, -1, "12 pt"},
    };
    for (const FormatCase &c : cases)
        ExpectFormats(c, 0, false, true);
}

TEST(FormatMeasureCore, CurrentUnitWithoutAnAnswerIsPoints)
{
    for (const std::optional<int32_t> unit : {std::optional<int32_t>(), std::optional<int32_t>(99)}) {
        ScopedAppDelegate delegate(unit);
        EXPECT_EQ(FormatMeasureCore(900000, 0, false, true, kUnitCurrent), "70.87 pt");
    }
    BWKernel::setAppDelegate(nullptr);
    EXPECT_EQ(FormatMeasureCore(900000, 0, false, true, kUnitCurrent), "70.87 pt");
}

TEST(FormatMeasureCore, WithoutUnitNames)
{
    const FormatCase cases[] = {
        {152400, kUnitPoints, "12"},
        {1371600, kUnitInchFractions, "1 1/2"},
        {457200, kUnitInches, "0.5"},
        {11430000, kUnitFeet, "1'0.5\""},  // feet keep their marks
        {635000, kUnitPercent, "50%"},     // percent always shows its sign
    };
    for (const FormatCase &c : cases)
        ExpectFormats(c, 0, false, false);
}

TEST(FormatMeasureCore, ScalarsArePlainNumbersOfPoints)
{
    const FormatCase cases[] = {
        {635000, kUnitPoints, "50"},
        {635000, kUnitMillimetres, "50"},
        {19050, kUnitInches, "1.5"},
        {38100, kUnitInches, "3"},
        {635000, kUnitPercent, "50%"},
    };
    for (const FormatCase &c : cases)
        ExpectFormats(c, 0, true, true);
}

TEST(FormatMeasureCore, MaximumDecimalsCutTheDigits)
{
    struct Case {
        measure m;
        int32_t unit;
        int32_t maxDecimals;
        const char *expected;
    };
    const Case cases[] = {
        {123456, kUnitInches, 2, "0.13\""},
        {123456, kUnitInches, 1, "0.1\""},
        {123456, kUnitInches, 3, "0.135\""},
        {15875, kUnitPoints, 1, "1.2 pt"},
        {15875, kUnitPoints, -1, "1.25 pt"},
        {11430000, kUnitFeet, 1, "1'0.5\""},  // the inch mark stays
        {152400, kUnitPoints, 1, "12 pt"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(FormatMeasureCore(c.m, c.maxDecimals, false, true, c.unit), QString::fromUtf8(c.expected))
            << c.m << " with " << c.maxDecimals << " decimals";
    }
}

} // namespace BwMeasureFormatTests
