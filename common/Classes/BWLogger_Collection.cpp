#include "BWLogger.h"

#include "BWAlertService.h"
#include "bwBundleIdentifier.h"
#include "bwCharacters.h"
#include "bwLog.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QRegularExpression>

namespace {

QString ProcessName()
{
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QString::fromLocal8Bit(program_invocation_short_name) : name;
}

bool IsDigit(QChar character)
{
    return character >= QLatin1Char('0') && character <= QLatin1Char('9');
}

// The line with the writer's "\\" made a backslash and "\n" a line feed; the
// other escapes stay as written.
QString Unescaped(const QString &line)
{
    QString text;
    text.reserve(line.size());
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar next = i + 1 < line.size() ? line.at(i + 1) : QChar();
        if (line.at(i) == QLatin1Char('\\') && (next == QLatin1Char('\\') || next == QLatin1Char('n'))) {
            text += next == QLatin1Char('n') ? QLatin1Char('\n') : QLatin1Char('\\');
            ++i;
        } else {
            text += line.at(i);
        }
    }
    return text;
}

} // namespace

std::optional<QString> BWLogger::allLogsForApp(const QString &appName, const QString &bundleID)
{
    const QString name = appName.isNull() ? ProcessName() : appName;
    const QString identifier = bundleID.isNull() ? BundleIdentifier() : bundleID;
    const QString messages = messagesForApp(identifier, 0);
    if (!messages.isEmpty())
        return messages;
    if (BWAlertService *alerts = BWAlertService::sharedService())
        alerts->giveAlertMessage(QStringLiteral("No log information."),
                                 QStringLiteral("I could not find any crash reports or log entries for %1.").arg(name));
    return std::nullopt;
}

QString BWLogger::messagesForApp(const QString &bundleID, uint64_t filterDays)
{
    DayIndex cutoffDay = 0;
    if (filterDays != 0) {
        const QDate today = QDate::currentDate();
        cutoffDay = AddToDayIndex(today.year() * 10000 + today.month() * 100 + today.day(),
                                  -int32_t(std::min<uint64_t>(filterDays, INT32_MAX)));
    }
    QString messages;
    // Under the lock, so that no record is half written while the file is read.
    std::lock_guard lock(m_recordLock);
    addMessages(messages, logFilePath(bundleID), cutoffDay);
    return messages;
}

void BWLogger::addMessages(QString &target, const QString &path, DayIndex cutoffDay)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QString text = QString::fromUtf8(file.readAll());
    static const QRegularExpression lineBreaks(QStringLiteral("[\\n\\x0B\\f\\r\\x{85}\\x{2028}\\x{2029}]"));
    extractLogLines(text.split(lineBreaks), cutoffDay, target);
}

void BWLogger::extractLogLines(const QStringList &lines, DayIndex cutoffDay, QString &messages)
{
    // Lines before the first dated one count as dated this year.
    DayIndex runningDay = QDate::currentDate().year() * 10000 + 101;
    bool lastTaken = false;
    for (const QString &line : lines) {
        if (line.isEmpty())
            continue;
        const bool continuation = TypeOfChar(line.at(0).unicode()) == kCharSpace;
        if (!continuation) {
            if (cutoffDay != 0)
                runningDay = dateFromLogLine(line, runningDay);
            lastTaken = cutoffDay == 0 || cutoffDay < runningDay;
        }
        if (lastTaken)
            messages += Unescaped(line) + QLatin1Char('\n');
    }
}

DayIndex BWLogger::dateFromLogLine(QStringView line, DayIndex currentDay)
{
    if (line.size() < 11 || !IsDigit(line.at(0)) || line.at(4) != QLatin1Char('-') ||
        line.at(7) != QLatin1Char('-') || TypeOfChar(line.at(10).unicode()) != kCharSpace)
        return currentDay;
    const int year = line.mid(0, 4).toInt();
    const int month = line.mid(5, 2).toInt();
    const int day = line.mid(8, 2).toInt();
    return year * 10000 + month * 100 + day;
}
