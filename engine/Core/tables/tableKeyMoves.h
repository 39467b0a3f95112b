#pragma once

#include "document/LumaretDoc.h"

#include <cstdint>

// Key movement inside table cells, as the key movement asks it. These answer
// as if the table were ordinary text until the table code moves by cells:
// the row's own lines are then walked like any other display lines.

// Answer of KeyMoveUpOrDownInTable: the plain line walk moves the caret.
inline constexpr int32_t kTableMoveNotHandled = -2;

// The cp a vertical key moves to from cp at the goal x (view points), down or
// up; -1 ends the key, kTableMoveNotHandled leaves the move to the line walk.
int32_t KeyMoveUpOrDownInTable(LumaretDoc *document, Pane *pane, int32_t cp, float x, bool down);

// The line edge of cp inside its cell, modes as DraftLineStart; kNoCp when no
// line can be found.
int32_t KeyLineEdgeInTable(LumaretDoc *document, Pane *pane, int32_t cp, int32_t mode);
