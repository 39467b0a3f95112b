#pragma once

#include "document/LumaretDoc.h"
#include "document/tableOf.h"
#include "layout/formatLine.h"

#include <cstdint>

class BWArrayCP;

// The one-column view of a document: each pane's table of display lines
// (panes/paneRecords.h DisplayLine, keyed by the line's first cp), filled from
// the view, repaired after edits and measured. Each procedure acts on the pane
// its caller gives, never null.

// FormatLineState flags of the layout passes.
inline constexpr uint32_t kDraftMeasure = 0;                         // measuring only
inline constexpr uint32_t kDraftFill = kFormatDraft;                 // filling a table
inline constexpr uint32_t kDraftLines = kFormatKeepRuns;             // finding line starts
inline constexpr uint32_t kDraftRelay = kFormatDraft | kFormatKeepRuns;  // re-laying after an edit

// The text column width in EMU: from the view (less the side margins) when the
// document ignores its margins, else the paper width less the margins.
int32_t DraftWidth(LumaretDoc *document, Pane *pane);

// The space above a pane's first line (points).
float DraftTopMargin(const LumaretDoc *document, const Pane *pane);

// A line start as displayStart and the table keep it: 0 for the pane's first
// visible line, whatever hidden text (the chapter's stories) comes before it.
int32_t StoredLineStart(LumaretDoc *document, Pane *pane, int32_t lineStart);

// The start of the line that holds cp (mode 0), the start of the next line
// (mode 1) or the last cp of the line that starts at cp (mode 2); kNoCp when no
// line can be laid out.
int32_t DraftLineStart(LumaretDoc *document, Pane *pane, int32_t cp, int32_t mode);

// Empties the table and lays out the lines from displayStart down to the view's
// bottom; count gets the number of lines. False when no layout can be prepared.
bool CalculateLines(LumaretDoc *document, Pane *pane, uint64_t *count);

// Throws the pane's lines away and has its view redrawn.
void TrashDraft(LumaretDoc *document, Pane *pane);

// Re-lays the lines an edit flagged or moved, repaints what changed.
void InvalAfterEditDraft(LumaretDoc *document, Pane *pane);

// Lays out the whole document into the table; answers the height of all lines
// (16 when nothing can be laid out, 0 for an empty document).
float DocumentTotalHeight(LumaretDoc *document, Pane *pane);

// The width the first paragraphs need at most, up to the width given, as the
// pane shows them.
float NaturalFillWidth(LumaretDoc *document, Pane *pane, float width);

// Lays out new lines from *cp after the previous line's frame (y and height),
// after the table's last entry, or before its first with insertBeforeFirst,
// until a line's top reaches bottomLimit. Answers the index after the last
// line placed; *cp gets the cp reached.
uint64_t _DrawNewLines(LumaretDoc *document, Pane *pane, FormatLineState *state, int32_t *cp,
                       const DisplayLine &previous, bool insertBeforeFirst, float bottomLimit);

// Realigns displayStart to a line start when it left first..limit or its line
// moved; answers whether it changed (store: the table's first entry takes it).
bool _ShouldSetNewFirstCp(LumaretDoc *document, Pane *pane, int32_t firstCp, int32_t limitCp,
                          bool store);

// The heights of a paragraph's lines, keyed by each line's first cp.
using ParaLineHeights = OwnedTableOf<float, BWArrayCP>;

// The heights of the lines of the paragraph (or table row) that holds cp, up to
// limitCp, into *heights (made on first use, the caller's); *total gets their
// sum. Answers the paragraph's first cp, kNoCp when a height cannot be kept.
int32_t _GetParaLineHeights(LumaretDoc *document, Pane *pane, int32_t cp, int32_t limitCp,
                            FormatLineState *state, float *total, ParaLineHeights *heights);

// At the end of an edit: re-lays the flagged lines of every ready pane.
void InvalAfterEdit(LumaretDoc *document);

// Invalidates and re-lays the whole text.
void InvalDoc(LumaretDoc *document);
