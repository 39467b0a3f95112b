/*
 * Carries out the editor's table commands: making, converting, resizing, filling and selecting.
 * Edits run between the document's change notices, and most hand the work to the table functions;
 * the checkbox command walks the rows itself and manages its own undo record and display. Commands
 * that look up the table themselves do so from the first cp of the selection. Columns are selected
 * in two steps, first the whole table as a cp range, then the column indices on the pane's select
 * state.
 */
#include "LBPaneEditor.h"

#include "LBDocument.h"

#include "BWAlertService.h"
#include "NotificationCenter.h"
#include "SystemBeep.h"
#include "edit/deferDisplay.h"
#include "edit/editChange.h"
#include "edit/registeredRange.h"
#include "edit/undoRecord.h"
#include "host/LumaretHost.h"
#include "knots/knot.h"
#include "knots/knotEdit.h"
#include "panes/select.h"
#include "panes/selectionShow.h"
#include "formatting/brush.h"
#include "tables/table.h"
#include "tables/tableColumns.h"
#include "tables/tableEdit.h"
#include "tables/textToTable.h"

#include <algorithm>

namespace {

// The table at the first cp of the pane's selection; false when it lies in none.
bool TableAtSelection(LumaretDoc *document, const Pane *pane, KnotInfo *table, KnotInfo *row = nullptr)
{
    // A kinkCount of zero after the fetch means there is no table at that cp.
    FetchTable(document, pane->selectState.firstCp, table, row, nullptr);
    return table->kinkCount != 0;
}

} // namespace

void LBPaneEditor::insertNewTableRows(uint64_t rows, uint64_t columns, int32_t /*width: the columns share the text width*/)
{
    m_document.documentWillChange();
    // Clamped before narrowing: 5,000,000,000 rows become 2,147,483,647, where a bare cast would
    // give 705,032,704.
    NewTable(m_lumaretDoc, m_pane, int32_t(std::min<uint64_t>(rows, INT32_MAX)),
             int32_t(std::min<uint64_t>(columns, kMaxTableColumns)));
    m_document.documentDidChange();
}

void LBPaneEditor::convertTable()
{
    // Works both ways: a selected table becomes text, other selected text becomes a table.
    // Selections that aren't kTextSelection are left alone.
    const SelectState &selection = m_pane->selectState;
    if (selection.frameIndex != kTextSelection)
        return;
    m_document.documentWillChange();
    DocRange table;
    if (m_document.isTableSelected(m_pane, &table)) {
        // The selection is hidden and display held back while the table is taken apart.
        // TableToText gets the range by address, and the same range is then selected as the
        // resulting text.
        TurnOffSel(m_lumaretDoc, m_pane);
        DeferDisplay();
        TableToText(&table, m_pane, true);
        UndeferDisplay(2);
        SelectCpsCore(m_lumaretDoc, m_pane, table.firstCp, table.limitCp, true, false);
    } else if (TextToTable(m_lumaretDoc, m_pane) == TextToTableResult::kHoldsTable) {
        // The one result that is reported; others end without a message.
        if (BWAlertService *alerts = BWAlertService::sharedService())
            alerts->giveAlertMessage(QStringLiteral("Can't convert text."),
                                     QStringLiteral("I can't convert the selected text to a table. It already "
                                                    "contains a table."));
    }
    m_document.documentDidChange();
}

void LBPaneEditor::fitColumns(bool /*flag: every column the same share whatever it asks*/)
{
    const SelectState &selection = m_pane->selectState;
    if (!m_document.isTableSelected(m_pane, nullptr))
        return;
    m_document.documentWillChange();
    // Applies to the tables the selection touches. The rulers and the notification follow once the
    // widths have changed.
    _ChangeTables({m_lumaretDoc, selection.firstCp, selection.limitCp}, m_pane, _FitColumnsChange,
                  kUndoNameColumnWidth, kNewUndoID, nullptr);
    if (LumaretHost *host = CurrentLumaretHost())
        host->UpdateRulers(m_lumaretDoc);
    platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("lmb.tableChange"));
    m_document.documentDidChange();
}

void LBPaneEditor::insertTableDelimiter(bool after)
{
    m_document.documentWillChange();
    AddTableDelimiter(m_lumaretDoc, m_pane, after);
    m_document.documentDidChange();
}

void LBPaneEditor::insertInTable(bool rows, bool after)
{
    KnotInfo table;
    KnotInfo row;
    // Leaves before the change notices when the selection is in no table.
    if (!TableAtSelection(m_lumaretDoc, m_pane, &table, &row))
        return;
    m_document.documentWillChange();
    if (rows) {
        // As many rows go in as are selected. Limit and last are copies because _RowCountInRange
        // gets them by address; last starts as the first row and serves as the anchor for
        // inserting after, while row anchors inserting before.
        int32_t limit = m_pane->selectState.limitCp;
        KnotInfo last = row;
        const int32_t count = _RowCountInRange(m_lumaretDoc, &limit, table, &last);
        InsertRowsCore(m_lumaretDoc, m_pane, table, after ? last : row, count, after);
    } else {
        int32_t first = 0;
        int32_t limit = 0;
        SelectionColumns(m_lumaretDoc, m_pane, table, &first, &limit);
        // Columns 1 up to 3 add two; a selection that spans no whole column still adds one.
        const int32_t count = std::max(1, limit - first);
        InsertTableColumnsCore(m_lumaretDoc, m_pane, table, first, count, after, true);
    }
    m_document.documentDidChange();
}

void LBPaneEditor::deleteInTable(bool rows)
{
    // There is no table test here, so the change notices go out even when the selection is in no
    // table.
    m_document.documentWillChange();
    if (rows)
        DeleteRows(m_lumaretDoc, m_pane);
    else
        DeleteColumns(m_lumaretDoc, m_pane);
    m_document.documentDidChange();
}

void LBPaneEditor::addRow()
{
    m_document.documentWillChange();
    AddTableRow(m_lumaretDoc, m_pane);
    m_document.documentDidChange();
}

void LBPaneEditor::checkboxTableColumns()
{
    KnotInfo table;
    if (!TableAtSelection(m_lumaretDoc, m_pane, &table))
        return;
    m_document.documentWillChange();
    int32_t first = 0;
    int32_t limit = 0;
    SelectionColumns(m_lumaretDoc, m_pane, table, &first, &limit);
    TableProperties properties{};
    // Read at the table's first row, one cp past its start; titleRow decides below whether that
    // row is skipped.
    FetchTable(m_lumaretDoc, table.firstCp + 1, nullptr, nullptr, &properties);
    DocRange range{m_lumaretDoc, table.firstCp, table.limitCp};
    // Has to precede the first insertion, and covers the whole table since any row may change.
    SetUndoForRange(range, m_pane, kUndoReplaceRange, kUndoNameColumnCheckboxes);
    TurnOffSel(m_lumaretDoc, m_pane);
    DeferDisplay();
    {
        // Keeps range in step with the insertions, so the loop's limit and the steps after the
        // block see the table's grown extent.
        RegisteredRange keep(&range, 0);
        const int32_t firstRowCp = table.firstCp + 1;
        // The loop stops short of the table's closing kink, which is no row.
        for (int32_t cp = firstRowCp; cp < range.limitCp - 1;) {
            KnotInfo row;
            if (!FetchRowAt(m_lumaretDoc, cp, &row))
                break;
            if (!(properties.titleRow && cp == firstRowCp)) {
                // Goes from right to left, because an insertion shifts the cps behind it: the
                // kinkCps of columns still to come stay valid without another fetch. With first 1
                // and limit 3 it handles 2, then 1. Rows with fewer columns are cut to their own
                // count.
                for (int32_t column = std::min(limit, RowColumnCount(row)) - 1; column >= first; --column) {
                    const int32_t text = row.kinkCps[column] + 1;
                    KinkEntry kink;
                    // A cell whose content is a checkbox knot of two cps and nothing else is
                    // skipped, so repeating the command doesn't double it. With kinks at 40 and 43
                    // the text starts at 41 and 43 - 41 = 2. A checkbox followed by text doesn't
                    // count, and that cell gets another.
                    const bool onlyCheckbox = row.kinkCps[column + 1] - text == 2
                                              && KinkEntryAtCp(m_lumaretDoc, text, &kink)
                                              && kink.knotType == kKnotCheckbox;
                    DocRange at{m_lumaretDoc, text, text};
                    if (!onlyCheckbox)
                        InsertKnotCore(&at, m_pane, kKnotCheckbox, 0, 0, nullptr, 0, nullptr, false);
                }
            }
            // Fetched again because the insertions made the row longer; the old limit would fall
            // inside it and not at the next row.
            if (!FetchRowAt(m_lumaretDoc, cp, &row))
                break;
            cp = row.limitCp;
        }
    }
    FollowEdit(RelayChange(range, false));
    AccumulateDefer(range);
    UndeferDisplay(2);
    SelectCpsCore(m_lumaretDoc, m_pane, range.firstCp, range.limitCp, true, false);
    // SelectCpsCore takes cps alone, so the columns are put on the selection after it.
    SelectState &selection = m_pane->selectState;
    selection.units = 1;
    selection.firstColumnIndex = uint32_t(first);
    selection.limitColumnIndex = uint32_t(limit);
    CommitUndoForRange(&range);
    m_document.documentDidChange();
}

void LBPaneEditor::selectTable()
{
    // The brush is cleared even when there is no table to select.
    ClearBrush();
    DocRange table;
    if (m_document.isTableSelected(m_pane, &table))
        SelectCpsCore(m_lumaretDoc, m_pane, table.firstCp, table.limitCp, true, false);
}

void LBPaneEditor::selectTableColumns()
{
    ClearBrush();
    KnotInfo table;
    if (!TableAtSelection(m_lumaretDoc, m_pane, &table)) {
        platform::SystemBeep();
        return;
    }
    // An existing column selection is left as it is.
    if (IsColumnSelection(m_pane->selectState))
        return;
    int32_t first = 0;
    int32_t limit = 0;
    SelectionColumns(m_lumaretDoc, m_pane, table, &first, &limit);
    SelectCpsCore(m_lumaretDoc, m_pane, table.firstCp, table.limitCp, true, false);
    SelectState &selection = m_pane->selectState;
    selection.firstColumnIndex = uint32_t(first);
    // The limit is exclusive, so a caret in column 2 that gives 2 to 2 is widened to 2 to 3.
    selection.limitColumnIndex = uint32_t(std::max(limit, first + 1));
    selection.units = 1;
    // The column indices were set after SelectCpsCore, so the selection is shown and the host told
    // once they are in place.
    TurnOnSel(m_lumaretDoc, m_pane);
    if (LumaretHost *host = CurrentLumaretHost())
        host->NoteSelectionChanged(m_lumaretDoc);
}

void LBPaneEditor::selectTableRows()
{
    ClearBrush();
    KnotInfo table;
    KnotInfo row;
    if (!TableAtSelection(m_lumaretDoc, m_pane, &table, &row)) {
        platform::SystemBeep();
        return;
    }
    const SelectState &selection = m_pane->selectState;
    // With a mere caret, the first row is also the last.
    KnotInfo last = row;
    if (selection.limitCp > selection.firstCp) {
        // The last selected cp, held back to the last row when the selection runs to the table's
        // end. For a table at 20 to 50 selected up to 50, cp 49 is the closing kink, so 48 is
        // used.
        const int32_t lastCp = std::min(selection.limitCp - 1, table.limitCp - 2);
        FetchTable(m_lumaretDoc, lastCp, nullptr, &last, nullptr);
    }
    SelectCpsCore(m_lumaretDoc, m_pane, row.firstCp, last.limitCp, true, false);
}
