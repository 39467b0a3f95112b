/*
 * Sets the current pane's text selection after an edit, kept within the text, and tells the host.
 */
#include "editSelection.h"

#include "LumaretHost.h"
#include "display.h"

#include <algorithm>

void SelectAfterEdit(LumaretDoc *document, int32_t first, int32_t limit)
{
    const int32_t highest = document->userLength - (document->lineEditor ? 1 : 0);
    // The limit is clamped first because it then bounds first: with highest 9, (12, 15) becomes
    // (9, 9).
    limit = std::clamp(limit, 0, highest);
    first = std::clamp(first, 0, limit);
    SelectState &selection = CurrentPane(document)->selectState;
    selection.frameIndex = kTextSelection;
    selection.firstCp = first;
    selection.limitCp = limit;
    selection.firstColumnIndex = kNoIndex;
    selection.limitColumnIndex = kNoIndex;
    selection.endOfLine = 0;
    selection.units = 0;
    if (LumaretHost *host = CurrentLumaretHost())
        host->NoteSelectionChanged(document);
}
