#include "bwCalendar.h"

std::atomic<const QCalendar *> g_calendar{nullptr};

const QCalendar *EnsureCalendar()
{
    static const QCalendar gregorian(QCalendar::System::Gregorian);
    const QCalendar *expected = nullptr;
    g_calendar.compare_exchange_strong(expected, &gregorian);
    return g_calendar.load();
}
