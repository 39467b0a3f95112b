#pragma once

#include "layout/formatLine.h"

#include <cstdint>
#include <memory>
#include <vector>

// The lines of a table row's cells as the row is drawn, kept with the row's
// formatted line (FormatLineState::rowCells), so that a row painted again
// formats none of its cells. A cell's lines are formatted again when the
// drawing asks for another range, width, flags or backdrop than they were
// formatted for; whatever else they depend on (the text, the pane, the
// selection and marks in the row) is the row line's own, and a row line
// that no longer answers for it is formatted again with no cells kept
// (layout/lineCache.h).

struct KeptCellLine
{
    float top = 0;  // from the top of the cell's text
    std::unique_ptr<FormatLineState> state;
};

struct KeptCell
{
    bool formatted = false;
    int32_t firstCp = kNoCp;
    int32_t limitCp = kNoCp;
    int32_t width = 0;  // EMU
    uint32_t flags = 0;
    Kolor background{kNoKolor};
    std::vector<KeptCellLine> lines;
};

struct RowCells
{
    std::vector<KeptCell> cells;  // by column
};

// The lines of the row's cell in column, formatted for drawing at its text
// width (EMU) with the flags of the cells' line states on the backdrop.
const std::vector<KeptCellLine> &KeptCellLines(FormatLineState *row, int32_t column, const DocRange &cell,
                                               int32_t width, uint32_t flags, Kolor background);
