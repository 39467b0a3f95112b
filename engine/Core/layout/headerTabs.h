#pragma once

#include "document/LumaretDoc.h"

// Appends the two header tab stops to a paragraph's stops: a centre tab in the
// middle of the text width and a right tab at its end, each only when the last
// stop lies before it and the table has room. The text width is the paper's
// less its margins (and the gutter of a mirrored layout), or, for a document
// that ignores margins on screen, textWidth (EMU).
void AddHeaderTabs(const LumaretDoc *document, const Pane *pane, int32_t textWidth,
                   ParaProperties *paragraph);
