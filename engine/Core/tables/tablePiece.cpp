#include "tables/tablePiece.h"

#include "BWArrayCP.h"
#include "properties/PropertyTable.h"
#include "bwLog.h"
#include "knots/knot.h"
#include "knots/knotEdit.h"
#include "properties/property.h"
#include "edit/replaceRangeCore.h"
#include "styles/style.h"
#include "tables/table.h"
#include "tables/tableRows.h"

#include <algorithm>
#include <cstdlib>

namespace {

bool Near(int32_t cp, int32_t target, int32_t units)
{
    return std::abs(cp - target) <= units;
}

// The column whose start (first cell cp) or end (closing kink cp) lies
// within one unit of the cp; -1 when none does.
int32_t ColumnNear(const KnotInfo &row, int32_t cp, bool end)
{
    for (int32_t column = 0; column < ColumnCount(row); ++column) {
        const int32_t edge = end ? row.kinkCps[column + 1] : row.kinkCps[column] + 1;
        if (Near(cp, edge, 1))
            return column;
    }
    return -1;
}

// A new table at the destination with the source table's record, its style
// copied into the destination; the range becomes the new knot.
bool NewTableLike(DocRange *at, Pane *pane, LumaretDoc *origin, PropertyRecord record)
{
    bool created = false;
    return CopyStyle(at->lumaretDoc, origin, &record, &created) && InsertTableKnot(at, pane, record);
}

bool CopyWholeRows(DocRange *destination, Pane *pane, const DocRange &rows, const KnotInfo &table)
{
    DocRange knot = *destination;
    if (!NewTableLike(&knot, pane, rows.lumaretDoc, TablePropertyRecord(rows.lumaretDoc, table)))
        return false;
    DocRange into{knot.lumaretDoc, knot.firstCp + 1, knot.firstCp + 1};
    if (!ReplaceRangeCore(&into, nullptr, &rows, nullptr, 0, true))
        return false;
    destination->firstCp = destination->limitCp = into.limitCp + 1;
    return true;
}

// A one-row table of the cells first to last of the row.
bool CopyCells(DocRange *destination, Pane *pane, const KnotInfo &table, const KnotInfo &row,
               int32_t first, int32_t last)
{
    LumaretDoc *origin = row.document;
    LumaretDoc *document = destination->lumaretDoc;
    const int32_t count = last - first + 1;
    const PropertyRecord record = ColumnsTableRecord(origin, table, first, count);
    DocRange knot = *destination;
    DocRange newRow;
    if (!NewTableLike(&knot, pane, origin, record)
        || !CopyRowCells(document, knot.firstCp + 1, row, first, count, count, &newRow))
        return false;
    const int32_t tableLimit = KnotLimitCp(document, knot.firstCp);
    destination->firstCp = destination->limitCp = tableLimit;
    return tableLimit != kNoCp;
}

// The text of the cells, each cut to the source, one after another up to limit.
bool CopyCellText(DocRange *destination, Pane *pane, const DocRange &source, KnotInfo row, int32_t limit)
{
    LumaretDoc *origin = source.lumaretDoc;
    int32_t at = destination->firstCp;
    int32_t column = IndexAndRangeForCell(nullptr, &row, source.firstCp, -1, nullptr);
    for (;;) {
        for (; column >= 0 && column < ColumnCount(row); ++column) {
            const DocRange piece{origin, std::max(row.kinkCps[column] + 1, source.firstCp),
                                 std::min(row.kinkCps[column + 1], limit)};
            if (piece.firstCp >= limit)
                break;
            if (piece.limitCp <= piece.firstCp)
                continue;
            DocRange into{destination->lumaretDoc, at, at};
            if (!ReplaceRangeCore(&into, pane, &piece, nullptr, 0, false))
                return false;
            at = into.limitCp;
        }
        if (row.limitCp >= limit || !FetchKnot(origin, row.limitCp, &row, kKnotRow))
            break;
        column = 0;
    }
    destination->firstCp = destination->limitCp = at;
    return true;
}

} // namespace

PropertyRecord ColumnsTableRecord(LumaretDoc *document, const KnotInfo &table, int32_t first, int32_t count)
{
    PropertyRecord record = TablePropertyRecord(document, table);
    TableProperties &properties = record.props.tableProps;
    properties.columnCount = uint16_t(count);
    for (int32_t column = 0; column < kMaxTableColumns; ++column)
        properties.columnWidths[column] = column < count ? properties.columnWidths[first + column] : 0;
    return record;
}

bool CopyRowCells(LumaretDoc *document, int32_t at, const KnotInfo &row, int32_t first, int32_t cells,
                  int32_t count, DocRange *newRow)
{
    LumaretDoc *origin = row.document;
    KinkEntry data[kMaxTableColumns + 1] = {};
    for (int32_t column = 0; column < cells; ++column) {
        KinkEntry kink;
        if (KinkEntryAtCp(origin, row.kinkCps[first + column + 1], &kink)) {
            data[column + 1].value = kink.value;
            data[column + 1].half1 = kink.half1;
            data[column + 1].half2 = kink.half2;
        }
    }
    if (!InsertRowKinks(document, at, uint32_t(count) + 1, data, newRow))
        return false;
    // The last cell first, so that the earlier cells keep their cps.
    for (int32_t column = cells - 1; column >= 0; --column) {
        const int32_t cellCp = newRow->firstCp + column + 1;
        DocRange cell{document, cellCp, cellCp};
        const DocRange content{origin, row.kinkCps[first + column] + 1, row.kinkCps[first + column + 1]};
        if (!ReplaceRangeCore(&cell, nullptr, &content, nullptr, 0, true))
            return false;
    }
    return true;
}

PropertyRecord TablePropertyRecord(LumaretDoc *document, const KnotInfo &table)
{
    PropertyRecord record;
    const PropertyTable *properties = document->properties;
    const uint32_t index = table.kink.propertyIndex;
    if (index < properties->count() && properties->recordAt(index).propType == kPropTable)
        record = properties->recordAt(index);
    else
        SetDefaultProperties(document, kPropTable, &record);
    return record;
}

bool ListTableKnot(LumaretDoc *document, int32_t cp)
{
    BWArrayCP *starts = document->tableKnots;
    const uint64_t index = starts->indexOfCpAfter(cp);
    return index != kBWNotFound && starts->insertEntry(nullptr, index, cp);
}

bool InsertTableKnot(DocRange *at, Pane *pane, const PropertyRecord &properties)
{
    at->limitCp = at->firstCp;
    if (!InsertKnotCore(at, pane, kKnotTable, 0, 1, &properties, 0, nullptr, false))
        return false;
    if (ListTableKnot(at->lumaretDoc, at->firstCp))
        return true;
    ReplaceRangeCore(at, nullptr, nullptr, nullptr, 0, true);
    return false;
}

bool _CopyTablePiece(DocRange *destination, Pane *pane, const DocRange &source)
{
    BW_ASSERT(destination->firstCp == destination->limitCp, "Not IP for copy", return false);
    if (source.limitCp <= source.firstCp)
        return true;
    LumaretDoc *origin = source.lumaretDoc;
    KnotInfo table;
    KnotInfo firstRow;
    FetchTable(origin, source.firstCp, &table, &firstRow, nullptr);
    BW_ASSERT(table.kinkCount != 0 && firstRow.kinkCount != 0 && source.firstCp >= table.firstCp
                  && source.limitCp <= table.limitCp,
              "Not within table", return false);

    if (Near(source.firstCp, table.firstCp, 2) && Near(source.limitCp, table.limitCp, 2)) {
        const DocRange whole{origin, table.firstCp, table.limitCp};
        if (!ReplaceRangeCore(destination, pane, &whole, nullptr, 0, false))
            return false;
        destination->firstCp = destination->limitCp;
        return true;
    }

    const int32_t limit = std::min(source.limitCp, table.limitCp - 1);
    KnotInfo lastRow;
    FetchTable(origin, limit - 1, nullptr, &lastRow, nullptr);
    if (Near(source.firstCp, firstRow.firstCp, 1) && Near(limit, lastRow.limitCp, 1)) {
        const DocRange rows{origin, firstRow.firstCp, lastRow.limitCp};
        return CopyWholeRows(destination, pane, rows, table);
    }
    if (firstRow.firstCp == lastRow.firstCp) {
        const int32_t first = ColumnNear(firstRow, source.firstCp, false);
        const int32_t last = ColumnNear(firstRow, limit, true);
        if (first >= 0 && last > first)
            return CopyCells(destination, pane, table, firstRow, first, last);
    }
    return CopyCellText(destination, pane, source, firstRow, limit);
}
