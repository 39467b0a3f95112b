#pragma once

#include "document/LumaretDoc.h"

#include <cstdint>

// Which text of a range an edit may touch without breaking knots.

// knotEdit modes.
enum KnotEdit : uint32_t {
    kEditClear = 0,        // a deletion that crosses no protection of paragraph ends inside knots
    kEditCopyOut = 1,      // copying text out of a source range
    kEditDelete = 2,
    kEditScan = 3,         // scanning or formatting the visible stretches
    kEditInsert = 4,
    kEditInsertPara = 5,   // inserting text that begins with a paragraph end (first stretch)
    kEditWholeKnots = 6,
    kEditPaste = 7,        // replacing by a range of another document (first stretch)
};

// The next stretch of a registered range that an edit of the mode may touch, in
// stretch; the range's first cp moves past it. False when nothing is left, the
// engine's final paragraph mark being nothing an edit may touch. The
// pane's display options decide which stretches scanning and editing reach;
// copying out and whole knots read none, and may pass a null pane.
bool GetNextEditRange(DocRange *range, DocRange *stretch, const Pane *pane, uint32_t knotEdit,
                      const DocRange *source);

// ExpandDocRange units.
enum ExpandUnit : uint32_t {
    kExpandWords = 0,
    kExpandParagraphs = 1,
    kExpandChapters = 2,
    kExpandNone = 3,
    kExpandTables = 4,
    kExpandLists = 5,
    kExpandSurrogates = 255,
};

// Widens the range in place to whole units; nothing while the document imports.
// Whole words never reach past the paragraph mark of the last one's paragraph;
// other units leave the range alone. Paragraphs are those the pane shows.
void ExpandDocRange(DocRange *range, const Pane *pane, uint32_t unit);

// Moves a paste destination out of knots that may not receive text: over a
// whole link, before or after a bookmark or tag, after a table that it stands
// on (a cell takes text), into a row's text. A range collapsed to an insertion
// point is selected in the pane.
void AdjustRangeForPaste(DocRange *range, Pane *pane);
