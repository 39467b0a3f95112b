#pragma once

#include "document/LumaretDoc.h"

// Ticks or clears a check box (the low byte of its kink's value) as one undo
// step and selects it in the pane.
void ToggleCheckbox(const KnotInfo &checkbox, Pane *pane);
