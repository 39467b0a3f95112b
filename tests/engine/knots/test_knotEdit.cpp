/*
 * Checks how knots are removed from a document and inserted into it, how ranges are widened to
 * whole knots, and how single kinks are added or given properties. Small documents are built from
 * markup or plain text, edited by one call, then read back as text, kinks and fetched knots.
 * Positions are kBodyStart plus an offset, limits are one past the last cp, and a kink takes up
 * one cp just as a letter does. Deletion, expansion and insertion of a knot report through the
 * KnotInfo or DocRange passed in, so the tests read it again after the call.
 */
#include "BWArrayCP.h"
#include "EngineTest.h"
#include "LogCapture.h"
#include "TestDocuments.h"
#include "knots/knot.h"
#include "host/engineState.h"
#include "knots/knotEdit.h"
#include "properties/property.h"

#include <utility>
#include <vector>

using namespace std::string_literals;

using KnotEditTest = EngineTest;

TEST_F(KnotEditTest, DeletingALinkKeepsItsTexts)
{
    // The body holds a at 0, the start kink at 1, u at 2, the middle kink at 3, t at 4, the end
    // kink at 5 and b at 6, so the link spans 1 to 6.
    LumaretDocPtr document = DocumentFromMarkup(u"a[link]u|t[/link]b\n");
    KnotInfo link;
    ASSERT_TRUE(FetchKnot(document.get(), kBodyStart + 1, &link, kKnotLink));
    DeleteKnot(&link);
    EXPECT_EQ(DocumentText(document.get()).substr(size_t(kBodyStart)), u"autb\n\n");
    // The passed struct follows the edit: its limit of 6 drops by the three removed kinks to 3,
    // just after the t.
    EXPECT_EQ(link.limitCp, kBodyStart + 3);
    EXPECT_TRUE(DocumentIsConsistent(document.get()));
}

TEST_F(KnotEditTest, KinksGoIntoRowsUpToTheLimit)
{
    // Offsets: table start 0, row start 1, a 2, the kink between the cells 3, b 4, row end 5,
    // table end 6.
    LumaretDocPtr document = DocumentFromMarkup(u"[table][row]a|b[/row][/table]\n");
    LumaretDoc *doc = document.get();
    const int32_t row = kBodyStart + 1;
    KinkEntry colour{};
    // The caller fills in only the value; the entry must still read back as a middle kink, a role
    // not asked for here.
    colour.value = 0x00FF00;
    ASSERT_TRUE(InsertKink(doc, kBodyStart + 3, row, &colour));
    // The s suffix keeps the literal's full length; a string built from a bare pointer would stop
    // at the first \0. The new kink sits at 3 and pushes the old one to 4.
    EXPECT_EQ(DocumentText(doc).substr(size_t(kBodyStart)), u"\0\0a\1\1b\1\1\n\n"s);
    KinkEntry inserted;
    ASSERT_TRUE(KinkEntryAtCp(doc, kBodyStart + 3, &inserted));
    EXPECT_EQ(inserted.kinkRole, kKinkMiddle);
    EXPECT_EQ(inserted.value, 0x00FF00u);
    EXPECT_TRUE(DocumentIsConsistent(doc));

    KnotInfo info;
    // The info is a snapshot whose kinkCount does not follow later insertions, so the row is
    // fetched again each turn. The loop ends once the row holds kMaxKinks.
    for (FetchKnot(doc, row, &info, kKnotRow); info.kinkCount < uint32_t(kMaxKinks);
         FetchKnot(doc, row, &info, kKnotRow))
        ASSERT_TRUE(InsertKink(doc, kBodyStart + 3, row, nullptr));
    const std::u16string full = DocumentText(doc);
    LogCapture capture;
    EXPECT_FALSE(InsertKink(doc, kBodyStart + 3, row, nullptr));
    EXPECT_EQ(capture.assertions(), QStringList(QStringLiteral("Too many kinks in knot")));
    EXPECT_EQ(DocumentText(doc), full);
    // Offset 2 is the letter a, where no knot starts, and offset 0 is the table, a knot that takes
    // no added kinks. Each call is refused for its own reason.
    EXPECT_FALSE(InsertKink(doc, kBodyStart + 2, kBodyStart + 2, nullptr));
    EXPECT_FALSE(InsertKink(doc, kBodyStart + 2, kBodyStart, nullptr));
    EXPECT_EQ(capture.assertions().mid(1),
              (QStringList{QStringLiteral("Knot not there"), QStringLiteral("Not variable-extent knot")}));
}

TEST_F(KnotEditTest, PropertiesOnTableKinksEmptyTheKnotCaches)
{
    LumaretDocPtr document = DocumentFromMarkup(u"[table][row]a[/row][/table]\n");
    LumaretDoc *doc = document.get();
    // The cache is filled first so that the check for kNoCp below can tell an emptied cache from
    // one that was never used.
    FetchKnot(doc, kBodyStart, &doc->tableKnotCache, kKnotTable);
    // Offset 1 is the row's start kink. The index found is that of the entry at this very cp, as
    // reading it back by cp shows.
    const uint64_t index = doc->knots->indexOfCpAfter(kBodyStart + 1);
    SetPropsOnKink(doc, index, 7);
    KinkEntry kink;
    ASSERT_TRUE(KinkEntryAtCp(doc, kBodyStart + 1, &kink));
    EXPECT_EQ(kink.propertyIndex, 7u);
    EXPECT_EQ(doc->tableKnotCache.firstCp, kNoCp);
    LogCapture capture;
    // The count is one past the last entry, so it is the smallest index that has to be refused.
    SetPropsOnKink(doc, doc->knots->count(), 7);
    EXPECT_EQ(capture.assertions(), QStringList(QStringLiteral("Bad index")));
}

// Body: "ab", a link at 2 (middle kink 6, end 9), "c\n".
TEST_F(KnotEditTest, ExpandRangeForKnotsCoversEveryCutKnot)
{
    LumaretDocPtr document = DocumentFromMarkup(u"ab[link]url|tx[/link]c\n");
    LumaretDoc *doc = document.get();
    struct Case
    {
        int32_t first, limit;
        int32_t wantFirst, wantLimit;
    };
    // With the link spanning 2 to 10, its segments are 3 to 6 and 7 to 9. The range 0 to 2 stops
    // right before the start kink, and touching is not cutting, so it stays. The range 1 to 10
    // already holds all three kinks and has nothing to gain.
    const Case cases[] = {
        {1, 4, 1, 10},  // an open start reaches to the knot's end
        {4, 11, 2, 11}, // an end without its start reaches back to the start
        {3, 6, 2, 10},  // one whole segment takes the knot
        {7, 9, 2, 10},
        {7, 8, 7, 8},   // part of a segment stays
        {0, 2, 0, 2},
        {1, 10, 1, 10},
        {4, 4, 4, 4},   // an empty range stays
    };
    for (const Case &c : cases) {
        DocRange range{doc, kBodyStart + c.first, kBodyStart + c.limit};
        ExpandRangeForKnots(&range);
        EXPECT_EQ(range.firstCp - kBodyStart, c.wantFirst) << c.first << " " << c.limit;
        EXPECT_EQ(range.limitCp - kBodyStart, c.wantLimit) << c.first << " " << c.limit;
    }
}

namespace {

// Lists type and role of each kink in the half-open range, in cp order. Cps of plain text yield no
// entry and are skipped, so the result shows the structure without positions.
std::vector<std::pair<KnotType, KinkRole>> Kinks(const LumaretDoc *document, int32_t first, int32_t limit)
{
    std::vector<std::pair<KnotType, KinkRole>> kinks;
    for (int32_t cp = first; cp < limit; ++cp) {
        KinkEntry kink;
        if (KinkEntryAtCp(document, cp, &kink))
            kinks.emplace_back(kink.knotType, kink.kinkRole);
    }
    return kinks;
}

} // namespace

TEST_F(KnotEditTest, KnotsGoInAtAPointOrAroundText)
{
    struct Case
    {
        const char *what;
        uint32_t knotType;
        int32_t first, limit;
        bool wrap;
        std::u16string body;
        int32_t knotFirst, knotLimit;
    };
    // In the expected bodies the end kink of a list reads as \1, while the kinks of links, tags
    // and check boxes read as \0.
    const Case cases[] = {
        {"a link at an insertion point", kKnotLink, 1, 1, false, u"a\0\0\0bc\nde\n"s, 1, 4},
        {"a check box over text replaces it", kKnotCheckbox, 1, 2, false, u"a\0c\nde\n"s, 1, 2},
        {"a list around two paragraphs", kKnotList, 0, 6, true, u"\0abc\nde\1\n"s, 0, 8},
        {"a tag around a word", kKnotTag, 4, 6, true, u"abc\n\0de\0\n"s, 4, 8},
    };
    for (const Case &c : cases) {
        LumaretDocPtr document = DocumentWithBody(u"abc\nde\n", {});
        LumaretDoc *doc = document.get();
        DocRange range{doc, kBodyStart + c.first, kBodyStart + c.limit};
        // The first 0 is the kink count, which leaves the number to the knot type: three for a
        // link, two for a list or tag, one for a check box.
        ASSERT_TRUE(InsertKnotCore(&range, CurrentPane(range.lumaretDoc), c.knotType, 0, 0, nullptr, 0, nullptr, c.wrap)) << c.what;
        EXPECT_EQ(DocumentBody(doc), c.body + u"\n") << c.what;
        // The call moves the range onto the new knot. The list put around 0 to 6 adds a kink at
        // either end and so comes back as 0 to 8.
        EXPECT_EQ(range.firstCp - kBodyStart, c.knotFirst) << c.what;
        EXPECT_EQ(range.limitCp - kBodyStart, c.knotLimit) << c.what;
        KnotInfo knot;
        ASSERT_TRUE(FetchKnot(doc, range.firstCp, &knot, c.knotType)) << c.what;
        EXPECT_EQ(knot.firstCp, range.firstCp) << c.what;
        EXPECT_EQ(knot.limitCp, range.limitCp) << c.what;
        // The global flag must be down again after the call, on success here and on refusal in the
        // tests below.
        EXPECT_FALSE(g_editingKnot);
        EXPECT_TRUE(DocumentIsConsistent(doc)) << c.what;
    }

    LumaretDocPtr document = DocumentWithBody(u"abc\nde\n", {});
    DocRange range{document.get(), kBodyStart + 1, kBodyStart + 1};
    ASSERT_TRUE(InsertKnotCore(&range, CurrentPane(range.lumaretDoc), kKnotLink, 0, 0, nullptr, 0, nullptr, false));
    const std::vector<std::pair<KnotType, KinkRole>> link = {
        {kKnotLink, kKinkStart}, {kKnotLink, kKinkMiddle}, {kKnotLink, kKinkEnd}};
    EXPECT_EQ(Kinks(document.get(), range.firstCp, range.limitCp), link);
}

TEST_F(KnotEditTest, NewKinksTakeTheirRecordsAndData)
{
    LumaretDocPtr document = DocumentFromMarkup(u"[table][row]a[/row][/table]\nxy\n");
    LumaretDoc *doc = document.get();
    // Records and data are matched to kinks by position: index 0 belongs to the start kink, index
    // 1 to the end kink.
    PropertyRecord records[2];
    SetDefaultProperties(doc, kPropList, &records[0]);
    SetBaseProperties(kPropNone, &records[1]);
    KinkEntry data[1] = {};
    data[0].value = 7;
    data[0].half2 = 3;
    // Into a cell: the row keeps its text and the knot goes into the cell.
    DocRange range{doc, kBodyStart + 2, kBodyStart + 2};
    // Two records but only one data entry are passed for the tag's two kinks. The end kink
    // therefore keeps a value of 0, and its base record with kPropNone leaves it at
    // kNoPropertyIndex.
    ASSERT_TRUE(InsertKnotCore(&range, CurrentPane(range.lumaretDoc), kKnotTag, 0, 2, records, 1, data, false));
    EXPECT_EQ(range.firstCp, kBodyStart + 2);
    KinkEntry start;
    KinkEntry end;
    ASSERT_TRUE(KinkEntryAtCp(doc, range.firstCp, &start));
    ASSERT_TRUE(KinkEntryAtCp(doc, range.firstCp + 1, &end));
    EXPECT_NE(start.propertyIndex, kNoPropertyIndex);
    EXPECT_EQ(start.value, 7u);
    EXPECT_EQ(start.half2, 3u);
    EXPECT_EQ(end.propertyIndex, kNoPropertyIndex);
    EXPECT_EQ(end.value, 0u);
    EXPECT_TRUE(DocumentIsConsistent(doc));
}

TEST_F(KnotEditTest, KnotsOfWrongKinkCountsAreRefused)
{
    struct Case
    {
        uint32_t knotType;
        uint32_t kinkCount;
        bool wrap;
        const char *assertion;
    };
    // A row has no count of its own, so 0 is refused, and a single kink cannot make one. A link
    // needs exactly three. A check box is one kink, so it can replace text but not wrap it.
    const Case cases[] = {
        {kKnotRow, 0, false, "Unknown kinkCount"},
        {kKnotLink, 2, false, "kinkCount doesn't match"},
        {kKnotRow, 1, false, "kinkCount doesn't match atomic status"},
        {kKnotRow, uint32_t(kMaxKinks) + 1, false, "Too many kinks in knot"},
        {kKnotCheckbox, 0, true, "Not replace but atomic"},
    };
    for (const Case &c : cases) {
        LumaretDocPtr document = DocumentWithBody(u"abc\n", {});
        const std::u16string before = DocumentText(document.get());
        DocRange range{document.get(), kBodyStart + 1, kBodyStart + 2};
        LogCapture capture;
        EXPECT_FALSE(InsertKnotCore(&range, CurrentPane(range.lumaretDoc), c.knotType, c.kinkCount, 0, nullptr, 0, nullptr, c.wrap));
        EXPECT_EQ(capture.assertions(), QStringList(QString::fromLatin1(c.assertion)));
        EXPECT_EQ(DocumentText(document.get()), before) << c.assertion;
        EXPECT_FALSE(g_editingKnot);
    }

    // A row may have as many kinks as a knot record holds.
    LumaretDocPtr document = DocumentWithBody(u"abc\n", {});
    DocRange range{document.get(), kBodyStart + 1, kBodyStart + 1};
    ASSERT_TRUE(InsertKnotCore(&range, CurrentPane(range.lumaretDoc), kKnotRow, uint32_t(kMaxKinks), 0, nullptr, 0, nullptr, false));
    KnotInfo row;
    // The row was inserted without text, so its kinks lie side by side. Asking one cp past the
    // start makes the look-up find the row from within.
    ASSERT_TRUE(FetchKnot(document.get(), range.firstCp + 1, &row, kKnotRow));
    EXPECT_EQ(row.kinkCount, uint32_t(kMaxKinks));
}

TEST_F(KnotEditTest, AKnotThatCannotGoInLeavesTheTextAlone)
{
    LumaretDocPtr document = DocumentWithBody(u"abc\n", {});
    LumaretDoc *doc = document.get();
    const std::u16string before = DocumentText(doc);
    LogCapture capture;
    {
        // The block ends this object's lifetime before the text and consistency are checked.
        AtLengthLimit full(doc);
        DocRange range{doc, kBodyStart + 1, kBodyStart + 1};
        EXPECT_FALSE(InsertKnotCore(&range, CurrentPane(range.lumaretDoc), kKnotLink, 0, 0, nullptr, 0, nullptr, false));
    }
    EXPECT_EQ(capture.assertions(), QStringList(QStringLiteral("Untested code")));
    EXPECT_EQ(DocumentText(doc), before);
    EXPECT_FALSE(g_editingKnot);
    EXPECT_TRUE(DocumentIsConsistent(doc));
}
