/*
 * Checks how variable knots become text: dates and times are formatted straight from numbers, then
 * variables inserted into a document are asked for their string, and finally plain-text extraction
 * shows that string in the knot's place. The date tests depend on Qt's default locale and on
 * g_dayFirstDates, which ScopedLocale sets and resets together. The document tests write printDate
 * and printTime into the document before they read a date or time variable. Knots go in through
 * InsertKnotCore, with a KinkEntry carrying the type, the extra value and the format.
 */
#include "EngineTest.h"
#include "TestDocuments.h"
#include "host/engineState.h"
#include "links/bookmark.h"
#include "knots/knot.h"
#include "knots/knotEdit.h"
#include "knots/variable.h"
#include "text/visibleText.h"

#include <QLocale>

namespace {

// The day is one decimal number, year then month then day, so 20171225 is 25 December 2017. A
// number without a year part, such as 1225, and a negative one are both expected to give
// "<Unknown>".
struct DateCase
{
    DayIndex day;
    uint32_t format;
    bool twoDigit;
    const char *text;
};

// Seconds count from midnight: 32730 is 9 * 3600 + 5 * 60 + 30, which the formats without seconds
// show as 9:05.
struct TimeCase
{
    uint32_t seconds;
    uint32_t format;
    bool upperCase;
    const char *text;
};

// Sets the user's locale for a test and learns the day order afresh.
class ScopedLocale
{
public:
    explicit ScopedLocale(const QLocale &locale)
    {
        QLocale::setDefault(locale);
        g_dayFirstDates = 0;
    }
    // The day order is cleared again here, or later tests would go on using the one learnt under
    // this locale.
    ~ScopedLocale()
    {
        QLocale::setDefault(m_saved);
        g_dayFirstDates = 0;
    }

private:
    // Default-constructed before the constructor's body runs, so it holds the default locale from
    // before setDefault replaced it.
    QLocale m_saved;
};

// Inserts one variable knot and returns it as read back from the document. Both checks are
// non-fatal, so a failure is recorded and the caller still gets a KnotInfo.
KnotInfo Variable(LumaretDoc *document, uint32_t type, uint32_t extra, uint16_t format)
{
    KinkEntry data{};
    data.value = type;
    data.extra = extra;
    data.half1 = format;
    // An empty range just before the last cp: nothing is replaced, and the paragraph mark that
    // ends the text stays last.
    DocRange range{document, document->userLength - 1, document->userLength - 1};
    EXPECT_TRUE(InsertKnotCore(&range, CurrentPane(range.lumaretDoc), kKnotVariable, 1, 0, nullptr, 1, &data, false));
    KnotInfo knot{};
    EXPECT_TRUE(FetchKnot(document, range.firstCp, &knot, kKnotVariable));
    return knot;
}

}  // namespace

using VariableTest = EngineTest;

TEST(VariableFormats, DatesInEveryFormat)
{
    const ScopedLocale locale(QLocale(QLocale::English, QLocale::UnitedStates));
    // Format 9 is expected to give the same text as format 4. Two-digit years do more than shorten
    // the year: format 2 turns from 12/25/2017 into 17 Dec 25. Format 5 puts the day first even
    // under the American locale set above.
    const DateCase cases[] = {
        {20171225, 0, false, "December 25, 2017"},
        {20171225, 1, false, "Dec 25, 2017"},
        {20171225, 2, false, "12/25/2017"},
        {20171225, 3, false, "2017 December 25"},
        {20171225, 4, false, "2017 Dec 25"},
        {20171225, 9, false, "2017 Dec 25"},
        {20171225, 5, false, "25/12/2017"},
        {20171225, 6, false, "2017/12/25"},
        {20171225, 7, false, "20171225"},
        {20171225, 0, true, "December 25, 17"},
        {20171225, 2, true, "17 Dec 25"},
        {20050304, 5, true, "4/3/05"},
        {20050304, 7, true, "050304"},
        {20050304, 6, true, "05/3/4"},
        {1225, 2, false, "<Unknown>"},
        {-1225, 2, false, "<Unknown>"},
    };
    for (const DateCase &c : cases)
        EXPECT_EQ(FormatLumaretDate(c.day, c.format, c.twoDigit), QString::fromUtf8(c.text))
            << c.day << " format " << c.format << " two-digit " << c.twoDigit;
}

TEST(VariableFormats, NumericDatesFollowTheUsersDayOrder)
{
    // Only the order follows the locale: the German row still expects slashes, not the dots usual
    // there.
    const struct
    {
        QLocale locale;
        const char *text;
    } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "12/25/2017"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "25/12/2017"},
        {QLocale(QLocale::German, QLocale::Germany), "25/12/2017"},
    };
    for (const auto &c : cases) {
        // Made anew for each row, because an order learnt from one locale would otherwise be kept
        // for the next.
        const ScopedLocale locale(c.locale);
        EXPECT_EQ(FormatLumaretDate(20171225, 2, false), QString::fromUtf8(c.text))
            << c.locale.name().toStdString();
        // Zero stands for an order not yet learnt, so formatting a numeric date must have left
        // another value.
        EXPECT_NE(g_dayFirstDates, 0);
    }
}

TEST(VariableFormats, TimesInEveryFormat)
{
    // Formats 0 to 3 use the twelve-hour clock, where both midnight and noon show as 12; formats 4
    // to 6 use 24 hours with leading zeros. 3661 is 1 hour, 1 minute and 1 second. Format 9 gives
    // the same text as format 0.
    const TimeCase cases[] = {
        {46800, 0, false, "1:00"},
        {46800, 1, false, "1:00:00"},
        {46800, 4, false, "13:00"},
        {1800, 3, true, "12:30:00 AM"},
        {32730, 2, false, "9:05 am"},
        {32730, 2, true, "9:05 AM"},
        {43200, 3, false, "12:00:00 pm"},
        {46740, 0, false, "12:59"},
        {0, 0, false, "12:00"},
        {3661, 5, false, "01:01:01"},
        {3661, 6, false, "010101"},
        {3661, 4, false, "01:01"},
        {86399, 3, true, "11:59:59 PM"},
        {46800, 9, false, "1:00"},
    };
    for (const TimeCase &c : cases)
        EXPECT_EQ(FormatLumaretTime(c.seconds, c.format, c.upperCase), QString::fromUtf8(c.text))
            << c.seconds << " format " << c.format;
}

TEST_F(VariableTest, VariablesShowTheirDateTimeOrBookmark)
{
    const ScopedLocale locale(QLocale(QLocale::English, QLocale::UnitedStates));
    LumaretDocPtr document = DocumentWithBody(u"text\n", {});
    LumaretDoc *doc = document.get();
    doc->printDate = 20171225;
    doc->printTime = 46800;
    DocRange named{doc, kBodyStart, kBodyStart};
    ASSERT_EQ(ReplaceWithBookmark(&named, CurrentPane(named.lumaretDoc), QStringLiteral("G1"), QStringLiteral("Chapter one")), 0u);
    DocRange unnamed{doc, kBodyStart, kBodyStart};
    ASSERT_EQ(ReplaceWithBookmark(&unnamed, CurrentPane(unnamed.lumaretDoc), QStringLiteral("G2"), QString()), 0u);
    // The variables refer to a bookmark by its index, so both are looked up once the two bookmarks
    // are in.
    const uint32_t namedEntry = BookmarkGuidIndexForGuid(doc, QStringLiteral("G1"), kNoIndex);
    const uint32_t unnamedEntry = BookmarkGuidIndexForGuid(doc, QStringLiteral("G2"), kNoIndex);

    const struct
    {
        uint32_t type;
        uint32_t extra;
        uint16_t format;
        uint8_t suppressPageNumbers;
        const char *text;
    } cases[] = {
        {kVarDate, 0, 0, 0, "December 25, 2017"},
        {kVarDate, 0, 7, 0, "20171225"},
        {kVarTime, 0, 4, 0, "13:00"},
        {kVarTime, 0, 2, 0, "1:00 pm"},
        {kVarBookRef, namedEntry, 0, 0, "Chapter one"},
        {kVarLink, namedEntry, 0, 0, "Chapter one"},
        {kVarBookRef, unnamedEntry, 0, 0, "???"},
        {kVarBookRef, kNoIndex, 0, 0, "???"},
        {kVarBookRef, 99, 0, 0, "???"},
        {kVarBookRefPage, namedEntry, 0, 0, "?"},
        {kVarBookRefPage, namedEntry, 0, 1, "Chapter one"},
        {kVarLinkPage, kNoIndex, 0, 1, "???"},
        {kVarWordCount, 0, 0, 0, "?"},
        {kVarPageNo, 0, 0, 1, "?"},
    };
    for (const auto &c : cases) {
        // A global, so it is set for each row rather than carried over from the row before.
        g_suppressVarPageNum = c.suppressPageNumbers;
        const KnotInfo variable = Variable(doc, c.type, c.extra, c.format);
        EXPECT_EQ(VariableStringForKnot(variable, nullptr), QString::fromUtf8(c.text)) << "type " << c.type;
    }
    EXPECT_TRUE(DocumentIsConsistent(doc));
}

TEST_F(VariableTest, PlainTextShowsVariablesAsTheirText)
{
    LumaretDocPtr document = DocumentWithBody(u"ab\n", {});
    LumaretDoc *doc = document.get();
    doc->printDate = 20171225;
    // Between the two letters, so the result shows that the text on either side keeps its place.
    DocRange at{doc, kBodyStart + 1, kBodyStart + 1};
    KinkEntry data{};
    data.value = kVarDate;
    data.half1 = 7;
    ASSERT_TRUE(InsertKnotCore(&at, CurrentPane(at.lumaretDoc), kKnotVariable, 1, 0, nullptr, 1, &data, false));
    // Both calls cover the same range, but only the first keeps the final line break.
    EXPECT_EQ(ExtractPlainText({doc, kBodyStart, doc->userLength}, false), QStringLiteral("a20171225b\n"));
    EXPECT_EQ(ExtractStringFromCp(doc, kBodyStart, doc->userLength, false), QStringLiteral("a20171225b"));
}
