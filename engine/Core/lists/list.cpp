#include "lists/list.h"

#include "edit/editChange.h"
#include "BWArrayCP.h"
#include "bwLog.h"
#include "knots/knot.h"
#include "styles/style.h"

bool ListRecountFlag(const LumaretDoc *document, int32_t listFirstCp)
{
    KinkEntry kink;
    return KinkEntryAtCp(document, listFirstCp, &kink) && (kink.value & 0xFFu) != 0;
}

void SetListRecountFlag(LumaretDoc *document, int32_t listFirstCp, bool recount)
{
    BWArrayCP *knots = document->knots;
    const uint64_t index = knots->indexOfCpAfter(listFirstCp);
    if (index == kBWNotFound || index >= knots->count() || knots->cpAtIndex(index) != listFirstCp)
        return;
    KinkEntry kink;
    knots->getEntry(&kink, index);
    kink.value = (kink.value & ~0xFFu) | (recount ? 1u : 0u);
    knots->replaceEntryAtIndex(index, &kink);
}

bool FetchList(LumaretDoc *document, int32_t cp, KnotInfo *knot, PropertyRecord *record)
{
    if (!FetchKnot(document, cp, knot, kKnotList))
        return false;
    if (record)
        *record = StoredRecordAt(document, knot->kink.propertyIndex);
    return true;
}

void InvalListCache(const DocRange &range)
{
    LumaretDoc *document = range.lumaretDoc;
    BWArrayCP *cache = document->listLevelCache;
    if (!cache)
        return;
    const uint32_t unknown = 0xFFFFFFFF;
    DocRange handled{document, -1, -1};
    uint64_t index = cache->indexOfCpAfter(range.firstCp);
    for (; index != kBWNotFound && index < cache->count(); ++index) {
        const int32_t cp = cache->cpAtIndex(index);
        if (cp >= range.limitCp)
            break;
        const bool inHandled = cp >= handled.firstCp && cp < handled.limitCp;
        DocRange list{};
        if (!inHandled && CpIsWithinKnot(document, cp, kKnotList, &list, false)) {
            SetListRecountFlag(document, list.firstCp, true);
            FollowEdit(RelayChange(list, false));
            handled = list;
        }
        cache->replaceEntryAtIndex(index, &unknown);
    }
}

bool IsLegalPasteForList(const DocRange &range, bool pastingList, QString *reason)
{
    LumaretDoc *document = range.lumaretDoc;
    const BWArrayCP *knots = document->knots;
    int32_t depth = 0;
    const auto refuse = [reason](const char *what) {
        if (reason)
            *reason = QString::fromLatin1(what);
        return false;
    };
    uint64_t index = knots->indexOfCpAfter(range.firstCp);
    for (; index != kBWNotFound && index < knots->count(); ++index) {
        const int32_t cp = knots->cpAtIndex(index);
        if (cp >= range.limitCp)
            break;
        KinkEntry kink;
        knots->getEntry(&kink, index);
        switch (kink.kinkRole) {
        case kKinkEnd:
        case kKinkMiddle:
            if (depth == 0)
                return refuse("a part of something like a table or a TOC entry");
            if (kink.kinkRole == kKinkEnd)
                --depth;
            break;
        case kKinkStart:
            if (kink.knotType > kKnotTag)
                return refuse("something unexpected");
            switch (kink.knotType) {
            case kKnotBookmark:
            case kKnotLink:
            case kKnotTag:
                break;
            case kKnotList:
                if (pastingList)
                    return refuse("a list");
                if (cp != range.firstCp || KnotLimitCp(document, cp) != range.limitCp)
                    return refuse("a list plus other text");
                break;
            case kKnotTable:
            case kKnotRow:
                return refuse("a table");
            default:
                return refuse("something unexpected");
            }
            ++depth;
            break;
        case kKinkSingle:
            if (kink.knotType == kKnotDivider)
                return refuse("a divider");
            break;
        }
    }
    return true;
}
