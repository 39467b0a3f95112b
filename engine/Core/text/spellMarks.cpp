#include "text/spellMarks.h"

#include "BWArrayCP.h"

#include <algorithm>

uint64_t MarkAtOrBefore(const LumaretDoc *document, int32_t cp)
{
    const BWArrayCP *marks = document->spellingLocations;
    if (!marks || marks->count() == 0 || cp < marks->cpAtIndex(0))
        return kBWNotFound;
    return std::min(marks->indexOfCpCore(std::min(cp, marks->maxCp())), marks->count() - 1);
}

DocRange MarkRange(const LumaretDoc *document, uint64_t index)
{
    const int32_t first = document->spellingLocations->cpAtIndex(index);
    const auto length = int32_t(document->spellingLocations.valueAt(index));
    return {const_cast<LumaretDoc *>(document), first, first + length};
}

bool SpellingErrorAt(const LumaretDoc *document, int32_t cp)
{
    const uint64_t index = MarkAtOrBefore(document, cp);
    return index != kBWNotFound && MarkRange(document, index).limitCp > cp;
}

bool WordIsMarked(const LumaretDoc *document, int32_t first, int32_t limit)
{
    const uint64_t index = MarkAtOrBefore(document, limit - 1);
    return index != kBWNotFound && MarkRange(document, index).limitCp > first;
}
