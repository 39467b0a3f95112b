#include "EngineTest.h"
#include "TestDocuments.h"
#include "panes/display.h"
#include "edit/editRange.h"
#include "panes/select.h"

using ExpandDocRangeTest = EngineTest;

// Body offsets: "ab\n" 0-2, list start 3, "cd\nef\n" 4-9, list end 10, "\n" 11,
// table 12, row 13, "x" 14, row middle 15, "y" 16, row end 17, table end 18,
// "g\uD83D\uDE00h\n" 19-23.
TEST_F(ExpandDocRangeTest, ExpandDocRangeWidensToWholeUnits)
{
    LumaretDocPtr document = DocumentFromMarkup(u"ab\n[list]cd\nef\n[/list]\n"
                                                u"[table][row]x|y[/row][/table]g\xD83D\xDE00h\n");
    LumaretDoc *doc = document.get();
    struct Case
    {
        uint32_t unit;
        int32_t first, limit;
        int32_t wantFirst, wantLimit;
    };
    const Case cases[] = {
        {kExpandWords, 1, 1, 0, 2},              // an insertion point takes its word
        {kExpandWords, 0, 5, 0, 6},              // from word to word, across the list's start
        {kExpandWords, 2, 2, 2, 2},              // at the paragraph mark: never past it
        {kExpandParagraphs, 1, 1, 0, 3},         // an insertion point takes its paragraph
        {kExpandParagraphs, 1, 5, 0, 7},
        {kExpandParagraphs, 8, 11, 7, 10},       // cut before the list's end kink
        {kExpandParagraphs, 0, 0, 0, 3},         // never before the first body cp
        {kExpandParagraphs, 19, 20, 19, 24},
        {kExpandTables, 14, 16, 12, 19},
        {kExpandTables, 1, 2, 1, 2},             // no table: unchanged
        {kExpandLists, 5, 6, 3, 11},
        {kExpandNone, 5, 6, 5, 6},
        {kExpandSurrogates, 21, 21, 20, 22},
        {kExpandSurrogates, 20, 21, 20, 22},
        {kExpandSurrogates, 19, 20, 19, 20},
    };
    for (const Case &c : cases) {
        DocRange range{doc, kBodyStart + c.first, kBodyStart + c.limit};
        ExpandDocRange(&range, CurrentPane(range.lumaretDoc), c.unit);
        EXPECT_EQ(range.firstCp - kBodyStart, c.wantFirst) << c.unit << " " << c.first << " " << c.limit;
        EXPECT_EQ(range.limitCp - kBodyStart, c.wantLimit) << c.unit << " " << c.first << " " << c.limit;
    }

    DocRange whole{doc, kBodyStart + 1, kBodyStart + 2};
    ExpandDocRange(&whole, CurrentPane(whole.lumaretDoc), kExpandChapters);
    EXPECT_EQ(whole.limitCp, doc->documentLength);

    doc->importing = 1;
    DocRange untouched{doc, kBodyStart + 1, kBodyStart + 1};
    ExpandDocRange(&untouched, CurrentPane(untouched.lumaretDoc), kExpandParagraphs);
    EXPECT_EQ(untouched.firstCp, kBodyStart + 1);
    EXPECT_EQ(untouched.limitCp, kBodyStart + 1);
}

// Body: "a", a bookmark at 1 (middle 4, end 7), "b", a link at 9 (middle 11,
// end 13), "\n", a table 15 with a row 16 (middle 18, end 20), table end 21.
TEST_F(ExpandDocRangeTest, AdjustRangeForPasteLeavesKnotsThatTakeNoText)
{
    LumaretDocPtr document = DocumentFromMarkup(u"a[bookmark]gd|tx[/bookmark]b[link]u|t[/link]\n"
                                                u"[table][row]x|y[/row][/table]\n");
    LumaretDoc *doc = document.get();
    struct Case
    {
        int32_t first, limit;
        int32_t wantFirst, wantLimit;
        bool collapsed;
    };
    const Case cases[] = {
        {3, 3, 1, 1, true},     // in the bookmark's name: before it
        {5, 6, 8, 8, true},     // in its text: after it
        {12, 13, 9, 14, false}, // a link is taken whole
        {12, 12, 14, 14, true}, // an insertion point leaves it
        {0, 1, 0, 1, false},
        {17, 17, 17, 17, false}, // a cell takes text
        {19, 20, 19, 20, false},
        {16, 16, 17, 17, false}, // on a row's start kink: into its first cell
        {15, 15, 22, 22, true},  // on the table's own kinks: after it
        {21, 21, 22, 22, true},
    };
    CurrentPane(doc)->displayOptions.paneContents = 1;  // a note's main text, which shows bookmarks
    for (const Case &c : cases) {
        SelectCpsCore(doc, CurrentPane(doc), kBodyStart, kBodyStart + 1, false, false);
        DocRange range{doc, kBodyStart + c.first, kBodyStart + c.limit};
        AdjustRangeForPaste(&range, CurrentPane(range.lumaretDoc));
        EXPECT_EQ(range.firstCp - kBodyStart, c.wantFirst) << c.first;
        EXPECT_EQ(range.limitCp - kBodyStart, c.wantLimit) << c.first;
        // A collapsed destination becomes the selection.
        const SelectState &selection = CurrentPane(doc)->selectState;
        EXPECT_EQ(selection.firstCp - kBodyStart, c.collapsed ? c.wantFirst : 0) << c.first;
        EXPECT_EQ(selection.limitCp - kBodyStart, c.collapsed ? c.wantLimit : 1) << c.first;
    }
}
