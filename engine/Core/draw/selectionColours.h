#pragma once

#include "document/LumaretDoc.h"

// Whether a pane draws its selection highlighted.
inline constexpr int kHighlightNone = 0;
inline constexpr int kHighlightActive = 1;
inline constexpr int kHighlightInactive = 23;

// 1 for the focused current pane of an active document in an active
// application, 23 for an inactive highlight, 0 for none.
int ShouldHighlightSelection(LumaretDoc *document, Pane *pane);
