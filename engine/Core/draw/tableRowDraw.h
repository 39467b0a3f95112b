#pragma once

#include "layout/formatLine.h"

#include <QRectF>

class QPainter;

// Draws the table row that the line state formatted into its display line's
// rectangle: the table background, cell borders and fills (selected columns,
// cell colours, the title row, stripes), each cell's text line by line, the
// table-bounds grid and, last, an insertion point inside a cell. The cells'
// lines are kept with the line state (layout/rowCells.h).
void DrawTableRow(QPainter *painter, FormatLineState &lineState, const QRectF &rowRect);
