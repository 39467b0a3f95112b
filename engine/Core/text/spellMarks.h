#pragma once

#include "document/LumaretDoc.h"

#include <cstdint>

// The misspelling marks of a document (spellingLocations): one entry per
// marked word at its first cp, holding its length. Marks never overlap.

// The index of the mark that starts at or before cp; kBWNotFound when none.
uint64_t MarkAtOrBefore(const LumaretDoc *document, int32_t cp);
// The mark's range.
DocRange MarkRange(const LumaretDoc *document, uint64_t index);
// Whether a mark covers the cp.
bool SpellingErrorAt(const LumaretDoc *document, int32_t cp);
// Whether the word [first, limit) is marked already: the mark at or before its
// last character reaches beyond its first.
bool WordIsMarked(const LumaretDoc *document, int32_t first, int32_t limit);
