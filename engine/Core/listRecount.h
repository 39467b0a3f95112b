#pragma once

#include "LumaretDoc.h"

// The one thing the style code needs of the lists: the lists that hold text
// of a range recount their markers on their next request. A seam until the
// list code's own cache invalidation is in this branch.
void RecountListsAround(const DocRange &range);
