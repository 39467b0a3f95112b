#include "knots/variable.h"

#include "host/engineState.h"
#include "links/bookmark.h"
#include "bwDayIndex.h"
#include "bwFormatString.h"
#include "properties/propertyFetch.h"

#include <QDate>
#include <QLocale>

namespace {

bool DayComesFirst()
{
    uint8_t dayFirst = g_dayFirstDates.load(std::memory_order_relaxed);
    if (dayFirst == 0) {
        // Threads that learn it at once learn the same answer.
        const QString christmas = QLocale().toString(QDate(2017, 12, 25), QLocale::ShortFormat);
        dayFirst = christmas.startsWith(u'2') ? 2 : 1;
        g_dayFirstDates.store(dayFirst, std::memory_order_relaxed);
    }
    return dayFirst == 2;
}

QString BookmarkNameOrUnknown(LumaretDoc *document, uint32_t guidIndex)
{
    const uint32_t bookmarkIndex = BookmarkIndexForGuidIndex(document, guidIndex);
    const QString name =
        bookmarkIndex == kNoIndex ? QString() : BookmarkDisplayString(document, bookmarkIndex);
    return name.isEmpty() ? QStringLiteral("???") : name;
}

}  // namespace

QString FormatLumaretDate(DayIndex day, uint32_t format, bool twoDigitYear)
{
    int32_t year = day / 10000;
    const int32_t month = day / 100 % 100;
    const int32_t dayOfMonth = day % 100;
    if (twoDigitYear) {
        year %= 100;
        if (format == 2)
            format = 4;
    }
    switch (format) {
    case 0:
        return FormatString(QStringLiteral("%@ %d, %02d"), MonthName(month, true), dayOfMonth, year);
    case 1:
        return FormatString(QStringLiteral("%@ %d, %02d"), MonthName(month, false), dayOfMonth, year);
    case 2:
        if (day >= -9999 && day <= 9999)
            return QStringLiteral("<Unknown>");
        if (DayComesFirst())
            return FormatString(QStringLiteral("%d/%d/%d"), dayOfMonth, month, year);
        return FormatString(QStringLiteral("%d/%d/%d"), month, dayOfMonth, year);
    case 3:
        return FormatString(QStringLiteral("%02d %@ %d"), year, MonthName(month, true), dayOfMonth);
    case 5:
        return FormatString(QStringLiteral("%d/%d/%02d"), dayOfMonth, month, year);
    case 6:
        return FormatString(QStringLiteral("%02d/%d/%d"), year, month, dayOfMonth);
    case 7:
        return FormatString(QStringLiteral("%02d%02d%02d"), year, month, dayOfMonth);
    default:
        return FormatString(QStringLiteral("%02d %@ %d"), year, MonthName(month, false), dayOfMonth);
    }
}

QString FormatLumaretTime(uint32_t seconds, uint32_t format, bool upperCase)
{
    const int32_t hour = int32_t(seconds / 3600);
    const int32_t minute = int32_t(seconds / 60 % 60);
    const int32_t second = int32_t(seconds % 60);
    const int32_t hour12 = hour == 0 ? 12 : hour >= 13 ? hour - 12 : hour;
    const QString meridiem = hour < 12 ? (upperCase ? QStringLiteral("AM") : QStringLiteral("am"))
                                       : (upperCase ? QStringLiteral("PM") : QStringLiteral("pm"));
    switch (format) {
    case 1:
        return FormatString(QStringLiteral("%d:%02d:%02d"), hour12, minute, second);
    case 2:
        // "%t" passes over the seconds.
        return FormatString(QStringLiteral("%d:%02d%t %@"), hour12, minute, second, meridiem);
    case 3:
        return FormatString(QStringLiteral("%d:%02d:%02d %@"), hour12, minute, second, meridiem);
    case 4:
        return FormatString(QStringLiteral("%02d:%02d"), hour, minute);
    case 5:
        return FormatString(QStringLiteral("%02d:%02d:%02d"), hour, minute, second);
    case 6:
        return FormatString(QStringLiteral("%02d%02d%02d"), hour, minute, second);
    default:
        return FormatString(QStringLiteral("%d:%02d"), hour12, minute);
    }
}

QString VariableStringForKnot(const KnotInfo &knot, Pane *pane)
{
    LumaretDoc *document = knot.document;
    if (pane)
        FetchParaProps(document, pane, knot.firstCp, nullptr, nullptr);
    uint32_t type = knot.kink.value;
    if ((type == kVarBookRefPage || type == kVarLinkPage) && g_suppressVarPageNum)
        type = kVarBookRef;
    switch (type) {
    case kVarDate:
        return FormatLumaretDate(document->printDate, knot.kink.half1, false);
    case kVarTime:
        return FormatLumaretTime(document->printTime, knot.kink.half1, false);
    case kVarBookRef:
    case kVarLink:
        return BookmarkNameOrUnknown(document, knot.kink.extra);
    default:
        return QStringLiteral("?");
    }
}
