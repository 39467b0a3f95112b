/*
 * Builds tables and changes their rows directly in the document's text. A table's range opens and
 * closes with a kink of its own, and its rows lie between, each with a kink before its first cell
 * and after every cell, so a row of n cells has n + 1 kinks. The offsets +1, +2, -1, -2 and -3
 * step over these marks. Every edit moves the positions behind it, so methods fetch a table again
 * instead of trusting an earlier KnotInfo. The pane-driven edits hide the selection or hold back
 * display, change the text, then redraw and place the caret.
 */
#include "tables/tableEdit.h"

#include "BWArrayCP.h"
#include "document/textFetch.h"
#include "edit/deferDisplay.h"
#include "edit/editChange.h"
#include "edit/insertText.h"
#include "edit/registeredRange.h"
#include "edit/replaceRange.h"
#include "edit/replaceRangeCore.h"
#include "edit/undoRecord.h"
#include "host/LumaretHost.h"
#include "knots/knot.h"
#include "knots/knotEdit.h"
#include "knots/knotVisibility.h"
#include "properties/PropertyTable.h"
#include "properties/property.h"
#include "properties/propertyFetch.h"
#include "tables/table.h"
#include "tables/tableColumns.h"
#include "tables/tablePiece.h"
#include "tables/tableRows.h"

#include <algorithm>

namespace {

// The rulers follow a new table: the host tells the notebook when idle.
void UpdateRulersOf(LumaretDoc *document)
{
    if (LumaretHost *host = CurrentLumaretHost())
        host->UpdateRulers(document);
}

// Marks the range's lines for layout and gathers it for the redraw.
void Redraw(const DocRange &range)
{
    FollowEdit(RelayChange(range, false));
    AccumulateDefer(range);
}

DocRange KnotRange(const KnotInfo &knot)
{
    return {knot.document, knot.firstCp, knot.limitCp};
}

// Looks the table up again by a cp in it, since an edit leaves the cps of an older KnotInfo
// behind. Callers test kinkCount for 0 to learn that there is no table.
KnotInfo RefetchTable(LumaretDoc *document, int32_t cp)
{
    KnotInfo table;
    FetchTable(document, cp, &table, nullptr, nullptr);
    return table;
}

// The template of a new table's rows: "Normal" paragraphs without colours.
RowStyle NormalRowStyle(LumaretDoc *document)
{
    RowStyle style{};
    PropertyRecord paragraph;
    PropertyRecord characters;
    SetDefaultProperties(document, kPropPara, &paragraph);
    SetDefaultProperties(document, kPropChar, &characters);
    // Every possible column is filled, so the same style serves any column count up to the limit.
    for (int32_t column = 0; column < kMaxTableColumns; ++column) {
        style.paraProps[column] = paragraph;
        style.charProps[column] = characters;
    }
    for (KinkEntry &entry : style.cellData)
        entry.value = kNoKolor.value();
    return style;
}

} // namespace

bool NewTableCore(LumaretDoc *document, Pane *pane, int32_t cp, int32_t rows, int32_t columns,
                  DocRange *tableRange)
{
    // Every share divides by the column count; a table needs a row.
    columns = std::clamp(columns, 1, kMaxTableColumns);
    rows = std::max(rows, kMinTableRows);
    PropertyRecord record;
    SetDefaultProperties(document, kPropTable, &record);
    TableProperties &properties = record.props.tableProps;
    // Default shares are kept only when they were made for this column count under auto-fit. The
    // integer division drops the remainder, so three equal shares can add up to two units less
    // than the whole.
    if (properties.columnCount != columns || !properties.autoFit) {
        for (int32_t column = 0; column < kMaxTableColumns; ++column)
            properties.columnWidths[column] = column < columns ? kWholeTableShare / columns : 0;
    }
    properties.autoFit = 1;
    properties.columnCount = uint16_t(columns);

    DocRange knot{document, cp, cp};
    if (!InsertTableKnot(&knot, pane, record))
        return false;
    const RowStyle style = NormalRowStyle(document);
    // The first row goes between the table's two kinks; InsertEmptyRow moves rowCp on, so the next
    // row lands behind it.
    int32_t rowCp = knot.firstCp + 1;
    for (int32_t row = 0; row < rows; ++row) {
        if (InsertEmptyRow(document, pane, &rowCp, columns, style))
            continue;
        // Without a first row only the two table kinks exist, and they are taken out again. A
        // later failure keeps what was built: if the fourth of five rows fails, the table has
        // three rows and the answer is still true.
        if (row == 0) {
            DocRange whole{document, knot.firstCp, knot.firstCp + 2};
            ReplaceRangeCore(&whole, nullptr, nullptr, nullptr, 0, true);
            return false;
        }
        break;
    }
    // The knot range dates from the empty table, so the full extent has to be fetched.
    if (tableRange)
        *tableRange = KnotRange(RefetchTable(document, knot.firstCp));
    return true;
}

bool NewTable(LumaretDoc *document, Pane *pane, int32_t rows, int32_t columns)
{
    const SelectState &selection = pane->selectState;
    // The range is copied because selection refers to the pane's live state, which changes further
    // down.
    DocRange range{document, selection.firstCp, selection.limitCp};
    const bool undo = document->window != nullptr;
    if (undo)
        SetUndoForRange(range, pane, kUndoReplaceRange, kUndoNameInsertTable);
    FollowEdit(HideSelectionChange(document, pane));
    DeferDisplay();
    bool done = DeleteTextInRange(&range, pane);
    // Stays an empty range at the insertion point if nothing is built, so the undo step can be
    // committed either way.
    DocRange table{document, range.firstCp, range.firstCp};
    done = done && NewTableCore(document, pane, range.firstCp, rows, columns, &table);
    if (undo)
        CommitUndoForRange(&table);
    if (done) {
        Redraw(table);
        // Two units in, past the opening kinks of the table and its first row, is the start of the
        // first cell's text.
        FollowEdit(SelectChange(document, pane, table.firstCp + 2, table.firstCp + 2, true));
        UpdateRulersOf(document);
    }
    UndeferDisplay(2);
    return done;
}

bool AddTableRow(LumaretDoc *document, Pane *pane)
{
    KnotInfo table;
    FetchTable(document, pane->selectState.firstCp, &table, nullptr, nullptr);
    if (table.kinkCount == 0)
        return false;
    // The unit at limitCp - 2 is the closing kink of the last row, so this fetch finds that row
    // whichever row the selection is in.
    KnotInfo last{};
    FetchTable(document, table.limitCp - 2, nullptr, &last, nullptr);
    if (last.kinkCount < 2)
        return false;
    const int32_t columns = RowColumnCount(last);
    RowStyle style;
    GetRowStyle(document, pane, table.limitCp - 2, &last, columns, &style);
    DeferDisplay();
    // The new row goes just before the table's closing kink, which keeps it inside the table.
    int32_t cp = table.limitCp - 1;
    const int32_t rowFirst = cp;
    SetUndoForRange({document, cp, cp}, pane, kUndoReplaceRange, kUndoNameAddRow);
    const bool done = InsertEmptyRow(document, pane, &cp, columns, style);
    DocRange changed{document, rowFirst, rowFirst};
    if (done) {
        changed = KnotRange(RefetchTable(document, rowFirst));
        Redraw({document, rowFirst, cp});
        FollowEdit(SelectChange(document, pane, rowFirst + 1, rowFirst + 1, true));
    }
    CommitUndoForRange(&changed);
    UndeferDisplay(2);
    return done;
}

// Walks from row to row, starting with a count of 1 for the given row. With rows at 10–20, 20–30
// and 30–40, a limit of 20 answers 1, while 21 answers 2 and moves the limit to 30.
int32_t _RowCountInRange(LumaretDoc *document, int32_t *limitCpInOut, const KnotInfo &table, KnotInfo *rowInOut)
{
    int32_t count = 1;
    while (rowInOut->limitCp < *limitCpInOut && rowInOut->limitCp < table.limitCp - 1) {
        KnotInfo next;
        // The next row must start exactly where the last one ended; anything else ends the walk.
        if (!FetchKnot(document, rowInOut->limitCp, &next, kKnotRow) || next.firstCp != rowInOut->limitCp)
            break;
        *rowInOut = next;
        ++count;
    }
    *limitCpInOut = rowInOut->limitCp;
    return count;
}

bool InsertRowsCore(LumaretDoc *document, Pane *pane, const KnotInfo &table, const KnotInfo &row,
                    int32_t count, bool below)
{
    SetUndoForRange(KnotRange(table), pane, kUndoReplaceRange, kUndoNameInsertRows);
    FollowEdit(HideSelectionChange(document, pane));
    DeferDisplay();
    KnotInfo templateRow = row;
    RowStyle style;
    GetRowStyle(document, pane, row.firstCp, &templateRow, RowColumnCount(row), &style);
    // Taken before the insertion, and also the start of the final selection. Each insertion moves
    // cp behind the new row, so the selection from first to cp covers the new rows.
    const int32_t first = below ? row.limitCp : row.firstCp;
    int32_t cp = first;
    bool done = true;
    for (int32_t i = 0; i < count && done; ++i)
        done = InsertEmptyRow(document, pane, &cp, RowColumnCount(row), style);
    DocRange changed = KnotRange(RefetchTable(document, table.firstCp));
    Redraw(changed);
    UndeferDisplay(2);
    FollowEdit(SelectChange(document, pane, first, cp, true));
    CommitUndoForRange(&changed);
    // False when any row failed, and also for a count of 0, where cp never moves.
    return done && cp > first;
}

bool DeleteRows(LumaretDoc *document, Pane *pane)
{
    const SelectState &selection = pane->selectState;
    KnotInfo table;
    KnotInfo row;
    FetchTable(document, selection.firstCp, &table, &row, nullptr);
    if (table.kinkCount == 0 || row.kinkCount == 0)
        return false;
    int32_t limit = selection.limitCp;
    // Has to be read before the call below, which replaces row with the last selected row and
    // extends limit to that row's end.
    const int32_t first = row.firstCp;
    _RowCountInRange(document, &limit, table, &row);
    SetUndoForRange(KnotRange(table), pane, kUndoReplaceRange, kUndoNameDeleteRows);
    FollowEdit(HideSelectionChange(document, pane));
    DeferDisplay();
    // Marked before the deletion, while the table's old cps still describe the text.
    Redraw(KnotRange(table));
    DocRange range{document, first, limit};
    // For a table at 100–122 with rows 101–111 and 111–121, selecting both gives first 101 and
    // limit 121, so the range widens to 100–122.
    if (first == table.firstCp + 1 && limit >= table.limitCp - 1)
        range = KnotRange(table);  // every row: the table goes with its kinks
    const int32_t at = range.firstCp;
    const bool done = ReplaceRangeCore(&range, nullptr, nullptr, nullptr, 0, true);
    int32_t caret = at;
    KnotInfo after;
    FetchTable(document, caret, &after, nullptr, nullptr);
    // After the last rows go, the caret would stand on the table's closing kink. Deleting 111–121
    // from a table at 100–122 leaves 100–112, and the caret moves from 111 to 109, the final unit
    // of the last cell.
    if (after.kinkCount != 0 && caret >= after.limitCp - 3)
        caret = after.limitCp - 3;
    UndeferDisplay(2);
    FollowEdit(SelectChange(document, pane, caret, caret, true));
    DocRange changed{document, at, at};
    CommitUndoForRange(&changed);
    return done;
}

bool AddTableDelimiter(LumaretDoc *document, Pane *pane, bool after)
{
    KnotInfo table;
    FetchTable(document, pane->selectState.firstCp, &table, nullptr, nullptr);
    if (table.kinkCount == 0)
        return false;
    const int32_t at = after ? table.limitCp : table.firstCp;
    // The new paragraph takes its character format from visible text at the nearer end of the
    // table: the last cell for after, the first cell for before.
    const int32_t source = after ? _VisibleCpCore(document, pane, table.limitCp - 2, false, false)
                                 : _VisibleCpCore(document, pane, table.firstCp + 2, true, false);
    PropertyRecord characters;
    FetchCharProps(document, std::max(source, 0), nullptr, &characters);
    FollowEdit(HideSelectionChange(document, pane));
    pane->selectState.units = 0;
    DocRange range{document, at, at};
    const char16_t mark = u'\n';
    if (!InsertNewText(&range, pane, &mark, 1, characters.props.charProps,
                       after ? kUndoNameParagraphAfter : kUndoNameParagraphBefore, false))
        return false;
    // Only the character format comes from the table; the paragraph format of the inserted mark is
    // set to the default one.
    PropertyRecord normal;
    SetDefaultProperties(document, kPropPara, &normal);
    DocRange paragraph{document, at, at + 1};
    ApplyPropsToRange(&paragraph, pane, normal);
    FollowEdit(SelectChange(document, pane, at, at, true));
    pane->selectState.x = -1.0f;
    return true;
}

// Reads the text once and indexes it relative to the table's start. For a cell between kinks at
// 101 and 105, units 102 and 103 are checked and 104 is its closing paragraph mark.
bool IsTabbedTable(const DocRange &tableRange)
{
    LumaretDoc *document = tableRange.lumaretDoc;
    KnotInfo table = RefetchTable(document, tableRange.firstCp);
    const QString text = RawTextString(document, table.firstCp, table.limitCp);
    for (const KnotInfo &row : TableRows(document, table)) {
        for (int32_t column = 0; column + 1 < int32_t(row.kinkCount); ++column) {
            // Only the cell's last unit may end a paragraph.
            for (int32_t unit = row.kinkCps[column] + 1; unit < row.kinkCps[column + 1] - 1; ++unit) {
                if (EndsParagraph(text[unit - table.firstCp].unicode()))
                    return false;
            }
        }
    }
    return true;
}

bool TableToText(DocRange *tableRangeInOut, Pane *pane, bool undo)
{
    LumaretDoc *document = tableRangeInOut->lumaretDoc;
    KnotInfo table = RefetchTable(document, tableRangeInOut->firstCp);
    if (table.kinkCount == 0)
        return false;
    const bool tabbed = IsTabbedTable(*tableRangeInOut);
    DocRange range = KnotRange(table);
    if (undo)
        SetUndoForRange(range, pane, kUndoReplaceRange, kUndoNameConvertTable);
    // Registered so that range follows the edits below; the loop compares with range.limitCp
    // because table.limitCp goes stale once kinks are removed.
    RegisteredRange keep(&range, 0);
    bool done = true;
    for (int32_t cp = table.firstCp + 1; done && cp < range.limitCp - 1;) {
        KnotInfo row;
        if (!FetchKnot(document, cp, &row, kKnotRow) || row.firstCp != cp)
            break;
        if (tabbed) {
            // Last cell first, so that the kink cps ahead stay put.
            for (int32_t column = int32_t(row.kinkCount) - 3; column >= 0 && done; --column) {
                DocRange mark{document, row.kinkCps[column + 1] - 1, row.kinkCps[column + 1]};
                const char16_t tab = u'\t';
                done = ReplaceRangeCore(&mark, nullptr, nullptr, &tab, 1, true);
            }
            FetchKnot(document, cp, &row, kKnotRow);
        }
        DeleteKnot(&row);
        // The next row starts at the limit row has after its kinks are gone.
        cp = row.limitCp;
    }
    KnotInfo whole = RefetchTable(document, range.firstCp);
    if (whole.kinkCount != 0 && whole.firstCp == range.firstCp) {
        // The table's start is dropped from the document's list before its kinks go. The cp is
        // compared as well, because the index found need not belong to an entry at exactly this
        // cp.
        BWArrayCP *starts = document->tableKnots;
        const uint64_t index = starts->indexOfCpSafe(whole.firstCp);
        if (index != kBWNotFound && starts->cpAtIndex(index) == whole.firstCp)
            starts->deleteEntryAtIndex(index);
        DeleteKnot(&whole);
        range = {document, whole.firstCp, whole.limitCp};
    }
    Redraw(range);
    *tableRangeInOut = range;
    if (undo)
        CommitUndoForRange(&range);
    return done;
}

bool EnsureAutoSizedTables(LumaretDoc *document)
{
    bool changed = false;
    const BWArrayCP *starts = document->tableKnots;
    for (uint64_t i = 0; starts && i < starts->count(); ++i) {
        KnotInfo table;
        if (!FetchKnot(document, starts->cpAtIndex(i), &table, kKnotTable))
            continue;
        PropertyRecord record = TablePropertyRecord(document, table);
        if (record.props.tableProps.autoFit)
            continue;
        // The record is a copy: the change reaches this table only through the index set on its
        // kink, and a table without a new index stays as it is.
        record.props.tableProps.autoFit = 1;
        _FitColumnsCore(&record.props.tableProps);
        const uint32_t index = IndexForProperties(document, record);
        if (index == kNoPropertyIndex)
            continue;
        SetPropsOnKink(document, table.kinkIndex, index);
        changed = true;
    }
    // This second pass over the stored records must come last. It sets auto-fit without scaling
    // shares, and the first pass skips tables that already have auto-fit, so in the other order
    // their shares would stay unscaled.
    PropertyTable *properties = document->properties;
    for (uint32_t index = 0; index < properties->count(); ++index) {
        PropertyRecord record = properties->recordAt(index);
        if (record.propType != kPropTable || record.props.tableProps.autoFit)
            continue;
        record.props.tableProps.autoFit = 1;
        if (document->docType == 3)
            record.props.tableProps.columnCount = 0;
        properties->replaceEntryAtIndex(index, &record);
        changed = true;
    }
    return changed;
}
