#pragma once

#include "document/LumaretDoc.h"

#include <cstdint>

// A pane's selection: setting it, keeping it off positions where the caret may
// not rest, and the properties typing at an insertion point uses. Each takes
// the pane it acts on from its caller. Main thread only.

// Sets the pane's selection: clamped to the pane, moved off hidden
// text, widened over a list whose contents it covers and over split surrogate
// pairs; a line editor's selection never takes its last unit. With scroll, a
// shown insertion point is drawn at once, unless bit 0 of
// g_suppressSelectScroll is set. The host is told. Off the main thread it
// asserts and changes nothing. An insertion point takes insertionProps when
// given, else the properties of the text before it.
void SelectCpsCore(LumaretDoc *document, Pane *pane, int32_t firstCp, int32_t limitCp, bool scroll,
                   bool endOfLine, const CharProperties *insertionProps = nullptr);

// Resets the pane's selection record to the range, clamped to the pane
// end and to visible cps; an insertion point takes insertionProps when given,
// else the properties of the text before it.
void _StartSelection(LumaretDoc *document, Pane *pane, int32_t firstCp, int32_t limitCp,
                     const CharProperties *insertionProps = nullptr);

// Gives an insertion point of the pane the character properties of the text
// before it (or at the paragraph's first visible cp, the text there), passing
// note knots and styled link text; a line editor's last cp and "link" text
// give the document's default character properties. Ranges are left alone.
void SetInsertionPropsFromText(LumaretDoc *document, Pane *pane);

// Whether the selection covers a list from its first content cp to its end;
// the list knot goes to knot (when given) in that case.
bool _SelectStreamEdge(LumaretDoc *document, const SelectState &selection, KnotInfo *knot);

// Widens the selection so that it holds whole knots of the type (bookmarks or tags).
void _FixBookmarkSelection(LumaretDoc *document, SelectState *selection, uint32_t knotType);

// Whether the pane's selection is exactly one picture kink; its index in
// pictureInfos goes to pictureIndex when given.
bool IsSelectionPicture(LumaretDoc *document, const Pane *pane, uint32_t *pictureIndex);

// Moves the free end of a range of the pane to cp around the anchor; a range
// growing the other way first shrinks back to the anchor unit [anchorFirst,
// anchorLimit), which always stays selected. Answers whether the range is not empty.
bool ChangeTextSelection(LumaretDoc *document, Pane *pane, int32_t cp, int32_t *anchor, int32_t *first,
                         int32_t *limit, int32_t anchorFirst, int32_t anchorLimit);

// Turns the pane's block of table cells into an insertion point at the start of its
// first column's cell (toStart) or of the cell after its last column, in the
// row at the block's first cp; after the row's last column that is the row's
// end. Selected with scrolling. Anything but a cell block is left alone.
void CollapseColumnSelection(LumaretDoc *document, Pane *pane, bool toStart);
