#pragma once

#include "layout/formatLine.h"
#include "tables/table.h"

#include <QRectF>

#include <cstdint>
#include <vector>

// A table row measured for drawing, hit testing and caret moves: its table,
// its place for borders, and its row and cell rectangles at zoom 1.
struct RowGeometry
{
    KnotInfo table{};
    KnotInfo row{};
    TableProperties properties{};
    int32_t rowNumber = 0;
    int32_t rowCount = 0;
    QRectF rowRect;
    std::vector<QRectF> cells;
    std::vector<int32_t> textWidths;  // EMU

    int32_t columns() const { return static_cast<int32_t>(cells.size()); }
    CellIndents indents(int32_t column) const { return GetCellIndents(&properties, column, &table, &row); }
    // The cell's text range (from after the kink that opens it).
    DocRange cellText(int32_t column) const;
    // The top of the cell's text in the row's coordinates.
    double textTop(int32_t column) const;
};

// The row at rowCp divided: its border place within the range (a table, or
// the piece of one being drawn), and its rectangle (coming in at the row's
// left edge, the text area's width and the row's height) and cells. False
// when the cp holds no row.
bool MeasureRow(LumaretDoc *document, int32_t rowCp, int32_t rangeFirstCp, int32_t rangeLimitCp,
                const QRectF &rowRect, RowGeometry *geometry);

// The row that a line state formatted, with its rectangle at the origin, the
// line state's width and height.
bool _GetRowRectangles(const FormatLineState &state, RowGeometry *geometry);

// The text width (EMU) of a column of the row in a text area of textWidth EMU.
int32_t _ColumnWidth(const KnotInfo &table, const KnotInfo &row, const TableProperties &properties,
                     int32_t column, int32_t textWidth);
