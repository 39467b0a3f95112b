#pragma once

#include "document/LumaretDoc.h"
#include "layout/locator.h"

#include <cstdint>

// Moving the caret inside tables: Up and Down between the lines of a cell and
// between rows, and the edges of a line inside a cell.

// Directions of MoveUpOrDownInTable: the movement keys Down and Up.
inline constexpr int32_t kTableMoveDown = 0;
inline constexpr int32_t kTableMoveUp = 3;

// MoveUpOrDownInTable's answer when the move leaves the table for ordinary
// text above or below it: the caller runs its ordinary line movement from the
// row's display line instead.
inline constexpr int32_t kLeaveTable = -2;

// The cp that Up (3) or Down (0) moves to from locator->cp inside the table
// (locator->doc and locator->pane name the document and pane). x is the goal
// position relative to the row's display line, as CpFromLineX takes it. Moves
// to the line above or below in the same cell, else into the row above or
// below at x; from the first or last row into a table right before or after,
// else kLeaveTable. -1 when there is nowhere to go (Down from a table that
// ends the document) or the cell cannot be found. tableInfo may be null (the
// table is fetched at the cp).
int32_t MoveUpOrDownInTable(double x, PointLocator *locator, const KnotInfo *tableInfo, int32_t direction,
                            uint32_t modifiers);

// The start (which 0) or end (which 1 and 2) of the visual line inside the
// table cell that holds cp, also written to lineEdgeOut. The start is never
// before the cell's first cp, the end never past its limit; with which 2 an
// end at a hard line end stops before that character. -1 when the cp lies on
// no line of its cell in the pane. tableInfo may be null.
int32_t LineEdgeInTable(LumaretDoc *document, Pane *pane, int32_t cp, const KnotInfo *tableInfo,
                        int32_t *lineEdgeOut, int32_t which);

// Tab (backward false) and Shift-Tab inside the table at the pane's
// selection: selects the next or previous cell's text (an insertion point in
// an empty cell). Tab in the table's last cell appends a row; Shift-Tab in
// its first cell does nothing. Answers whether anything happened.
bool TabInTable(LumaretDoc *document, Pane *pane, bool backward);
