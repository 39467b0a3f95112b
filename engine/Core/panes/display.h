#pragma once

#include "document/LumaretDoc.h"

#include <cstdint>

// The panes' contents kinds, their paragraph caches and their display lines (the panes themselves:
// panes/paneRecords.h). Main thread only.

// Checks that a pane switches between the contents kinds 1 and 4 ("Bad
// PaneContents" otherwise) and empties its paragraph cache; the caller sets and
// restores the contents itself.
void OverridePaneContents(Pane *pane, int32_t contents);

// Empties the pane's paragraph cache, so that the next look-up starts afresh.
void ResetParaCache(Pane *pane);

// A copy of the document's current pane (an empty pane without one) that
// shows the whole document, knots as knots, with an empty paragraph cache:
// the pane the exporters look paragraphs up with, whatever the document's
// own pane shows.
Pane WholeDocumentPane(LumaretDoc *document);

// The index of the display line that holds the cp; outside the lines, 0, or
// with clamp the line count for a cp after them.
uint64_t _SafeIndexOfCp(const BWArrayCP *displayLines, int32_t cp, bool clamp);
