/*
 * Checks how selections are made, adjusted, walked, collapsed and drawn in a document's current
 * pane. A test builds a small body whose capital letters sit at the offsets of its kinks, then
 * selects through SelectCpsCore or writes the SelectState fields directly, runs one operation and
 * reads the state back as offsets from the body start. Going through SelectCpsCore exercises its
 * adjustments, while writing the fields sets up states, such as a cell block, that the call would
 * adjust or reset. The pane's SelectState is shared by the steps of a test, so later steps depend
 * on what earlier ones left there.
 */
#include "EngineTest.h"
#include "LogCapture.h"
#include "TestDocuments.h"
#include "panes/display.h"
#include "panes/safeMove.h"
#include "panes/select.h"
#include "edit/selectionEnum.h"
#include "panes/selectionShow.h"

#include <utility>
#include <vector>

namespace SelectTests {

namespace {

int g_window;  // stands in for the window of a shown document

// Offsets count UTF-16 units from the body start, so a surrogate pair takes two and a kink takes
// one. An index into a test's body string is therefore the offset to pass here.
int32_t at(int32_t offset)
{
    return kBodyStart + offset;
}

// A document whose pane shows the main text, as a note's view does.
LumaretDocPtr MainText(const std::u16string &body, const std::vector<TestKink> &kinks)
{
    LumaretDocPtr document = DocumentWithBody(body, kinks);
    CurrentPane(document.get())->displayOptions.paneContents = 1;
    return document;
}

// The inverse of at() for both ends of the current pane's selection, so that expectations can be
// written in the same offsets as the body strings.
std::pair<int32_t, int32_t> Selected(LumaretDoc *document)
{
    const SelectState &selection = CurrentPane(document)->selectState;
    return {selection.firstCp - kBodyStart, selection.limitCp - kBodyStart};
}

} // namespace

using SelectTest = EngineTest;

// Body: "a", a surrogate pair 1-2, "b\n", a list 5 { "cd\nef" } end 11, "gh\n"; 15 units.
TEST_F(SelectTest, SelectingKeepsTheSelectionWhereTheCaretMayRest)
{
    // The units are "a" 0, the pair 1-2, "b" 3, a mark 4, the list's start kink 5, "cd" 6-7, a
    // mark 8, "ef" 9-10, the end kink 11, "gh" 12-13 and the last mark 14. Selecting 6 to 11
    // covers all the contents between the kinks, so it widens to 5 to 12 and takes both kinks; 6
    // to 10 leaves "f" out and stays as it is.
    LumaretDocPtr document = MainText(u"a\U0001F600b\nLcd\nefEgh\n",
                                              {{5, kKnotList, kKinkStart}, {11, kKnotList, kKinkEnd}});
    LumaretDoc *doc = document.get();
    struct Case
    {
        const char *what;
        int32_t first, limit;
        int32_t wantFirst, wantLimit;
    };
    const Case cases[] = {
        {"a range ending inside a surrogate pair takes all of it", 0, 2, 0, 3},
        {"one starting inside it starts before it", 2, 4, 1, 4},
        {"a list's contents take the whole list", 6, 11, 5, 12},
        {"up to the list's limit as well", 6, 12, 5, 12},
        {"part of a list stays", 6, 10, 6, 10},
        {"a limit past the end stops at the user's text", 13, 1000, 13, 15},
        {"a first cp past the end becomes the last", 1000, 1000, 14, 14},
        {"an inverted range becomes an insertion point", 4, 2, 4, 4},
    };
    for (const Case &c : cases) {
        // The host's count runs on across the cases, so it is sampled before each one. Each call
        // must notify exactly once, also when the range it was given had to be adjusted.
        const int before = host.selectionChanges;
        SelectCpsCore(doc, CurrentPane(doc), at(c.first), at(c.limit), false, false);
        EXPECT_EQ(Selected(doc), std::make_pair(c.wantFirst, c.wantLimit)) << c.what;
        EXPECT_EQ(host.selectionChanges, before + 1) << c.what;
    }

    // A plain selection also resets what a cell selection uses: units goes to 0 and the first
    // column to kNoIndex. Code that wants a cell block must set those fields after this call, not
    // before it.
    SelectCpsCore(doc, CurrentPane(doc), at(3), at(3), true, true);
    const Pane *pane = CurrentPane(doc);
    const SelectState &selection = pane->selectState;
    EXPECT_EQ(selection.endOfLine, 1);
    EXPECT_EQ(selection.endIsActive, 23);
    EXPECT_EQ(selection.units, 0);
    EXPECT_EQ(selection.firstColumnIndex, kNoIndex);
    EXPECT_EQ(selection.x, -1.0f);
    // Selecting a range leaves the last insertion point where the caret was, at 3, and does not
    // move it to either end of the range.
    SelectCpsCore(doc, CurrentPane(doc), at(6), at(8), false, false);
    EXPECT_EQ(pane->lastInsertionPoint, at(3));
}

TEST_F(SelectTest, ALineEditorSelectionLeavesTheLastUnit)
{
    LumaretDocPtr document = MainText(u"abc\n", {});
    LumaretDoc *doc = document.get();
    doc->lineEditor = 1;
    // The limit asked for is the full user length, which a document without lineEditor set may
    // select up to; here it comes back one unit short.
    SelectCpsCore(doc, CurrentPane(doc), at(1), doc->userLength, false, false);
    EXPECT_EQ(CurrentPane(doc)->selectState.limitCp, doc->userLength - 1);
}

// Body: "ab", a link 2 { "url" | "tx" } end 9, "c\n".
TEST_F(SelectTest, ASelectionLimitNeverFollowsHiddenText)
{
    LumaretDocPtr document = MainText(u"abSurlMtxEc\n", {{2, kKnotLink, kKinkStart},
                                                                  {6, kKnotLink, kKinkMiddle},
                                                                  {9, kKnotLink, kKinkEnd}});
    LumaretDoc *doc = document.get();
    // The unit before 5 belongs to the hidden address, so the limit falls back to 2, just after
    // "b". A limit of 10, just past the link's end kink, stands and takes the whole link.
    SelectCpsCore(doc, CurrentPane(doc), at(0), at(5), false, false);
    EXPECT_EQ(Selected(doc), std::make_pair(0, 2));
    SelectCpsCore(doc, CurrentPane(doc), at(0), at(10), false, false);
    EXPECT_EQ(Selected(doc), std::make_pair(0, 10));
    // An insertion point goes the other way from a range's limit: from 4 it moves forward to 10,
    // past the link's visible "tx" as well as its address.
    SelectCpsCore(doc, CurrentPane(doc), at(4), at(4), false, false);  // into the link's hidden address
    EXPECT_EQ(Selected(doc), std::make_pair(10, 10));
}

// Body: "ab", a link 2 { "url" | "tx" } end 9, "c\n\nd", a surrogate pair 14-15, "\n";
// a bookmark 18 { "g" | "t" } end 22, "b\n".
TEST_F(SelectTest, SafeMovesStopWhereTheCaretMayRest)
{
    LumaretDocPtr document = MainText(u"abSurlMtxEc\n\nd\U0001F600\nxSgMtEb\n",
                                              {{2, kKnotLink, kKinkStart},
                                               {6, kKnotLink, kKinkMiddle},
                                               {9, kKnotLink, kKinkEnd},
                                               {18, kKnotBookmark, kKinkStart},
                                               {20, kKnotBookmark, kKinkMiddle},
                                               {22, kKnotBookmark, kKinkEnd}});
    LumaretDoc *doc = document.get();
    struct Case
    {
        const char *what;
        int32_t cp;
        uint32_t flags;
        int32_t want;
    };
    // Without kMoveCrossMarks a forward move skips paragraph marks: from 11 it passes the marks at
    // 11 and 12 and stops at "d", 13. That is why the surrogate case sets the flag, since its
    // target 16 is itself a mark. Going backward, 12 stays because that mark is the only unit of
    // its paragraph. With kMoveIsLimit the unit before the cp decides: 11 follows the visible "c"
    // and stands, while 5 follows hidden text and moves to 10.
    const Case cases[] = {
        {"forward over paragraph marks", 11, 0, 13},
        {"backward off a mark", 11, kMoveBackward, 10},
        {"backward to an empty paragraph's start", 12, kMoveBackward, 12},
        {"marks may be crossed freely", 11, kMoveCrossMarks, 11},
        {"forward past a link's hidden text", 4, 0, 10},
        {"backward before the link", 4, kMoveBackward, 1},
        {"forward off a surrogate pair's second half", 15, kMoveCrossMarks, 16},
        {"backward onto its first half", 15, kMoveBackward, 14},
        {"a limit after visible text stands", 11, kMoveIsLimit | kMoveCrossMarks, 11},
        {"a limit after hidden text moves on", 5, kMoveIsLimit, 10},
        {"a limit inside a bookmark goes past it", 19, kMoveIsLimit, 23},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SafeMoveCp(doc, CurrentPane(doc), at(c.cp), kNoCp, c.flags) - kBodyStart, c.want) << c.what;
}

TEST_F(SelectTest, MovingBackOntoAListStartStaysInsideTheList)
{
    // "a\n", a list 2 { "b\n" } end 5, "c\n"
    LumaretDocPtr document = MainText(u"a\nLb\nEc\n", {{2, kKnotList, kKinkStart},
                                                                {5, kKnotList, kKinkEnd}});
    LumaretDoc *doc = document.get();
    // The fourth argument changes the result of the same backward move from the list's start kink.
    // With 5, the list's end, the move settles on "b" at 3, inside the list; with kNoCp it leaves
    // the list and passes the mark at 1 to reach "a" at 0.
    EXPECT_EQ(SafeMoveCp(doc, CurrentPane(doc), at(2), at(5), kMoveBackward), at(3));
    EXPECT_EQ(SafeMoveCp(doc, CurrentPane(doc), at(2), kNoCp, kMoveBackward), at(0));
}

// Body: "a", a bookmark 1 { "g" | "t" } end 5, "b\n".
TEST_F(SelectTest, BookmarkSelectionsHoldWholeBookmarks)
{
    LumaretDocPtr document = MainText(u"aSgMtEb\n", {{1, kKnotBookmark, kKinkStart},
                                                             {3, kKnotBookmark, kKinkMiddle},
                                                             {5, kKnotBookmark, kKinkEnd}});
    LumaretDoc *doc = document.get();
    struct Case
    {
        int32_t first, limit;
        int32_t wantFirst, wantLimit;
    };
    // An end that falls inside the bookmark, whose kinks are at 1 and 5, moves out to its edge at
    // 1 or 6, while an end outside stays. The caret at 4 has both ends inside, so it grows into
    // the range 1 to 6. The range 6 to 7 starts just past the end kink and is left alone.
    for (const Case c : {Case{0, 3, 0, 6}, Case{2, 7, 1, 7}, Case{4, 4, 1, 6}, Case{6, 7, 6, 7},
                         Case{0, 2, 0, 6}}) {
        // The function works on the selection it is handed, so a local one is enough and the
        // pane's own selection stays untouched.
        SelectState selection{};
        selection.firstCp = at(c.first);
        selection.limitCp = at(c.limit);
        _FixBookmarkSelection(doc, &selection, kKnotBookmark);
        EXPECT_EQ(selection.firstCp - kBodyStart, c.wantFirst) << c.first << " " << c.limit;
        EXPECT_EQ(selection.limitCp - kBodyStart, c.wantLimit) << c.first << " " << c.limit;
    }
}

TEST_F(SelectTest, APictureSelectionIsExactlyOnePictureKink)
{
    LumaretDocPtr document = MainText(u"aPb\n", {{1, kKnotPicture, kKinkSingle}});
    LumaretDoc *doc = document.get();
    // Starting from 99 shows that the call wrote the index, since the expected value is 0.
    uint32_t index = 99;
    SelectState &selection = CurrentPane(doc)->selectState;
    selection.firstCp = at(1);
    selection.limitCp = at(2);
    EXPECT_TRUE(IsSelectionPicture(doc, CurrentPane(doc), &index));
    EXPECT_EQ(index, 0u);
    EXPECT_TRUE(IsSelectionPicture(doc, CurrentPane(doc), nullptr));
    // One unit too many, 1 to 3, is no longer a picture selection, and neither is a single unit
    // that holds ordinary text, 0 to 1.
    selection.limitCp = at(3);
    EXPECT_FALSE(IsSelectionPicture(doc, CurrentPane(doc), nullptr));
    selection.firstCp = at(0);
    selection.limitCp = at(1);
    EXPECT_FALSE(IsSelectionPicture(doc, CurrentPane(doc), nullptr));
}

// A selection dragged around a word anchor [10, 15) keeps the anchor word.
TEST(ChangeTextSelection, TheAnchorUnitStaysSelected)
{
    struct Step
    {
        int32_t cp;
        int32_t anchor, first, limit;
    };
    const Step steps[] = {
        {20, 10, 10, 20},  // forward from the anchor
        {5, 15, 5, 15},    // back over it: the anchor moves to the unit's limit
        {25, 10, 10, 25},  // forward again: the unit's start
        {10, 10, 10, 10},
    };
    // The three values carry over from step to step, as they would during one drag, so the order
    // of the steps matters. After 20 the anchor is 10; going back to 5 moves it to 15, which keeps
    // [10, 15) inside 5 to 15; 25 must then bring it back to 10. The last step lands on the anchor
    // itself and leaves an empty range, for which the call returns false.
    int32_t anchor = 10;
    int32_t first = 10;
    int32_t limit = 15;
    for (const Step &s : steps) {
        EXPECT_EQ(ChangeTextSelection(nullptr, nullptr, s.cp, &anchor, &first, &limit, 10, 15), s.limit > s.first);
        EXPECT_EQ(anchor, s.anchor) << s.cp;
        EXPECT_EQ(first, s.first) << s.cp;
        EXPECT_EQ(limit, s.limit) << s.cp;
    }
}

// Body: a table 0 of two rows { "a" | "b" | "c" } 1-7 and { "d" | "e" | "f" } 8-14, end 15, "\n".
class SelectionEnumTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // The cells' letters are at 2, 4 and 6 in the first row and at 9, 11 and 13 in the second.
        // Offsets 7 and 8 are the first row's end kink and the second row's start kink, and 16 is
        // the mark after the table.
        document = MainText(u"TRaMbMcERdMeMfEE\n",
                                    {{0, kKnotTable, kKinkStart}, {1, kKnotRow, kKinkStart},
                                     {3, kKnotRow, kKinkMiddle},  {5, kKnotRow, kKinkMiddle},
                                     {7, kKnotRow, kKinkEnd},     {8, kKnotRow, kKinkStart},
                                     {10, kKnotRow, kKinkMiddle}, {12, kKnotRow, kKinkMiddle},
                                     {14, kKnotRow, kKinkEnd},    {15, kKnotTable, kKinkEnd}});
        doc = document.get();
    }

    // Collects the start of each range the enumeration yields, in the order it yields them. Each
    // cell holds a single letter, so a range longer or shorter than one unit means that a kink was
    // taken in or a cell missed.
    std::vector<int32_t> Walk(bool forward)
    {
        std::vector<int32_t> starts;
        SelectionEnum walk;
        InitSelectionEnum(doc, CurrentPane(doc), &walk, forward);
        while (NextSelectionRange(&walk)) {
            EXPECT_EQ(walk.range.limitCp, walk.range.firstCp + 1);
            starts.push_back(walk.range.firstCp - kBodyStart);
        }
        return starts;
    }

    // Writes a cell block over both rows straight into the pane's selection. A nonzero units makes
    // the columns count, and limitColumn is exclusive: columns 1 to 3 select "b" and "c" in the
    // first row.
    void SelectCells(uint32_t firstColumn, uint32_t limitColumn)
    {
        SelectState &selection = CurrentPane(doc)->selectState;
        selection.firstCp = at(2);
        selection.limitCp = at(16);
        selection.units = 1;
        selection.firstColumnIndex = firstColumn;
        selection.limitColumnIndex = limitColumn;
    }

    LumaretDocPtr document;
    LumaretDoc *doc = nullptr;
};

TEST_F(SelectionEnumTest, ACellBlockYieldsEachCellRowByRow)
{
    SelectCells(0, 3);
    EXPECT_EQ(Walk(true), (std::vector<int32_t>{2, 4, 6, 9, 11, 13}));
    EXPECT_EQ(Walk(false), (std::vector<int32_t>{13, 11, 9, 6, 4, 2}));
    SelectCells(1, 3);
    EXPECT_EQ(Walk(true), (std::vector<int32_t>{4, 6, 11, 13}));
    // A column range beyond the row's three cells yields nothing, and the walk still ends.
    SelectCells(4, 5);  // no such column
    EXPECT_EQ(Walk(true), std::vector<int32_t>{});
}

TEST_F(SelectionEnumTest, ACellBlockWalkStopsAtTheEdgesOfItsRows)
{
    struct Case
    {
        const char *what;
        int32_t first;
        int32_t limit;
        std::vector<int32_t> forward;
        std::vector<int32_t> backward;
    };
    // The ends may lie on kinks as well as in cells. A limit of 8 stops before the second row's
    // start kink, so only the first row is yielded, and a first cp of 8 starts with that kink and
    // yields only the second row.
    const Case cases[] = {
        {"from the table's start kink to past its end", 0, 16, {2, 4, 6, 9, 11, 13}, {13, 11, 9, 6, 4, 2}},
        {"the second row from its start kink", 8, 16, {9, 11, 13}, {13, 11, 9}},
        {"the first row up to the second row's start", 2, 8, {2, 4, 6}, {6, 4, 2}},
        {"the last row up to the table's end kink", 9, 15, {9, 11, 13}, {13, 11, 9}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SelectCells(0, 3);
        SelectState &selection = CurrentPane(doc)->selectState;
        selection.firstCp = at(c.first);
        selection.limitCp = at(c.limit);
        EXPECT_EQ(Walk(true), c.forward);
        EXPECT_EQ(Walk(false), c.backward);
    }
}

TEST_F(SelectionEnumTest, APlainRangeIsYieldedOnce)
{
    SelectCells(0, 3);
    SelectState &selection = CurrentPane(doc)->selectState;
    selection.units = 0;  // the columns count only for a cell selection
    for (bool forward : {true, false}) {
        SelectionEnum walk;
        InitSelectionEnum(doc, CurrentPane(doc), &walk, forward);
        ASSERT_TRUE(NextSelectionRange(&walk));
        EXPECT_EQ(walk.range.firstCp, at(2));
        EXPECT_EQ(walk.range.limitCp, at(16));
        EXPECT_FALSE(NextSelectionRange(&walk));
    }
    // Any earlier walks ran before the capture exists, so the single expected assertion comes from
    // this InitSelectionEnum call, which rejects a selection that has a frame index set.
    selection.frameIndex = 0;
    LogCapture capture;
    SelectionEnum walk;
    InitSelectionEnum(doc, CurrentPane(doc), &walk, true);
    EXPECT_EQ(capture.assertions(), QStringList(QStringLiteral("Frame selection not valid")));
}

TEST_F(SelectionEnumTest, ACellBlockCollapsesToAnInsertionPoint)
{
    struct Case
    {
        uint32_t firstColumn;
        uint32_t limitColumn;
        bool toStart;
        int32_t caret;
    };
    // The caret lands by the block's first row, although the block spans both. For columns 0 to 2
    // the next cell is "c" at 6. For columns 1 to 3 the row has no further cell, so the caret
    // passes the kinks at 7 and 8 and comes to rest on "d" at 9.
    const Case cases[] = {
        {1, 3, true, 4},   // the first selected column's cell
        {0, 2, false, 6},  // the cell after the last selected column
        {1, 3, false, 9},  // after the row's last column: past the row's end
    };
    for (const Case &c : cases) {
        SelectCells(c.firstColumn, c.limitColumn);
        CollapseColumnSelection(doc, CurrentPane(doc), c.toStart);
        const SelectState &selection = CurrentPane(doc)->selectState;
        EXPECT_EQ(Selected(doc), std::make_pair(c.caret, c.caret))
            << c.firstColumn << "-" << c.limitColumn << (c.toStart ? " to start" : " to end");
        EXPECT_FALSE(IsColumnSelection(selection));
    }

    SelectCells(0, 3);
    // Without cell units the call leaves the range as it was, even though the column indexes are
    // still set.
    CurrentPane(doc)->selectState.units = 0;  // a plain range
    CollapseColumnSelection(doc, CurrentPane(doc), true);
    EXPECT_EQ(Selected(doc), std::make_pair(2, 16));
}

// The drawn state of the selection changes only in a shown document with a layout.
TEST_F(SelectTest, TheDrawnStateFollowsShowingAndHiding)
{
    LumaretDocPtr document = MainText(u"abc\n", {});
    LumaretDoc *doc = document.get();
    Pane *pane = CurrentPane(doc);
    SelectState &selection = pane->selectState;
    SelectCpsCore(doc, pane, at(1), at(1), false, false);
    TurnOnSel(doc, pane);
    EXPECT_EQ(selection.on, 0) << "not shown";

    // Both conditions are needed before the drawn state may change: a window that is not null and
    // a pane marked ready.
    doc->window = &g_window;
    pane->paneReady = 1;
    using Operation = void (*)(LumaretDoc *, Pane *);
    struct Case
    {
        const char *what;
        int32_t limit;
        Operation operation;
        uint8_t on;
        uint8_t want;
    };
    // The first cp is always 1, so a limit of 1 makes a caret and a limit of 2 a range. The two
    // differ under InvalidateSel: a caret is turned off, while a range stays on.
    const Case cases[] = {
        {"a hidden caret is shown", 1, TurnOnSel, 0, 1},
        {"a shown caret stays", 1, TurnOnSel, 1, 1},
        {"the blink hides it", 1, ToggleSel, 1, 0},
        {"and shows it", 1, ToggleSel, 0, 1},
        {"turned off", 1, TurnOffSel, 1, 0},
        {"invalidating a caret hides it", 1, InvalidateSel, 1, 0},
        {"a range is shown", 2, TurnOnSel, 0, 1},
        {"and turned off", 2, TurnOffSel, 1, 0},
        {"invalidating a range keeps its highlight", 2, InvalidateSel, 1, 1},
    };
    for (const Case &c : cases) {
        selection.firstCp = at(1);
        selection.limitCp = at(c.limit);
        // The state is set by hand before each operation, so no case depends on the result of the
        // one before.
        selection.on = c.on;
        c.operation(doc, pane);
        EXPECT_EQ(selection.on, c.want) << c.what;
    }
    // ToggleSel turned a hidden caret on in the cases above; while the document is undoing it must
    // leave it off. The limit is set back to 1 because the last case left a range.
    doc->undoing = 1;
    selection.limitCp = at(1);
    selection.on = 0;
    ToggleSel(doc, pane);
    EXPECT_EQ(selection.on, 0) << "undoing";
    doc->undoing = 0;
    doc->window = nullptr;
}

// Panes of every contents kind select without complaint, and each selection
// starts the paragraph cache afresh.
TEST_F(SelectTest, SelectingInAnyPaneEmptiesOnlyTheParagraphCache)
{
    for (const int32_t contents : {0, 1, 2, 3, 4}) {
        // Built without MainText, which would set the contents kind to 1 before the loop sets its
        // own.
        LumaretDocPtr document = DocumentWithBody(u"ab\ncd\n", {});
        LumaretDoc *doc = document.get();
        Pane *pane = CurrentPane(doc);
        pane->displayOptions.paneContents = contents;
        // Filled by hand with the first paragraph, "ab" and its mark, so that finding kNoCp at
        // both ends afterwards shows the selection emptied the cache.
        pane->paraCacheStart = at(0);
        pane->paraCacheLimit = at(3);
        LogCapture capture;
        SelectCpsCore(doc, CurrentPane(doc), at(1), at(4), false, false);
        EXPECT_TRUE(capture.assertions().isEmpty()) << contents;
        EXPECT_EQ(pane->paraCacheStart, kNoCp) << contents;
        EXPECT_EQ(pane->paraCacheLimit, kNoCp) << contents;
        EXPECT_EQ(pane->displayOptions.paneContents, contents);
        EXPECT_EQ(Selected(doc), std::make_pair(1, 4)) << contents;
    }
}

} // namespace SelectTests
