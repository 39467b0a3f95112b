/*
 * Creates, converts, edits and selects tables on behalf of the document's commands. The commands
 * work on the current pane, and most look up the table at the selection's first position and do
 * nothing without one. Edits run between documentWillChange and documentDidChange. The selection
 * commands clear the brush first and then widen the selection to the table, its rows or its
 * columns; a column selection is a selection of the whole table with column indexes set on top.
 */
#include "LBDocument.h"

#include "BWAlertService.h"
#include "NotificationCenter.h"
#include "SystemBeep.h"
#include "edit/deferDisplay.h"
#include "edit/registeredRange.h"
#include "edit/undoRecord.h"
#include "host/LumaretHost.h"
#include "knots/knot.h"
#include "knots/knotEdit.h"
#include "panes/display.h"
#include "panes/paneRecords.h"
#include "panes/select.h"
#include "panes/selectionShow.h"
#include "formatting/brush.h"
#include "layout/cellRects.h"
#include "tables/table.h"
#include "tables/tableColumns.h"
#include "tables/tableEdit.h"
#include "tables/textToTable.h"

#include <algorithm>

namespace {

// The table at the selection's first cp; false when it lies in none.
bool TableAtSelection(LumaretDoc *document, KnotInfo *table, KnotInfo *row = nullptr)
{
    FetchTable(document, CurrentPane(document)->selectState.firstCp, table, row, nullptr);
    return table->kinkCount != 0;
}

} // namespace

// A null pane stands for the current one. The range is written only when the selection starts in a
// table.
bool LBDocument::isTableSelected(Pane *pane, DocRange *range)
{
    if (!pane)
        pane = CurrentPane(m_lumaretDoc);
    const SelectState &selection = pane->selectState;
    if (selection.frameIndex != kTextSelection)
        return false;
    DocRange table{m_lumaretDoc, selection.firstCp, selection.firstCp};
    const bool inTable = CpIsWithinKnot(m_lumaretDoc, selection.firstCp, kKnotTable, &table, false);
    if (inTable && range)
        *range = table;
    return inTable;
}

void LBDocument::insertNewTableRows(uint64_t rows, uint64_t columns, int32_t /*width: the columns share the text width*/)
{
    // The counts arrive as 64-bit values and are capped before they are narrowed, so a huge
    // request cannot wrap to a negative number.
    documentWillChange();
    NewTable(m_lumaretDoc, CurrentPane(m_lumaretDoc), int32_t(std::min<uint64_t>(rows, INT32_MAX)),
             int32_t(std::min<uint64_t>(columns, kMaxTableColumns)));
    documentDidChange();
}

// Works both ways: a selection that starts in a table becomes text, any other text selection
// becomes a table.
void LBDocument::convertTable()
{
    const SelectState &selection = CurrentPane(m_lumaretDoc)->selectState;
    if (selection.frameIndex != kTextSelection)
        return;
    documentWillChange();
    DocRange table;
    if (isTableSelected(nullptr, &table)) {
        // The selection is hidden and drawing deferred before the table is taken apart, so no
        // half-converted state is drawn. The resulting range is selected once drawing resumes.
        TurnOffSel(m_lumaretDoc, CurrentPane(m_lumaretDoc));
        DeferDisplay();
        TableToText(&table, CurrentPane(m_lumaretDoc), true);
        UndeferDisplay(2);
        SelectCpsCore(m_lumaretDoc, CurrentPane(m_lumaretDoc), table.firstCp, table.limitCp, true, false);
    } else if (TextToTable(m_lumaretDoc, CurrentPane(m_lumaretDoc)) == TextToTableResult::kHoldsTable) {
        if (BWAlertService *alerts = BWAlertService::sharedService())
            alerts->giveAlertMessage(QStringLiteral("Can't convert text."),
                                     QStringLiteral("I can't convert the selected text to a table. It already "
                                                    "contains a table."));
    }
    documentDidChange();
}

void LBDocument::fitColumns(bool /*flag: every column the same share whatever it asks*/)
{
    Pane *pane = CurrentPane(m_lumaretDoc);
    const SelectState &selection = pane->selectState;
    if (!isTableSelected(nullptr, nullptr))
        return;
    documentWillChange();
    _ChangeTables({m_lumaretDoc, selection.firstCp, selection.limitCp}, pane, _FitColumnsChange,
                  kUndoNameColumnWidth, kNewUndoID, nullptr);
    // The rulers and the listeners are told after the widths have changed, so that they read the
    // new ones.
    if (LumaretHost *host = CurrentLumaretHost())
        host->UpdateRulers(m_lumaretDoc);
    platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("lmb.tableChange"));
    documentDidChange();
}

void LBDocument::insertTableDelimiter(bool after)
{
    documentWillChange();
    AddTableDelimiter(m_lumaretDoc, CurrentPane(m_lumaretDoc), after);
    documentDidChange();
}

// Adds as many rows or columns as the selection covers, so three selected rows give three new
// ones.
void LBDocument::insertInTable(bool rows, bool after)
{
    KnotInfo table;
    KnotInfo row;
    if (!TableAtSelection(m_lumaretDoc, &table, &row))
        return;
    documentWillChange();
    if (rows) {
        int32_t limit = CurrentPane(m_lumaretDoc)->selectState.limitCp;
        KnotInfo last = row;
        // The count also moves last from the first selected row to the final one. Rows inserted
        // after the selection go behind last, those inserted before it go ahead of row.
        const int32_t count = _RowCountInRange(m_lumaretDoc, &limit, table, &last);
        InsertRowsCore(m_lumaretDoc, CurrentPane(m_lumaretDoc), table, after ? last : row, count, after);
    } else {
        int32_t first = 0;
        int32_t limit = 0;
        SelectionColumns(m_lumaretDoc, CurrentPane(m_lumaretDoc), table, &first, &limit);
        // An empty column range still inserts one column.
        const int32_t count = std::max(1, limit - first);
        InsertTableColumnsCore(m_lumaretDoc, CurrentPane(m_lumaretDoc), table, first, count, after, true);
    }
    documentDidChange();
}

void LBDocument::deleteInTable(bool rows)
{
    documentWillChange();
    if (rows)
        DeleteRows(m_lumaretDoc, CurrentPane(m_lumaretDoc));
    else
        DeleteColumns(m_lumaretDoc, CurrentPane(m_lumaretDoc));
    documentDidChange();
}

void LBDocument::addRow()
{
    documentWillChange();
    AddTableRow(m_lumaretDoc, CurrentPane(m_lumaretDoc));
    documentDidChange();
}

// Puts a checkbox at the start of each cell in the selected columns, leaving out the title row.
// The undo record for the whole table is opened before the first insertion and committed with the
// grown range at the end.
void LBDocument::checkboxTableColumns()
{
    KnotInfo table;
    if (!TableAtSelection(m_lumaretDoc, &table))
        return;
    documentWillChange();
    int32_t first = 0;
    int32_t limit = 0;
    SelectionColumns(m_lumaretDoc, CurrentPane(m_lumaretDoc), table, &first, &limit);
    TableProperties properties{};
    FetchTable(m_lumaretDoc, table.firstCp + 1, nullptr, nullptr, &properties);
    DocRange range{m_lumaretDoc, table.firstCp, table.limitCp};
    SetUndoForRange(range, CurrentPane(m_lumaretDoc), kUndoReplaceRange, kUndoNameColumnCheckboxes);
    TurnOffSel(m_lumaretDoc, CurrentPane(m_lumaretDoc));
    DeferDisplay();
    {
        // Every inserted checkbox lengthens the table, and the loop's end as well as the redraw,
        // selection and undo calls below depend on range.limitCp. Registering the range lets it
        // follow the insertions.
        RegisteredRange keep(&range, 0);
        const int32_t firstRowCp = table.firstCp + 1;
        for (int32_t cp = firstRowCp; cp < range.limitCp - 1;) {
            KnotInfo row;
            if (!FetchRowAt(m_lumaretDoc, cp, &row))
                break;
            if (!(properties.titleRow && cp == firstRowCp)) {
                // Going from right to left matters: an insertion moves the positions behind it, so
                // the kink positions of the cells still to visit stay valid without fetching the
                // row again.
                for (int32_t column = std::min(limit, RowColumnCount(row)) - 1; column >= first; --column) {
                    const int32_t text = row.kinkCps[column] + 1;
                    KinkEntry kink;
                    // A cell that holds just a checkbox is left alone, so running the command
                    // again adds no second one there. With text at 41 and the cell's closing kink
                    // at 43, the difference is 2.
                    const bool onlyCheckbox = row.kinkCps[column + 1] - text == 2
                                              && KinkEntryAtCp(m_lumaretDoc, text, &kink)
                                              && kink.knotType == kKnotCheckbox;
                    DocRange at{m_lumaretDoc, text, text};
                    if (!onlyCheckbox)
                        InsertKnotCore(&at, CurrentPane(m_lumaretDoc), kKnotCheckbox, 0, 0, nullptr, 0, nullptr, false);
                }
            }
            // The insertions have moved the row's end, so the row is fetched again before its
            // limit leads to the next one.
            if (!FetchRowAt(m_lumaretDoc, cp, &row))
                break;
            cp = row.limitCp;
        }
    }
    InvalText(range, false);
    AccumulateDefer(range);
    UndeferDisplay(2);
    SelectCpsCore(m_lumaretDoc, CurrentPane(m_lumaretDoc), range.firstCp, range.limitCp, true, false);
    SelectState &selection = CurrentPane(m_lumaretDoc)->selectState;
    // SelectCpsCore comes first because it sets a new selection; these fields then narrow it to
    // the columns that were used.
    selection.units = 1;
    selection.firstColumnIndex = uint32_t(first);
    selection.limitColumnIndex = uint32_t(limit);
    CommitUndoForRange(&range);
    documentDidChange();
}

void LBDocument::selectTable()
{
    ClearBrush();
    DocRange table;
    if (isTableSelected(nullptr, &table))
        SelectCpsCore(m_lumaretDoc, CurrentPane(m_lumaretDoc), table.firstCp, table.limitCp, true, false);
}

void LBDocument::selectTableColumns()
{
    ClearBrush();
    KnotInfo table;
    if (!TableAtSelection(m_lumaretDoc, &table)) {
        platform::SystemBeep();
        return;
    }
    // An existing column selection is kept as it is.
    if (IsColumnSelection(CurrentPane(m_lumaretDoc)->selectState))
        return;
    int32_t first = 0;
    int32_t limit = 0;
    // The columns are read before SelectCpsCore replaces the selection they are derived from.
    SelectionColumns(m_lumaretDoc, CurrentPane(m_lumaretDoc), table, &first, &limit);
    SelectCpsCore(m_lumaretDoc, CurrentPane(m_lumaretDoc), table.firstCp, table.limitCp, true, false);
    SelectState &selection = CurrentPane(m_lumaretDoc)->selectState;
    selection.firstColumnIndex = uint32_t(first);
    // At least one column is selected, even when the range came back empty.
    selection.limitColumnIndex = uint32_t(std::max(limit, first + 1));
    selection.units = 1;
    TurnOnSel(m_lumaretDoc, CurrentPane(m_lumaretDoc));
    if (LumaretHost *host = CurrentLumaretHost())
        host->NoteSelectionChanged(m_lumaretDoc);
}

void LBDocument::selectTableRows()
{
    ClearBrush();
    KnotInfo table;
    KnotInfo row;
    if (!TableAtSelection(m_lumaretDoc, &table, &row)) {
        platform::SystemBeep();
        return;
    }
    const SelectState &selection = CurrentPane(m_lumaretDoc)->selectState;
    KnotInfo last = row;
    if (selection.limitCp > selection.firstCp) {
        // A selection can run past the table, so its last position is held inside it. With a table
        // 100 to 200 and a selection 120 to 260, the row is looked up at 198 and not at 259.
        const int32_t lastCp = std::min(selection.limitCp - 1, table.limitCp - 2);
        FetchTable(m_lumaretDoc, lastCp, nullptr, &last, nullptr);
    }
    SelectCpsCore(m_lumaretDoc, CurrentPane(m_lumaretDoc), row.firstCp, last.limitCp, true, false);
}
