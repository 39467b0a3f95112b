#pragma once

#include "document/LumaretDoc.h"

#include <cstdint>

// Panes (at most two per document, one per view) and text invalidation. Main
// thread only.

// The pane engine procedures act on by default: the override pane when set;
// else the current one, setting up a pane without a view for a document that
// has none. Null for a null document.
Pane *CurrentPane(LumaretDoc *document);

// Adds a pane for a view (null: none) and makes it current; false with
// "Too many panes" when two exist, or when the pane cannot be initialised.
bool SetupPane(LumaretDoc *document, void *view);

// Initialises a cleared pane: zoom 1, main text, an insertion point at the
// first visible cp with the insertion properties of the text before it, an
// empty line table. False for a null pane or when the table cannot be made.
bool _InitPane(LumaretDoc *document, Pane *pane, void *view);

// Frees the pane at an index and closes the gap; indexes at or past paneCount are ignored.
void FreePane(LumaretDoc *document, uint32_t index);
void FreeAllPanes(LumaretDoc *document);

// The index of the pane that shows the view, from the last pane down; kNoIndex when none.
uint32_t PaneIndexForView(const LumaretDoc *document, const void *view);

// Checks that a pane switches between the contents kinds 1 and 4 ("Bad
// PaneContents" otherwise) and empties its paragraph cache; the caller sets and
// restores the contents itself.
void OverridePaneContents(Pane *pane, int32_t contents);

// Empties the pane's paragraph cache, so that the next look-up starts afresh.
void ResetParaCache(Pane *pane);

// Flags for layout every display line of every shown pane that an edit of the
// range may affect; nothing for a document without a window. With paraStart,
// from the start of the range's paragraph.
void InvalText(const DocRange &range, bool paraStart);

// The index of the display line that holds the cp; outside the lines, 0, or
// with clamp the line count for a cp after them.
uint64_t _SafeIndexOfCp(const BWArrayCP *displayLines, int32_t cp, bool clamp);
