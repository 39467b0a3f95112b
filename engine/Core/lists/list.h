#pragma once

#include "document/LumaretDoc.h"

#include <QString>

#include <cstdint>

// Lists: knots of type 7 around whole paragraphs. The list's properties hang
// on its start kink; a paragraph's level comes from its style ("list 1" to
// "list 9" give levels 0 to 8); the low byte of the start kink's value says
// that the list's numbers must be recounted.

// The marker cache flag of the list whose start kink is at a cp: set, the list
// is recounted on its next marker request.
bool ListRecountFlag(const LumaretDoc *document, int32_t listFirstCp);
void SetListRecountFlag(LumaretDoc *document, int32_t listFirstCp, bool recount);

// The list at a cp (asserting when there is none) and, when wanted, its
// properties. False when there is no list.
bool FetchList(LumaretDoc *document, int32_t cp, KnotInfo *knot, PropertyRecord *record);

// Flags every list that holds a level-cache entry of the range for recounting,
// invalidates its text for display, and marks those entries unknown.
void InvalListCache(const DocRange &range);

// Whether the range may become a list (or, pasting a list, receive one); on
// false the reason names what is in the way.
bool IsLegalPasteForList(const DocRange &range, bool pastingList, QString *reason);
