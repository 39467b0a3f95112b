#pragma once

#include "document/LumaretDoc.h"

#include <cstdint>

// Whether a pane's selection is drawn: the caret in the visible half of its
// blink, or a range's highlight. Nothing changes unless the document is shown,
// not undoing, and the pane has a layout. The line drawing paints the state;
// these procedures have the host redraw only what it touches. Each acts on the
// pane its caller gives.

// Flips an insertion point's drawn state; marks a range as drawn.
void ToggleSel(LumaretDoc *document, Pane *pane);

// Hides the caret or highlight; the selection is then not drawn.
void TurnOffSel(LumaretDoc *document, Pane *pane);

// Shows the caret or highlight when hidden; a shown range is drawn again.
void TurnOnSel(LumaretDoc *document, Pane *pane);

// A range's highlight is drawn again; a caret is hidden.
void InvalidateSel(LumaretDoc *document, Pane *pane);

// Has the host redraw everything drawn for first..limit in the pane: the
// rectangle of each display line the range meets (the whole view for a block
// of table cells, or for a table row that holds the whole range).
void _MarkCps(LumaretDoc *document, Pane *pane, int32_t firstCp, int32_t limitCp);

// Has the host redraw the caret's rectangle, widened for antialiasing, and
// records the x it is drawn at (caretPosition).
void _FlashIP(LumaretDoc *document, Pane *pane);

// Brings the selection's first cp into view, after going back to the last
// insertion point when restoreLastInsertionPoint is set; with flash the host
// flashes the selection. Answers whether the line was in view before.
bool ShowSelection(LumaretDoc *document, Pane *pane, bool restoreLastInsertionPoint, bool flash);

// Scrolls the pane so that its selection's first cp is in view.
void EnsureSelVisible(LumaretDoc *document, Pane *pane);
