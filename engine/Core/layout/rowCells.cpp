/*
 * Looks up a cell's lines by column in a store made on the row's first request, and runs CellLines
 * over the cell only when one of the kept inputs differs.
 */
#include "layout/rowCells.h"

#include "layout/cellLines.h"

const std::vector<KeptCellLine> &KeptCellLines(FormatLineState *row, int32_t column, const DocRange &cell,
                                               int32_t width, uint32_t flags, Kolor background)
{
    if (!row->rowCells)
        row->rowCells = std::make_shared<RowCells>();
    std::vector<KeptCell> &cells = row->rowCells->cells;
    const auto index = static_cast<std::size_t>(column);
    // Growing can move the kept cells, so a reference returned earlier for this row may dangle
    // after a call for a higher column.
    if (cells.size() <= index)
        cells.resize(index + 1);
    KeptCell &kept = cells[index];
    if (kept.formatted && kept.firstCp == cell.firstCp && kept.limitCp == cell.limitCp && kept.width == width
        && kept.flags == flags && kept.background == background)
        return kept.lines;

    kept = KeptCell{true, cell.firstCp, cell.limitCp, width, flags, background, {}};
    CellLines lines(row->doc, row->pane, flags, cell, width);
    lines.line().background = background;
    while (lines.next())
        kept.lines.push_back({lines.top(), lines.takeLine()});
    return kept.lines;
}
