#include "LogCapture.h"
#include "bwDayIndex.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <random>

namespace {

using namespace std::chrono;

// The day index of a calendar day, and the day of a valid index, through the
// standard library's calendar.
DayIndex IndexOf(year_month_day ymd)
{
    return int(ymd.year()) * 10000 + int(unsigned(ymd.month())) * 100 + int(unsigned(ymd.day()));
}

year_month_day DayOf(DayIndex index)
{
    return year{index / 10000} / month{unsigned(index / 100 % 100)} / day{unsigned(index % 100)};
}

DayIndex ChronoAdd(DayIndex index, int32_t days)
{
    return IndexOf(year_month_day{sys_days{DayOf(index)} + std::chrono::days{days}});
}

int32_t ChronoDifference(DayIndex from, DayIndex to)
{
    return static_cast<int32_t>((sys_days{DayOf(to)} - sys_days{DayOf(from)}).count());
}

} // namespace

TEST(LastDayOfMonth, AgreesWithTheCalendar)
{
    for (int y : {1, 4, 100, 400, 1582, 1600, 1700, 1800, 1900, 2000, 2023, 2024, 2100, 2400, 9999}) {
        for (unsigned m = 1; m <= 12; ++m) {
            const year_month_day_last last{year{y} / month{m} / std::chrono::last};
            EXPECT_EQ(LastDayOfMonth(y * 10000 + int(m) * 100 + 15), int(unsigned(last.day())))
                << y << "-" << m;
        }
    }
    struct Case {
        DayIndex index;
        int32_t last;
    };
    const Case cases[] = {
        {20000215, 29}, {19000215, 28}, {20240415, 30},
        {20240015, 0},  // month 0 has no length
        {20241315, 0},  // nor has a month past December
        {-20240215, 0}, // a negative index names no month
    };
    for (const Case &c : cases)
        EXPECT_EQ(LastDayOfMonth(c.index), c.last) << c.index;
}

TEST(DayOrdinalForDayIndex, CountsTheDaysOfTheYear)
{
    for (int y : {1, 1600, 1900, 1999, 2000, 2023, 2024, 2100}) {
        const sys_days newYear{year{y} / January / 1};
        for (sys_days d = newYear; d < sys_days{year{y + 1} / January / 1}; d += std::chrono::days{1}) {
            const year_month_day ymd{d};
            EXPECT_EQ(DayOrdinalForDayIndex(IndexOf(ymd)), (d - newYear).count() + 1) << IndexOf(ymd);
        }
    }
    struct Case {
        DayIndex index;
        int32_t ordinal;
    };
    const Case cases[] = {
        {20231231, 365}, {20241231, 366}, {20240301, 61}, {20230301, 60},
        {20240005, 5},   // month 0: the day itself
        {20241305, 371}, // the months past December add nothing
    };
    for (const Case &c : cases)
        EXPECT_EQ(DayOrdinalForDayIndex(c.index), c.ordinal) << c.index;
}

TEST(DaysDifference, AgreesWithTheCalendar)
{
    std::mt19937 random(1149);
    std::uniform_int_distribution<int32_t> span(0, 3000000);
    for (sys_days d{year{1} / January / 1}; d < sys_days{year{9000} / January / 1}; d += std::chrono::days{293}) {
        const DayIndex from = IndexOf(year_month_day{d});
        for (int32_t days : {0, 1, 28, 59, 365, 366, 1461, 36524, 146097, span(random)}) {
            const DayIndex to = ChronoAdd(from, days);
            EXPECT_EQ(DaysDifference(from, to), days) << from << " to " << to;
        }
    }
}

TEST(DaysDifference, RefusesBackwardAndNegativeIndexes)
{
    struct Case {
        DayIndex from;
        DayIndex to;
        int32_t days;
    };
    const Case cases[] = {
        {20231231, 20240101, 1},
        {20240101, 20231231, -1},
        {20200101, 20240101, 1461},
        {20240229, 20240229, 0},
        {20240228, 20250301, 367},
        {-20240101, 20240101, -1},
        {-20240102, -20240101, -1},
        {0, 0, 0},
        {10101, 99991231, ChronoDifference(10101, 99991231)},
        {20240101, 20241305, 366 + 4}, // months past December add no days
    };
    for (const Case &c : cases)
        EXPECT_EQ(DaysDifference(c.from, c.to), c.days) << c.from << " to " << c.to;
}

TEST(AddToDayIndex, AgreesWithTheCalendarOverTwoCenturies)
{
    const int32_t counts[] = {-1461, -366, -365, -60, -31, -29, -1, 0, 1, 28, 29, 31, 59, 365, 366, 1000};
    for (sys_days d{year{1890} / January / 1}; d <= sys_days{year{2110} / December / 31}; d += std::chrono::days{1}) {
        const DayIndex index = IndexOf(year_month_day{d});
        for (int32_t days : counts)
            ASSERT_EQ(AddToDayIndex(index, days), ChronoAdd(index, days)) << index << " + " << days;
    }
}

TEST(AddToDayIndex, AgreesWithTheCalendarOverLongSpans)
{
    // Counts of many 400-year cycles, and days near the ends of the calendar's years.
    std::mt19937 random(1140);
    std::uniform_int_distribution<int32_t> count(-4000000, 4000000);
    for (sys_days d{year{1} / March / 1}; d < sys_days{year{20000} / January / 1}; d += std::chrono::days{3989}) {
        const DayIndex index = IndexOf(year_month_day{d});
        for (int32_t days : {146097, -146097, 146096, -146098, 292194 + 59, count(random), count(random)}) {
            const year_month_day expected{d + std::chrono::days{days}};
            if (int(expected.year()) < 1 || int(expected.year()) > 32000)
                continue;
            ASSERT_EQ(AddToDayIndex(index, days), IndexOf(expected)) << index << " + " << days;
            if (days >= 0) {
                EXPECT_EQ(DaysDifference(index, IndexOf(expected)), days) << index << " + " << days;
            }
        }
    }
}

TEST(AddToDayIndex, NormalisesAndKeepsItsEdges)
{
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    struct Case {
        DayIndex index;
        int32_t days;
        DayIndex result;
    };
    const Case cases[] = {
        {20240131, 1, 20240201},
        {20240301, -1, 20240229},
        {20240301, -30, 20240131},
        {20241231, 1, 20250101},
        {20241301, 0, 20250101},   // month 13 is January of the next year
        {20240231, 0, 20240229},   // the day is cut to the month's length
        {20230231, 0, 20230228},
        {20240431, 1, 20240501},
        {20240015, 0, 20231215},   // month 0 is December of the year before
        {20242515, 0, 20260115},
        {20240100, 0, 20240100},   // day 0 stays 0 ...
        {20240100, 1, 20240101},
        {20240300, -1, 20240228},  // ... and counts as the day before day 1
        {0, 5, 0},
        {10101, -1, 10101},        // the day before would be in year 0
        {1231, 1, 1231},           // year 0 is given back
        {101, -5, 101},
        {99991231, 1, 100000101},
        {20240101, kMax, 20240101}, // beyond the index's range: given back
        {20240101, kMin, 20240101},
        {2147481231, 1, 2147481231}, // the last day the index can hold
        {2147481231, -1, 2147481230},
        {20240101, 146097 * 470 + 366, 1900250101},
        {20240101, -146097 * 5 - 1, 231231},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AddToDayIndex(c.index, c.days), c.result) << c.index << " + " << c.days;
}

TEST(MonthName, NamesTheTwelveMonths)
{
    const char *longNames[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
    const char *shortNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    LogCapture capture;
    for (int32_t month = 1; month <= 12; ++month) {
        EXPECT_EQ(MonthName(month, true), QLatin1String(longNames[month - 1]));
        EXPECT_EQ(MonthName(month, false), QLatin1String(shortNames[month - 1]));
    }
    EXPECT_TRUE(capture.assertions().isEmpty());
}

TEST(MonthName, RefusesOtherMonths)
{
    for (int32_t month : {0, 13, -1, std::numeric_limits<int32_t>::min()}) {
        for (bool longName : {true, false}) {
            LogCapture capture;
            EXPECT_EQ(MonthName(month, longName), QString()) << month;
            EXPECT_EQ(capture.assertions(), QStringList{QStringLiteral("Bad month")}) << month;
        }
    }
}
