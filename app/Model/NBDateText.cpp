#include "Model/NBDateText.h"

#include "BWPreferences.h"
#include "Model/NBModelSettings.h"
#include "knots/variable.h"
#include "text/timeOfDay.h"

#include <QDate>
#include <QLocale>

namespace {

const QString kInsertDayKey = QStringLiteral("hfquilo.insertDay");
const QString kDayFormatKey = QStringLiteral("hfquilo.dayFormat");
const QString kInsertDateKey = QStringLiteral("hfquilo.insertDate");
const QString kDateFormatKey = QStringLiteral("hfquilo.dateFormat");
const QString kShortYearKey = QStringLiteral("hfquilo.shortYear");
const QString kInsertTimeKey = QStringLiteral("hfquilo.insertTime");
const QString kTimeFormatKey = QStringLiteral("hfquilo.timeFormat");
const QString kUpperTimeKey = QStringLiteral("hfquilo.upperTime");

// Indexed from Sunday.
constexpr const char *kLongWeekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                         "Thursday", "Friday", "Saturday"};
constexpr const char *kShortWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

} // namespace

DateTextOptions DateTextOptions::stored(const BWPreferences &preferences)
{
    DateTextOptions options;
    options.insertDay = preferences.boolForKey(kInsertDayKey);
    options.dayFormat = int32_t(preferences.integerForKey(kDayFormatKey));
    options.insertDate = preferences.defaultYesBoolForKey(kInsertDateKey);
    options.dateFormat = int32_t(preferences.integerForKey(kDateFormatKey));
    options.shortYear = preferences.boolForKey(kShortYearKey);
    options.insertTime = preferences.defaultYesBoolForKey(kInsertTimeKey);
    options.timeFormat = int32_t(preferences.integerForKey(kTimeFormatKey));
    options.upperTime = preferences.boolForKey(kUpperTimeKey);
    return options;
}

void DateTextOptions::store(BWPreferences &preferences) const
{
    preferences.setBool(insertDay, kInsertDayKey);
    preferences.setInteger(dayFormat, kDayFormatKey);
    preferences.setBool(insertDate, kInsertDateKey);
    preferences.setInteger(dateFormat, kDateFormatKey);
    preferences.setBool(shortYear, kShortYearKey);
    preferences.setBool(insertTime, kInsertTimeKey);
    preferences.setInteger(timeFormat, kTimeFormatKey);
    preferences.setBool(upperTime, kUpperTimeKey);
}

std::optional<QString> DateText(const DateTextOptions &options, const QDateTime &moment)
{
    const QDateTime local = moment.toLocalTime();
    const QDate day = local.date();
    QString text;
    if (options.insertDay) {
        const int weekday = day.dayOfWeek() % 7;  // Qt counts from Monday = 1 to Sunday = 7
        text = QString::fromLatin1(options.dayFormat == 0 ? kLongWeekdays[weekday] : kShortWeekdays[weekday]);
    }
    if (options.insertDate) {
        if (!text.isEmpty())
            text += u' ';
        const DayIndex index = day.year() * 10000 + day.month() * 100 + day.day();
        text += FormatLumaretDate(index, uint32_t(options.dateFormat), options.shortYear);
    }
    if (options.insertTime) {
        if (!text.isEmpty())
            text += QStringLiteral("  ");
        text += FormatLumaretTime(TimeOfDay(local), uint32_t(options.timeFormat), options.upperTime);
    }
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

std::optional<QString> CurrentDateText()
{
    return DateText(ModelSettings().dateTextOptions(), QDateTime::currentDateTime());
}

QString MediumDateShortTimeText(uint64_t seconds)
{
    const QDateTime time = QDateTime::fromSecsSinceEpoch(qint64(seconds));
    const QLocale locale;
    // QLocale has no medium style: the short date with the full year stands for it.
    QString dateFormat = locale.dateFormat(QLocale::ShortFormat);
    if (!dateFormat.contains(QLatin1String("yyyy")))
        dateFormat.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return locale.toString(time.date(), dateFormat) + u' ' + locale.toString(time.time(), QLocale::ShortFormat);
}
