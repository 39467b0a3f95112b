#include "tables/tableRows.h"

#include "knots/knot.h"
#include "knots/knotEdit.h"
#include "properties/property.h"
#include "properties/propertyFetch.h"
#include "edit/replaceRange.h"
#include "edit/replaceRangeCore.h"
#include "tables/table.h"

namespace {

void ApplyCellFormat(const DocRange &paragraph, const Pane *pane, const PropertyRecord &record)
{
    DocRange range = paragraph;
    ApplyPropsToRange(&range, pane, record);
}

} // namespace

void GetRowStyle(LumaretDoc *document, Pane *pane, int32_t cp, KnotInfo *rowInOut, int32_t columns,
                 RowStyle *style)
{
    if (rowInOut->kinkCount == 0 || cp < rowInOut->firstCp || cp >= rowInOut->limitCp)
        FetchTable(document, cp, nullptr, rowInOut, nullptr);
    const KnotInfo &row = *rowInOut;
    const int32_t rowColumns = row.kinkCount > 0 ? int32_t(row.kinkCount) - 1 : 0;
    *style = RowStyle{};
    for (int32_t column = 0; column < columns && column < kMaxTableColumns; ++column) {
        if (column >= rowColumns) {
            SetDefaultProperties(document, kPropPara, &style->paraProps[column]);
            SetDefaultProperties(document, kPropChar, &style->charProps[column]);
            continue;
        }
        DocRange cell;
        IndexAndRangeForCell(nullptr, &row, kNoCp, column, &cell);
        KinkEntryAtCp(document, cell.limitCp, &style->cellData[column + 1]);
        const int32_t mark = cell.limitCp - 1;
        FetchParaProps(document, pane, mark, nullptr, &style->paraProps[column]);
        FetchCharProps(document, mark, nullptr, &style->charProps[column]);
        KinkEntry checkbox;
        style->checkboxColumns[column] = cell.limitCp - cell.firstCp == 2
                                         && KinkEntryAtCp(document, cell.firstCp, &checkbox)
                                         && checkbox.knotType == kKnotCheckbox;
    }
}

bool InsertRowKinks(LumaretDoc *document, int32_t cp, uint32_t kinkCount, const KinkEntry *data,
                    DocRange *row)
{
    // Wrapping an insertion point puts the kinks in one after another right
    // there, even inside a table knot, which takes no text of its own.
    DocRange at{document, cp, cp};
    if (!InsertKnotCore(&at, nullptr, kKnotRow, kinkCount, 0, nullptr, kinkCount, data, true))
        return false;
    *row = {document, cp, cp + int32_t(kinkCount)};
    return true;
}

bool InsertEmptyRow(LumaretDoc *document, Pane *pane, int32_t *cpInOut, int32_t columns,
                    const RowStyle &style)
{
    DocRange row;
    if (columns < 1 || columns > kMaxTableColumns
        || !InsertRowKinks(document, *cpInOut, uint32_t(columns) + 1, style.cellData, &row))
        return false;
    bool done = true;
    for (int32_t column = columns - 1; column >= 0 && done; --column) {
        // Cell c lies between kinks c and c + 1, which stand side by side.
        const int32_t cellFirst = row.firstCp + column + 1;
        const char16_t mark = u'\n';
        DocRange at{document, cellFirst, cellFirst};
        done = ReplaceRangeCore(&at, nullptr, nullptr, &mark, 1, true);
        if (done && style.checkboxColumns[column]) {
            DocRange checkbox{document, cellFirst, cellFirst};
            done = InsertKnotCore(&checkbox, pane, kKnotCheckbox, 0, 0, nullptr, 0, nullptr, false);
        }
        if (!done)
            break;
        const DocRange paragraph{document, cellFirst, cellFirst + (style.checkboxColumns[column] ? 2 : 1)};
        ApplyCellFormat(paragraph, pane, style.paraProps[column]);
        ApplyCellFormat(paragraph, pane, style.charProps[column]);
    }
    KnotInfo inserted;
    if (!FetchKnot(document, row.firstCp, &inserted, kKnotRow))
        return false;
    if (!done) {
        DocRange whole{document, inserted.firstCp, inserted.limitCp};
        ReplaceRangeCore(&whole, nullptr, nullptr, nullptr, 0, true);
        return false;
    }
    *cpInOut = inserted.limitCp;
    return true;
}
