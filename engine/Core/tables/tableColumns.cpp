/*
 * Inserts, deletes and rearranges table columns and works out which columns a selection covers.
 * Inserting and deleting edit the table in place, row by row from the top, with the display
 * deferred; each row is fetched again after its edit because its positions have moved, and the new
 * widths are stored on the table's start kink afterwards. ArrangeTableColumns instead builds the
 * result in a working copy and swaps it in with one replacement. In each case the data of a
 * closing kink has to be kept with its cell, since it holds the colour.
 */
#include "tables/tableColumns.h"

#include "BWAlertService.h"
#include "BWArrayCP.h"
#include "bwLog.h"
#include "document/document.h"
#include "edit/deferDisplay.h"
#include "edit/editChange.h"
#include "edit/registeredRange.h"
#include "edit/replaceRange.h"
#include "edit/replaceRangeCore.h"
#include "edit/undoRecord.h"
#include "knots/knot.h"
#include "knots/knotEdit.h"
#include "knots/knotRecords.h"
#include "panes/paneRecords.h"
#include "properties/property.h"
#include "properties/propertyFetch.h"
#include "tables/table.h"
#include "tables/tablePiece.h"

#include <algorithm>

int32_t GetSelectedColumns(DocRange *selection, const KnotInfo *tableInfo, const KnotInfo *rowInfo,
                           int32_t *lastColumnOut)
{
    BW_ASSERT(tableInfo->kink.knotType == kKnotTable && tableInfo->kinkPosition == 0,
              "knotInfo not fetched for start of table");
    // Without a table knot the cell range excludes the structural kinks, which the comparison with
    // the cell's start below relies on.
    const int32_t firstColumn = IndexAndRangeForCell(nullptr, rowInfo, selection->firstCp, -1, nullptr);

    KnotInfo limitRow = *rowInfo;
    if (selection->limitCp > rowInfo->limitCp) {
        // The caller's selection is shortened here: limitCp - 2 is the last position that still
        // belongs to the last row.
        selection->limitCp = std::min(selection->limitCp, tableInfo->limitCp - 2);
        FetchTable(selection->lumaretDoc, selection->limitCp, nullptr, &limitRow, nullptr);
    }
    DocRange lastCell{};
    const int32_t lastColumn = IndexAndRangeForCell(nullptr, &limitRow, selection->limitCp, -1, &lastCell);
    if (lastColumnOut) {
        // The result is an exclusive limit. With kinks at 11, 15, 20 and 25, a selection from 12
        // to 16 only touches the start of column 1 and gives 1, while 12 to 18 gives 2. A caret at
        // 16 has equal first and last columns, so it still covers one column.
        const bool endsAtCellStart = lastColumn > firstColumn && selection->limitCp == lastCell.firstCp;
        *lastColumnOut = endsAtCellStart ? lastColumn : lastColumn + 1;
    }
    return firstColumn;
}

namespace {

void ShowNoRoomAlert()
{
    if (BWAlertService *alerts = BWAlertService::sharedService())
        alerts->giveAlertMessage(QStringLiteral("Can't add columns."),
                                 QStringLiteral("The table already has the maximum number of columns (%1). No more "
                                                "can be added.")
                                     .arg(kMaxTableColumns));
}

// The closing kink's entry of a cell: its colour and data.
KinkEntry ClosingKink(LumaretDoc *document, const KnotInfo &row, int32_t column)
{
    KinkEntry kink{};
    KinkEntryAtCp(document, row.kinkCps[column + 1], &kink);
    return kink;
}

// What a new cell copies of an existing one.
struct CellCopy
{
    PropertyRecord paragraph;
    PropertyRecord characters;
    KinkEntry closing;
};

CellCopy CopyOfCell(LumaretDoc *document, Pane *pane, const KnotInfo &row, int32_t column)
{
    CellCopy copy;
    // A cell's text starts right after the kink before it, which for column 0 is the row's start
    // kink.
    const int32_t first = row.kinkCps[column] + 1;
    DocRange paragraph{document, first, first};
    FetchParaProps(document, pane, first, &paragraph, &copy.paragraph);
    // Read at the last position of the cell's first paragraph; the max keeps it inside the cell
    // should the range be empty.
    FetchCharProps(document, std::max(first, paragraph.limitCp - 1), nullptr, &copy.characters);
    copy.closing = ClosingKink(document, row, column);
    return copy;
}

// Inserts one empty cell at cp in the row: its paragraph mark and a middle
// kink, the kink first when the cell goes at the row's end.
bool InsertCell(LumaretDoc *document, Pane *pane, int32_t cp, int32_t rowFirstCp, bool atEnd, const CellCopy &copy)
{
    // In the middle of a row the new mark goes first and the new kink closes it. At the end, cp is
    // the row's own end kink: with cp 25 the new kink lands on 25 and closes the old last cell,
    // the mark follows on 26, and the end kink, now on 27, closes the new cell.
    const int32_t markCp = atEnd ? cp + 1 : cp;
    const int32_t kinkCp = atEnd ? cp : cp + 1;
    const char16_t mark = u'\n';
    DocRange at{document, cp, cp};
    // The mark is inserted at cp in both cases; at the row's end, InsertKink then pushes it one
    // further.
    if (!ReplaceRangeCore(&at, nullptr, nullptr, &mark, 1, true))
        return false;
    KinkEntry data = copy.closing;
    if (!InsertKink(document, kinkCp, rowFirstCp, &data))
        return false;
    DocRange paragraph{document, markCp, markCp + 1};
    ApplyPropsToRange(&paragraph, pane, copy.paragraph);
    // Set again because the call before received the range by pointer.
    paragraph = {document, markCp, markCp + 1};
    ApplyPropsToRange(&paragraph, pane, copy.characters);
    return true;
}

bool StoreTableProperties(LumaretDoc *document, const KnotInfo &table, const PropertyRecord &record)
{
    // The record is stored first, so a failure leaves the table's kink with its old properties.
    const uint32_t index = IndexForProperties(document, record);
    if (index == kNoPropertyIndex)
        return false;
    SetPropsOnKink(document, table.kinkIndex, index);
    return true;
}

void SetKinkEntryData(LumaretDoc *document, int32_t cp, const KinkEntry &from)
{
    const uint32_t index = KinkIndexAtCp(document, cp);
    if (index == kNoIndex)
        return;
    KinkEntry kink;
    document->knots->getEntry(&kink, index);
    // Only the data that belongs to the cell is copied. The rest of the target's entry stays, so
    // the kink keeps its place in the row's structure.
    kink.value = from.value;
    kink.extra = from.extra;
    kink.half1 = from.half1;
    kink.half2 = from.half2;
    document->knots->replaceEntryAtIndex(index, &kink);
}

} // namespace

void SelectionColumns(LumaretDoc *document, const Pane *pane, const KnotInfo &table, int32_t *first,
                      int32_t *limit)
{
    const SelectState &selection = pane->selectState;
    // A column selection already holds its first column and exclusive limit, so no positions need
    // to be looked up.
    if (IsColumnSelection(selection)) {
        *first = int32_t(selection.firstColumnIndex);
        *limit = int32_t(selection.limitColumnIndex);
        return;
    }
    KnotInfo row;
    FetchTable(document, selection.firstCp, nullptr, &row, nullptr);
    // A copy, because GetSelectedColumns may shorten the range it is given.
    DocRange range{document, selection.firstCp, selection.limitCp};
    *first = GetSelectedColumns(&range, &table, &row, limit);
}

bool InsertTableColumnsCore(LumaretDoc *document, Pane *pane, const KnotInfo &table, int32_t column, int32_t count,
                            bool after, bool undo)
{
    // Read before the edits; the widths are changed in this copy and stored once the rows have
    // been widened.
    PropertyRecord record = TablePropertyRecord(document, table);
    KnotInfo firstRow;
    if (!FetchRowAt(document, table.firstCp + 1, &firstRow))
        return false;
    const int32_t columns = RowColumnCount(firstRow);
    const int32_t room = kMaxTableColumns - columns;
    if (room <= 0) {
        ShowNoRoomAlert();
        return false;
    }
    // With 23 columns and a maximum of 25, a request for 5 is cut to 2.
    count = std::min(count, room);
    column = std::clamp(column, 0, columns - 1);
    if (count <= 0)
        return false;
    DocRange range{document, table.firstCp, table.limitCp};
    if (undo)
        SetUndoForRange(range, pane, kUndoReplaceRange, kUndoNameInsertColumns);
    // Keeps the range in step with the insertions, so that the loop's limit and the final redraw
    // cover the grown table.
    RegisteredRange keep(&range, 0);
    FollowEdit(HideSelectionChange(document, pane));
    DeferDisplay();
    // Inserting after places the new columns behind the count columns that begin at column: column
    // 1 and count 2 give 3.
    const int32_t insertAt = after ? column + count : column;
    const bool appending = insertAt >= columns;
    bool done = true;
    for (int32_t cp = table.firstCp + 1; done && cp < range.limitCp - 1;) {
        KnotInfo row;
        if (!FetchRowAt(document, cp, &row))
            break;
        const int32_t rowColumns = RowColumnCount(row);
        // At a row's end the place is its end kink, otherwise the first position of the cell now
        // at insertAt. A row shorter than the first one gets its cells at its end.
        int32_t at = appending || insertAt >= rowColumns ? row.kinkCps[rowColumns] : row.kinkCps[insertAt] + 1;
        CellCopy copy{};
        for (int32_t k = 0; k < count && done; ++k) {
            const int32_t source = (after ? std::min(column, rowColumns - 1) : column) + k;
            // Past the row's last cell there is nothing to copy, so the copy made before is used
            // again.
            if (source < rowColumns)
                copy = CopyOfCell(document, pane, row, source);
            done = InsertCell(document, pane, at, row.firstCp, appending || insertAt >= rowColumns, copy);
            // An inserted cell takes two positions, its mark and its kink.
            at += 2;
        }
        // The row's start has not moved, but its limit has, and the next row begins there.
        if (!FetchRowAt(document, cp, &row))
            break;
        cp = row.limitCp;
    }
    TableProperties &properties = record.props.tableProps;
    if (appending) {
        // The last width is repeated for the added columns; _FitColumnsCore runs on the result
        // below.
        for (int32_t k = 0; k < count; ++k)
            properties.columnWidths[columns + k] = properties.columnWidths[columns - 1];
    } else {
        // Goes from the right so that no width is overwritten before it has moved. Widths a, b, c
        // with one column inserted at 1 become a, b, b, c: the new column keeps the width that
        // stood there.
        for (int32_t c = columns - 1; c >= insertAt; --c)
            properties.columnWidths[c + count] = properties.columnWidths[c];
    }
    properties.columnCount = uint16_t(columns + count);
    _FitColumnsCore(&properties);
    KnotInfo grown;
    // Fetched again after the insertions, because StoreTableProperties uses the kink index in the
    // knot.
    FetchKnot(document, range.firstCp, &grown, kKnotTable);
    StoreTableProperties(document, grown, record);
    FollowEdit(RelayChange(range, false));
    AccumulateDefer(range);
    UndeferDisplay(2);
    // Two positions on, past the start kinks of the table and its first row, is the first cell; it
    // serves when the new cell cannot be found.
    int32_t caret = range.firstCp + 2;
    if (FetchRowAt(document, range.firstCp + 1, &firstRow) && insertAt < RowColumnCount(firstRow))
        caret = firstRow.kinkCps[insertAt] + 1;
    FollowEdit(SelectChange(document, pane, caret, caret, true));
    if (undo)
        CommitUndoForRange(&range);
    // False if an insertion failed, but the deferred display and the undo record have been closed
    // in that case too.
    return done;
}

bool DeleteColumnsCore(LumaretDoc *document, Pane *pane, const KnotInfo &table, int32_t firstColumn, int32_t count,
                       bool undo)
{
    KnotInfo firstRow;
    // Refused before undo or display are touched, so there is nothing to close.
    if (!FetchRowAt(document, table.firstCp + 1, &firstRow) || count <= 0)
        return false;
    const int32_t columns = RowColumnCount(firstRow);
    firstColumn = std::clamp(firstColumn, 0, columns - 1);
    // Of 5 columns, deleting 4 from column 3 on removes only 2.
    count = std::min(count, columns - firstColumn);
    DocRange range{document, table.firstCp, table.limitCp};
    if (undo)
        SetUndoForRange(range, pane, kUndoReplaceRange, kUndoNameDeleteColumns);
    FollowEdit(HideSelectionChange(document, pane));
    DeferDisplay();
    FollowEdit(RelayChange(range, false));
    AccumulateDefer(range);
    bool done = true;
    int32_t caret = range.firstCp;
    // A table cannot be left without columns, so deleting them all removes its whole text range,
    // kinks included.
    if (count >= columns) {
        done = ReplaceRangeCore(&range, nullptr, nullptr, nullptr, 0, true);
        range.limitCp = range.firstCp;
    } else {
        PropertyRecord record = TablePropertyRecord(document, table);
        // The range shrinks with the deletions; without this the loop would run on into the text
        // after the table.
        RegisteredRange keep(&range, 0);
        const bool toEnd = firstColumn + count >= columns;
        for (int32_t cp = table.firstCp + 1; done && cp < range.limitCp - 1;) {
            KnotInfo row;
            if (!FetchRowAt(document, cp, &row))
                break;
            const int32_t rowColumns = RowColumnCount(row);
            // Takes each cell's text with its closing kink. With kinks at 11, 15, 20 and 25,
            // deleting column 1 removes 16 to 21, which includes the kink at 20.
            DocRange cells{document, row.kinkCps[firstColumn] + 1, row.kinkCps[std::min(firstColumn + count, rowColumns)] + 1};
            if (toEnd || firstColumn + count >= rowColumns) {
                // The kink before the deleted cells closes the new last cell:
                // the row's end kink takes its colour and goes on closing it.
                SetKinkEntryData(document, row.kinkCps[rowColumns], ClosingKink(document, row, firstColumn - 1));
                // The row's end kink must stay, so the deletion starts at the kink before the
                // cells instead. With the same kinks, deleting columns 1 and 2 removes 15 to 25,
                // and the end kink moves to 15.
                cells = {document, row.kinkCps[firstColumn], row.kinkCps[rowColumns]};
            }
            done = ReplaceRangeCore(&cells, nullptr, nullptr, nullptr, 0, true);
            if (!FetchRowAt(document, cp, &row))
                break;
            cp = row.limitCp;
        }
        TableProperties &properties = record.props.tableProps;
        // Moves the widths left and fills the tail with 0: a, b, c, d without column 1 becomes a,
        // c, d, 0.
        for (int32_t c = firstColumn; c < kMaxTableColumns; ++c)
            properties.columnWidths[c] = c + count < kMaxTableColumns ? properties.columnWidths[c + count] : 0;
        properties.columnCount = uint16_t(columns - count);
        _FitColumnsCore(&properties);
        KnotInfo shrunk;
        FetchKnot(document, range.firstCp, &shrunk, kKnotTable);
        StoreTableProperties(document, shrunk, record);
        if (FetchRowAt(document, range.firstCp + 1, &firstRow)) {
            const int32_t left = RowColumnCount(firstRow);
            // The caret goes to the start of the column that moved into the gap or, when the last
            // columns went, before the kink closing the new last cell.
            caret = firstColumn < left ? firstRow.kinkCps[firstColumn] + 1 : firstRow.kinkCps[left] - 1;
        }
    }
    UndeferDisplay(2);
    FollowEdit(SelectChange(document, pane, caret, caret, true));
    if (undo)
        CommitUndoForRange(&range);
    return done;
}

bool DeleteColumns(LumaretDoc *document, Pane *pane)
{
    KnotInfo table;
    FetchTable(document, pane->selectState.firstCp, &table, nullptr, nullptr);
    if (table.kinkCount == 0)
        return false;
    int32_t first = 0;
    int32_t limit = 0;
    SelectionColumns(document, pane, table, &first, &limit);
    // limit is exclusive, so the difference is the number of columns.
    return DeleteColumnsCore(document, pane, table, first, limit - first, true);
}

namespace {

// Whether order holds each of 0 .. count - 1 once.
bool IsColumnOrder(const std::vector<int32_t> &order, int32_t count)
{
    // With the right length, every value in range and none repeated, no column can be missing: {2,
    // 0, 1} passes, {0, 0, 2} does not.
    if (int32_t(order.size()) != count)
        return false;
    std::vector<bool> seen(order.size(), false);
    for (const int32_t column : order) {
        if (column < 0 || column >= count || seen[size_t(column)])
            return false;
        seen[size_t(column)] = true;
    }
    return true;
}

DocRange CellText(const KnotInfo &row, int32_t column)
{
    // Preset to kNoCp, which remains when the row lacks the column; ArrangeRows tests for it.
    DocRange cell{row.document, kNoCp, kNoCp};
    IndexAndRangeForCell(nullptr, &row, kNoCp, column, &cell);
    return cell;
}

// Rearranges the rows of the working copy's table (at tableCp) from the
// original's rows; false when a row could not be rearranged. From the last
// row, so that the rows before keep their places and are fetched once.
bool ArrangeRows(LumaretDoc *work, int32_t tableCp, const std::vector<KnotInfo> &rows,
                 const std::vector<int32_t> &order)
{
    const int32_t columns = int32_t(order.size());
    KnotInfo workTable;
    FetchTable(work, tableCp, &workTable, nullptr, nullptr);
    const std::vector<KnotInfo> workRows = TableRows(work, workTable);
    // TableRows stops at a row with fewer than two kinks while TableRowCount counts it, so a
    // difference shows a row that cannot be rearranged.
    if (TableRowCount(&workTable, -1, nullptr) != int32_t(rows.size()) || workRows.size() != rows.size())
        return false;
    for (size_t r = rows.size(); r-- > 0;) {
        const KnotInfo &workRow = workRows[r];
        if (RowColumnCount(rows[r]) != columns || RowColumnCount(workRow) != columns)
            return false;
        // The kink closing each cell carries its colour.
        std::vector<KinkEntry> closing(size_t(columns), KinkEntry{});
        for (int32_t column = 0; column < columns; ++column) {
            // The entries are read for the whole row before any is written; otherwise swapping two
            // columns would give both the same colour.
            const uint32_t index = KinkIndexAtCp(work, CellText(workRow, column).limitCp);
            if (index == kNoIndex)
                return false;
            work->knots->getEntry(&closing[size_t(column)], index);
        }
        // From the last cell, so that the cells before keep their places.
        for (int32_t column = columns - 1; column >= 0; --column) {
            // order gives the old column for each new place: {2, 0, 1} puts the old column 2
            // first.
            const int32_t source = order[size_t(column)];
            if (source == column)
                continue;
            // Taken from the original document, so a cell already replaced in the working copy can
            // still serve as a source.
            const DocRange from = CellText(rows[r], source);
            DocRange to = CellText(workRow, column);
            if (from.firstCp == kNoCp || to.firstCp == kNoCp || !ReplaceRangeCore(&to, nullptr, &from, nullptr, 0, true))
                return false;
            // Relies on the replacement having moved to.limitCp to the end of the new text, where
            // the cell's closing kink now stands.
            SetKinkEntryData(work, to.limitCp, closing[size_t(source)]);
        }
    }
    return true;
}

} // namespace

bool ArrangeTableColumns(LumaretDoc *document, Pane *pane, const KnotInfo &table, const std::vector<int32_t> &order,
                         uint32_t undoID)
{
    const std::vector<KnotInfo> rows = TableRows(document, table);
    // The order is checked against the first row; ArrangeRows then requires the same number of
    // columns of the other rows.
    if (rows.empty() || !IsColumnOrder(order, RowColumnCount(rows.front())))
        return false;
    DocRange tableRange{document, table.firstCp, table.limitCp};
    DocRange moved{};
    LumaretDocPtr work = NewMoveDoc(&tableRange, &moved);
    if (!work)
        return false;
    // The working copy replaces the table only when whole: a rearrangement
    // that stopped part-way, or that changed the table's length, would store
    // a table with lost or doubled cells.
    if (!ArrangeRows(work.get(), moved.firstCp, rows, order)) {
        LogString(QStringLiteral("Arranging columns failed"));
        return false;
    }
    KnotInfo workTable;
    FetchTable(work.get(), moved.firstCp, &workTable, nullptr, nullptr);
    // Moving cells within their rows neither adds nor removes text, so both tables must have the
    // same length.
    if (workTable.limitCp - workTable.firstCp != table.limitCp - table.firstCp) {
        LogString(QStringLiteral("Arrange changed contents"));
        return false;
    }
    PropertyRecord record = TablePropertyRecord(work.get(), workTable);
    TableProperties &properties = record.props.tableProps;
    // A copy is needed because the widths are permuted in place: 10, 20, 30 in the order {2, 0, 1}
    // become 30, 10, 20.
    const TableProperties before = properties;
    for (size_t column = 0; column < order.size() && column < size_t(kMaxTableColumns); ++column)
        properties.columnWidths[column] = before.columnWidths[size_t(order[column])];
    // Still in the working copy: up to here a failure leaves the user's table unchanged and no
    // undo record open.
    if (!StoreTableProperties(work.get(), workTable, record))
        return false;

    SetUndoForRange(tableRange, pane, kUndoReplaceRange, kUndoNameArrangeColumns, undoID);
    // A separate range for the replacement, since it is passed by pointer and afterwards handed to
    // the undo record.
    DocRange target = tableRange;
    const DocRange source{work.get(), workTable.firstCp, workTable.limitCp};
    const bool replaced = ReplaceRangeCore(&target, nullptr, &source, nullptr, 0, true);
    // The undo record is closed on failure too, but then without a changed range.
    CommitUndoForRange(replaced ? &target : nullptr);
    return replaced;
}
