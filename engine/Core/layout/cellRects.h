#pragma once

#include "document/LumaretDoc.h"
#include "tables/table.h"

#include <QRectF>

#include <cstdint>
#include <vector>

// The height a row's rectangle is divided at before the row's own height is known.
inline constexpr double kUnboundedRowHeight = 1000000.0;

// Dividing a table row into its cells. The row rectangle comes in with its
// origin at the row's left edge, the text area's width and the row's height,
// and goes out moved by the table's left margin, below its top margin and
// border, as wide as the columns and their borders. Each column's width is its
// share of 1,270,000 of the width available (the last column takes what the
// others leave); the text widths (EMU) are the cells' widths less their
// paddings. Lengths are scaled by zoom. Either output may be null.
void GetCellRects(double zoom, const TableProperties &properties, int32_t rowNumber,
                  int32_t rowCount, const KnotInfo &tableInfo, const KnotInfo &rowInfo,
                  QRectF *rowRect, std::vector<QRectF> *cellRects, std::vector<int32_t> *cellWidths);

// The outer left and right of a cell, its border included.
struct CellEdge
{
    float left;
    float right;
};

// The outer edges of each cell: the cell widened by the insets of the table's
// border as it stands around a lone cell; without a border the cell's own.
void GetCellEdges(const TableProperties &properties, const std::vector<QRectF> &cellRects,
                  std::vector<CellEdge> *edges);
