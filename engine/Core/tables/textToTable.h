#pragma once

#include "document/LumaretDoc.h"

#include <cstdint>

// Turning paragraphs into a table.

// The fields of the paragraph that starts at cp and ends with its mark at
// markCp: one more than its tabs.
int32_t _CountTabs(LumaretDoc *document, int32_t cp, int32_t markCp);

// Turns the tabs of the row's paragraph from cp to markCp into cell
// boundaries (a paragraph mark with the paragraph's format and a middle kink
// of the row whose start kink is at rowCp), at most 24 of them, so that the
// paragraph gives at most 25 cells. Answers the cells made, -1 on failure.
int32_t _ReplaceTabs(LumaretDoc *document, const Pane *pane, int32_t rowCp, int32_t cp, int32_t markCp,
                     const PropertyRecord &paragraph, const PropertyRecord &characters);

// What TextToTable did.
enum class TextToTableResult {
    kConverted,
    kNothing,        // no text to convert
    kHoldsTable,     // the text holds a table already
    kFailed,
};

// Converts the pane's selection (whole paragraphs; an insertion point:
// its paragraph, unless it stands at the paragraph's start) into a table of
// one row per paragraph (a list is one cell) and one cell per tab-separated
// field, padded to the widest paragraph (at most 25 cells), as one undo step.
// The new table is selected in the pane.
TextToTableResult TextToTable(LumaretDoc *document, Pane *pane);
