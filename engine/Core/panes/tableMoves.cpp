/*
 * Works out where the caret goes inside tables. Line moves and line edges first resolve the cp to
 * its cell and then lay out that cell's text at its column width to find the line. A move up or
 * down next picks a row and a height within it, and the row is formatted again to turn x and that
 * height into a cp. Tab needs no layout: it steps through the cells by column index and selects
 * the one it reaches. Negative answers are not positions: -1 means failure and kLeaveTable hands
 * the move back to the caller.
 */
#include "panes/tableMoves.h"

#include "knots/knot.h"
#include "knots/knotVisibility.h"
#include "layout/draftLayout.h"
#include "panes/display.h"
#include "panes/select.h"
#include "layout/cellLines.h"
#include "layout/rowGeometry.h"
#include "tables/tableEdit.h"
#include "layout/tableLocate.h"

#include <algorithm>

namespace {

// Far enough down to land on a cell's last line.
constexpr double kRowBottom = 1073741824.0;

// The cell around a cp inside a table, with its text width in the pane.
struct CellAt
{
    KnotInfo table{};
    KnotInfo row{};
    TableProperties properties{};
    // The cp after clamping into the table, which may differ from the one the caller gave.
    int32_t cp = kNoCp;
    int32_t column = -1;
    DocRange text{};
    // In the unit that CellLines takes, not in points.
    int32_t width = 0;
};

bool FindCell(LumaretDoc *document, Pane *pane, int32_t cp, const KnotInfo *tableInfo, CellAt *cell)
{
    // A table record without kinks counts as not given, and the table is fetched instead.
    if (tableInfo && tableInfo->kinkCount != 0) {
        cell->table = *tableInfo;
    } else {
        FetchTable(document, cp, &cell->table, nullptr, nullptr);
        if (cell->table.kinkCount == 0)
            return false;
    }
    // Below four cps the clamp's lower bound would pass its upper one, which std::clamp does not
    // allow.
    if (cell->table.limitCp - cell->table.firstCp < 4)
        return false;
    // Keeps the cp off the table's outermost characters: in a table 100..150, cp 100 becomes 102
    // and cp 150 becomes 148.
    cell->cp = std::clamp(cp, cell->table.firstCp + 2, cell->table.limitCp - 2);
    FetchTable(document, cell->cp, nullptr, &cell->row, &cell->properties);
    // A row has one kink more than it has columns, so fewer than two means no cell.
    if (cell->row.kinkCount < 2)
        return false;
    cell->column = IndexAndRangeForCell(nullptr, &cell->row, cell->cp, -1, &cell->text);
    if (cell->column < 0)
        return false;
    cell->width = _ColumnWidth(cell->table, cell->row, cell->properties, cell->column, DraftWidth(document, pane));
    return true;
}

// The table that starts right at cp, when one does.
bool TableStartingAt(LumaretDoc *document, int32_t cp, KnotInfo *table)
{
    // The table found at cp may have begun earlier, so its start is compared too.
    return cp >= 0 && cp < document->userLength && FetchKnot(document, cp, table, kKnotTable)
           && table->firstCp == cp;
}

// The table that ends right before cp, when one does.
bool TableEndingBefore(LumaretDoc *document, int32_t cp, KnotInfo *table)
{
    // Limits are exclusive, so a table ending at cp is found through the character before it.
    return cp > 0 && FetchKnot(document, cp - 1, table, kKnotTable) && table->limitCp == cp;
}

// Locates x and y (from the top of the row's cells' text) in the row at rowCp.
int32_t LocateInRow(double x, double y, PointLocator *locator, Pane *pane, int32_t rowCp)
{
    LumaretDoc *document = locator->doc;
    KnotInfo table;
    KnotInfo row;
    FetchTable(document, rowCp, &table, &row, nullptr);
    if (row.kinkCount < 2)
        return -1;
    // The row's display line starts at the table's kink for the first row.
    const int32_t lineCp = IsFirstRow(table, row) ? table.firstCp : row.firstCp;
    FormatLineState state;
    if (!InitFormatLine(document, pane, &state, 0))
        return -1;
    FormatLine(lineCp, DraftWidth(document, pane), &state);
    RowGeometry geometry;
    int32_t cp = -1;
    // If the line does not format as a table row, the answer stays -1, and the runs are still
    // released below.
    if (state.breakKind == kBreakTableRow && _GetRowRectangles(state, &geometry)) {
        // Every column's text starts at the same height but for the paddings.
        const double top = geometry.textTop(0);
        // The cap keeps a y of kRowBottom from growing by the top offset.
        cp = LocateCpInTableRow(x, std::min(top + y, kRowBottom), locator, state);
    }
    _ReleaseLineRuns(&state);
    return cp;
}

} // namespace

int32_t MoveUpOrDownInTable(double x, PointLocator *locator, const KnotInfo *tableInfo, int32_t direction,
                            uint32_t /*modifiers: a held Shift extends the selection, the move is the same*/)
{
    LumaretDoc *document = locator->doc;
    Pane *pane = locator->pane;
    CellAt cell;
    if (!document || !pane || !FindCell(document, pane, locator->cp, tableInfo, &cell))
        return -1;
    CellLines lines(document, pane, 0, cell.text, cell.width);
    // Without a line holding the cp there is no starting height to move from.
    if (!lines.seek(cell.cp))
        return -1;
    const bool up = direction == kTableMoveUp;
    const bool firstLine = lines.line().firstCp <= cell.text.firstCp;
    // The caret's own row is the target unless the move leaves the cell.
    int32_t rowCp = cell.row.firstCp;
    double y = 0;
    if (up && !firstLine) {
        // One point past the line's edge falls on its neighbour. For a line from 24 to 36, Up aims
        // at 23 and Down at 37, in the same row.
        y = lines.top() - 1.0;
    } else if (!up && !lines.isLast()) {
        y = lines.bottom() + 1.0;
    } else if (up) {
        // Entering a row from below aims past its text, to reach the last line of the cell at x.
        y = kRowBottom;
        KnotInfo before;
        if (!IsFirstRow(cell.table, cell.row)) {
            // The character before this row belongs to the row above.
            rowCp = cell.row.firstCp - 1;
        } else if (const int32_t firstVisible = _VisibleCpCore(document, pane, 0, true, false);
                   firstVisible >= cell.table.firstCp) {
            // Nothing visible comes before the table, so Up goes to the first visible cp instead
            // of leaving.
            return firstVisible;
        } else if (TableEndingBefore(document, cell.table.firstCp, &before)) {
            rowCp = before.limitCp - 2;  // the last row of the table above
        } else {
            return kLeaveTable;
        }
    } else {
        // Zero is the top of the cells' text, so Down enters the next row, or a table that follows
        // directly, on its first line.
        y = 0;
        KnotInfo after;
        if (!IsLastRow(cell.table, cell.row))
            rowCp = cell.row.limitCp;
        else if (cell.table.limitCp >= document->userLength)
            return -1;
        else if (TableStartingAt(document, cell.table.limitCp, &after))
            rowCp = after.firstCp + 1;
        else
            return kLeaveTable;
    }
    return LocateInRow(x, y, locator, pane, rowCp);
}

int32_t LineEdgeInTable(LumaretDoc *document, Pane *pane, int32_t cp, const KnotInfo *tableInfo,
                        int32_t *lineEdgeOut, int32_t which)
{
    int32_t edge = -1;
    CellAt cell;
    if (document && pane && FindCell(document, pane, cp, tableInfo, &cell)) {
        CellLines lines(document, pane, 0, cell.text, cell.width);
        if (lines.seek(cell.cp)) {
            const FormatLineState &line = lines.line();
            if (which == 0) {
                // The line's start is held to the cell's own text.
                edge = std::max(line.firstCp, cell.text.firstCp);
            } else if (cell.cp < line.limitCp) {
                // The end is answered only for a cp before the line's limit; otherwise the result
                // stays -1.
                edge = std::min(line.limitCp, cell.text.limitCp);
                if (which == 2 && EndedAtLineEnd(line.stopCode))
                    --edge;
            }
        }
    }
    if (lineEdgeOut)
        *lineEdgeOut = edge;
    return edge;
}

bool TabInTable(LumaretDoc *document, Pane *pane, bool backward)
{
    const SelectState &selection = pane->selectState;
    KnotInfo table;
    KnotInfo row;
    FetchTable(document, selection.firstCp, &table, nullptr, nullptr);
    if (table.kinkCount == 0)
        return false;
    // Going forward, the selection's limit may be the table's own limit, which lies in no cell, so
    // it is pulled back into the last row.
    const int32_t cp = backward ? selection.firstCp : std::min(selection.limitCp, table.limitCp - 2);
    FetchTable(document, cp, nullptr, &row, nullptr);
    const int32_t column = IndexAndRangeForCell(nullptr, &row, cp, -1, nullptr);
    if (column < 0)
        return false;
    const int32_t columns = int32_t(row.kinkCount) - 1;
    int32_t target = backward ? column - 1 : column + 1;
    KnotInfo targetRow = row;
    if (target < 0) {
        if (IsFirstRow(table, row))
            return false;
        // The row above is fetched afresh because it may have a different number of columns.
        FetchTable(document, row.firstCp - 1, nullptr, &targetRow, nullptr);
        // The last column's index is two less than the kink count: 4 kinks bound 3 columns, the
        // last being 2.
        target = int32_t(targetRow.kinkCount) - 2;
    } else if (target >= columns) {
        // Past the last cell a row is added, and that call's answer becomes the result.
        if (IsLastRow(table, row))
            return AddTableRow(document, pane);
        if (!FetchRowAt(document, row.limitCp, &targetRow))
            return false;
        target = 0;
    }
    DocRange cell{};
    // Here the lookup runs by column: no cp is given, and the call fills in the cell's range.
    if (IndexAndRangeForCell(nullptr, &targetRow, kNoCp, target, &cell) < 0)
        return false;
    // An empty cell holds only its paragraph mark.
    const int32_t limit = cell.limitCp - cell.firstCp == 1 ? cell.firstCp : cell.limitCp;
    // A cell 50..51 becomes an insertion point at 50, while a cell 50..58 is selected as it
    // stands.
    SelectCpsCore(document, pane, cell.firstCp, limit, true, false);
    return true;
}
