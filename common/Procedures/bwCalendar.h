#pragma once

#include <QCalendar>

#include <atomic>

// The library's Gregorian calendar for log stamps and day indexes; null until
// the library kernel or the first DateForDayIndex sets it. Dates are read in
// the local time zone.
extern std::atomic<const QCalendar *> g_calendar;

// Sets g_calendar when it is still null and answers it. Safe from any thread:
// racing callers all see the one calendar.
const QCalendar *EnsureCalendar();
