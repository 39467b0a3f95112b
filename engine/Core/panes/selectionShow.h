#pragma once

#include "document/LumaretDoc.h"

// Whether the current pane's selection is drawn: the caret in the visible half
// of its blink, or a range's highlight. Nothing changes unless the document is
// shown, not undoing, and the pane has a layout. The line drawing reads the
// state; marking the changed rectangles for redraw belongs to the view.

// Flips an insertion point's drawn state; marks a range as drawn.
void ToggleSel(LumaretDoc *document);

// Hides the caret or highlight; the selection is then not drawn.
void TurnOffSel(LumaretDoc *document);

// Shows the caret or highlight when hidden; a shown range is drawn again.
void TurnOnSel(LumaretDoc *document);

// A range's highlight is drawn again; a caret is hidden.
void InvalidateSel(LumaretDoc *document);
