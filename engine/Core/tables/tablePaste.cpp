#include "tables/tablePaste.h"

#include "BWArrayCP.h"
#include "bwLog.h"
#include "edit/deferDisplay.h"
#include "edit/editChange.h"
#include "host/engineState.h"
#include "knots/knot.h"
#include "edit/registeredRange.h"
#include "edit/replaceRangeCore.h"
#include "tables/table.h"
#include "tables/tableRows.h"
#include "edit/undoRecord.h"

#include <algorithm>
#include <memory>

namespace {

// Gives the kink at cp the cell colour and data of another kink.
void SetCellKinkData(LumaretDoc *document, int32_t cp, const KinkEntry &from)
{
    BWArrayCP *knots = document->knots;
    const uint32_t index = KinkIndexAtCp(document, cp);
    if (index == kNoIndex)
        return;
    KinkEntry kink;
    knots->getEntry(&kink, index);
    kink.value = from.value;
    kink.half1 = from.half1;
    kink.half2 = from.half2;
    knots->replaceEntryAtIndex(index, &kink);
}

struct TablePaste
{
    LumaretDoc *document;
    Pane *pane;
    const DocRange &clip;
    KnotInfo clipTable;
    KnotInfo clipRow;  // the first row of the clip
    KnotInfo table;
    KnotInfo row;  // the row at the working position
    DocRange changed;  // what the paste changed
    bool touched;      // whether anything changed
    EditChange *report;

    // The clip's rows, whole, before the row.
    bool insertRows()
    {
        const DocRange rows{clip.lumaretDoc, clipTable.firstCp + 1, clipTable.limitCp - 1};
        DocRange at{document, row.firstCp, row.firstCp};
        touched = true;
        if (!ReplaceRangeCore(&at, nullptr, &rows, nullptr, 0, true))
            return false;
        changed = at;
        FollowEdit(SelectChange(document, pane, at.firstCp, at.limitCp, false));
        document->alreadySelected = 1;
        return true;
    }

    // One clip row's cells over the destination row's cells from column on.
    bool pasteRow(const KnotInfo &from, KnotInfo *into, int32_t column)
    {
        const int32_t count = std::min(ColumnCount(from), ColumnCount(*into) - column);
        for (int32_t j = count - 1; j >= 0; --j) {
            KinkEntry kink;
            if (KinkEntryAtCp(clip.lumaretDoc, from.kinkCps[j + 1], &kink))
                SetCellKinkData(document, into->kinkCps[column + j + 1], kink);
            DocRange cell{document, into->kinkCps[column + j] + 1, into->kinkCps[column + j + 1]};
            const DocRange content{clip.lumaretDoc, from.kinkCps[j] + 1, from.kinkCps[j + 1]};
            touched = true;
            if (!ReplaceRangeCore(&cell, nullptr, &content, nullptr, 0, true))
                return false;
        }
        return FetchKnot(document, into->firstCp, into, kKnotRow);
    }

    // The row after a destination row, appended in the style of the last row
    // when the table has none.
    bool nextRow(KnotInfo *into)
    {
        if (!FetchKnot(document, table.firstCp, &table, kKnotTable))
            return false;
        if (into->limitCp >= table.limitCp - 1) {
            auto style = std::make_unique<RowStyle>();
            KnotInfo last = *into;
            GetRowStyle(document, pane, table.limitCp - 2, &last, ColumnCount(last), style.get());
            int32_t at = table.limitCp - 1;
            touched = true;
            if (!InsertEmptyRow(document, pane, &at, ColumnCount(last), *style))
                return false;
        }
        return FetchKnot(document, into->limitCp, into, kKnotRow);
    }

    bool pasteCells(DocRange *working)
    {
        const int32_t column = IndexAndRangeForCell(nullptr, &row, working->firstCp, -1, nullptr);
        // Checked before the selected text goes, so that a refused paste changes nothing.
        if (column < 0 || column + ColumnCount(clipRow) > ColumnCount(row)) {
            BW_ASSERT_FAILED("Too many columns");
            return false;
        }
        if (working->limitCp > working->firstCp) {
            touched = true;
            bool deleted;
            {
                const EphemeralClear clear;
                deleted = DeleteTextInRange(working, pane);
            }
            if (!deleted)
                return false;
        }
        KnotInfo into;
        if (!FetchKnot(document, row.firstCp, &into, kKnotRow))
            return false;
        KnotInfo from = clipRow;
        int32_t insertionPoint = kNoCp;
        for (;;) {
            const int32_t pasted = std::min(ColumnCount(from), ColumnCount(into) - column);
            if (!pasteRow(from, &into, column))
                return false;
            if (insertionPoint == kNoCp)
                insertionPoint = into.kinkCps[column + pasted - 1] + 1;
            const bool lastRow = from.limitCp >= clipTable.limitCp - 1;
            if (lastRow || !FetchKnot(clip.lumaretDoc, from.limitCp, &from, kKnotRow))
                break;
            if (!nextRow(&into))
                return false;
        }
        changed = {document, row.firstCp, into.limitCp};
        if (report)
            report->postReplaceCp = insertionPoint;
        return true;
    }

    // The range the undo record closes with: the changed range, the whole
    // table after a failure part-way, none when nothing changed.
    const DocRange *undoRange(bool done)
    {
        if (!touched)
            return nullptr;
        if (!done) {
            KnotInfo now;
            if (!FetchKnot(document, table.firstCp, &now, kKnotTable))
                return nullptr;
            changed = {document, now.firstCp, now.limitCp};
        }
        return &changed;
    }
};

} // namespace

bool _PasteTable(DocRange *destination, Pane *pane, const DocRange &clip, bool undo, EditChange *report)
{
    LumaretDoc *document = destination->lumaretDoc;
    if (undo)
        SetUndoForRange(*destination, pane, kUndoReplaceRange, kUndoNamePaste);
    DocRange working = *destination;
    RegisteredRange keepDestination(destination, 0);
    RegisteredRange keepWorking(&working, 0);

    TablePaste paste{document, pane, clip, {}, {}, {}, {}, {}, false, report};
    FetchTable(clip.lumaretDoc, clip.firstCp, &paste.clipTable, &paste.clipRow, nullptr);
    FetchTable(document, working.firstCp, &paste.table, &paste.row, nullptr);
    const SelectState &selection = pane->selectState;
    if (selection.firstColumnIndex != kTextSelection && paste.row.kinkCount != 0) {
        const int32_t column = int32_t(selection.firstColumnIndex);
        DocRange cell;
        if (IndexAndRangeForCell(nullptr, &paste.row, kNoCp, column, &cell) >= 0) {
            working = {document, cell.firstCp, cell.firstCp};
            FollowEdit(SelectChange(document, pane, cell.firstCp, cell.firstCp, false));
        }
    }

    DeferDisplay();
    bool done = false;
    if (paste.clipTable.kinkCount != 0 && paste.clipRow.kinkCount != 0 && paste.row.kinkCount != 0) {
        const int32_t rowFirst = paste.row.firstCp;
        const bool rowStart = working.firstCp == rowFirst || working.firstCp == rowFirst + 1;
        if (ColumnCount(paste.clipRow) == ColumnCount(paste.row) && rowStart)
            done = paste.insertRows();
        else
            done = paste.pasteCells(&working);
    }
    UndeferDisplay(2);
    if (undo)
        CommitUndoForRange(paste.undoRange(done));
    return done;
}
