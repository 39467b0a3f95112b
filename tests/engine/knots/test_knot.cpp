/*
 * Checks how knots, the nested spans of a document's text, are looked up by position and type, and
 * how hidden ones steer the caret. A knot is bounded by kinks, which take up positions in the text
 * themselves: a start, possibly middles, and an end, or just one for a check box. Many tests share
 * one small document and give positions as offsets into its body; the rest build their own for
 * tables, edits and oversized rows. Logged assertions are checked too, because some failed
 * look-ups must report and others must stay silent.
 */
#include "LogCapture.h"
#include "TestDocuments.h"
#include "EngineTest.h"
#include "panes/display.h"
#include "document/document.h"
#include "document/textFetch.h"
#include "edit/insertText.h"
#include "knots/knot.h"
#include "knots/knotEdit.h"
#include "knots/knotVisibility.h"
#include "panes/select.h"

#include <vector>

// "a" list{ "b" link{"url" | "tx"} "c\n" } "d\n" check box "\n"
class KnotTest : public EngineTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, because the document is made within the engine it prepares.
        EngineTest::SetUp();
        // Offsets in the body: a 0, list start 1, b 2, link start 3, url 4 to 6, link middle 7, tx
        // 8 and 9, link end 10, c 11, line feed 12, list end 13, d 14, line feed 15, check box 16,
        // line feed 17. The numbers in the tests rest on this layout, so a change here shifts them
        // all.
        document = DocumentFromMarkup(u"a[list]b[link]url|tx[/link]c\n[/list]d\n[checkbox]\n");
        doc = document.get();
        pane = CurrentPane(doc);
        // What is shown and where the caret stops depend on this value; the paragraph test below
        // compares it with 0.
        pane->displayOptions.paneContents = 1;
    }

    // The chapter takes up the positions before the body, so offsets have to be moved past it.
    static int32_t at(int32_t offset) { return kBodyStart + offset; }

    // Owns the document that doc points to, so doc is valid only as long as this is.
    LumaretDocPtr document;
    LumaretDoc *doc = nullptr;
    Pane *pane = nullptr;
};

using KnotNestingTest = EngineTest;

TEST_F(KnotTest, FetchFindsTheKnotOfAKinkOrAPosition)
{
    struct Case
    {
        int32_t offset;
        uint32_t knotType;
        KnotType found;
        uint32_t kinkPosition;
    };
    // The position found is that of the last kink at or before the offset, counted from 0: at 8
    // the link's middle kink at 7 gives 1. Asking for a list at 5 passes over the link around it,
    // and at 12 the link has already ended, so the list answers.
    for (const Case c : {Case{7, kKnotAny, kKnotLink, 1}, Case{10, kKnotAny, kKnotLink, 2},
                         Case{8, kKnotAny, kKnotLink, 1}, Case{5, kKnotList, kKnotList, 0},
                         Case{5, kKnotLink, kKnotLink, 0}, Case{12, kKnotAny, kKnotList, 0},
                         Case{13, kKnotAny, kKnotList, 1}}) {
        KnotInfo knot;
        ASSERT_TRUE(FetchKnot(doc, at(c.offset), &knot, c.knotType)) << c.offset;
        EXPECT_EQ(knot.kink.knotType, c.found) << c.offset;
        EXPECT_EQ(knot.kinkPosition, c.kinkPosition) << c.offset;
        if (c.found == kKnotLink) {
            EXPECT_EQ(KinkCps(knot), (std::vector<int32_t>{at(3), at(7), at(10)}));
            // The limit lies one past the last kink, which stands at 10.
            EXPECT_EQ(knot.limitCp, at(11));
            EXPECT_EQ(knot.kinkIndex, 9u);  // after the chapter's eight kinks and the list's start
        } else {
            EXPECT_EQ(KinkCps(knot), (std::vector<int32_t>{at(1), at(13)}));
        }
    }
    KnotInfo knot;
    // A check box is a knot of a single kink, so it spans 16 to 17.
    ASSERT_TRUE(FetchKnot(doc, at(16), &knot, kKnotAny));
    EXPECT_EQ(knot.kinkCount, 1u);
    EXPECT_EQ(knot.limitCp, at(17));
    ASSERT_TRUE(FetchKnot(doc, 4, &knot, kKnotChapter));  // a header story
    EXPECT_EQ(knot.kinkCount, 8u);
    EXPECT_EQ(knot.kinkPosition, 2u);
}

TEST_F(KnotTest, PositionsOutsideKnotsHaveNone)
{
    LogCapture capture;
    KnotInfo knot;
    EXPECT_FALSE(FetchKnot(doc, at(0), &knot, kKnotAny));
    // Between the list's end and the check box, so neither knot holds it.
    EXPECT_FALSE(FetchKnot(doc, at(15), &knot, kKnotAny));
    // A failed look-up leaves a defined record behind, with sentinels in place of positions.
    EXPECT_EQ(knot.kinkCount, 0u);
    EXPECT_EQ(knot.kinkIndex, kNoIndex);
    EXPECT_EQ(knot.firstCp, kNoCp);
    // Asking for any type and finding none is an ordinary answer. Naming a type claims that it is
    // there, so the miss below is logged.
    EXPECT_EQ(capture.assertions(), QStringList());
    EXPECT_FALSE(FetchKnot(doc, at(2), &knot, kKnotLink));
    EXPECT_EQ(capture.assertions(), QStringList(QStringLiteral("Expected knot not found")));
}

TEST_F(KnotTest, WithinAKnotOfAType)
{
    struct Case
    {
        int32_t offset;
        uint32_t knotType;
        bool within;
        int32_t first;
        int32_t limit;
    };
    // Ranges include their first position and exclude their limit. The list's end kink at 13 is
    // still inside and 14 is not; the link likewise holds 10 but not 11.
    for (const Case c : {Case{2, kKnotList, true, 1, 14}, Case{8, kKnotList, true, 1, 14},
                         Case{13, kKnotList, true, 1, 14}, Case{14, kKnotList, false, 0, 0},
                         Case{8, kKnotLink, true, 3, 11}, Case{10, kKnotLink, true, 3, 11},
                         Case{11, kKnotLink, false, 0, 0}, Case{16, kKnotCheckbox, true, 16, 17},
                         Case{15, kKnotCheckbox, false, 0, 0}}) {
        DocRange range;
        EXPECT_EQ(CpIsWithinKnot(doc, at(c.offset), c.knotType, &range, false), c.within)
            << c.offset << " " << c.knotType;
        if (c.within) {
            EXPECT_EQ(range.firstCp, at(c.first)) << c.offset;
            EXPECT_EQ(range.limitCp, at(c.limit)) << c.offset;
        } else {
            // On a miss the range is still set: it collapses to the position asked about.
            EXPECT_EQ(range.firstCp, at(c.offset));
            EXPECT_EQ(range.limitCp, at(c.offset));
        }
    }
    LogCapture capture;
    EXPECT_FALSE(CpIsWithinKnot(doc, at(2), kKnotAny, nullptr, false));
    // The last argument makes a miss log an assertion. The three calls here leave only two
    // messages, because a null document is refused silently.
    EXPECT_FALSE(CpIsWithinKnot(doc, at(0), kKnotLink, nullptr, true));
    EXPECT_FALSE(CpIsWithinKnot(nullptr, 0, kKnotLink, nullptr, true));
    EXPECT_EQ(capture.assertions(), (QStringList{QStringLiteral("Specify a knot type or this won't work"),
                                                 QStringLiteral("Expected knot not found")}));
}

TEST_F(KnotNestingTest, ListLookUpsDoNotCrossTables)
{
    // Offsets: list start 0, table start 1, row start 2, a 3, row middle 4, b 5, row end 6, table
    // end 7, c 8, line feed 9, list end 10.
    LumaretDocPtr document = DocumentFromMarkup(u"[list][table][row]a|b[/row][/table]c\n[/list]\n");
    LumaretDoc *doc = document.get();
    DocRange range;
    // The a does lie between the list's kinks, but the table around it ends the search before the
    // list is reached.
    EXPECT_FALSE(CpIsWithinKnot(doc, kBodyStart + 3, kKnotList, &range, false));
    ASSERT_TRUE(CpIsWithinKnot(doc, kBodyStart + 5, kKnotRow, &range, false));
    EXPECT_EQ(range.firstCp, kBodyStart + 2);
    EXPECT_EQ(range.limitCp, kBodyStart + 7);
    ASSERT_TRUE(CpIsWithinKnot(doc, kBodyStart + 3, kKnotTable, &range, false));
    EXPECT_EQ(range.firstCp, kBodyStart + 1);
    EXPECT_EQ(range.limitCp, kBodyStart + 8);
    EXPECT_FALSE(CpIsWithinKnot(doc, kBodyStart + 7, kKnotRow, &range, false));  // the table's end
    EXPECT_FALSE(CpIsWithinKnot(doc, kBodyStart + 8, kKnotTable, &range, false));
}

TEST_F(KnotTest, LimitsAndNextKnots)
{
    LogCapture capture;
    EXPECT_EQ(KnotLimitCp(doc, 0), kBodyStart);
    EXPECT_EQ(KnotLimitCp(doc, at(1)), at(14));
    EXPECT_EQ(KnotLimitCp(doc, at(3)), at(11));
    EXPECT_EQ(KnotLimitCp(doc, at(16)), at(17));
    // A middle kink has no limit to give, yet it is a kink, so nothing is logged. Plain text, as
    // at offset 0 below, is a wrong argument and is.
    EXPECT_EQ(KnotLimitCp(doc, at(7)), kNoCp);
    EXPECT_EQ(capture.assertions(), QStringList());
    EXPECT_EQ(KnotLimitCp(doc, at(0)), kNoCp);
    EXPECT_EQ(capture.assertions(), QStringList(QStringLiteral("Bad cp")));

    EXPECT_EQ(NextKnotCp(doc, at(0)), at(1));
    // The search starts after the given position and stops at the next start kink, even of a knot
    // nested in the current one.
    EXPECT_EQ(NextKnotCp(doc, at(2)), at(3));
    EXPECT_EQ(NextKnotCp(doc, at(4)), at(16));  // middle and end kinks do not count
    EXPECT_EQ(NextKnotCp(doc, at(17)), kNoCp);
}

TEST_F(KnotTest, OuterKnots)
{
    KnotInfo link;
    ASSERT_TRUE(FetchKnot(doc, at(3), &link, kKnotLink));
    KnotInfo outer;
    ASSERT_TRUE(FindOuterKnot(link, &outer));
    EXPECT_EQ(outer.kink.knotType, kKnotList);
    EXPECT_EQ(outer.firstCp, at(1));
    // The same record is passed as source and result, so the function must be done reading the one
    // before it writes the other.
    EXPECT_FALSE(FindOuterKnot(outer, &outer));  // the body is in no knot
    KnotInfo story;
    // Position 2 belongs to the chapter, and nothing encloses that.
    ASSERT_TRUE(FetchKnot(doc, 2, &story, kKnotAny));
    EXPECT_FALSE(FindOuterKnot(story, &outer));
}

TEST_F(KnotTest, ShownStretchesByKnotType)
{
    struct Case
    {
        int32_t offset;
        uint32_t knotType;
        bool shown;
        int32_t first;
        int32_t limit;
    };
    const DisplayOptions options = pane->displayOptions;
    // Of the link only the start kink is shown, 3 to 4; the rest, 4 to 11, is hidden as one
    // stretch. The list's two kinks are hidden one by one, while its contents are shown. Asked at
    // 5, that stretch is counted from the start kink, 1 to 13.
    for (const Case c : {Case{3, kKnotLink, true, 3, 4}, Case{7, kKnotLink, false, 4, 11},
                         Case{10, kKnotLink, false, 4, 11}, Case{1, kKnotList, false, 1, 2},
                         Case{13, kKnotList, false, 13, 14}, Case{5, kKnotList, true, 1, 13},
                         Case{16, kKnotCheckbox, true, 16, 17}}) {
        KnotInfo knot;
        ASSERT_TRUE(FetchKnot(doc, at(c.offset), &knot, c.knotType));
        DocRange stretch;
        EXPECT_EQ(ShouldShowKnot(knot, at(c.offset), options, &stretch), c.shown) << c.offset;
        EXPECT_EQ(stretch.firstCp, at(c.first)) << c.offset;
        EXPECT_EQ(stretch.limitCp, at(c.limit)) << c.offset;
    }
    KnotInfo chapter;
    ASSERT_TRUE(FetchKnot(doc, 0, &chapter, kKnotChapter));
    DocRange stretch;
    EXPECT_FALSE(ShouldShowKnot(chapter, 5, options, &stretch));
    // The chapter is hidden in one piece, right up to the body.
    EXPECT_EQ(stretch.limitCp, kBodyStart);
    DisplayOptions everything = options;
    everything.showEverything = 1;
    EXPECT_TRUE(ShouldShowKnot(chapter, 5, everything, &stretch));

    LogCapture capture;
    // The position must lie in the knot passed in. If not, the answer is false and an assertion is
    // logged.
    EXPECT_FALSE(ShouldShowKnot(chapter, at(0), options, &stretch));
    EXPECT_EQ(capture.assertions(), QStringList(QStringLiteral("cp not in knot")));
}

TEST_F(KnotTest, CaretsStopOnlyWhereTheyMayStand)
{
    struct Case
    {
        int32_t cp;
        bool forward;
        bool wrap;
        int32_t result;
    };
    // Moving back from the link's text ends at 2, before the whole link, although its start kink
    // at 3 is a stop when moving forward. Without wrapping, a backward move that runs out of
    // visible text answers 0; with it, the search goes on from the body's start.
    for (const Case c : {Case{at(2), true, false, at(2)},     // text of a list
                         Case{at(1), true, false, at(2)},     // a list's start kink is passed
                         Case{at(3), true, false, at(3)},     // a link's start kink is a stop
                         Case{at(8), true, false, at(11)},    // link text: past its end
                         Case{at(8), false, false, at(2)},    // link text: before the link
                         Case{at(16), true, false, at(16)},   // a check box is a stop
                         Case{0, true, false, kBodyStart},    // past the chapter
                         Case{13, false, false, 0},           // off the start
                         Case{13, false, true, kBodyStart}})  // wrapping
        EXPECT_EQ(_VisibleCpCore(doc, pane, c.cp, c.forward, c.wrap), c.result)
            << c.cp << (c.forward ? " forward" : " backward");
    pane->displayOptions.showEverything = 1;
    // With everything shown, a position inside the chapter is a stop of its own, so the caret need
    // not move.
    EXPECT_EQ(_VisibleCpCore(doc, pane, 13, false, false), 13);
}

// Text after the chapter with no kink before it is in no knot without a walk;
// text hidden there later, typed after, and shown again is seen at once.
TEST_F(KnotNestingTest, TextHiddenAfterTheChapterIsSeenByTheNextLookUp)
{
    LumaretDocPtr document = DocumentFromMarkup(u"abcdef\n");
    LumaretDoc *doc = document.get();
    Pane *pane = CurrentPane(doc);
    const int32_t b = kBodyStart;
    KnotInfo knot;
    // Looked up before anything is hidden, so an answer wrongly remembered from here would show in
    // the checks after the edit.
    EXPECT_EQ(_VisibleCpCore(doc, pane, b + 3, true, false), b + 3);
    EXPECT_FALSE(FetchKnot(doc, b + 3, &knot, kKnotAny));
    // The chapter's stories, behind a middle kink, stay hidden.
    EXPECT_EQ(_VisibleCpCore(doc, pane, 2, true, false), b);
    EXPECT_TRUE(FetchKnot(doc, 2, &knot, kKnotAny));

    // "ab" short{ "cd" } "ef" "x\n"
    DocRange hidden{doc, b + 2, b + 4};
    // The two new kinks widen the range from 2 to 4 into 2 to 6. The text then runs a 0, b 1,
    // start 2, c 3, d 4, end 5, e 6, f 7, and the x typed next lands at 8.
    ASSERT_TRUE(InsertKnotCore(&hidden, pane, kKnotShort, 0, 0, nullptr, 0, nullptr, true));
    ASSERT_EQ(hidden.firstCp, b + 2);
    ASSERT_EQ(hidden.limitCp, b + 6);
    SelectCpsCore(doc, pane, b + 8, b + 8, false, false, nullptr);
    const char16_t typed = u'x';
    ASSERT_TRUE(InsertTextOverSel(doc, pane, &typed, 1, 0, true));
    struct Case
    {
        int32_t cp;
        bool forward;
        int32_t result;
    };
    // From c the caret moves forward past the end kink to e at 6, and from d back over the start
    // kink to b at 1. The text on either side stays where it is.
    for (const Case c : {Case{b + 3, true, b + 6}, Case{b + 4, false, b + 1}, Case{b + 6, true, b + 6},
                         Case{b + 8, true, b + 8}, Case{b + 1, true, b + 1}})
        EXPECT_EQ(_VisibleCpCore(doc, pane, c.cp, c.forward, false), c.result) << c.cp - b;
    ASSERT_TRUE(FetchKnot(doc, b + 3, &knot, kKnotShort));

    // Takes away the two kinks but keeps the text between them, which leaves eight characters with
    // the x and the line feed.
    DeleteKnot(&knot);
    EXPECT_EQ(RawTextString(doc, b, b + 8), QStringLiteral("abcdefx\n"));
    // Each position must be a stop and in no knot again, including those that were hidden a moment
    // ago.
    for (int32_t cp = b; cp < b + 8; ++cp) {
        EXPECT_EQ(_VisibleCpCore(doc, pane, cp, true, false), cp) << cp - b;
        EXPECT_FALSE(FetchKnot(doc, cp, &knot, kKnotAny)) << cp - b;
    }
}

TEST_F(KnotNestingTest, ParagraphsStartAfterTheirOpeningKinks)
{
    // Offsets: list 0, table 1, row 2, a 3, line feed 4, the three ends 5 to 7, line feed 8,
    // bookmark 9 to 13, line feed 14, note 15 to 19, line feed 20.
    LumaretDocPtr document = DocumentFromMarkup(u"[list][table][row]a\n[/row][/table][/list]\n"
                                                u"[bookmark]b|c[/bookmark]\n[note]n|o[/note]\n");
    LumaretDoc *doc = document.get();
    Pane *pane = CurrentPane(doc);
    struct Case
    {
        int32_t paneContents;
        int32_t cp;
        int32_t result;
    };
    const int32_t b = kBodyStart;
    // With contents 1 the bookmark's start kink is itself a stop at 9, while the note's is passed
    // to reach n at 16. With 0 both knots are skipped whole, to the line feeds at 14 and 20. A
    // position in the chapter moves on to the first visible character of the body.
    for (const Case c : {Case{1, 0, b + 3}, Case{1, b, b + 3}, Case{1, b + 1, b + 3},
                         Case{1, b + 9, b + 9}, Case{0, b + 9, b + 14}, Case{1, b + 15, b + 16},
                         Case{0, b + 15, b + 20}, Case{1, b + 3, b + 3}}) {
        pane->displayOptions.paneContents = c.paneContents;
        EXPECT_EQ(FirstVisibleCpInPara(doc, pane, c.cp), c.result)
            << c.paneContents << " " << c.cp;
    }
}

// A row from a file or the clipboard may have more kinks than a knot record
// holds: it is taken as broken, and nothing is written past the record.
TEST_F(KnotNestingTest, KnotsWithTooManyKinksAreNotFound)
{
    // The largest number that fits, the first that does not, and one well beyond it.
    for (const uint32_t kinks : {uint32_t(kMaxKinks), uint32_t(kMaxKinks) + 1, uint32_t(kMaxKinks) + 5}) {
        // table{ row{ "a" | "a" | ... } } "\n"
        std::u16string body = u"TR";
        std::vector<TestKink> marks = {{0, kKnotTable, kKinkStart}, {1, kKnotRow, kKinkStart}};
        // Starts at 1 because the row's start kink is already in the list. Each pass adds a letter
        // and a kink, so for two kinks the body becomes "TRaK" with the end kink at 3.
        for (uint32_t k = 1; k < kinks; ++k) {
            body += u"aK";
            marks.push_back({int32_t(body.size()) - 1, kKnotRow, k + 1 == kinks ? kKinkEnd : kKinkMiddle});
        }
        body += u"E\n";
        marks.push_back({int32_t(body.size()) - 2, kKnotTable, kKinkEnd});
        LumaretDocPtr document = DocumentWithBody(body, marks);
        LumaretDoc *doc = document.get();
        const bool fits = kinks <= uint32_t(kMaxKinks);
        // Covers each position of the row and leaves out the table's own kinks, the first
        // character and the last but one.
        for (int32_t offset = 1; offset < int32_t(body.size()) - 2; ++offset) {
            KnotInfo knot;
            const bool found = FetchKnot(doc, kBodyStart + offset, &knot, kKnotAny)
                               && knot.kink.knotType == kKnotRow;
            EXPECT_EQ(found, fits) << kinks << " kinks, at " << offset;
            if (found) {
                EXPECT_EQ(knot.kinkCount, kinks);
            }
        }
        KnotInfo table;
        // A broken row must not spoil the look-up of the table around it.
        EXPECT_TRUE(FetchKnot(doc, kBodyStart, &table, kKnotTable)) << kinks;
    }
}
