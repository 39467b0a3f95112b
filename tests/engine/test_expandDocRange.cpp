/*
 * Widens ranges of one fixed body with ExpandDocRange and compares both ends with the cps wanted
 * for each unit. The cases hold offsets from kBodyStart; two last checks cover the unit for
 * chapters and a document that is being imported.
 */
#include "EngineTest.h"
#include "TestDocuments.h"
#include "editRange.h"

// Body offsets: "ab\n" 0-2, list start 3, "cd\nef\n" 4-9, list end 10, "\n" 11,
// table 12, row 13, "x" 14, row middle 15, "y" 16, row end 17, table end 18,
// "g\uD83D\uDE00h\n" 19-23.
TEST_F(EngineTest, ExpandDocRangeWidensToWholeUnits)
{
    LumaretDocPtr document = DocumentWithBody(u"ab\nLcd\nef\nE\nTRxMyEEg\xD83D\xDE00h\n",
                                              {{3, kKnotList, kKinkStart},
                                               {10, kKnotList, kKinkEnd},
                                               {12, kKnotTable, kKinkStart},
                                               {13, kKnotRow, kKinkStart},
                                               {15, kKnotRow, kKinkMiddle},
                                               {17, kKnotRow, kKinkEnd},
                                               {18, kKnotTable, kKinkEnd}});
    LumaretDoc *doc = document.get();
    struct Case
    {
        uint32_t unit;
        int32_t first, limit;
        int32_t wantFirst, wantLimit;
    };
    // In the second case the limit is 5, so the last cp covered is 4, in "cd\n", and the range
    // ends after that mark, at 7. The surrogate pair takes 20 and 21: a limit or an insertion
    // point at 21 splits it, while 19 to 20 ends just before it.
    const Case cases[] = {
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
        ExpandDocRange(&range, c.unit);
        EXPECT_EQ(range.firstCp - kBodyStart, c.wantFirst) << c.unit << " " << c.first << " " << c.limit;
        EXPECT_EQ(range.limitCp - kBodyStart, c.wantLimit) << c.unit << " " << c.first << " " << c.limit;
    }

    DocRange whole{doc, kBodyStart + 1, kBodyStart + 2};
    ExpandDocRange(&whole, kExpandChapters);
    EXPECT_EQ(whole.limitCp, doc->documentLength);

    doc->importing = 1;
    // The same insertion point grew to 0 to 3 in the first case; with importing set it must stay
    // put.
    DocRange untouched{doc, kBodyStart + 1, kBodyStart + 1};
    ExpandDocRange(&untouched, kExpandParagraphs);
    EXPECT_EQ(untouched.firstCp, kBodyStart + 1);
    EXPECT_EQ(untouched.limitCp, kBodyStart + 1);
}
