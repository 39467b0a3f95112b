#pragma once

#include "document/LumaretDoc.h"

#include <cstdint>

// Grapheme clusters of a document's text: what a reader takes for one
// character (a letter with its accents, an emoji with its skin tone, a family
// joined by zero-width joiners, a flag, a keycap, an Indic or Thai syllable's
// cluster). The caret steps over them whole and Delete removes them whole.

// The last cluster boundary before cp (0 at the start).
int32_t PreviousClusterBoundary(const LumaretDoc *document, int32_t cp);

// The first cluster boundary after cp (the text's length at its end).
int32_t NextClusterBoundary(const LumaretDoc *document, int32_t cp);

// Where Backspace at cp starts deleting. Text fields on Linux delete the whole
// cluster before the caret where its base is Latin, Greek or Cyrillic, or a
// symbol, digit or emoji; in the scripts whose writers build a cluster mark by
// mark (Devanagari and the other Indic scripts, Thai, Hebrew and Arabic points,
// Hangul jamo) Backspace takes back the cluster's last character only.
int32_t BackspaceStart(const LumaretDoc *document, int32_t cp);
