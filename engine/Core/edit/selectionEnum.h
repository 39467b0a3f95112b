#pragma once

#include "document/LumaretDoc.h"

#include <cstdint>

// Walks the ranges of a pane's selection for editing commands: the
// range itself, or one range per cell of a block of table cells.
struct SelectionEnum
{
    DocRange range;  // receives each range
    uint8_t forward;
    int32_t selectionFirstCp;
    int32_t selectionLimitCp;
    int32_t rowCp;  // the row being walked; -1 before the first
    int32_t firstColumnIndex;  // the cell block's columns; -1 for a plain range
    int32_t limitColumnIndex;
    int32_t columnIndex;  // the next column; -1 at the start
};

// Starts a walk over the pane's selection; a frame selection logs
// "Frame selection not valid" and is walked as its text range.
void InitSelectionEnum(LumaretDoc *document, const Pane *pane, SelectionEnum *walk, bool forward);

// The next range in walk->range: a plain range once; a cell block row by row,
// forward from the first row and column or backward from the last. False when
// done or when a cell is missing.
bool NextSelectionRange(SelectionEnum *walk);
