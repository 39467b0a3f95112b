#include "listRecount.h"

#include "BWArrayCP.h"
#include "display.h"
#include "knot.h"

void RecountListsAround(const DocRange &range)
{
    LumaretDoc *document = range.lumaretDoc;
    const BWArrayCP *lists = document->listKnots;
    BWArrayCP *knots = document->knots;
    for (uint64_t i = 0; i < lists->count() && lists->cpAtIndex(i) <= range.limitCp; ++i) {
        KnotInfo list;
        if (!FetchKnot(document, lists->cpAtIndex(i), &list, kKnotList) || list.limitCp < range.firstCp)
            continue;
        // The low byte of the start kink's value is the list's marker cache flag.
        KinkEntry kink = list.kink;
        kink.value = (kink.value & ~0xFFu) | 1u;
        knots->replaceEntryAtIndex(list.kinkIndex, &kink);
        InvalText({document, list.firstCp, list.limitCp}, false);
    }
    BWArrayCP *cache = document->listLevelCache;
    const uint32_t unknown = 0xFFFFFFFF;
    for (uint64_t i = cache->indexOfCpAfter(range.firstCp);
         i != kBWNotFound && i < cache->count() && cache->cpAtIndex(i) <= range.limitCp; ++i)
        cache->replaceEntryAtIndex(i, &unknown);
}
