/*
 * Checks the text DateText makes from a moment and a set of options. Moments are built in UTC and
 * a scoped time zone decides which clock they are shown on, so the results do not depend on the
 * machine's own zone. One table varies the options in a fixed zone; the other keeps the options
 * and varies the zone around clock changes.
 */
#include "Model/NBDateText.h"
#include "ScopedTimeZone.h"

#include <QDate>
#include <QTime>

#include <gtest/gtest.h>

#include <optional>

namespace NBDateTextTests {

QDateTime Utc(int year, int month, int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
}

struct OptionsCase {
    const char *what;
    DateTextOptions options;
    // No value means that DateText gives no text at all, as opposed to an empty string.
    std::optional<QString> expected;
};

DateTextOptions Options(bool day, int32_t dayFormat, bool date, int32_t dateFormat, bool shortYear, bool time,
                        int32_t timeFormat, bool upperTime)
{
    // The values fill DateTextOptions by position, so their order must match the order of its
    // fields.
    return {day, dayFormat, date, dateFormat, shortYear, time, timeFormat, upperTime};
}

// Monday 25 December 2017, 13:05:09.
TEST(DateTextTest, ThePartsChosenAreJoinedByOneAndTwoSpaces)
{
    // With no offset from UTC the clock shows the moment's own 13:05:09.
    const ScopedTimeZone zone("UTC0");
    const QDateTime moment = Utc(2017, 12, 25, 13, 5, 9);
    // Two spaces precede the time even when the date is absent, as in "Mon  13:05". In the last
    // row the short year and upper case are on, but they only modify parts and produce nothing
    // alone.
    const OptionsCase cases[] = {
        {"the defaults", DateTextOptions(), QStringLiteral("December 25, 2017  1:05")},
        {"the time alone", Options(false, 0, false, 0, false, true, 0, false), QStringLiteral("1:05")},
        {"the weekday alone", Options(true, 0, false, 0, false, false, 0, false), QStringLiteral("Monday")},
        {"all three", Options(true, 0, true, 0, false, true, 0, false),
         QStringLiteral("Monday December 25, 2017  1:05")},
        {"weekday and time", Options(true, 1, false, 0, false, true, 4, false), QStringLiteral("Mon  13:05")},
        {"short weekday, short year", Options(true, 1, true, 5, true, false, 0, false),
         QStringLiteral("Mon 25/12/17")},
        {"date by numbers", Options(false, 0, true, 7, false, false, 0, false), QStringLiteral("20171225")},
        {"upper-case afternoon", Options(false, 0, false, 0, false, true, 3, true), QStringLiteral("1:05:09 PM")},
        {"lower-case afternoon", Options(false, 0, false, 0, false, true, 2, false), QStringLiteral("1:05 pm")},
        {"everything off", Options(false, 0, false, 0, true, false, 0, true), std::nullopt},
    };
    for (const OptionsCase &test : cases)
        EXPECT_EQ(DateText(test.options, moment), test.expected) << test.what;
}

// On the days the clock goes forward or back the time inserted is the one
// the clock shows, not the hours elapsed since midnight.
TEST(DateTextTest, TheTimeIsTheClocksOnTheDaysTheClockChanges)
{
    const DateTextOptions options = Options(false, 0, true, 6, false, true, 5, false);
    // In Berlin on 29 March the clock skips from 2:00 to 3:00, so 08:30 UTC is 10:30 there, though
    // only nine and a half hours have passed since midnight. On 25 October eleven and a half have
    // passed at 10:30. In the last row 06:30 UTC is 01:30 in New York for the second time; the
    // first was at 05:30 UTC.
    const struct {
        const char *zone;
        QDateTime moment;
        const char *expected;
    } cases[] = {
        {"Europe/Berlin", Utc(2026, 3, 29, 8, 30), "2026/3/29  10:30:00"},
        {"Europe/Berlin", Utc(2026, 10, 25, 9, 30), "2026/10/25  10:30:00"},
        {"America/New_York", Utc(2026, 3, 8, 14, 30), "2026/3/8  10:30:00"},
        {"America/New_York", Utc(2026, 11, 1, 15, 30), "2026/11/1  10:30:00"},
        {"America/New_York", Utc(2026, 11, 1, 6, 30), "2026/11/1  01:30:00"},  // the second 01:30
    };
    for (const auto &test : cases) {
        // Lives for one pass of the loop, so each row is formatted in its own zone.
        const ScopedTimeZone zone(test.zone);
        EXPECT_EQ(DateText(options, test.moment), QString::fromLatin1(test.expected)) << test.zone;
    }
}

} // namespace NBDateTextTests
