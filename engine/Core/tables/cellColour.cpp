/*
 * Colours table cells by writing the colour into the kinks that close them. ChangeCellColor turns
 * the selection into a first and a last cell, asks for each cell whether the scope takes it, and
 * has SetCellKolor write the chosen ones. No text is inserted or removed, so the rows fetched at
 * the start stay right throughout.
 */
#include "tables/tableColumns.h"

#include "BWArrayCP.h"
#include "edit/deferDisplay.h"
#include "edit/editChange.h"
#include "edit/undoRecord.h"
#include "knots/knot.h"
#include "panes/paneRecords.h"
#include "tables/table.h"

#include <algorithm>
#include <vector>

namespace {

// A cell by its row's place in the table and its column.
struct CellPlace
{
    int32_t row;
    int32_t column;
};

// The row index and column of the cell that holds the cp.
CellPlace PlaceOf(LumaretDoc *document, const std::vector<KnotInfo> &rows, int32_t cp)
{
    KnotInfo row;
    FetchTable(document, cp, nullptr, &row, nullptr);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Rows are matched by their start. A column of -1 is raised to 0, so only the row tells
        // whether a place was found.
        if (rows[i].firstCp == row.firstCp)
            return {int32_t(i), std::max(0, IndexAndRangeForCell(nullptr, &rows[i], cp, -1, nullptr))};
    }
    return {-1, -1};
}

} // namespace

void SetCellKolor(LumaretDoc *document, int32_t kinkCp, Kolor colour)
{
    const uint32_t index = KinkIndexAtCp(document, kinkCp);
    if (index == kNoIndex)
        return;
    KinkEntry kink;
    // Read, changed and written back, so that the kink's other fields survive.
    document->knots->getEntry(&kink, index);
    kink.value = colour.value();
    document->knots->replaceEntryAtIndex(index, &kink);
}

bool ChangeCellColor(LumaretDoc *document, Pane *pane, const DocRange &selection, const KnotInfo &table,
                     Kolor colour, int32_t scope, bool undo)
{
    const std::vector<KnotInfo> rows = TableRows(document, table);
    const CellPlace first = PlaceOf(document, rows, selection.firstCp);
    if (first.row < 0)
        return false;
    const SelectState &state = pane->selectState;
    const bool block = IsColumnSelection(state);
    // The last selected position is limitCp - 1. For a caret at 10 that would be 9, so it is
    // raised to 10; in a table ending at 50 it goes no further than 48, which is still in the last
    // row.
    const int32_t lastCp = std::clamp(selection.limitCp - 1, selection.firstCp, table.limitCp - 2);
    const CellPlace last = PlaceOf(document, rows, lastCp);
    // Whether the scope takes the cell.
    auto chosen = [&](int32_t row, int32_t column) {
        switch (scope) {
        case kCellsTable:
            return true;
        case kCellsRows:
            return row >= first.row && row <= last.row;
        case kCellsColumns:
            if (block)
                return column >= int32_t(state.firstColumnIndex) && column < int32_t(state.limitColumnIndex);
            // The last cell can lie left of the first: from row 0, column 3 to row 1, column 1 the
            // columns 1 to 3 are taken.
            return column >= std::min(first.column, last.column) && column <= std::max(first.column, last.column);
        default:
            if (block)
                return column >= int32_t(state.firstColumnIndex) && column < int32_t(state.limitColumnIndex);
            if (row < first.row || row > last.row)
                return false;
            // Cells in reading order: from row 0, column 2 to row 2, column 1 this takes row 0
            // from column 2, the whole of row 1, and row 2 up to column 1.
            return (row > first.row || column >= first.column) && (row < last.row || column <= last.column);
        }
    };
    if (undo)
        SetUndoForRange(selection, pane, kUndoReplaceRange, kUndoNameCellColour);
    FollowEdit(HideSelectionChange(document, pane));
    DeferDisplay();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (int32_t column = 0; column < RowColumnCount(rows[r]); ++column) {
            // kinkCps[0] opens the row, so the kink closing a column is one further on.
            if (chosen(int32_t(r), column))
                SetCellKolor(document, rows[r].kinkCps[column + 1], colour);
        }
    }
    const DocRange redraw{document, table.firstCp, table.limitCp};
    FollowEdit(RelayChange(redraw, false));
    AccumulateDefer(redraw);
    UndeferDisplay(2);
    if (undo) {
        const DocRange changed = selection;
        CommitUndoForRange(&changed);
    }
    return true;
}
