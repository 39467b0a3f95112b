#pragma once

#include "LumaretDoc.h"

#include <cstdint>

// What edits and the style code need of the lists: the markers of a list are
// recounted on their next request once its start kink's marker cache flag is
// set.

// Sets the marker cache flag of the list whose start kink is at listFirstCp.
void MarkListForRecount(LumaretDoc *document, int32_t listFirstCp);

// Flags every list that holds text of the range for recounting, forgets the
// cached levels of the range's paragraphs and invalidates the lists' text.
void MarkListsForRecount(const DocRange &range);
