/*
 * Divides a table row into cells: it fetches the table and row, finds the row's place in a range
 * and has GetCellRects share out the width. MeasureRow stores the results in a RowGeometry, and
 * textTop indexes its cells unchecked, so measuring comes first. _ColumnWidth takes the same path
 * for widths alone, from a table and row its caller already holds.
 */
#include "layout/rowGeometry.h"

#include "layout/cellRects.h"

DocRange RowGeometry::cellText(int32_t column) const
{
    DocRange cell{row.document, kNoCp, kNoCp};
    IndexAndRangeForCell(nullptr, &row, kNoCp, column, &cell);
    return cell;
}

double RowGeometry::textTop(int32_t column) const
{
    // Cell rectangles are in points and indents in EMU, hence the division.
    return cells[static_cast<std::size_t>(column)].top() + indents(column).top / double(kEmuPerPoint);
}

bool MeasureRow(LumaretDoc *document, int32_t rowCp, int32_t rangeFirstCp, int32_t rangeLimitCp,
                const QRectF &rowRect, RowGeometry *geometry)
{
    FetchTable(document, rowCp, &geometry->table, &geometry->row, &geometry->properties);
    // The fetch has already written to geometry, so its contents mean nothing after a false
    // return.
    if (geometry->table.kinkCount == 0 || geometry->row.kinkCount < 2)
        return false;
    geometry->rowNumber = ApproximateRowNumber(&geometry->table, &geometry->row, &geometry->properties,
                                               rangeFirstCp, rangeLimitCp, &geometry->rowCount);
    geometry->rowRect = rowRect;
    GetCellRects(1.0, geometry->properties, geometry->rowNumber, geometry->rowCount, geometry->table,
                 geometry->row, &geometry->rowRect, &geometry->cells, &geometry->textWidths);
    return true;
}

bool _GetRowRectangles(const FormatLineState &state, RowGeometry *geometry)
{
    // The cp is tested first, so a line without a row leaves geometry untouched.
    return state.rowCp != kNoCp
           && MeasureRow(state.doc, state.rowCp, state.tableFirstCp, state.tableLimitCp,
                         QRectF(0, 0, state.width / double(kEmuPerPoint), state.height), geometry);
}

int32_t _ColumnWidth(const KnotInfo &table, const KnotInfo &row, const TableProperties &properties,
                     int32_t column, int32_t textWidth)
{
    int32_t rowCount = 0;
    const int32_t rowNumber = ApproximateRowNumber(&table, &row, &properties, table.firstCp, table.limitCp,
                                                   &rowCount);
    QRectF rowRect(0, 0, textWidth / double(kEmuPerPoint), kUnboundedRowHeight);
    std::vector<int32_t> widths;
    GetCellRects(1.0, properties, rowNumber, rowCount, table, row, &rowRect, nullptr, &widths);
    // A column outside the row gives 0: with three widths, column 3 does.
    return column >= 0 && column < static_cast<int32_t>(widths.size()) ? widths[static_cast<std::size_t>(column)]
                                                                       : 0;
}
