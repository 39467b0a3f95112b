#pragma once

#include "layout/lineCursor.h"

// A table row laid out as one display line: its cells are laid out line by
// line at their own widths, the tallest sets the row's height, and the row's
// rectangle gives the line's edges. The cursor moves to the row's end (the
// table's end after its last row) with stop code 4.
void LayOutTableRowLine(FormatLineState *state, LineCursor *cursor, const KnotInfo &knot);

// The height of the text of one cell range laid out at a width (EMU).
float CellContentHeight(LumaretDoc *document, Pane *pane, const DocRange &cell, int32_t width);
