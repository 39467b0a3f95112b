#include "layout/cellRects.h"

#include "borders/borderDisplay.h"
#include "tables/table.h"

#include <algorithm>

namespace {

QMarginsF CellInsets(const TableProperties &properties, int32_t rowNumber, int32_t rowCount,
                     int32_t column, int32_t columnCount, double zoom)
{
    BorderDisplay display{};
    SetBorderDisplay(properties.border.borderKind, static_cast<uint32_t>(rowNumber),
                     static_cast<uint32_t>(rowCount), static_cast<uint32_t>(column),
                     static_cast<uint32_t>(columnCount), &display);
    ModifyBorderDisplayForKind(properties.border.borderKind, &display);
    const QMarginsF insets = BorderThickness(properties.border, display);
    return zoom == 1.0 ? insets : insets * zoom;
}

} // namespace

void GetCellRects(double zoom, const TableProperties &properties, int32_t rowNumber,
                  int32_t rowCount, const KnotInfo &tableInfo, const KnotInfo &rowInfo,
                  QRectF *rowRect, std::vector<QRectF> *cellRects, std::vector<int32_t> *cellWidths)
{
    const double scale = zoom / kEmuPerPoint;
    const int32_t columns = RowColumnCount(rowInfo);
    const bool hasBorder = properties.border.borderKind != 0;
    double top = rowRect->y();
    double height = rowRect->height();
    if (IsFirstRow(tableInfo, rowInfo)) {
        top += properties.topMargin * scale;
        height -= properties.topMargin * scale;
    }
    if (IsLastRow(tableInfo, rowInfo))
        height -= properties.bottomMargin * scale;
    if (hasBorder) {
        const QMarginsF insets = CellInsets(properties, rowNumber, rowCount, 0, columns, zoom);
        top += insets.top();
        height -= insets.top() + insets.bottom();
    }
    std::vector<QRectF> cells(static_cast<std::size_t>(columns));
    double x = 0;
    for (int32_t column = 0; column < columns; ++column) {
        const QMarginsF insets = hasBorder ? CellInsets(properties, rowNumber, rowCount, column, columns, zoom)
                                           : QMarginsF();
        x += insets.left();
        cells[static_cast<std::size_t>(column)] = QRectF(x, top, 0, height);
        x += insets.right();
    }
    const double borderTotal = x;
    const double available = rowRect->width() - (properties.leftMargin + properties.rightMargin) * scale
                             - borderTotal;
    int64_t others = 0;
    float before = 0;
    // A table stored without a column count has no shares either: its rows'
    // cells share the width equally.
    const bool equalShares = properties.columnCount == 0;
    for (int32_t column = 0; column < columns; ++column) {
        int64_t share = 0;
        if (column + 1 < columns) {
            share = equalShares ? kWholeTableShare / columns : properties.columnWidths[column];
            others += share;
        } else {
            share = kWholeTableShare - others;
        }
        // Single precision, as the shares are stored.
        const float width = static_cast<float>(share) / 12700.0f * static_cast<float>(available) / 100.0f;
        QRectF &cell = cells[static_cast<std::size_t>(column)];
        cell.moveLeft(cell.x() + before + rowRect->x() + properties.leftMargin * scale);
        cell.setWidth(width);
        before += width;
    }
    if (cellWidths) {
        cellWidths->resize(static_cast<std::size_t>(columns));
        for (int32_t column = 0; column < columns; ++column) {
            int32_t left = properties.cellLeft;
            int32_t right = properties.cellRight;
            if (properties.interiorSpacing && column == 0)
                left = 0;
            if (properties.interiorSpacing && column == columns - 1)
                right = 0;
            const double width = cells[static_cast<std::size_t>(column)].width() * kEmuPerPoint;
            (*cellWidths)[static_cast<std::size_t>(column)] = static_cast<int32_t>(width) - left - right;
        }
    }
    if (cellRects)
        *cellRects = cells;
    *rowRect = QRectF(rowRect->x() + properties.leftMargin * scale, top, available + borderTotal, height);
}

void GetCellEdges(const TableProperties &properties, const std::vector<QRectF> &cellRects,
                  std::vector<CellEdge> *edges)
{
    const QMarginsF insets = properties.border.borderKind != 0 ? CellInsets(properties, 0, 1, 0, 1, 1.0)
                                                               : QMarginsF();
    edges->clear();
    for (const QRectF &cell : cellRects)
        edges->push_back({static_cast<float>(cell.left() - insets.left()),
                          static_cast<float>(cell.right() + insets.right())});
}
