#include "listRecount.h"

#include "BWArrayCP.h"
#include "display.h"
#include "knot.h"

void MarkListForRecount(LumaretDoc *document, int32_t listFirstCp)
{
    BWArrayCP *knots = document->knots;
    const uint64_t index = knots->indexOfCpAfter(listFirstCp);
    if (index == kBWNotFound || index >= knots->count() || knots->cpAtIndex(index) != listFirstCp)
        return;
    KinkEntry kink;
    knots->getEntry(&kink, index);
    kink.value = (kink.value & ~0xFFu) | 1u;
    knots->replaceEntryAtIndex(index, &kink);
}

void MarkListsForRecount(const DocRange &range)
{
    LumaretDoc *document = range.lumaretDoc;
    const BWArrayCP *lists = document->listKnots;
    for (uint64_t i = 0; i < lists->count() && lists->cpAtIndex(i) <= range.limitCp; ++i) {
        KnotInfo list;
        const int32_t start = lists->cpAtIndex(i);
        if (!FetchKnot(document, start, &list, kKnotList) || list.limitCp < range.firstCp)
            continue;
        MarkListForRecount(document, start);
        InvalText({document, list.firstCp, list.limitCp}, false);
    }
    BWArrayCP *cache = document->listLevelCache;
    const uint32_t unknown = 0xFFFFFFFF;
    for (uint64_t i = cache->indexOfCpAfter(range.firstCp);
         i != kBWNotFound && i < cache->count() && cache->cpAtIndex(i) <= range.limitCp; ++i)
        cache->replaceEntryAtIndex(i, &unknown);
}
