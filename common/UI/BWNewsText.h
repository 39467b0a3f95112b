#pragma once

#include "bwDayIndex.h"

#include <QString>

class QTextDocument;

// The news page as read: each item begins at the start of a line with its date,
// a colon and a space ("3/15/21: "), newest first; a final line ending in "news"
// (a link to older news) closes the list. Years of two digits are in the
// century of today; years of four digits must be 2018 or later.

struct BWNewsItemHeader
{
    qsizetype start = -1;   // the month's first digit
    qsizetype length = 0;   // up to the colon, the space excluded
    DayIndex date = 0;
};

// The next item header at or after start in the text; start < 0 when none.
BWNewsItemHeader FindNextNewsItem(const QString &text, qsizetype start, DayIndex today);

// Cuts the document down to the news later than previous (all of it when
// previous is 0): what comes before the first item and from the first item
// dated previous or earlier on, else from the closing "news" line on; trailing
// white space goes, links lose their look and the text takes the standard
// colour. Answers the first item's date, or 0 (the document untouched) when
// the page has no item.
DayIndex HandleNewsText(QTextDocument &document, DayIndex previous, DayIndex today);

// "March 15, 2021" for 20210315; empty for 0.
QString NewsDateText(DayIndex date);
