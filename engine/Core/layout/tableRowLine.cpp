#include "layout/tableRowLine.h"

#include "borders/borderDisplay.h"
#include "knots/knot.h"
#include "layout/cellLines.h"
#include "layout/cellRects.h"
#include "tables/table.h"

float CellContentHeight(LumaretDoc *document, Pane *pane, const DocRange &cell, int32_t width)
{
    CellLines lines(document, pane, 0, cell, width);
    float height = 0;
    while (lines.next())
        height = lines.bottom();
    return height;
}

void LayOutTableRowLine(FormatLineState *state, LineCursor *cursor, const KnotInfo &knot)
{
    LumaretDoc *document = state->doc;
    KnotInfo table;
    KnotInfo row;
    TableProperties properties{};
    // A table's kink stands for its first row.
    const int32_t rowCp = knot.kink.knotType == kKnotTable ? knot.firstCp + 1 : knot.firstCp;
    FetchTable(document, rowCp, &table, &row, &properties);
    if (row.kinkCount == 0 || table.kinkCount == 0) {
        ++cursor->cp;
        return;
    }
    const int32_t end = IsLastRow(table, row) ? table.limitCp : row.limitCp;
    state->rowCp = row.firstCp;
    state->breakKind = kBreakTableRow;
    state->leftEdge = state->spaceAbove = state->spaceBelow = state->baseline = state->hangingX = 0;

    int32_t rowCount = 0;
    const int32_t rowNumber = ApproximateRowNumber(&table, &row, &properties, state->tableFirstCp,
                                                   state->tableLimitCp, &rowCount);
    QRectF rowRect(0, 0, state->width / double(kEmuPerPoint), kUnboundedRowHeight);
    std::vector<int32_t> widths;
    GetCellRects(1.0, properties, rowNumber, rowCount, table, row, &rowRect, nullptr, &widths);

    const int32_t rowHeight = properties.rowHeight;
    float content = 0;
    if (rowHeight >= 0) {
        for (int32_t column = 0; column < static_cast<int32_t>(widths.size()); ++column) {
            DocRange cell{document, kNoCp, kNoCp};
            if (IndexAndRangeForCell(&table, &row, kNoCp, column, &cell) < 0)
                continue;
            content = std::max(content, CellContentHeight(document, state->pane, cell,
                                                          widths[static_cast<std::size_t>(column)]));
        }
        content = std::max(content, rowHeight / float(kEmuPerPoint));
    }
    const bool first = IsFirstRow(table, row);
    const bool last = IsLastRow(table, row);
    float height = content;
    if (rowHeight < 0) {
        height += -rowHeight / float(kEmuPerPoint);
    } else {
        const bool inside = properties.interiorSpacing;
        if (!(inside && first))
            height += properties.cellBefore / float(kEmuPerPoint);
        if (!(inside && last))
            height += properties.cellAfter / float(kEmuPerPoint);
    }
    if (first)
        height += properties.topMargin / float(kEmuPerPoint);
    if (last)
        height += properties.bottomMargin / float(kEmuPerPoint);
    QMarginsF border;
    if (properties.border.borderKind != 0) {
        BorderDisplay display{};
        SetBorderDisplay(properties.border.borderKind, static_cast<uint32_t>(rowNumber),
                         static_cast<uint32_t>(rowCount), 0, static_cast<uint32_t>(widths.size()), &display);
        ModifyBorderDisplayForKind(properties.border.borderKind, &display);
        border = BorderThickness(properties.border, display);
        height += static_cast<float>(border.top() + border.bottom());
    }
    state->height = height;
    state->leftEdge = static_cast<float>(rowRect.x());
    state->hangingX = state->leftEdge;
    state->contentRight = static_cast<float>(rowRect.right());
    state->rightBound = state->contentRight;
    state->lineWidth = static_cast<float>(rowRect.width() + border.left() + border.right());
    cursor->penX = cursor->contentEnd = state->contentRight;
    cursor->rightLimit = std::max(cursor->rightLimit, state->contentRight);
    cursor->cp = end;
    state->stopCode = kStopRow;
}
