#include "bwDayIndex.h"

#include "bwCalendar.h"
#include "bwLog.h"

#include <QDate>

#include <algorithm>
#include <array>
#include <limits>

namespace {

// The Gregorian calendar repeats itself every 400 years.
constexpr int64_t kDaysIn400Years = 146097;

int64_t YearOf(DayIndex dayIndex) { return dayIndex / 10000; }
int32_t MonthOf(DayIndex dayIndex) { return dayIndex / 100 % 100; }
int32_t DayOf(DayIndex dayIndex) { return dayIndex % 100; }

bool IsLeapYear(int64_t year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// Months outside the table have no days, so that no index reads past it.
int32_t MonthLength(int64_t year, int32_t month)
{
    static constexpr std::array<int32_t, 13> kLengths = {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    if (month == 2 && !IsLeapYear(year))
        return 28;
    return kLengths[month];
}

// How many of the years 0 to year - 1 are leap years (year >= 0).
int64_t LeapYearsBefore(int64_t year)
{
    return (year + 3) / 4 - (year + 99) / 100 + (year + 399) / 400;
}

// The index of the parts, or fallback when the year is 0 or the index cannot hold it.
DayIndex MakeDayIndex(int64_t year, int32_t month, int64_t day, DayIndex fallback)
{
    const int64_t value = year * 10000 + month * 100 + day;
    if (year == 0 || value < std::numeric_limits<DayIndex>::min() ||
        value > std::numeric_limits<DayIndex>::max())
        return fallback;
    return static_cast<DayIndex>(value);
}

} // namespace

DayIndex DayIndexForDate(const QDateTime &date)
{
    const QCalendar *calendar = g_calendar.load();
    BW_ASSERT(calendar != nullptr, "InitializeBramwick or BWKernal to set g_calendar", return 0);
    const QDate day = date.toLocalTime().date();
    if (!day.isValid())
        return 0;
    return MakeDayIndex(day.year(*calendar), day.month(*calendar), day.day(*calendar), 0);
}

QDateTime DateForDayIndex(DayIndex dayIndex)
{
    const QCalendar *calendar = EnsureCalendar();
    const QDate day(dayIndex / 10000, MonthOf(dayIndex), DayOf(dayIndex), *calendar);
    if (!day.isValid())
        return QDateTime();
    return day.startOfDay(Qt::LocalTime);
}

QString MonthName(int32_t month, bool longName)
{
    static constexpr std::array<const char *, 12> kLong = {
        "January", "February", "March",     "April",   "May",      "June",
        "July",    "August",   "September", "October", "November", "December",
    };
    BW_ASSERT(month >= 1 && month <= 12, "Bad month", return QString());
    const QString name = QString::fromLatin1(kLong[month - 1]);
    return longName ? name : name.left(3);
}

int32_t LastDayOfMonth(DayIndex dayIndex)
{
    return MonthLength(YearOf(dayIndex), MonthOf(dayIndex));
}

int32_t DayOrdinalForDayIndex(DayIndex dayIndex)
{
    const int64_t year = YearOf(dayIndex);
    int32_t ordinal = DayOf(dayIndex);
    for (int32_t month = 1; month < MonthOf(dayIndex); ++month)
        ordinal += MonthLength(year, month);
    return ordinal;
}

int32_t DaysDifference(DayIndex from, DayIndex to)
{
    if (from > to || from < 0 || to < 0)
        return -1;
    // Both years are at least 0 here; every year from one up to the other
    // counts 365 days, or 366 when it is a leap year.
    const int64_t wholeYears = YearOf(to) - YearOf(from);
    const int64_t yearDays = 365 * wholeYears + LeapYearsBefore(YearOf(to)) - LeapYearsBefore(YearOf(from));
    return static_cast<int32_t>(yearDays + DayOrdinalForDayIndex(to) - DayOrdinalForDayIndex(from));
}

DayIndex AddToDayIndex(DayIndex dayIndex, int32_t days)
{
    if (dayIndex == 0)
        return 0;
    int64_t year = YearOf(dayIndex);
    int32_t month = MonthOf(dayIndex);
    while (month > 12) {
        month -= 12;
        ++year;
    }
    while (month < 1) {
        month += 12;
        --year;
    }
    if (year == 0)
        return dayIndex;
    int64_t day = std::min<int64_t>(DayOf(dayIndex), MonthLength(year, month));
    int64_t remaining = days;
    if (remaining > 0) {
        // While the rest of the month fits, move to day 1 of the next month.
        while (remaining >= MonthLength(year, month) - day + 1) {
            remaining -= MonthLength(year, month) - day + 1;
            day = 1;
            if (++month > 12) {
                month = 1;
                ++year;
            }
            // From day 1, whole 400-year cycles end on the same day of the same month.
            year += 400 * (remaining / kDaysIn400Years);
            remaining %= kDaysIn400Years;
        }
    } else if (remaining < 0) {
        // While the count reaches back past the month, move to the last day of the previous one.
        while (day + remaining <= 0) {
            remaining += day;
            if (--month < 1) {
                month = 12;
                --year;
            }
            // From a month's last day, whole cycles end on the last day of the same month.
            year -= 400 * (-remaining / kDaysIn400Years);
            remaining = -(-remaining % kDaysIn400Years);
            day = MonthLength(year, month);
        }
    }
    return MakeDayIndex(year, month, day + remaining, dayIndex);
}
