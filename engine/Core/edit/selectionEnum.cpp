#include "edit/selectionEnum.h"

#include "bwLog.h"
#include "knots/knot.h"
#include "tables/table.h"

#include <algorithm>

namespace {

// The row that holds cp, a cp on a table's kink standing for its first or
// last row; false when there is none.
bool RowAt(LumaretDoc *document, int32_t cp, KnotInfo *row)
{
    if (cp < 0)
        return false;
    FetchTable(document, cp, nullptr, row, nullptr);
    return row->kinkCount >= 2;
}

// The text of a row's cell: from after the kink that opens it to the kink that closes it.
bool CellRange(LumaretDoc *document, int32_t rowCp, int32_t column, DocRange *cell)
{
    KnotInfo row;
    return column >= 0 && RowAt(document, rowCp, &row) && uint32_t(column) + 1 < row.kinkCount
           && IndexAndRangeForCell(nullptr, &row, kNoCp, column, cell) >= 0;
}

bool NextCellForward(SelectionEnum *walk)
{
    LumaretDoc *document = walk->range.lumaretDoc;
    KnotInfo row;
    if (walk->rowCp == kNoCp) {
        if (!RowAt(document, walk->selectionFirstCp, &row))
            return false;
        walk->rowCp = row.firstCp;
        walk->columnIndex = walk->firstColumnIndex;
    } else if (walk->columnIndex >= walk->limitColumnIndex) {
        // The next row starts where this one ends; after the last comes the table's end.
        KnotInfo next;
        if (!RowAt(document, walk->rowCp, &row) || !FetchRowAt(document, row.limitCp, &next))
            return false;
        walk->rowCp = row.limitCp;
        walk->columnIndex = walk->firstColumnIndex;
    }
    if (walk->rowCp >= walk->selectionLimitCp - 1)
        return false;
    return CellRange(document, walk->rowCp, walk->columnIndex++, &walk->range);
}

bool NextCellBackward(SelectionEnum *walk)
{
    LumaretDoc *document = walk->range.lumaretDoc;
    KnotInfo row;
    if (walk->rowCp == kNoCp) {
        if (!RowAt(document, std::max(walk->selectionFirstCp, walk->selectionLimitCp - 3), &row))
            return false;
        walk->rowCp = row.firstCp;
        walk->columnIndex = walk->limitColumnIndex - 1;
    } else if (walk->columnIndex < walk->firstColumnIndex) {
        // The row before ends just before this one starts.
        if (walk->rowCp <= walk->selectionFirstCp || !RowAt(document, walk->rowCp - 1, &row)
            || row.firstCp >= walk->rowCp)
            return false;
        walk->rowCp = row.firstCp;
        walk->columnIndex = walk->limitColumnIndex - 1;
    }
    return CellRange(document, walk->rowCp, walk->columnIndex--, &walk->range);
}

} // namespace

void InitSelectionEnum(LumaretDoc *document, const Pane *pane, SelectionEnum *walk, bool forward)
{
    const SelectState &selection = pane->selectState;
    BW_ASSERT(selection.frameIndex == kTextSelection, "Frame selection not valid");
    *walk = SelectionEnum{};
    walk->range = {document, selection.firstCp, selection.limitCp};
    walk->forward = forward ? 1 : 0;
    walk->selectionFirstCp = selection.firstCp;
    walk->selectionLimitCp = selection.limitCp;
    walk->rowCp = kNoCp;
    walk->columnIndex = -1;
    const bool block = IsColumnSelection(selection);
    walk->firstColumnIndex = block ? int32_t(selection.firstColumnIndex) : -1;
    walk->limitColumnIndex = block ? int32_t(selection.limitColumnIndex) : -1;
}

bool NextSelectionRange(SelectionEnum *walk)
{
    if (walk->firstColumnIndex < 0) {
        if (walk->columnIndex != -1)
            return false;
        walk->columnIndex = 0;  // the one range has been given
        walk->range = {walk->range.lumaretDoc, walk->selectionFirstCp, walk->selectionLimitCp};
        return true;
    }
    return walk->forward ? NextCellForward(walk) : NextCellBackward(walk);
}
