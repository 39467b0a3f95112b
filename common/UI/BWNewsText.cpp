#include "BWNewsText.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <vector>

namespace {

// The decimal value of text[from, to), digits only.
int32_t _digitsValue(const QString &text, qsizetype from, qsizetype to)
{
    int32_t value = 0;
    for (qsizetype i = from; i < to; ++i)
        value = value * 10 + text[i].digitValue();
    return value;
}

qsizetype _digitsEnd(const QString &text, qsizetype from, qsizetype most)
{
    qsizetype end = from;
    while (end < text.size() && end - from < most && text[end].isDigit())
        ++end;
    return end;
}

// The header whose first "/" is at slash, or none (start < 0).
BWNewsItemHeader _headerAt(const QString &text, qsizetype start, qsizetype slash, DayIndex today)
{
    qsizetype monthStart = slash;
    while (monthStart > start && text[monthStart - 1].isDigit())
        --monthStart;
    // The month must begin a line that begins after start.
    if (monthStart == slash || monthStart - 1 < start || text[monthStart - 1] != QLatin1Char('\n'))
        return {};
    const int32_t month = _digitsValue(text, monthStart, slash);
    if (slash - monthStart > 2 || month < 1 || month > 12)
        return {};
    const qsizetype dayEnd = _digitsEnd(text, slash + 1, 2);
    if (dayEnd == slash + 1 || dayEnd >= text.size() || text[dayEnd] != QLatin1Char('/'))
        return {};
    const int32_t day = _digitsValue(text, slash + 1, dayEnd);
    if (day < 1 || day > 31)
        return {};
    const qsizetype yearEnd = _digitsEnd(text, dayEnd + 1, 4);
    if (yearEnd + 1 >= text.size() || text[yearEnd] != QLatin1Char(':') || text[yearEnd + 1] != QLatin1Char(' '))
        return {};
    int32_t year = _digitsValue(text, dayEnd + 1, yearEnd);
    if (year == 0 || (year >= 100 && year < 2018))
        return {};
    if (year < 100)
        year += today / 10000 / 100 * 100;
    return {monthStart, yearEnd + 1 - monthStart, year * 10000 + month * 100 + day};
}

}  // namespace

BWNewsItemHeader FindNextNewsItem(const QString &text, qsizetype start, DayIndex today)
{
    for (qsizetype slash = text.indexOf(QLatin1Char('/'), start); slash >= 0;
         slash = text.indexOf(QLatin1Char('/'), slash + 1)) {
        if (slash <= start)
            continue;
        const BWNewsItemHeader header = _headerAt(text, start, slash, today);
        if (header.start >= 0)
            return header;
    }
    return {};
}

namespace {

void _deleteRange(QTextDocument &document, qsizetype from, qsizetype to)
{
    QTextCursor cursor(&document);
    cursor.setPosition(int(from));
    cursor.setPosition(int(to), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

// Links keep their words but lose their address and underline; the whole text
// takes the standard colour.
void _removeLinks(QTextDocument &document)
{
    struct Run
    {
        int position;
        int length;
        QTextCharFormat format;
    };
    std::vector<Run> runs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextCharFormat format = fragment.charFormat();
            if (format.isAnchor()) {
                format.setAnchor(false);
                format.clearProperty(QTextFormat::AnchorHref);
                format.clearProperty(QTextFormat::AnchorName);
                format.setFontUnderline(false);
            }
            format.clearForeground();
            runs.push_back({fragment.position(), fragment.length(), format});
        }
    }
    // Changed after the walk: a changed format may merge or split fragments.
    for (const Run &run : runs) {
        QTextCursor cursor(&document);
        cursor.setPosition(run.position);
        cursor.setPosition(run.position + run.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(run.format);
    }
}

}  // namespace

DayIndex HandleNewsText(QTextDocument &document, DayIndex previous, DayIndex today)
{
    QString text = document.toPlainText();
    const BWNewsItemHeader first = FindNextNewsItem(text, 0, today);
    if (first.start < 0)
        return 0;
    _deleteRange(document, 0, first.start);
    text = document.toPlainText();
    const DayIndex latest = first.date;

    bool cut = false;
    if (previous != 0 && latest > previous) {
        for (BWNewsItemHeader next = FindNextNewsItem(text, first.length, today); next.start >= 0;
             next = FindNextNewsItem(text, next.start + next.length, today)) {
            if (next.date <= previous) {
                _deleteRange(document, next.start, text.size());
                cut = true;
                break;
            }
        }
    }
    if (!cut) {
        const qsizetype news = text.lastIndexOf(QLatin1String("news\n"));
        if (news >= 0) {
            const qsizetype lineStart = text.lastIndexOf(QLatin1Char('\n'), news) + 1;
            _deleteRange(document, lineStart == 0 ? 1 : lineStart, text.size());
        }
    }

    text = document.toPlainText();
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].isSpace())
        --end;
    if (end < text.size())
        _deleteRange(document, end, text.size());

    _removeLinks(document);
    return latest;
}

QString NewsDateText(DayIndex date)
{
    if (date == 0)
        return {};
    return QStringLiteral("%1 %2, %3").arg(MonthName(date / 100 % 100, true)).arg(date % 100).arg(date / 10000);
}
