#include "BWUpdateVersion.h"

#include "bwCalendar.h"
#include "bwLog.h"

#include <QStringList>

QString BWVersion::displayString() const
{
    if (patch == 0)
        return QStringLiteral("%1.%2").arg(major).arg(minor);
    return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(patch);
}

std::optional<QString> ApplicationWord(const QString &executableName)
{
    static const QString kMaker = QStringLiteral("Wenlow ");
    const qsizetype at = executableName.indexOf(kMaker);
    if (at < 0)
        return std::nullopt;
    QString word = executableName.mid(at + kMaker.size()).toLower();
    const qsizetype space = word.indexOf(QLatin1Char(' '));
    if (space >= 0)
        word.truncate(space);
    return word;
}

std::optional<BWVersion> ParseApplicationVersion(const QString &shortVersion)
{
    const QStringList parts = shortVersion.split(QLatin1Char('.'));
    if (parts.size() > 3)
        return std::nullopt;
    int32_t numbers[3] = {0, 0, 0};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString &part = parts[i];
        if (i == 2 && !part.isEmpty() && !part[0].isDigit()) {
            if (part.size() != 1)
                LogString("Illegal version number");
            continue;
        }
        // The leading digits, as the text's integer value reads them.
        qsizetype end = 0;
        while (end < part.size() && part[end].isDigit())
            ++end;
        numbers[i] = part.left(end).toInt();
    }
    return BWVersion{numbers[0], numbers[1], numbers[2]};
}

std::optional<BWVersion> InstallerLinkVersion(const QString &link, const QString &word)
{
    if (link.size() < 9)
        return std::nullopt;
    // The first ".dmg" or ".zip" must be the link's end.
    const QString extension = link.right(4);
    if (extension != QLatin1String(".dmg") && extension != QLatin1String(".zip"))
        return std::nullopt;
    const qsizetype dmg = link.indexOf(QLatin1String(".dmg"));
    const qsizetype zip = link.indexOf(QLatin1String(".zip"));
    const qsizetype first = dmg < 0 ? zip : (zip < 0 ? dmg : std::min(dmg, zip));
    if (first != link.size() - 4)
        return std::nullopt;
    const qsizetype underscore = link.indexOf(QLatin1Char('_'));
    if (underscore < 0 || link.left(underscore).compare(word, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const QString digits = link.mid(underscore + 1, first - underscore - 1);
    if (digits.size() < 3 || !digits[0].isDigit() || !digits[1].isDigit() || !digits[2].isDigit())
        return std::nullopt;
    qsizetype end = 2;
    while (end < digits.size() && digits[end].isDigit())
        ++end;
    return BWVersion{digits[0].digitValue(), digits[1].digitValue(), digits.mid(2, end - 2).toInt()};
}

std::optional<BWInstallerLink> BestInstallerLink(const QString &page, const QString &word)
{
    static const QString kAnchor = QStringLiteral("<A HREF=\"");
    std::optional<BWInstallerLink> best;
    qsizetype at = 0;
    while ((at = page.indexOf(kAnchor, at, Qt::CaseInsensitive)) >= 0) {
        const qsizetype start = at + kAnchor.size();
        const qsizetype end = page.indexOf(QLatin1Char('"'), start);
        if (end < 0)
            break;
        const QString link = page.mid(start, end - start);
        at = end;
        const std::optional<BWVersion> version = InstallerLinkVersion(link, word);
        if (version && (!best || version->number() > best->version.number()))
            best = BWInstallerLink{link, *version};
    }
    return best;
}

bool UpdateCheckDue(const std::optional<QDateTime> &lastCheck, bool monthly, const QDateTime &now)
{
    if (!lastCheck)
        return true;
    if (!g_calendar.load()) {
        LogString("Call BWKernal to set g_calendar");
        EnsureCalendar();
    }
    // Days of the local Gregorian calendar, the library's own.
    const QDateTime next = monthly ? lastCheck->addMonths(1) : lastCheck->addDays(7);
    return now.toLocalTime().date() >= next.toLocalTime().date();
}
