#include "text/runWalk.h"

#include "BWArrayCP.h"
#include "knots/knot.h"
#include "properties/propertyFetch.h"

#include <algorithm>

void WalkRuns(LumaretDoc *document, int32_t first, int32_t limit, const RunWalkKnot &onKnot,
              const RunWalkText &onText)
{
    for (int32_t cp = first; cp < limit;) {
        KinkEntry kink;
        if (KinkEntryAtCp(document, cp, &kink)) {
            KnotInfo knot;
            if ((kink.kinkRole == kKinkStart || kink.kinkRole == kKinkSingle)
                && FetchKnot(document, cp, &knot, kink.knotType) && knot.firstCp == cp)
                cp = std::max(cp + 1, onKnot(knot));
            else
                ++cp;
            continue;
        }
        DocRange run;
        PropertyRecord characters;
        FetchCharProps(document, cp, &run, &characters);
        int32_t end = std::clamp(run.limitCp, cp + 1, limit);
        const int32_t nextKink = document->knots->cpAfterCp(cp, nullptr);
        if (nextKink != -1 && nextKink < end)
            end = nextKink;
        onText(cp, end, characters);
        cp = end;
    }
}

bool BlockKnotStartsAt(LumaretDoc *document, int32_t cp, KnotInfo *knot)
{
    KinkEntry kink;
    if (!KinkEntryAtCp(document, cp, &kink) || (kink.kinkRole != kKinkStart && kink.kinkRole != kKinkSingle))
        return false;
    switch (kink.knotType) {
    case kKnotList:
    case kKnotTable:
    case kKnotChapter:
    case kKnotToc: return FetchKnot(document, cp, knot, kink.knotType) && knot->firstCp == cp && knot->limitCp > cp;
    default: return false;
    }
}
