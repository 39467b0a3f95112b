#pragma once

#include "document/LumaretDoc.h"

#include <cstdint>

// The formatting in effect at a position. Runs that point to a record of the
// wrong type are repaired on the spot to the "Normal" style's records.

// The character properties at a cp and, in range, the range of their run.
// Without a range wanted, a kink at the cp reads a neighbour's formatting. A
// bad font size reads as 12 points.
void FetchCharProps(LumaretDoc *document, int32_t cp, DocRange *range, PropertyRecord *record);

// Those at the start of the pane's selection, or the insertion
// properties of an insertion point.
void FetchCharPropsFromSelection(LumaretDoc *document, const Pane *pane, CharProperties *properties);

// The paragraph that holds the cp as the pane shows it (a stretch the pane
// hides belongs to the paragraph around it) and its paragraph properties. On
// a thread that may edit the document the pane caches the range.
void FetchParaProps(LumaretDoc *document, Pane *pane, int32_t cp, DocRange *range,
                    PropertyRecord *record);

// The paragraph that holds the cp as the document's main text shows it, for
// questions that no pane asks (a copy's source, the style an atom takes).
void FetchMainTextParaProps(LumaretDoc *document, int32_t cp, DocRange *range,
                            PropertyRecord *record);

// Finds the paragraph that holds the cp as the pane shows it; answers whether
// the pane may cache it.
bool _SetParaRange(LumaretDoc *document, const Pane *pane, int32_t cp, DocRange *range);

// The chapter that holds the cp and its chapter properties.
void FetchChapterProps(LumaretDoc *document, int32_t cp, DocRange *range, PropertyRecord *record);
