#pragma once

#include "document/LumaretDoc.h"
#include "layout/formatLine.h"

#include <cstdint>
#include <memory>

// Each pane keeps the lines it formatted with their runs (and so their
// segments' shaped QTextLayouts), so that painting, locating points and
// measuring characters reuse one formatting of a line instead of laying it out
// again on every call.
//
// When a kept line is given again: a line's runs depend on its first cp, the
// column width, the text and properties from there (the same premise as the
// draft layout's moving of valid lines), on the pane's and the document's
// display settings, and on the selection, the find matches and the spelling
// errors where they meet the line. So a kept line is dropped
//  - by a change that lays out again a range it meets (or whose pull-back
//    characters it could take), which every text and property change hands
//    the follower (FollowEdit), and by InvalDoc;
//  - by an edit that meets it; the lines after an edit are kept and take the
//    edit's shift, lazily, when they are given again;
//  - all at once when a display setting it was formatted under changes
//    (width, zoom, options, marks, printing, dark mode, document properties);
//  - when the selection, a find match or a spelling error that meets it
//    changes; the caret is not part of a line's runs (it is drawn live);
//  - for a table row, also when its table's properties (column widths among
//    them) or its place in the table (first, second, last) change, which
//    edits outside the row do. A row keeps the lines of its cells as they
//    were drawn (layout/rowCells.h), and they go with it.
// A pane keeps at most the lines in its visible rectangle and some more (least
// recently used go first); a document without a window keeps none.

class FormattedLineCache;

// The line that starts at cp in the pane, formatted for width (EMU) with its
// runs, as kFormatDraft | kFormatKeepRuns gives it. The answer stays whole
// however the cache changes; it is the caller's to read, not to change, but
// for the cells' lines that drawing a table row keeps in it.
std::shared_ptr<FormatLineState> CachedFormattedLine(LumaretDoc *document, Pane *pane, int32_t cp,
                                                     int32_t width);

// Drops the pane's lines that meet first..limit (both included) or whose
// pull-back characters reach first.
void DropCachedLines(Pane *pane, int32_t firstCp, int32_t limitCp);

// After the text firstCp..oldLimitCp was replaced and the text after it moved
// by delta: drops the lines the edit met and moves those after it.
void ShiftCachedLines(Pane *pane, int32_t firstCp, int32_t oldLimitCp, int32_t delta);

// Drops every kept line of the pane, of every pane of the document.
void ForgetCachedLines(Pane *pane);
void ForgetCachedLines(LumaretDoc *document);

// Frees the pane's cache (with its display lines).
void FreeLineCache(Pane *pane);
