#pragma once

#include "document/LumaretDoc.h"

// The found-text highlights of a document (findLocations): ranges of a page
// find, drawn until they are cleared.

// Adds the range [first, limit) to the highlights and has its lines laid out
// and drawn again with it. An empty range or one outside the text is ignored.
void RecordFoundText(LumaretDoc *document, int32_t first, int32_t limit);

// Removes every found-text highlight of the document (findLocations): the
// lines that show one are laid out and drawn again without it.
void InvalidateFindResults(LumaretDoc *document);
