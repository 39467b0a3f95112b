/*
 * Runs the table commands on a small note and checks what they do to its text, column shares, cell
 * colours, selection and undo stack. The fixture's make builds a new document from rows of strings
 * and empties the undo stack; a test then typically selects text, runs a command and compares
 * TableOutline with the layout it expects. Several tests undo afterwards, to see that the old
 * layout comes back. Edits move text, so cps are looked up again with at and table rather than
 * kept.
 */
#include "LogCapture.h"
#include "TableDocuments.h"
#include "UndoEditTest.h"

#include "AlertRecorder.h"
#include "BWArrayCP.h"
#include "edit/replaceRange.h"
#include "knots/checkbox.h"
#include "knots/knot.h"
#include "knots/knotEdit.h"
#include "panes/display.h"
#include "properties/propertyFetch.h"
#include "layout/cellRects.h"
#include "tables/table.h"
#include "tables/tableColumns.h"
#include "tables/tableEdit.h"
#include "panes/tableMoves.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::vector<std::u16string>>;

} // namespace

// A note in a window holding "a\n", a table and "z\n".
class TableEditTest : public UndoEditTest
{
protected:
    // A recorder set by a test is a local of that test and is gone by now, so the shared pointer
    // to it is dropped before the base class takes down the rest.
    void TearDown() override
    {
        BWAlertService::setSharedService(nullptr);
        UndoEditTest::TearDown();
    }

    // Replaces the document, so pointers, ranges and knot records from before the call are stale.
    // With columns at -1 the stored columnCount is the size of the first row; another value can
    // make the count and the rows disagree, which some tests want. The count is set before the
    // shares are fitted, because fitting goes by it.
    LumaretDoc *make(const Rows &rows, int32_t columns = -1)
    {
        // Tests compare inUseCount with plain numbers such as 1, so the stack must start empty.
        undoHost.manager.clearUndo();
        int32_t offset = 0;
        document = TableBody().text(u"a\n").table(rows, &offset).text(u"z\n").document(kDocNote);
        document->window = &window;
        document->bridgeContext = 1;
        doc = document.get();
        tableCp = kBodyStart + offset;
        TableProperties properties = tableProperties();
        properties.columnCount = uint16_t(columns < 0 ? rows[0].size() : size_t(columns));
        _FitColumns(&properties);
        SetTableProperties(doc, tableCp, properties);
        return doc;
    }

    // Read again on each call, since an edit can change limitCp. A paragraph put in before the
    // table moves its start kink away from tableCp.
    KnotInfo table() const
    {
        KnotInfo info;
        EXPECT_TRUE(FetchKnot(doc, tableCp, &info, kKnotTable));
        return info;
    }
    TableProperties tableProperties() const
    {
        TableProperties properties{};
        FetchTable(doc, tableCp + 1, nullptr, nullptr, &properties);
        return properties;
    }
    // The cp of the first occurrence of the text.
    int32_t at(const std::u16string &text) const { return int32_t(DocumentText(doc).find(text)); }
    const SelectState &selection() const { return CurrentPane(doc)->selectState; }

    LumaretDoc *doc = nullptr;
    int32_t tableCp = 0;
};

TEST_F(TableEditTest, ANewTableHasEqualSharesAndTheCaretInItsFirstCell)
{
    struct Case
    {
        int32_t rows;
        int32_t columns;
        int32_t madeRows;
        int32_t madeColumns;
    };
    // Sizes are brought into range: 0 by 0 gives a single cell, and -4 by 30 gives one row of 25
    // columns.
    for (const Case c : {Case{2, 3, 2, 3}, Case{0, 0, 1, 1}, Case{-4, 30, 1, 25}, Case{1, 1, 1, 1}}) {
        SCOPED_TRACE(testing::Message() << c.rows << " x " << c.columns);
        make({{u"x"}});
        const int32_t cp = at(u"z\n");
        Select(cp, cp);
        const int rulerUpdates = undoHost.rulerUpdates;
        ASSERT_TRUE(NewTable(doc, CurrentPane(doc), c.rows, c.columns));
        EXPECT_EQ(undoHost.rulerUpdates, rulerUpdates + 1) << "the notebook's rulers follow";
        KnotInfo knot;
        ASSERT_TRUE(FetchKnot(doc, cp, &knot, kKnotTable));
        EXPECT_EQ(knot.firstCp, cp);
        EXPECT_EQ(TableRowCount(&knot, 0, nullptr), c.madeRows);
        TableProperties properties{};
        FetchTable(doc, cp + 1, nullptr, nullptr, &properties);
        EXPECT_EQ(properties.columnCount, c.madeColumns);
        EXPECT_TRUE(properties.autoFit);
        for (int32_t column = 0; column < c.madeColumns; ++column)
            EXPECT_EQ(properties.columnWidths[column], kWholeTableShare / c.madeColumns);
        // The first cell's text starts behind two kinks, the table's and the row's.
        EXPECT_EQ(selection().firstCp, cp + 2);
        EXPECT_EQ(selection().limitCp, cp + 2);
        EXPECT_TRUE(DocumentIsConsistent(doc));
        EXPECT_EQ(undoHost.manager.inUseCount(), 1u);
        EXPECT_EQ(undoHost.undoTitle(), QStringLiteral("Undo Insert Table"));
        undoHost.manager.undo();
        EXPECT_FALSE(FetchKnot(doc, cp, &knot, kKnotTable) && knot.firstCp == cp);
    }
    make({{u"x"}});
    const int32_t cp = at(u"z\n");
    Select(cp, cp);
    ASSERT_TRUE(NewTable(doc, CurrentPane(doc), 1, 3));
    TableProperties three{};
    FetchTable(doc, cp + 1, nullptr, nullptr, &three);
    // kWholeTableShare is 1270000, and a third of it is cut down to a whole number.
    EXPECT_EQ(three.columnWidths[0], 423333);
}

TEST_F(TableEditTest, TabMovesBetweenCellsAndAppendsARowAfterTheLast)
{
    make({{u"one", u""}, {u"three", u"four"}});
    // Shift-Tab in the table's first cell does nothing.
    Select(at(u"one"), at(u"one"));
    EXPECT_FALSE(TabInTable(doc, CurrentPane(doc), true));
    EXPECT_EQ(selection().firstCp, at(u"one"));
    // Tab into an empty cell gives an insertion point, into a full one selects its text.
    EXPECT_TRUE(TabInTable(doc, CurrentPane(doc), false));
    // "one" and its mark take four characters and the middle kink one, so the empty cell's mark is
    // at + 5.
    const int32_t empty = at(u"one") + 5;
    EXPECT_EQ(selection().firstCp, empty);
    EXPECT_EQ(selection().limitCp, empty);
    EXPECT_TRUE(TabInTable(doc, CurrentPane(doc), false));
    EXPECT_EQ(selection().firstCp, at(u"three"));
    // The selection takes in the paragraph mark: five letters and the mark.
    EXPECT_EQ(selection().limitCp, at(u"three") + 6);
    // Shift-Tab from the row's first cell goes to the previous row's last cell.
    EXPECT_TRUE(TabInTable(doc, CurrentPane(doc), true));
    EXPECT_EQ(selection().firstCp, empty);
}

TEST_F(TableEditTest, TabInTheLastCellAppendsARowCopyingTheLastRow)
{
    make({{u"one", u"two"}, {u"", u"four"}});
    // The last row: a check-box cell, a coloured right-aligned cell.
    DocRange checkbox{doc, at(u"four") - 2, at(u"four") - 2};
    // Before "four" come the middle kink and, at - 2, the mark of the empty first cell. The check
    // box goes in ahead of that mark.
    ASSERT_TRUE(InsertKnotCore(&checkbox, CurrentPane(checkbox.lumaretDoc), kKnotCheckbox, 0, 0, nullptr, 0, nullptr, false));
    // The check box has pushed the text along, so the cp is looked up again. four + 5 is behind
    // the word and its mark: the row's end kink, which holds the colour of the cell it closes.
    const int32_t four = at(u"four");
    SetCellKinkData(doc, four + 5, 0x640000FFu, 3, 4);
    PropertyRecord right;
    FetchParaProps(doc, CurrentPane(doc), four, nullptr, &right);
    right.props.paraProps.horzAlign = 2;
    DocRange paragraph{doc, four, four + 5};
    ApplyPropsToRange(&paragraph, CurrentPane(paragraph.lumaretDoc), right);
    // Taken after the set-up edits, so the one undo at the end has to stop here.
    const std::string before = TableOutline(doc);

    Select(four + 2, four + 2);
    ASSERT_TRUE(TabInTable(doc, CurrentPane(doc), false));
    // In the outline '{' and '}' are the table's kinks, '[', '|' and ']' a row's, '/' a paragraph
    // mark and '#' the check box. The new row repeats the check box but not the text "four".
    EXPECT_EQ(TableOutline(doc), "a/{[one/|two/][#/|four/][#/|/]}z/");
    KnotInfo last;
    // limitCp - 1 is the table's end kink, so - 2 is the end kink of the last row, the one just
    // added.
    FetchTable(doc, table().limitCp - 2, nullptr, &last, nullptr);
    KinkEntry closing;
    ASSERT_TRUE(KinkEntryAtCp(doc, last.kinkCps[2], &closing));
    EXPECT_EQ(closing.value, 0x640000FFu);
    PropertyRecord copied;
    FetchParaProps(doc, CurrentPane(doc), last.kinkCps[2] - 1, nullptr, &copied);
    EXPECT_EQ(copied.props.paraProps.horzAlign, 2);
    EXPECT_EQ(selection().firstCp, last.firstCp + 1);
    EXPECT_EQ(undoHost.undoTitle(), QStringLiteral("Undo Insert Rows"));
    undoHost.manager.undo();
    EXPECT_EQ(TableOutline(doc), before);
}

TEST_F(TableEditTest, InsertingColumnsStopsAtTwentyFive)
{
    AlertRecorder alerts;
    BWAlertService::setSharedService(&alerts);
    struct Case
    {
        int32_t columns;
        int32_t added;
        bool after;
    };
    // Five columns are asked for at column 1. A table of 23 takes two of them without an alert,
    // one of 25 takes none and shows the alert, and one of 3 grows to 8.
    for (const Case c : {Case{23, 2, true}, Case{23, 2, false}, Case{25, 0, true}, Case{3, 5, false}}) {
        SCOPED_TRACE(testing::Message() << c.columns << (c.after ? " after" : " before"));
        alerts.alerts.clear();
        make({std::vector<std::u16string>(size_t(c.columns), u"c"), std::vector<std::u16string>(size_t(c.columns), u"d")});
        const std::string before = TableOutline(doc);
        const bool done = InsertTableColumnsCore(doc, CurrentPane(doc), table(), 1, 5, c.after, true);
        EXPECT_EQ(done, c.added > 0);
        KnotInfo row;
        ASSERT_TRUE(FetchRowAt(doc, tableCp + 1, &row));
        EXPECT_EQ(RowColumnCount(row), c.columns + c.added);
        EXPECT_EQ(tableProperties().columnCount, c.columns + c.added);
        EXPECT_TRUE(DocumentIsConsistent(doc));
        int64_t sum = 0;
        for (int32_t column = 0; column < c.columns + c.added; ++column)
            sum += tableProperties().columnWidths[column];
        // Shares are whole numbers, so their sum can miss the total by rounding; one unit for each
        // column is allowed.
        EXPECT_NEAR(double(sum), kWholeTableShare, c.columns + c.added);
        if (c.added == 0) {
            EXPECT_EQ(alerts.alerts, QStringList(QStringLiteral(
                                         "Can't add columns.|The table already has the maximum number of columns "
                                         "(25). No more can be added.")));
            EXPECT_EQ(TableOutline(doc), before);
            EXPECT_EQ(undoHost.manager.inUseCount(), 0u);
        } else {
            EXPECT_TRUE(alerts.alerts.isEmpty());
            EXPECT_EQ(undoHost.undoTitle(), QStringLiteral("Undo Insert Columns"));
            undoHost.manager.undo();
            EXPECT_EQ(TableOutline(doc), before);
        }
    }
}

TEST_F(TableEditTest, ColumnsGoInBeforeOrAfterTheSelectedOnes)
{
    make({{u"p", u"q", u"r"}, {u"s", u"t", u"u"}});
    // The two numbers are a column and a count: here one column before column 1, and in the second
    // call one after column 2. Each row gets an empty cell at that place.
    ASSERT_TRUE(InsertTableColumnsCore(doc, CurrentPane(doc), table(), 1, 1, false, true));
    EXPECT_EQ(TableOutline(doc), "a/{[p/|/|q/|r/][s/|/|t/|u/]}z/");
    make({{u"p", u"q", u"r"}, {u"s", u"t", u"u"}});
    ASSERT_TRUE(InsertTableColumnsCore(doc, CurrentPane(doc), table(), 2, 1, true, true));
    EXPECT_EQ(TableOutline(doc), "a/{[p/|q/|r/|/][s/|t/|u/|/]}z/");
}

TEST_F(TableEditTest, DeletingColumnsAndRows)
{
    make({{u"p", u"q", u"r"}, {u"s", u"t", u"u"}});
    SetCellKinkData(doc, at(u"q") + 2, 0x6400FF00u);  // closes "q"
    // Without "r" the cell "q" is the last one, and the kink that closes it is the row's end kink
    // instead of a middle one. The colour is kept in the closing kink, so it has to be carried
    // over to kinkCps[2].
    ASSERT_TRUE(DeleteColumnsCore(doc, CurrentPane(doc), table(), 2, 1, true));
    EXPECT_EQ(TableOutline(doc), "a/{[p/|q/][s/|t/]}z/");
    KnotInfo row;
    ASSERT_TRUE(FetchRowAt(doc, tableCp + 1, &row));
    KinkEntry end;
    ASSERT_TRUE(KinkEntryAtCp(doc, row.kinkCps[2], &end));
    EXPECT_EQ(end.value, 0x6400FF00u);  // the new last cell keeps its colour
    EXPECT_EQ(tableProperties().columnCount, 2);
    EXPECT_EQ(tableProperties().columnWidths[0] + tableProperties().columnWidths[1], kWholeTableShare);

    ASSERT_TRUE(DeleteColumnsCore(doc, CurrentPane(doc), table(), 0, 1, true));
    EXPECT_EQ(TableOutline(doc), "a/{[q/][t/]}z/");
    // This takes the only column left, so the whole table goes, kinks included.
    ASSERT_TRUE(DeleteColumnsCore(doc, CurrentPane(doc), table(), 0, 1, true));
    EXPECT_EQ(TableOutline(doc), "a/z/");
    EXPECT_EQ(doc->tableKnots->count(), 0u);

    make({{u"p", u"q"}, {u"s", u"t"}, {u"v", u"w"}});
    // From "s" to "w" the selection touches rows 1 and 2, and both go. Deleting the one row left
    // then removes the table, and two undos bring back all three rows.
    Select(at(u"s"), at(u"w"));
    ASSERT_TRUE(DeleteRows(doc, CurrentPane(doc)));
    EXPECT_EQ(TableOutline(doc), "a/{[p/|q/]}z/");
    EXPECT_EQ(undoHost.undoTitle(), QStringLiteral("Undo Delete Rows"));
    Select(at(u"p"), at(u"p"));
    ASSERT_TRUE(DeleteRows(doc, CurrentPane(doc)));
    EXPECT_EQ(TableOutline(doc), "a/z/");
    EXPECT_TRUE(DocumentIsConsistent(doc));
    undoHost.manager.undo();
    undoHost.manager.undo();
    EXPECT_EQ(TableOutline(doc), "a/{[p/|q/][s/|t/][v/|w/]}z/");
}

TEST_F(TableEditTest, RowsGoInAboveOrBelowTheSelectedRows)
{
    make({{u"p", u"q"}, {u"s", u"t"}});
    KnotInfo row;
    FetchTable(doc, at(u"s"), nullptr, &row, nullptr);
    ASSERT_TRUE(InsertRowsCore(doc, CurrentPane(doc), table(), row, 2, false));
    EXPECT_EQ(TableOutline(doc), "a/{[p/|q/][/|/][/|/][s/|t/]}z/");
    // The two new rows are selected.
    EXPECT_LE(selection().firstCp, at(u"q") + 4);
    // at(u"s") - 3 is the mark in the last new cell, followed by that row's end kink and the next
    // row's start kink. In the same way at(u"q") + 4 above is the mark in the first new cell.
    EXPECT_GE(selection().limitCp, at(u"s") - 3);
    int32_t limit = at(u"t") + 1;
    KnotInfo first;
    FetchTable(doc, selection().firstCp, nullptr, &first, nullptr);
    // Counted from the first selected row as far as "t": the two new rows and the old one.
    EXPECT_EQ(_RowCountInRange(doc, &limit, table(), &first), 3);
}

TEST_F(TableEditTest, ResizingAColumnSnapsAndRefuses)
{
    struct Case
    {
        const char *what;
        int32_t column;
        double width;  // points of a 500-point room
        bool snap;
        bool changed;
        int32_t share;
    };
    // Both columns start with half of 1270000, and 12700 is one percent. 100.4 of 500 points is
    // 20.08 percent, which snaps to 20 percent, or 254000. One point is 0.2 percent and is raised
    // to 12700. 498 points would leave the next column 0.4 percent, so that call changes nothing.
    // A call that refuses still writes the column's present share to result.
    const Case cases[] = {
        {"snapped to a whole percent", 0, 100.4, true, true, 254000},
        {"not snapped", 0, 100.4, false, true, 255000},
        {"under one percent is raised to it", 0, 1.0, false, true, 12700},
        {"the next column would fall under one percent", 0, 498.0, false, false, 635000},
        {"the same share", 0, 250.0, false, false, 635000},
        {"the last column has no following column", 1, 100.0, false, false, 635000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        make({{u"p", u"q"}});
        int32_t result = 0;
        EXPECT_EQ(ResizeColumn(doc, CurrentPane(doc), at(u"p"), c.column, 500 * 12700, 0, kNewUndoID, c.width, c.snap, &result),
                  c.changed);
        EXPECT_EQ(result, c.share);
        const TableProperties properties = tableProperties();
        EXPECT_EQ(properties.columnWidths[c.column], c.share);
        // What one column loses the next one gains, so the table stays filled.
        EXPECT_EQ(properties.columnWidths[0] + properties.columnWidths[1], kWholeTableShare);
        if (c.changed)
            EXPECT_EQ(undoHost.undoTitle(), QStringLiteral("Undo Resize Column"));
    }
    // A text area with no room between the table's margins.
    make({{u"p", u"q"}});
    int32_t result = 0;
    EXPECT_FALSE(ResizeColumn(doc, CurrentPane(doc), at(u"p"), 0, 0, 0, kNewUndoID, 100, false, &result));
}

TEST_F(TableEditTest, FittingScalesSharesAndSharesOfNothingBecomeEqual)
{
    TableProperties properties{};
    properties.columnCount = 3;
    properties.columnWidths[0] = 100;
    properties.columnWidths[1] = 300;
    properties.columnWidths[2] = 0;
    properties.columnWidths[3] = 77;  // beyond the columns: cleared
    // 100 and 300 of 400 become a quarter and three quarters of the whole, 317500 and 952500. Once
    // all shares are 0 there is no proportion to keep, and each of the three columns gets 423333.
    _FitColumnsCore(&properties);
    EXPECT_EQ(properties.columnWidths[0], kWholeTableShare / 4);
    EXPECT_EQ(properties.columnWidths[1], kWholeTableShare * 3 / 4);
    EXPECT_EQ(properties.columnWidths[3], 0);
    properties.columnWidths[0] = properties.columnWidths[1] = 0;
    _FitColumnsCore(&properties);
    EXPECT_EQ(properties.columnWidths[2], kWholeTableShare / 3);
    properties.columnCount = 0;  // a damaged count still divides by at least one column
    _FitColumnsCore(&properties);
    EXPECT_EQ(properties.columnWidths[0], kWholeTableShare);
}

TEST_F(TableEditTest, CellColoursByScope)
{
    const Rows rows{{u"a1", u"b1", u"c1"}, {u"a2", u"b2", u"c2"}, {u"a3", u"b3", u"c3"}};
    struct Case
    {
        int32_t scope;
        std::u16string from;
        std::u16string to;
        std::vector<std::u16string> coloured;
    };
    // The selected scope follows the text, not a block: from b1 to a2 it takes c1 on the way, but
    // not a1 or b2. The row and column scopes widen the range to the whole rows or columns it
    // touches, and the table scope takes every cell.
    const Case cases[] = {
        {kCellsSelected, u"b1", u"a2", {u"b1", u"c1", u"a2"}},
        {kCellsRows, u"b2", u"b2", {u"a2", u"b2", u"c2"}},
        {kCellsColumns, u"b1", u"c1", {u"b1", u"c1", u"b2", u"c2", u"b3", u"c3"}},
        {kCellsTable, u"b2", u"b2", {u"a1", u"b1", u"c1", u"a2", u"b2", u"c2", u"a3", u"b3", u"c3"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.scope);
        make(rows);
        const DocRange range{doc, at(c.from), at(c.to) + 1};
        Select(range.firstCp, range.limitCp);
        ASSERT_TRUE(ChangeCellColor(doc, CurrentPane(doc), range, table(), Kolor(0x64FF0000u), c.scope, true));
        for (const std::vector<std::u16string> &row : rows) {
            for (const std::u16string &cell : row) {
                KinkEntry closing;
                // Two letters and a mark put the closing kink at + 3. Cells outside the scope are
                // looked at as well, so colour that spills over fails too.
                ASSERT_TRUE(KinkEntryAtCp(doc, at(cell) + 3, &closing));
                const bool expected = std::find(c.coloured.begin(), c.coloured.end(), cell) != c.coloured.end();
                EXPECT_EQ(closing.value == 0x64FF0000u, expected) << std::string(cell.begin(), cell.end());
            }
        }
        EXPECT_EQ(undoHost.undoTitle(), QStringLiteral("Undo Table Properties"));
    }
}

TEST_F(TableEditTest, ParagraphsBeforeAndAfterATable)
{
    for (const bool after : {false, true}) {
        make({{u"p", u"q"}});
        Select(at(u"q"), at(u"q"));
        ASSERT_TRUE(AddTableDelimiter(doc, CurrentPane(doc), after));
        EXPECT_EQ(TableOutline(doc), after ? "a/{[p/|q/]}/z/" : "a//{[p/|q/]}z/");
        // A paragraph put in before the table takes the cp where the table used to start, so the
        // caret is at the old tableCp. One put in after it starts at the table's limitCp, read
        // anew.
        EXPECT_EQ(selection().firstCp, after ? table().limitCp : tableCp);
        EXPECT_EQ(undoHost.undoTitle(), QStringLiteral("Undo Insert"));
    }
}

TEST_F(TableEditTest, TablesTurnBackIntoText)
{
    make({{u"p", u"q"}, {u"s", u"t"}});
    // An empty range at the table's start kink is enough to name the table.
    DocRange range{doc, tableCp, tableCp};
    EXPECT_TRUE(IsTabbedTable(range));
    ASSERT_TRUE(TableToText(&range, CurrentPane(doc), true));
    EXPECT_EQ(TableOutline(doc), "a/p\tq/s\tt/z/");
    EXPECT_EQ(doc->tableKnots->count(), 0u);
    EXPECT_TRUE(DocumentIsConsistent(doc));
    EXPECT_EQ(undoHost.undoTitle(), QStringLiteral("Undo Convert Table"));
    undoHost.manager.undo();
    EXPECT_EQ(TableOutline(doc), "a/{[p/|q/][s/|t/]}z/");

    make({{u"p\np2", u"q"}});
    range = {doc, tableCp, tableCp};
    // The first cell has two paragraphs, so a row can't become one line with tabs. With false,
    // each paragraph of a cell becomes a paragraph of the text and no tabs are put in.
    EXPECT_FALSE(IsTabbedTable(range));
    ASSERT_TRUE(TableToText(&range, CurrentPane(doc), false));
    EXPECT_EQ(TableOutline(doc), "a/p/p2/q/z/");
}

TEST_F(TableEditTest, TheKinkClosingACellTakesItsLastParagraphsFormat)
{
    make({{u"p\np2", u"q"}});
    for (const std::u16string &paragraph : {u"p2", u"q"}) {
        SCOPED_TRACE(std::string(paragraph.begin(), paragraph.end()));
        const int32_t first = at(paragraph);
        // The mark follows the text and the kink follows the mark. For "p2" this is the middle
        // kink and for "q" the row's end kink, so both kinds are tried.
        const int32_t closing = first + int32_t(paragraph.size()) + 1;
        PropertyRecord record;
        FetchParaProps(doc, CurrentPane(doc), first, nullptr, &record);
        record.props.paraProps.horzAlign = 3;
        DocRange range{doc, first, first + 1};
        ASSERT_TRUE(ApplyPropsToRange(&range, CurrentPane(range.lumaretDoc), record));
        PropertyRecord atKink;
        FetchParaProps(doc, CurrentPane(doc), closing, nullptr, &atKink);
        EXPECT_EQ(atKink.props.paraProps.horzAlign, 3);
    }
    // The cell's first paragraph leaves the kink alone.
    PropertyRecord kinkBefore;
    FetchParaProps(doc, CurrentPane(doc), at(u"p2") + 3, nullptr, &kinkBefore);
    PropertyRecord record;
    FetchParaProps(doc, CurrentPane(doc), at(u"p\n"), nullptr, &record);
    // The loop has left 3 on the kink, so this 1 would show there if it spread.
    record.props.paraProps.horzAlign = 1;
    DocRange range{doc, at(u"p\n"), at(u"p\n") + 1};
    ASSERT_TRUE(ApplyPropsToRange(&range, CurrentPane(range.lumaretDoc), record));
    PropertyRecord kinkAfter;
    FetchParaProps(doc, CurrentPane(doc), at(u"p2") + 3, nullptr, &kinkAfter);
    EXPECT_EQ(kinkAfter.props.paraProps.horzAlign, kinkBefore.props.paraProps.horzAlign);
    EXPECT_TRUE(DocumentIsConsistent(doc));
}

// Every table command run with the selection in and beside a row of 30 cells,
// more than a table may hold: each either works on what it can read or does
// nothing, and the document stays whole.
TEST_F(TableEditTest, EveryCommandSurvivesARowOfThirtyCells)
{
    std::vector<std::u16string> wide;
    for (int i = 0; i < 30; ++i)
        wide.push_back(u"w" + std::u16string(1, char16_t(u'a' + i % 26)));
    AlertRecorder alerts;
    BWAlertService::setSharedService(&alerts);
    // The lambdas capture by reference and read doc, table() and selection() only when they run,
    // because make replaces the document before each run.
    const std::vector<std::function<void()>> commands{
        [&] { TabInTable(doc, CurrentPane(doc), false); },
        [&] { TabInTable(doc, CurrentPane(doc), true); },
        [&] { AddTableRow(doc, CurrentPane(doc)); },
        [&] { DeleteRows(doc, CurrentPane(doc)); },
        [&] { DeleteColumns(doc, CurrentPane(doc)); },
        [&] { InsertTableColumnsCore(doc, CurrentPane(doc), table(), 1, 3, true, true); },
        [&] { InsertTableColumnsCore(doc, CurrentPane(doc), table(), 0, 30, false, true); },
        [&] { DeleteColumnsCore(doc, CurrentPane(doc), table(), 1, 1, true); },
        [&] {
            KnotInfo row;
            FetchTable(doc, selection().firstCp, nullptr, &row, nullptr);
            if (row.kinkCount != 0)
                InsertRowsCore(doc, CurrentPane(doc), table(), row, 2, true);
        },
        [&] {
            for (int32_t scope = kCellsSelected; scope <= kCellsTable; ++scope)
                ChangeCellColor(doc, CurrentPane(doc), {doc, selection().firstCp, selection().limitCp}, table(),
                                Kolor(0x64FF0000u), scope, true);
        },
        [&] {
            int32_t result = 0;
            ResizeColumn(doc, CurrentPane(doc), selection().firstCp, 0, 400 * 12700, 0, kNewUndoID, 50, true, &result);
        },
        [&] { AddTableDelimiter(doc, CurrentPane(doc), true); },
        [&] {
            DocRange range{doc, tableCp, tableCp};
            TableToText(&range, CurrentPane(doc), true);
        },
        [&] { NewTable(doc, CurrentPane(doc), 2, 30); },
    };
    for (std::size_t command = 0; command < commands.size(); ++command) {
        for (const std::u16string &where : {std::u16string(u"wc"), std::u16string(u"q"), std::u16string(u"t")}) {
            SCOPED_TRACE(testing::Message() << "command " << command << " at "
                                            << std::string(where.begin(), where.end()));
            // The stored count is 2 while the middle row has 30 cells, so a command can trust
            // neither to match the other. "wc" puts the selection in the wide row and "q" in the
            // row above it. Each pair of command and place gets a new document, so no run builds
            // on the damage of another.
            make({{u"p", u"q"}, wide, {u"s", u"t"}}, 2);
            Select(at(where), at(where) + 1);
            commands[command]();
            EXPECT_TRUE(DocumentIsConsistent(doc));
            while (undoHost.manager.isUndoAvailable())
                undoHost.manager.undo();
        }
    }
}

TEST_F(TableEditTest, TablesBecomeAutoFitOnce)
{
    make({{u"p", u"q", u"r"}});
    TableProperties properties = tableProperties();
    properties.autoFit = 0;
    properties.columnWidths[0] = 100;
    properties.columnWidths[1] = 100;
    properties.columnWidths[2] = 200;
    SetTableProperties(doc, tableCp, properties);
    // 100, 100 and 200 of 400 become a quarter, a quarter and a half. The second call finds no
    // table left to convert and answers false.
    EXPECT_TRUE(EnsureAutoSizedTables(doc));
    const TableProperties fitted = tableProperties();
    EXPECT_TRUE(fitted.autoFit);
    EXPECT_EQ(fitted.columnWidths[0], kWholeTableShare / 4);
    EXPECT_EQ(fitted.columnWidths[2], kWholeTableShare / 2);
    EXPECT_FALSE(EnsureAutoSizedTables(doc));
}

// A column resized for a pane that is not the current one hides that pane's
// selection while the table changes; the current pane's stays shown.
TEST_F(TableEditTest, AResizeHidesTheSelectionOfThePaneItActsFor)
{
    make({{u"p", u"q"}});
    // Only the addresses of these two are passed, as two different views. The pane set up second
    // is the current one.
    int pageView = 0, floatingView = 0;
    ASSERT_TRUE(SetupPane(doc, &pageView));
    ASSERT_TRUE(SetupPane(doc, &floatingView));
    Pane *acting = &doc->panes[0];
    Pane *current = &doc->panes[1];
    ASSERT_EQ(CurrentPane(doc), current);
    // Both are switched on by hand, so that a 0 afterwards can come only from the resize.
    acting->selectState.on = current->selectState.on = 1;
    int32_t result = 0;
    ASSERT_TRUE(ResizeColumn(doc, acting, at(u"p"), 0, 500 * 12700, 0, kNewUndoID, 100.4, true, &result));
    EXPECT_EQ(acting->selectState.on, 0);
    EXPECT_EQ(current->selectState.on, 1);
}

TEST_F(TableEditTest, ArrangingColumnsMovesCellsColoursAndWidthsInOneStep)
{
    make({{u"p", u"qq", u"r"}, {u"s", u"tt", u"u"}});
    SetCellKinkData(doc, at(u"qq") + 3, 0x6400FF00u);  // closes "qq"
    TableProperties properties = tableProperties();
    const int32_t widths[] = {100000, 300000, 870000};
    std::copy(std::begin(widths), std::end(widths), properties.columnWidths);
    SetTableProperties(doc, tableCp, properties);
    const uint32_t steps = undoHost.manager.inUseCount();

    // The block of the first two columns dragged past the third.
    ASSERT_TRUE(ArrangeTableColumns(doc, CurrentPane(doc), table(), {2, 0, 1}, kNewUndoID));
    // The order lists old columns by their new place: {2, 0, 1} puts column 2 first, then 0 and 1.
    // The widths follow it, giving 870000, 100000 and 300000.
    EXPECT_EQ(TableOutline(doc), "a/{[r/|p/|qq/][u/|s/|tt/]}z/");
    KnotInfo row;
    ASSERT_TRUE(FetchRowAt(doc, tableCp + 1, &row));
    KinkEntry closing;
    // "qq" is now the last cell, so the colour that was set on a middle kink must be found on the
    // row's end kink, kinkCps[3].
    ASSERT_TRUE(KinkEntryAtCp(doc, row.kinkCps[3], &closing));
    EXPECT_EQ(closing.value, 0x6400FF00u) << "the colour goes with its cell";
    EXPECT_EQ(tableProperties().columnWidths[0], 870000);
    EXPECT_EQ(tableProperties().columnWidths[1], 100000);
    EXPECT_EQ(tableProperties().columnWidths[2], 300000);
    EXPECT_TRUE(DocumentIsConsistent(doc));
    EXPECT_EQ(undoHost.manager.inUseCount(), steps + 1);
    undoHost.manager.undo();
    EXPECT_EQ(TableOutline(doc), "a/{[p/|qq/|r/][s/|tt/|u/]}z/");
    EXPECT_EQ(tableProperties().columnWidths[0], 100000);
}

TEST_F(TableEditTest, ArrangementThatFailsPartWayLeavesTheTableAsItWas)
{
    // The second row lacks a cell: it cannot take the new order, which the
    // third row has taken already.
    make({{u"p", u"q", u"r"}, {u"s", u"t"}, {u"v", u"w", u"x"}}, 3);
    const std::u16string text = DocumentText(doc);
    const uint32_t steps = undoHost.manager.inUseCount();
    LogCapture log;
    EXPECT_FALSE(ArrangeTableColumns(doc, CurrentPane(doc), table(), {2, 0, 1}, kNewUndoID));
    // The third row stood as "x", "v", "w" when the second was refused. It must be put back, and
    // the undo stack must not grow.
    EXPECT_EQ(DocumentText(doc), text);
    EXPECT_EQ(TableOutline(doc), "a/{[p/|q/|r/][s/|t/][v/|w/|x/]}z/");
    EXPECT_EQ(undoHost.manager.inUseCount(), steps) << "no step";
    EXPECT_TRUE(log.records().join('\n').contains(QStringLiteral("Arranging columns failed")));

    // An order that is no arrangement of the columns changes nothing.
    make({{u"p", u"q"}});
    // {1, 1} names column 1 twice and column 0 not at all.
    EXPECT_FALSE(ArrangeTableColumns(doc, CurrentPane(doc), table(), {1, 1}, kNewUndoID));
    EXPECT_EQ(TableOutline(doc), "a/{[p/|q/]}z/");
}
