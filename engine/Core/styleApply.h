#pragma once

#include "LumaretDoc.h"

#include <cstdint>

// Giving text a style.

// Gives every paragraph of the range a paragraph style (a pseudo-style index
// means "Normal"), keeping the direct formatting of the paragraphs and their
// text; the lists around the range are recounted. Answers success.
bool ApplyParaStyle(const DocRange &range, uint32_t styleIndex);

// Gives the range a built-in style (made when missing), discarding its direct
// formatting: a paragraph style (or "Normal") covers whole paragraphs and gives
// their text its character record. "link" keeps each run's font and needs
// display deferred in a document shown in a view. Answers success.
bool ForceRangeToStyleId(const DocRange &range, uint32_t styleId);
