#include "ScopedAppDelegate.h"
#include "bwMeasureParse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(RoundMeasure, RoundsHalfStepsAwayFromZero)
{
    struct Case {
        measure m;
        int32_t step;
        measure expected;
    };
    const Case cases[] = {
        {12345, 1270, 12700},
        {-12345, 1270, -12700},
        {12345, 0, 12345},
        {kNoMeasure, 1270, kNoMeasure},
        {635, 1270, 1270},  // exactly half a step
        {634, 1270, 0},
        {-635, 1270, -1270},
        {1, 3, 3},          // a remainder of step / 2 (integer division) rounds up
        {5, 1, 5},
        {25400, 12700, 25400},
        {kLargestMeasure, 1270, 2147483640},
        {kLargestMeasure, 4000000, 2144000000},  // rounding up would leave the range
        {-kLargestMeasure, 4000000, -2144000000},
        {std::numeric_limits<measure>::min(), 12700, -2147481100},
    };
    for (const Case &c : cases) {
        g_parsedDistanceUnit = kUnitCurrent;
        EXPECT_EQ(RoundMeasure(c.m, c.step), c.expected) << c.m << " to " << c.step;
    }
}

TEST(RoundMeasure, NegativeStepUsesTheUnitLastParsed)
{
    ScopedAppDelegate delegate(kUnitInches);
    struct Case {
        int32_t parsedUnit;
        measure m;
        measure expected;
    };
    const Case cases[] = {
        {kUnitPoints, 12345, 12700},
        {kUnitInches, 12345, 12345},  // decimal inches are not rounded
        {kUnitInchFractions, 20000, 28575},
        {kUnitFeet, 10000, 9144},
        {kUnitMillimetres, 44280, 43200},
        {kUnitCentimetres, 44280, 44280},
        {kUnitMetres, 20000, 36000},
        {kUnitPercent, 12345, 12700},
        {kUnitPixels, 1000, 952},
        {kUnitPicas, 12345, 12700},
        {kUnitEm, 20000, 25400},
        {kUnitEx, 6000, 0},
        {12, 20000, 25400},  // codes without a row: whole points
        {kUnitCurrent, 12345, 12345},  // nothing parsed: the current unit, inches
    };
    for (const Case &c : cases) {
        g_parsedDistanceUnit = c.parsedUnit;
        EXPECT_EQ(RoundMeasure(c.m, -1), c.expected) << "unit " << c.parsedUnit;
        EXPECT_EQ(g_parsedDistanceUnit, kUnitCurrent);
    }
}

TEST(RoundMeasure, NegativeStepWithoutParseUsesTheCurrentUnit)
{
    struct Case {
        std::optional<int32_t> currentUnit;
        measure expected;
    };
    const Case cases[] = {
        {kUnitMillimetres, 43200},
        {kUnitPoints, 44450},
        {kUnitCentimetres, 44280},
        {std::nullopt, 44280},  // the application has no unit: unchanged
        {99, 38100},
    };
    for (const Case &c : cases) {
        ScopedAppDelegate delegate(c.currentUnit);
        EXPECT_EQ(RoundMeasure(44280, -1), c.expected);
    }
    BWKernel::setAppDelegate(nullptr);
    EXPECT_EQ(RoundMeasure(44280, -1), 44280);
}

TEST(RoundMeasure, FollowsTheUnitTheUserTypedOnce)
{
    // 1.23 mm typed into an inch field is rounded to 0.1 mm, not to an inch step.
    ScopedAppDelegate delegate(kUnitPoints);
    MeasureFieldSettings inches;
    inches.preferredUnit = kUnitInches;
    measure value = 0;
    ASSERT_TRUE(ParseMeasure(QStringLiteral("1.23 mm"), inches, &value, nullptr));
    EXPECT_EQ(value, 44280);
    EXPECT_EQ(RoundMeasure(value, -1), 43200);
    // The parse is used up: the next rounding follows the current unit, points.
    EXPECT_EQ(RoundMeasure(value, -1), 44450);

    ASSERT_TRUE(ParseMeasure(QStringLiteral("1.23"), inches, &value, nullptr));
    EXPECT_EQ(RoundMeasure(value, -1), value);

    // Any rounding ends the link, even one with a step of its own.
    ASSERT_TRUE(ParseMeasure(QStringLiteral("1.23 mm"), inches, &value, nullptr));
    RoundMeasure(value, 0);
    EXPECT_EQ(RoundMeasure(value, -1), 44450);
}

TEST(MeasureFromPoints, TruncatesAndStaysInRange)
{
    struct Case {
        float points;
        measure expected;
    };
    const Case cases[] = {
        {1.5f, 19050},
        {-0.5f, -6350},
        {0.97f, 12319},
        {-0.97f, -12319},
        {1e10f, kLargestMeasure},
        {-1e10f, -kLargestMeasure},
        {std::numeric_limits<float>::infinity(), kLargestMeasure},
        {std::nanf(""), kNoMeasure},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MeasureFromPoints(c.points), c.expected) << c.points;
}
