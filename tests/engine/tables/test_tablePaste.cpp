/*
 * Pastes small clip tables into the table of a note through _PasteTable and compares the outcome
 * with an expected outline, selection or saved state. The fixture builds the destination,
 * makeClip() builds the source, and paste() selects the target range before handing both over.
 * Positions are written relative to the table's start kink and become document positions by adding
 * the member table. In the outlines, braces enclose a table, brackets a row, a bar parts two cells
 * and a slash stands for a paragraph mark. Tests that paste in a loop call makeDocument() first,
 * since a paste changes the document.
 */
#include "LogCapture.h"
#include "TableDocuments.h"
#include "UndoEditTest.h"
#include "clip/clipDocument.h"
#include "edit/editChange.h"
#include "panes/display.h"
#include "host/engineState.h"
#include "knots/knot.h"
#include "tables/tablePaste.h"
#include "tables/tablePiece.h"

#include <string>
#include <vector>

using Rows = std::vector<std::vector<std::u16string>>;

// A note in a window: "a\n", a table of two rows of three cells, "z\n".
// Relative to the table's start kink: the first row's cells "p\n", "q\n",
// "r\n" after the kinks at 1, 4, 7; the second row at 11 with "s\n", "t\n",
// "u\n" after the kinks at 11, 14, 17; the table's end kink at 21.
class TablePasteTest : public UndoEditTest
{
protected:
    void SetUp() override
    {
        UndoEditTest::SetUp();
        makeDocument();
    }

    // A fresh destination with no undo steps.
    void makeDocument()
    {
        // Steps left by an earlier paste go before the document is replaced, so a later count of
        // steps covers the new document alone.
        undoHost.manager.clearUndo();
        document = TableBody()
                       .text(u"a\n")
                       .table({{u"p", u"q", u"r"}, {u"s", u"t", u"u"}}, &table)
                       .text(u"z\n")
                       .document(kDocNote);
        document->window = &window;
        document->bridgeContext = 1;
        // The builder reports the table's offset within the body text, so the body's start has to
        // be added once per build.
        table += kBodyStart;
    }

    // A clip document that holds one table of the rows; its range is the table.
    DocRange makeClip(const Rows &rows)
    {
        // The member owns the clip, and the returned range points into it. A second makeClip()
        // replaces that document, so use a range before making the next one.
        clip = TableBody().table(rows).document(kDocClip);
        KnotInfo knot;
        // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void.
        EXPECT_TRUE(FetchKnot(clip.get(), kBodyStart, &knot, kKnotTable));
        return {clip.get(), knot.firstCp, knot.limitCp};
    }

    // Selects [first, limit) relative to the table and pastes the clip there.
    bool paste(const DocRange &clipRange, int32_t first, int32_t limit, bool undo = true)
    {
        Select(table + first, table + limit);
        DocRange destination{document.get(), table + first, table + limit};
        // Reset here so that told can't carry a position over from an earlier paste.
        told = EditChange{};
        return _PasteTable(&destination, CurrentPane(document.get()), clipRange, undo, &told);
    }

    // Document position of the table's start kink.
    int32_t table = 0;
    EditChange told;  // what the last paste reported
    LumaretDocPtr clip;
};

TEST_F(TablePasteTest, AClipGoesInAsRowsOrOverCells)
{
    struct Case
    {
        const char *what;
        Rows clip;
        int32_t first;
        int32_t limit;
        std::string outline;
        // For pasted cells this is the start of the last cell filled in the first pasted row. With
        // "12" and "3" over "p", the row kink is at 1, "12\n" takes 2 to 4, a kink sits at 5, and
        // "3" starts at 6.
        int32_t insertionPoint;  // relative to the table; -1 for pasted rows
    };
    // A clip as wide as the table becomes new rows at 11 or 12, the row's kink and the start of
    // its first cell. At 13, one unit further in, the same clip overwrites the cells instead. A
    // narrower clip fills cells from the column it is pasted in, and adds a row when the table
    // runs out of them.
    const Case cases[] = {
        {"two rows of as many columns at a row's start", {{u"1", u"2", u"3"}, {u"4", u"5", u"6"}}, 11, 11,
         "a/{[p/|q/|r/][1/|2/|3/][4/|5/|6/][s/|t/|u/]}z/", -1},
        {"rows at a row's first cell", {{u"1", u"2", u"3"}}, 12, 12, "a/{[p/|q/|r/][1/|2/|3/][s/|t/|u/]}z/", -1},
        {"as many columns inside a cell", {{u"1", u"2", u"3"}}, 13, 13, "a/{[p/|q/|r/][1/|2/|3/]}z/", 18},
        {"two cells from the second column", {{u"1", u"2"}}, 5, 5, "a/{[p/|1/|2/][s/|t/|u/]}z/", 8},
        {"over selected text", {{u"12", u"3"}}, 2, 3, "a/{[12/|3/|r/][s/|t/|u/]}z/", 6},
        {"a row appended for the second copied row", {{u"1", u"2"}, {u"3", u"4"}}, 15, 15,
         "a/{[p/|q/|r/][s/|1/|2/][/|3/|4/]}z/", 18},
    };
    for (const Case &c : cases) {
        for (uint32_t units : {4096u, 2u}) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(units);
            // Set before the document and the clip are built, so both are made with this chunk
            // size as well as pasted with it.
            ChunkSize chunks(units);
            makeDocument();
            const DocRange clipRange = makeClip(c.clip);
            LogCapture capture;
            ASSERT_TRUE(paste(clipRange, c.first, c.limit));
            EXPECT_EQ(TableOutline(document.get()), c.outline);
            EXPECT_TRUE(capture.assertions().isEmpty());
            EXPECT_TRUE(DocumentIsConsistent(document.get()));
            EXPECT_EQ(undoHost.undoTitle(), QStringLiteral("Undo Paste"));
            const SelectState &selection = CurrentPane(document.get())->selectState;
            if (c.insertionPoint < 0) {
                // The inserted rows are selected, short of the kinks where no caret rests.
                EXPECT_TRUE(document->alreadySelected);
                // The clip range includes the table's own start and end kinks, which are not
                // inserted, hence the 2. One row of three one-letter cells is 12 units with them
                // and 10 without, so the pasted rows end at table + 21.
                const int32_t rowsLimit = table + 11 + clipRange.limitCp - clipRange.firstCp - 2;
                EXPECT_LE(table + 11, selection.firstCp);
                EXPECT_LE(selection.firstCp, table + 12);
                EXPECT_LE(rowsLimit - 1, selection.limitCp);
                EXPECT_LE(selection.limitCp, rowsLimit);
            } else {
                EXPECT_FALSE(document->alreadySelected);
                EXPECT_EQ(told.postReplaceCp, table + c.insertionPoint);
            }
        }
    }
}

// The clip is pasted at "t", so its first row fills the last two cells of the second row and its
// second row needs a new one. That new row has a first cell the clip says nothing about, which
// must take its colour from the cell above, "s".
TEST_F(TablePasteTest, PastedCellsTakeTheCopiedColoursAndNewRowsTheLastRowsColours)
{
    const DocRange clipRange = makeClip({{u"1", u"2"}, {u"3", u"4"}});
    SetCellKinkData(clip.get(), kBodyStart + 4, 0x64000080, 3, 4);  // closes "1"
    SetCellKinkData(document.get(), table + 14, 0x640000FF);        // closes "s"
    SetCellKinkData(document.get(), table + 20, 0x6400FF00);        // closes "u"

    ASSERT_TRUE(paste(clipRange, 15, 15));
    KnotInfo second;
    KnotInfo third;
    ASSERT_TRUE(FetchKnot(document.get(), table + 11, &second, kKnotRow));
    // The limit of a row is one past its last kink, which is where the appended row starts.
    ASSERT_TRUE(FetchKnot(document.get(), second.limitCp, &third, kKnotRow));
    auto value = [this](int32_t cp) {
        // Zeroed so that a failed lookup yields 0, which matches neither expected colour.
        KinkEntry kink{};
        EXPECT_TRUE(KinkEntryAtCp(document.get(), cp, &kink));
        return kink.value;
    };
    // Kink 0 opens the row and kink n closes the nth cell, so index 2 belongs to the second cell,
    // now "1".
    EXPECT_EQ(value(second.kinkCps[2]), 0x64000080u);  // the copied cell's colour
    EXPECT_EQ(value(third.kinkCps[1]), 0x640000FFu);    // the appended row's first cell
}

// The refused paste used to delete the selected text before it found that
// the clip does not fit.
TEST_F(TablePasteTest, AClipTooWideForItsColumnChangesNothing)
{
    // Three columns pasted from the second one would need four, and the table has three. The range
    // 5 to 6 covers the letter "q", so a deletion would show up in the state comparison.
    const DocRange clipRange = makeClip({{u"1", u"2", u"3"}});
    const DocumentState before = StateOf(document.get());
    LogCapture capture;
    EXPECT_FALSE(paste(clipRange, 5, 6));
    EXPECT_EQ(capture.assertions(), QStringList{QStringLiteral("Too many columns")});
    EXPECT_TRUE(StateOf(document.get()) == before);
    EXPECT_FALSE(undoHost.manager.isUndoAvailable());
}

TEST_F(TablePasteTest, APasteIsUndoneInOneStep)
{
    for (bool rows : {true, false}) {
        SCOPED_TRACE(rows ? "rows" : "cells");
        makeDocument();
        // The second clip replaces the selected "t", overwrites "u" and appends a row, yet all of
        // that has to fit in one undo step.
        const DocRange clipRange = rows ? makeClip({{u"1", u"2", u"3"}}) : makeClip({{u"1", u"2"}, {u"3", u"4"}});
        const DocumentState before = StateOf(document.get());
        ASSERT_TRUE(paste(clipRange, rows ? 11 : 15, rows ? 11 : 16));
        EXPECT_EQ(undoHost.manager.inUseCount(), 1u);
        undoHost.manager.undo();
        EXPECT_TRUE(StateOf(document.get()) == before);
    }
}

TEST_F(TablePasteTest, AColumnSelectionPastesFromItsFirstColumn)
{
    const DocRange clipRange = makeClip({{u"1"}});
    // The range starts in the "s" cell, but the column indexes count from zero with an exclusive
    // limit, so 2 to 3 names the third column. The paste has to follow the indexes and replace
    // "u", not "s".
    Select(table + 12, table + 19);
    SelectState &selection = CurrentPane(document.get())->selectState;
    selection.firstColumnIndex = 2;
    selection.limitColumnIndex = 3;
    selection.units = 1;
    DocRange destination{document.get(), table + 12, table + 19};
    // Called directly because paste() would call Select again after the column fields are set. It
    // also covers a paste without undo and without a change report.
    ASSERT_TRUE(_PasteTable(&destination, CurrentPane(document.get()), clipRange, false, nullptr));
    EXPECT_EQ(TableOutline(document.get()), "a/{[p/|q/|r/][s/|t/|1/]}z/");
}

// Feeds the output of _CopyTablePiece to _PasteTable, so the two must agree on the form of a clip
// table.
TEST_F(TablePasteTest, CopiedPiecesOfATablePasteBack)
{
    struct Case
    {
        const char *what;
        int32_t copyFirst;  // relative to the source table
        int32_t copyLimit;
        int32_t pasteAt;  // relative to the destination table
        std::string outline;
    };
    // Units 5 to 10 hold "2\n", a kink and "3\n". That makes a clip of two columns, which goes
    // over "p" and "q" even though 2 is the start of a row's first cell, where a clip of three
    // columns would be inserted as a row.
    const Case cases[] = {
        {"two whole rows before a row", 1, 21, 11, "a/{[p/|q/|r/][1/|2/|3/][4/|5/|6/][s/|t/|u/]}z/"},
        {"two cells of a row into cells", 5, 10, 2, "a/{[2/|3/|r/][s/|t/|u/]}z/"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        makeDocument();
        int32_t sourceTable = 0;
        LumaretDocPtr source =
            TableBody().table({{u"1", u"2", u"3"}, {u"4", u"5", u"6"}}, &sourceTable).document();
        // The source has its own table position; the fixture's table belongs to the destination.
        sourceTable += kBodyStart;
        DocRange body;
        LumaretDocPtr copied = NewClipDocument(&body);
        ASSERT_TRUE(_CopyTablePiece(&body, CurrentPane(copied.get()),
                                    {source.get(), sourceTable + c.copyFirst, sourceTable + c.copyLimit}));
        KnotInfo knot;
        ASSERT_TRUE(FetchKnot(copied.get(), kBodyStart, &knot, kKnotTable));
        ASSERT_TRUE(paste({copied.get(), knot.firstCp, knot.limitCp}, c.pasteAt, c.pasteAt));
        EXPECT_EQ(TableOutline(document.get()), c.outline);
        EXPECT_TRUE(DocumentIsConsistent(document.get()));
    }
}
