#pragma once

#include "document/LumaretDoc.h"

#include <cstdint>

// Deletes the pane's selection, or at an insertion point the visible
// unit before it (backward) or after it (forward); by word the range widens to
// whole words. The descriptor (0 none) names the undo step. False when there
// is nothing to delete or the deletion was refused.
bool DeleteText(LumaretDoc *document, Pane *pane, bool forward, bool byWord, int32_t descriptor);

// Deletes the text of every cell of the pane's table column selection;
// the range becomes the insertion point at the first selected cell.
bool DeleteColumnText(LumaretDoc *document, Pane *pane, DocRange *range);
