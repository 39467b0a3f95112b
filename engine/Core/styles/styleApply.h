#pragma once

#include "document/LumaretDoc.h"

#include <cstdint>

// Giving text a style.

// Gives every paragraph of the range a paragraph style (a pseudo-style index
// means "Normal"), keeping the direct formatting of the paragraphs and their
// text; the lists around the range are recounted. Paragraphs are those the
// pane shows. Answers success.
bool ApplyParaStyle(const DocRange &range, Pane *pane, uint32_t styleIndex);

// Removes the direct formatting of the pane's selection: the whole
// paragraphs it holds (unless it lies inside its first paragraph) go back to
// their style, and its text, or the insertion properties of an insertion
// point, to the character formatting of the paragraph style. Answers success.
bool ReturnToStyle(LumaretDoc *document, Pane *pane);
