#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>

// A calendar day without time or zone whose decimal digits read yyyymmdd:
// year * 10000 + month * 100 + day (25 December 2017 is 20171225); 0 is no day.
// The arithmetic below is integer work on those parts in the proleptic
// Gregorian calendar; no calendar object is involved.
using DayIndex = int32_t;

// The local day of the date in g_calendar. Without g_calendar it asserts and
// answers 0, as it does for an invalid date or a year too large for the index.
DayIndex DayIndexForDate(const QDateTime &date);

// The start of the day in the local time zone (sets g_calendar when missing).
// Parts that name no day of the calendar give a null date.
QDateTime DateForDayIndex(DayIndex dayIndex);

// The English month name, long ("January") or short ("Jan"); a month outside
// 1 to 12 asserts "Bad month" and gives the empty string.
QString MonthName(int32_t month, bool longName);

// The length of the index's month in its year; 0 for a month outside 1 to 12.
int32_t LastDayOfMonth(DayIndex dayIndex);

// The day of the year, 1 to 366 for a valid index; for month 0 or 1 the day itself.
int32_t DayOrdinalForDayIndex(DayIndex dayIndex);

// The days from one index to another; -1 when from is later than to or either
// is negative.
int32_t DaysDifference(DayIndex from, DayIndex to);

// The day the given number of days later (earlier when negative). The month is
// first brought into 1 to 12 by whole years and the day cut to the month's
// length, so a count of 0 normalises (20240231 gives 20240229). 0 gives 0; an
// index in year 0, or a result in year 0 or beyond the index's range, gives
// the index back unchanged.
DayIndex AddToDayIndex(DayIndex dayIndex, int32_t days);
