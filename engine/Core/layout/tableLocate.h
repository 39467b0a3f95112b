#pragma once

#include "layout/locator.h"

#include <QRectF>

// Points and cps inside a table row's display line.

// Locates the point (relative to the row's display line) in the row that the
// line state formatted: the cell under x, the line of that cell under y and
// the cp on it. Also reports a column border within two device pixels of x
// (columnEdge; the last column's right side is none) and, on the table's
// first row, the column under the point (headerColumn). Answers the cp.
int32_t LocateCpInTableRow(double x, double y, PointLocator *locator, const FormatLineState &lineState);

// The rectangle of locator->cp .. limitCp on its cell's line: rect comes in as
// the row's display-line frame and leaves narrowed to the text; the locator's
// baseline becomes that line's. Answers the rectangle's x.
double TableXAndWidthForCp(PointLocator *locator, const FormatLineState &lineState, int32_t limitCp,
                           QRectF *rect);
