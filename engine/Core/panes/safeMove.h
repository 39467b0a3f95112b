#pragma once

#include "document/LumaretDoc.h"

#include <cstdint>

// SafeMoveCp flags.
inline constexpr uint32_t kMoveBackward = 1;     // the cp moves toward the start
inline constexpr uint32_t kMoveCrossMarks = 2;   // paragraph marks may be crossed freely
inline constexpr uint32_t kMoveIsLimit = 4;      // the cp ends a range: valid after a visible character

// The nearest cp in the direction of motion where the pane's caret may rest: off
// paragraph marks (unless they may be crossed), on visible text, never inside a
// bookmark or tag knot, never on the low half of a surrogate pair. Moving back
// onto a list's start with a list limit given (-1 none) stays in the list.
int32_t SafeMoveCp(LumaretDoc *document, Pane *pane, int32_t cp, int32_t listLimit, uint32_t flags);
