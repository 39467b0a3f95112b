#pragma once

#include "document/LumaretDoc.h"
#include "layout/formatLine.h"

#include <cstdint>

// Vertical scrolling of a windowed pane by line, page or to a cp: a new first
// cp, or steps through a first line much taller than a text line. Each
// procedure acts on the pane its caller gives, never null.

// Scroll units of ScrollVertDraft.
inline constexpr int32_t kScrollLines = 0;
inline constexpr int32_t kScrollToCp = 2;
inline constexpr int32_t kScrollPages = 1;  // any other value scrolls by pages too

// Moves by at most one line or one page (only the amount's sign counts), or to
// the line holding the amount as a cp. A full-height pane has the host bring
// the cp's caret rectangle into view instead.
void ScrollVertDraft(LumaretDoc *document, Pane *pane, int32_t amount, int32_t unit);

// The farthest line a windowed pane may start at: the first of the lines
// that rest at the view's bottom with the text's last line (stored as
// displayStart keeps it); kNoCp when nothing can be laid out.
int32_t LastPageStartDraft(LumaretDoc *document, Pane *pane);

// The distance one partial scroll moves inside a tall line, 0 when the line is
// not scrolled partially.
float _TallLinePartialScroll(LumaretDoc *document, Pane *pane, int32_t cp, float height);

// Advances the partial scroll inside a tall first line; false when it cannot.
bool _IsTallFirstLine(LumaretDoc *document, Pane *pane);

// The start of the line above the first line and its height; kNoCp at the top.
int32_t _PrecedingLineCp(LumaretDoc *document, Pane *pane, float *height);

// Prepares state for scrolling back: *firstCp the first line's cp, *startCp a
// cp in the paragraph (or row) above it when the first line starts one.
bool _SetupBackwardScroll(LumaretDoc *document, Pane *pane, FormatLineState *state,
                          int32_t *startCp, int32_t *firstCp);

// The cp one page height above limitCp, walking back from startCp; *height
// (when given) gets the height of the lines taken. kNoCp on failure.
int32_t _PrecedingPageCpCore(LumaretDoc *document, Pane *pane, int32_t startCp, int32_t limitCp,
                             FormatLineState *state, float *height, float pageHeight);

// After partialScroll changed: re-lays the pane with its lines moved.
void _PostScrollCheck(LumaretDoc *document, Pane *pane);
