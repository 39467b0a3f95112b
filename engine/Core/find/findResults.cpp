/*
 * Keeps page-find highlights as a cp table on the document and turns adding or clearing them into
 * edit changes that lay out and redraw the text.
 */
#include "find/findResults.h"

#include "BWArrayCP.h"
#include "edit/editChange.h"

void RecordFoundText(LumaretDoc *document, int32_t first, int32_t limit)
{
    if (first < 0 || limit <= first || limit > document->userLength)
        return;
    if (!document->findLocations
        && !MakeTable(document->findLocations, 20, document->documentLength, BWArrayCP::kShiftAtEdit))
        return;
    BWArrayCP *finds = document->findLocations;
    const uint64_t index = finds->indexOfCpAfter(first);
    if (index == kBWNotFound)
        return;
    // Only the length is stored, keyed by the start: a match from 120 to 125 becomes 5 at cp 120,
    // and clearing adds the two to get 125 back.
    const uint32_t length = uint32_t(limit - first);
    finds->insertEntry(&length, index, first);
    EditChange change = RelayChange({document, first, limit}, false);
    change.layOut = true;
    FollowEdit(change);
}

void InvalidateFindResults(LumaretDoc *document)
{
    BWArrayCP *finds = document->findLocations;
    if (!finds || finds->count() == 0)
        return;
    for (uint64_t i = 0; i < finds->count(); ++i) {
        const int32_t first = finds->cpAtIndex(i);
        const int32_t limit = first + static_cast<int32_t>(finds->valueAt<uint32_t>(i));
        FollowEdit(RelayChange({document, first, limit}, false));
    }
    // The table is emptied after its ranges are read and before the layout, which then has no
    // highlights to show.
    finds->setCount(0, document->documentLength);
    FollowEdit(LayOutChange(document));
}
