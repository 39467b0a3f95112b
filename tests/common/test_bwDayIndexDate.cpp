#include "LogCapture.h"
#include "ScopedTimeZone.h"
#include "bwCalendar.h"
#include "bwDayIndex.h"

#include <gtest/gtest.h>

namespace {

// Runs a test in the given local time zone and restores the previous one.
class LocalZone : public ::testing::Test
{
protected:
    void useZone(const char *zone) { m_zone.set(zone); }

private:
    ScopedTimeZone m_zone;
};

} // namespace

TEST_F(LocalZone, DayIndexOfADateIsItsLocalDay)
{
    useZone("Asia/Tokyo");
    EnsureCalendar();
    struct Case {
        QDateTime date;
        DayIndex index;
    };
    const Case cases[] = {
        {QDateTime(QDate(2024, 12, 31), QTime(14, 59, 59), Qt::UTC), 20241231},
        {QDateTime(QDate(2024, 12, 31), QTime(15, 0), Qt::UTC), 20250101},
        {QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999), Qt::LocalTime), 20240229},
        {QDateTime(QDate(1, 1, 1), QTime(12, 0), Qt::LocalTime), 10101},
        {QDateTime(), 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DayIndexForDate(c.date), c.index) << c.date.toString(Qt::ISODate).toStdString();
}

TEST_F(LocalZone, DateOfADayIndexIsTheStartOfTheLocalDay)
{
    useZone("Europe/Berlin");
    for (QDate day(1890, 1, 1); day.year() < 2110; day = day.addDays(7)) {
        const DayIndex index = day.year() * 10000 + day.month() * 100 + day.day();
        const QDateTime date = DateForDayIndex(index);
        ASSERT_EQ(date.toLocalTime().date(), day) << index;
        ASSERT_EQ(date.toLocalTime().time(), QTime(0, 0)) << index;
        ASSERT_EQ(DayIndexForDate(date), index);
    }
}

TEST_F(LocalZone, DayWithoutMidnightStartsAtItsFirstHour)
{
    // Summer time began at midnight there on 4 November 2018.
    useZone("America/Sao_Paulo");
    const QDateTime date = DateForDayIndex(20181104);
    EXPECT_EQ(date.toLocalTime().date(), QDate(2018, 11, 4));
    EXPECT_EQ(date.toLocalTime().time(), QTime(1, 0));
    EXPECT_EQ(DayIndexForDate(date), 20181104);
    EXPECT_EQ(DayIndexForDate(date.addSecs(-1)), 20181103);
}

TEST(DateForDayIndex, GivesNoDateForPartsThatNameNoDay)
{
    for (DayIndex index : {0, 20240230, 20241301, 20240015, 20240100, -20240101})
        EXPECT_TRUE(DateForDayIndex(index).isNull()) << index;
}

TEST(DayIndexForDate, AssertsWithoutTheCalendar)
{
    const QCalendar *calendar = EnsureCalendar();
    g_calendar = nullptr;
    {
        LogCapture capture;
        EXPECT_EQ(DayIndexForDate(QDateTime::currentDateTime()), 0);
        EXPECT_EQ(capture.assertions(),
                  QStringList{QStringLiteral("InitializeBramwick or BWKernal to set g_calendar")});
    }
    // Converting a day index sets the calendar up again.
    EXPECT_FALSE(DateForDayIndex(20240101).isNull());
    EXPECT_EQ(g_calendar.load(), calendar);
    EXPECT_EQ(DayIndexForDate(DateForDayIndex(20240101)), 20240101);
}
