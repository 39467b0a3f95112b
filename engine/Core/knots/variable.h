#pragma once

#include "document/LumaretDoc.h"

#include <QString>

#include <cstdint>

// Field variables: atomic knots whose kink holds the variable type (value), the
// GUID-map index of the bookmark it names (extra) and its format (half1).

enum VariableType : uint32_t {
    kVarBookRef = 0,
    kVarChapName = 1,
    kVarChapNo = 2,
    kVarChapNo1 = 3,
    kVarDate = 4,
    kVarDocName = 5,
    kVarEndRef = 6,
    kVarLink = 7,
    kVarPageCount = 8,
    kVarWordCount = 9,
    kVarPageNo = 10,
    kVarBookPage = 11,
    kVarPicNo = 12,
    kVarTime = 13,
    kVarBookRefPage = 14,
    kVarLinkPage = 15,
};

// While g_suppressVarPageNum is set, the page of a bookmark or link shows the
// bookmark's name. Whether the user's short dates put the day first is learnt
// from the locale on first use and kept in g_dayFirstDates: 0 not yet known,
// 1 month first, 2 day first.

// The text of a variable: a date or time of the document's print date and
// time, a bookmark's name ("???" when the bookmark or its name is gone), or "?"
// for what the line formatter and page layout fill in. A pane given keeps the
// variable's paragraph in its cache.
QString VariableStringForKnot(const KnotInfo &knot, Pane *pane);

// A day as text in a date format (0 to 7; others as 4); twoDigitYear takes the
// year modulo 100 and makes format 2 a format 4.
QString FormatLumaretDate(DayIndex day, uint32_t format, bool twoDigitYear);

// A time of day in seconds as text in a time format (0 to 6; others as 0);
// upperCase gives "AM"/"PM" instead of "am"/"pm".
QString FormatLumaretTime(uint32_t seconds, uint32_t format, bool upperCase);
