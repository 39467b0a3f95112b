#include "layout/tableLocate.h"

#include "panes/paneRecords.h"
#include "layout/cellLines.h"
#include "layout/rowGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

// The boundary right of a column: the middle between its cell and the next,
// the cell's right side for the last column.
double RightBoundary(const RowGeometry &geometry, int32_t column)
{
    const QRectF &cell = geometry.cells[static_cast<std::size_t>(column)];
    if (column + 1 >= geometry.columns())
        return cell.right();
    return (cell.right() + geometry.cells[static_cast<std::size_t>(column) + 1].left()) / 2.0;
}

// Reports a column border under x; answers whether one was hit.
bool LocateColumnEdge(double x, const RowGeometry &geometry, int32_t column, PointLocator *locator)
{
    const double zoom = locator->pane && locator->pane->zoomValue > 0 ? locator->pane->zoomValue : 1.0;
    const double tolerance = 2.0 / zoom;
    const double shift = 1.0 / zoom;  // the boundary's line covers the pixel right of it
    const bool last = column + 1 >= geometry.columns();
    if (std::fabs(x - (RightBoundary(geometry, column) + shift)) <= tolerance) {
        locator->columnEdge = last ? -1 : column;
        return true;
    }
    if (column > 0 && std::fabs(x - (RightBoundary(geometry, column - 1) + shift)) <= tolerance) {
        locator->columnEdge = column - 1;
        return true;
    }
    return false;
}

} // namespace

int32_t LocateCpInTableRow(double x, double y, PointLocator *locator, const FormatLineState &lineState)
{
    RowGeometry geometry;
    if (!_GetRowRectangles(lineState, &geometry))
        return locator->cp;
    int32_t column = geometry.columns() - 1;
    for (int32_t c = 0; c + 1 < geometry.columns(); ++c) {
        if (RightBoundary(geometry, c) >= x) {
            column = c;
            break;
        }
    }
    const QRectF &cell = geometry.cells[static_cast<std::size_t>(column)];
    const CellIndents indents = geometry.indents(column);
    CellLines lines(locator->doc, lineState.pane, kFormatKeepRuns | kFormatTableCell, geometry.cellText(column),
                    geometry.textWidths[static_cast<std::size_t>(column)]);
    if (lines.seekY(y - geometry.textTop(column))) {
        const double lineX = std::max(0.0, x - cell.x() - indents.left / double(kEmuPerPoint));
        LocateCpInLine(static_cast<float>(lineX), locator, lines.line());
    }
    if (!LocateColumnEdge(x, geometry, column, locator) && IsFirstRow(geometry.table, geometry.row) && x >= cell.left()
        && x < cell.right())
        locator->headerColumn = column;
    return locator->cp;
}

double TableXAndWidthForCp(PointLocator *locator, const FormatLineState &lineState, int32_t limitCp,
                           QRectF *rect)
{
    RowGeometry geometry;
    if (!_GetRowRectangles(lineState, &geometry)) {
        rect->setWidth(0);
        return rect->x();
    }
    const int32_t cp = std::clamp(locator->cp, geometry.table.firstCp + 2, geometry.table.limitCp - 2);
    DocRange cellRange{};
    const int32_t column = IndexAndRangeForCell(nullptr, &geometry.row, cp, -1, &cellRange);
    if (column < 0) {
        rect->setWidth(0);
        return rect->x();
    }
    const CellIndents indents = geometry.indents(column);
    const QRectF &cell = geometry.cells[static_cast<std::size_t>(column)];
    CellLines lines(locator->doc, lineState.pane, kFormatKeepRuns | kFormatTableCell, geometry.cellText(column),
                    geometry.textWidths[static_cast<std::size_t>(column)]);
    if (!lines.seek(cp)) {
        rect->setWidth(0);
        return rect->x();
    }
    const FormatLineState &line = lines.line();
    float width = 0;
    const float x = XAndWidthForCpOnLine(line, cp, std::max(cp, std::min(limitCp, line.limitCp)), &width,
                                         line.leftEdge);
    locator->baseline = line.baseline;
    *rect = QRectF(rect->x() + cell.x() + indents.left / double(kEmuPerPoint) + x,
                   rect->y() + geometry.textTop(column) + lines.top(), width, line.height);
    return rect->x();
}
