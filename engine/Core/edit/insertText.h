#pragma once

#include "document/LumaretDoc.h"

#include <cstdint>

// Typing and inserting text under undo. Text entered never holds kink
// characters: units below U+0002 become spaces.

// Inserts the text over the pane's selection: smart quotes, smart
// spacing around a word selection, a new paragraph continuing with the style's
// next style. A line editor drops a final paragraph end. The descriptor (0
// none) names the undo step; typed marks text that the user typed.
bool InsertTextOverSel(LumaretDoc *document, Pane *pane, const char16_t *text, int32_t length,
                       int32_t descriptor, bool typed);

// Replaces the range by text with the character properties (the final
// paragraph marks the pane shows are never replaced; a block of table cells
// selected in the pane loses the cells' text first); with select the insertion
// point goes after the new text. On success the range is collapsed to the end
// of the new text.
bool InsertNewText(DocRange *range, Pane *pane, const char16_t *text, int32_t length,
                   const CharProperties &properties, int32_t descriptor, bool select);
