#include "knots/knot.h"

#include "BWArrayCP.h"
#include "host/engineState.h"
#include "bwLog.h"

const KnotDescriptor __knotDescs[kKnotTypeCount] = {
    // extentClass, redrawReason, lineKink, paragraphKnot, container, midChar, endChar, kinkCount
    {0, 0, 0, 0, 0, 0, 0, 0},   // any
    {0, 2, 12, 0, 0, 0, 0, 1},  // autonum
    {1, 1, 0, 0, 0, 0, 0, 3},   // bookmark
    {1, 1, 12, 1, 1, 1, 1, 8},  // chapter
    {0, 2, 1, 0, 0, 0, 0, 1},   // check box
    {0, 2, 2, 1, 0, 0, 1, 1},   // divider
    {1, 2, 4, 0, 0, 0, 0, 3},   // link
    {1, 2, 5, 1, 1, 0, 1, 2},   // list
    {1, 2, 6, 0, 1, 1, 1, 3},   // note
    {0, 2, 12, 0, 0, 0, 0, 1},  // picture
    {1, 2, 12, 1, 1, 0, 1, 2},  // short
    {2, 2, 12, 1, 0, 0, 1, 2},  // table
    {2, 2, 12, 1, 0, 1, 1, 0},  // row
    {1, 2, 12, 0, 0, 0, 0, 2},  // tag
    {1, 2, 9, 1, 1, 0, 1, 2},   // table of contents
    {1, 2, 10, 0, 0, 0, 0, 2},  // table-of-contents entry
    {0, 2, 11, 0, 0, 0, 0, 1},  // variable
};

const KnotDescriptor &KnotDescriptorFor(uint32_t knotType)
{
    return __knotDescs[knotType < kKnotTypeCount ? knotType : kKnotAny];
}

namespace {

// The index of the last kink at or before cp; -1 when there is none.
int64_t LastKinkAtOrBefore(const BWArrayCP *knots, int32_t cp)
{
    // Text after the last kink (typing at the end of a note) needs no search.
    const uint64_t count = knots->count();
    if (count > 0 && knots->cpAtIndex(count - 1) <= cp && cp < knots->maxCp())
        return static_cast<int64_t>(count - 1);
    const uint64_t index = knots->indexOfCpSafe(cp);
    return index == kBWNotFound || index >= knots->count() ? -1 : static_cast<int64_t>(index);
}

int32_t KinkAt(const BWArrayCP *knots, int64_t index, KinkEntry *entry)
{
    return knots->cpGetEntry(entry, static_cast<uint64_t>(index));
}

// The start (walking backward) or end (forward) kink of the knot of a type that
// is open at index, counting the knots of that type nested on the way; -1 when
// there is none.
int64_t ClosingKink(const BWArrayCP *knots, int64_t index, uint32_t knotType, bool forward)
{
    const KinkRole nests = forward ? kKinkStart : kKinkEnd;
    const KinkRole closes = forward ? kKinkEnd : kKinkStart;
    const int64_t count = static_cast<int64_t>(knots->count());
    uint32_t depth = 0;
    for (; index >= 0 && index < count; index += forward ? 1 : -1) {
        KinkEntry kink;
        KinkAt(knots, index, &kink);
        if (kink.knotType != knotType)
            continue;
        if (kink.kinkRole == nests)
            ++depth;
        else if (kink.kinkRole == closes && depth-- == 0)
            return index;
    }
    return -1;
}

// The knot that has a kink at the cp or holds it, innermost first.
bool FindInnermostKnot(LumaretDoc *document, int32_t cp, KnotInfo *info)
{
    const BWArrayCP *knots = document->knots;
    const int64_t at = LastKinkAtOrBefore(knots, cp);
    if (at < 0)
        return false;
    KinkEntry entry;
    const int32_t entryCp = KinkAt(knots, at, &entry);
    if (entryCp == cp && entry.kinkRole == kKinkSingle) {
        info->firstCp = cp;
        info->limitCp = cp + 1;
        info->kink = entry;
        info->kinkIndex = static_cast<uint32_t>(at);
        info->extentClass = KnotDescriptorFor(entry.knotType).extentClass;
        info->kinkCount = 1;
        info->kinkPosition = 0;
        info->kinkCps[0] = cp;
        return true;
    }

    // Backward to the start kink; middle kinks met outside nested knots are the
    // knot's own and must be of its type.
    const bool atEnd = entryCp == cp && entry.kinkRole == kKinkEnd;
    if (!atEnd && entry.kinkRole == kKinkEnd && entry.knotType == kKnotChapter)
        return false;  // the cp lies after a chapter, in no knot of it
    int32_t middleCps[kMaxKinks];
    uint32_t middleTypes[kMaxKinks];
    int middleCount = 0;
    uint32_t depth = 0;
    int64_t startIndex = -1;
    for (int64_t i = atEnd ? at - 1 : at; i >= 0 && startIndex < 0; --i) {
        KinkEntry kink;
        const int32_t kinkCp = KinkAt(knots, i, &kink);
        switch (kink.kinkRole) {
        case kKinkEnd:
            if (kink.knotType == kKnotChapter)
                return false;  // the cp lies after a chapter, in no knot of it
            ++depth;
            break;
        case kKinkStart:
            if (depth == 0)
                startIndex = i;
            else
                --depth;
            break;
        case kKinkMiddle:
            if (depth == 0) {
                if (middleCount == kMaxKinks - 2)
                    return false;
                middleCps[middleCount] = kinkCp;
                middleTypes[middleCount++] = kink.knotType;
            }
            break;
        default:
            break;
        }
    }
    if (startIndex < 0)
        return false;
    KinkEntry start;
    const int32_t startCp = KinkAt(knots, startIndex, &start);

    uint32_t count = 0;
    info->kinkCps[count++] = startCp;
    for (int i = middleCount - 1; i >= 0; --i) {
        if (middleTypes[i] != start.knotType)
            return false;
        info->kinkCps[count++] = middleCps[i];
    }

    if (atEnd) {
        if (entry.knotType != start.knotType)
            return false;
        info->kinkCps[count++] = cp;
    } else {
        bool ended = false;
        depth = 0;
        for (int64_t i = at + 1; i < static_cast<int64_t>(knots->count()) && !ended; ++i) {
            KinkEntry kink;
            const int32_t kinkCp = KinkAt(knots, i, &kink);
            if (kink.kinkRole == kKinkStart) {
                if (kink.knotType == kKnotChapter)
                    return false;
                ++depth;
            } else if (kink.kinkRole == kKinkEnd) {
                if (depth == 0) {
                    info->kinkCps[count++] = kinkCp;
                    ended = true;
                } else {
                    --depth;
                }
            } else if (kink.kinkRole == kKinkMiddle && depth == 0) {
                if (kink.knotType != start.knotType || count == kMaxKinks - 1)
                    return false;
                info->kinkCps[count++] = kinkCp;
            }
        }
        if (!ended)
            return false;
    }

    info->firstCp = startCp;
    info->limitCp = info->kinkCps[count - 1] + 1;
    info->kink = start;
    info->kinkIndex = static_cast<uint32_t>(startIndex);
    info->extentClass = KnotDescriptorFor(start.knotType).extentClass;
    info->kinkCount = count;
    info->kinkPosition = 0;
    for (uint32_t i = 1; i < count; ++i) {
        if (info->kinkCps[i] <= cp)
            info->kinkPosition = i;
    }
    return true;
}

} // namespace

bool KinkEntryAtCp(const LumaretDoc *document, int32_t cp, KinkEntry *entry)
{
    const int64_t index = LastKinkAtOrBefore(document->knots, cp);
    return index >= 0 && KinkAt(document->knots, index, entry) == cp;
}

uint32_t KnotTypeAtCp(const LumaretDoc *document, int32_t cp)
{
    KinkEntry kink;
    return cp >= 0 && KinkEntryAtCp(document, cp, &kink) ? kink.knotType : kKnotAny;
}

uint32_t KinkIndexAtCp(const LumaretDoc *document, int32_t cp)
{
    const int64_t index = LastKinkAtOrBefore(document->knots, cp);
    return index >= 0 && document->knots->cpAtIndex(uint64_t(index)) == cp ? uint32_t(index) : kNoIndex;
}

void ClearKnotInfo(LumaretDoc *document, KnotInfo *info)
{
    *info = KnotInfo{};
    info->document = document;
    info->firstCp = kNoCp;
    info->limitCp = kNoCp;
    info->kinkIndex = kNoIndex;
}

bool CpLiesInNoKnot(const LumaretDoc *document, int32_t cp)
{
    const int64_t at = LastKinkAtOrBefore(document->knots, cp);
    if (at < 0)
        return true;
    KinkEntry kink;
    return KinkAt(document->knots, at, &kink) != cp && kink.kinkRole == kKinkEnd
           && kink.knotType == kKnotChapter;
}

bool FetchKnot(LumaretDoc *document, int32_t cp, KnotInfo *info, uint32_t knotType)
{
    ClearKnotInfo(document, info);
    // Most cps lie in no knot, which the kink before them tells.
    if (CpLiesInNoKnot(document, cp)) {
        BW_ASSERT(knotType == kKnotAny, "Expected knot not found");
        return false;
    }
    bool known = FindInnermostKnot(document, cp, info);
    // Asked for a type, the knot is the innermost one of that type.
    while (known && knotType != kKnotAny && info->kink.knotType != knotType)
        known = FindOuterKnot(*info, info);
    if (!known) {
        // A broken structure may have left kinks in the record.
        ClearKnotInfo(document, info);
        BW_ASSERT(knotType == kKnotAny, "Expected knot not found");
    }
    return known;
}

namespace {

// CpIsWithinKnot for tables and rows, which grow by middle kinks.
bool WithinVariableKnot(const BWArrayCP *knots, int64_t at, int32_t cp, uint32_t knotType,
                        int32_t *first, int32_t *limit)
{
    KinkEntry kink;
    KinkAt(knots, at, &kink);
    if (knotType == kKnotRow && kink.knotType == kKnotTable)
        return false;
    int64_t nearest = at;
    int32_t nearestCp = 0;
    for (; nearest >= 0; --nearest) {
        nearestCp = KinkAt(knots, nearest, &kink);
        if (kink.knotType == kKnotChapter)
            return false;
        if (kink.knotType == kKnotTable || kink.knotType == kKnotRow)
            break;
    }
    if (nearest < 0)
        return false;
    if (kink.kinkRole == kKinkEnd && nearestCp < cp
        && (kink.knotType == kKnotTable || kink.knotType == knotType))
        return false;  // the cp lies after it
    const bool atOwnEnd = kink.knotType == knotType && kink.kinkRole == kKinkEnd;
    const int64_t start = ClosingKink(knots, atOwnEnd ? nearest - 1 : nearest, knotType, false);
    const int64_t end = atOwnEnd ? nearest : ClosingKink(knots, at + 1, knotType, true);
    if (start < 0 || end < 0)
        return false;
    *first = knots->cpAtIndex(static_cast<uint64_t>(start));
    *limit = knots->cpAtIndex(static_cast<uint64_t>(end)) + 1;
    return true;
}

// CpIsWithinKnot for knots with a fixed set of kinks.
bool WithinFixedKnot(const BWArrayCP *knots, int64_t at, int32_t cp, uint32_t knotType,
                     int32_t *first, int32_t *limit)
{
    KinkEntry kink;
    int32_t kinkCp = KinkAt(knots, at, &kink);
    int64_t own = at;  // a kink of the asked type at or before the cp
    if (kink.knotType != knotType) {
        if (!KnotDescriptorFor(knotType).container)
            return false;
        for (own = at - 1; own >= 0; --own) {
            kinkCp = KinkAt(knots, own, &kink);
            if (kink.knotType == knotType)
                break;
            if (kink.knotType == kKnotChapter)
                return false;
            if (knotType == kKnotList && (kink.knotType == kKnotTable || kink.knotType == kKnotRow))
                return false;  // lists are not looked for across tables
        }
        if (own < 0)
            return false;
    }
    if (kink.kinkRole == kKinkEnd && kinkCp < cp)
        return false;  // the cp lies after that knot
    const int64_t start =
        ClosingKink(knots, kink.kinkRole == kKinkEnd ? own - 1 : own, knotType, false);
    const int64_t end = kink.kinkRole == kKinkEnd ? own : ClosingKink(knots, at + 1, knotType, true);
    if (start < 0 || end < 0)
        return false;
    *first = knots->cpAtIndex(static_cast<uint64_t>(start));
    *limit = knots->cpAtIndex(static_cast<uint64_t>(end)) + 1;
    return true;
}

} // namespace

bool CpIsWithinKnot(LumaretDoc *document, int32_t cp, uint32_t knotType, DocRange *range,
                    bool assertWhenMissing)
{
    if (range)
        *range = {document, cp, cp};
    if (!document)
        return false;
    BW_ASSERT(knotType != kKnotAny, "Specify a knot type or this won't work", return false);
    const BWArrayCP *knots = document->knots;
    const int64_t at = LastKinkAtOrBefore(knots, cp);
    int32_t first = kNoCp;
    int32_t limit = kNoCp;
    bool within = false;
    if (at >= 0) {
        switch (KnotDescriptorFor(knotType).extentClass) {
        case 2:
            within = WithinVariableKnot(knots, at, cp, knotType, &first, &limit);
            break;
        case 1:
            within = WithinFixedKnot(knots, at, cp, knotType, &first, &limit);
            break;
        default: {
            KinkEntry kink;
            within = KinkAt(knots, at, &kink) == cp && kink.knotType == knotType;
            first = cp;
            limit = cp + 1;
            break;
        }
        }
    }
    if (!within) {
        BW_ASSERT(!assertWhenMissing, "Expected knot not found");
        return false;
    }
    if (range)
        *range = {document, first, limit};
    return true;
}

int32_t KnotLimitCp(const LumaretDoc *document, int32_t cp)
{
    KinkEntry kink;
    BW_ASSERT(KinkEntryAtCp(document, cp, &kink), "Bad cp", return kNoCp);
    if (kink.kinkRole == kKinkSingle)
        return cp + 1;
    if (kink.kinkRole != kKinkStart)
        return kNoCp;
    const BWArrayCP *knots = document->knots;
    uint32_t depth = 0;
    for (int64_t i = LastKinkAtOrBefore(knots, cp) + 1; i < static_cast<int64_t>(knots->count()); ++i) {
        const int32_t kinkCp = KinkAt(knots, i, &kink);
        if (kink.kinkRole == kKinkStart)
            ++depth;
        else if (kink.kinkRole == kKinkEnd && depth-- == 0)
            return kinkCp + 1;
    }
    return kNoCp;
}

int32_t NextKnotCp(const LumaretDoc *document, int32_t cp)
{
    const BWArrayCP *knots = document->knots;
    const uint64_t from = knots->indexOfCpAfter(cp);
    if (from == kBWNotFound)
        return kNoCp;
    for (uint64_t i = from; i < knots->count(); ++i) {
        KinkEntry kink;
        const int32_t kinkCp = knots->cpGetEntry(&kink, i);
        if (kinkCp > document->documentLength - 1)
            break;
        if (kink.kinkRole == kKinkStart || kink.kinkRole == kKinkSingle)
            return kinkCp;
    }
    return kNoCp;
}

bool FindOuterKnot(const DocRange &inner, KnotInfo *outer)
{
    LumaretDoc *document = inner.lumaretDoc;
    ClearKnotInfo(document, outer);
    const BWArrayCP *knots = document->knots;
    // Between a table's kinks stand only rows, so a row's outer knot is the
    // table that the main thread last fetched when that holds the row and no
    // other table starts between them: the walk below would cross every row
    // before it and every one after.
    const KnotInfo &cached = document->tableKnotCache;
    const BWArrayCP *tables = document->tableKnots;
    KinkEntry first;
    if (OnMainThread() && !document->noRangeCaches && cached.kinkCount != 0 && tables
        && cached.firstCp < inner.firstCp && inner.limitCp < cached.limitCp
        && KinkEntryAtCp(document, inner.firstCp, &first) && first.knotType == kKnotRow
        && first.kinkRole == kKinkStart) {
        const uint64_t nearest = tables->indexOfCpSafe(inner.firstCp);
        if (nearest < tables->count() && tables->cpAtIndex(nearest) == cached.firstCp) {
            *outer = cached;
            return true;
        }
    }
    // A start kink before the inner range that no end kink before it closes.
    uint32_t depth = 0;
    for (int64_t i = LastKinkAtOrBefore(knots, inner.firstCp - 1); i >= 0; --i) {
        KinkEntry kink;
        const int32_t kinkCp = KinkAt(knots, i, &kink);
        if (kink.kinkRole == kKinkEnd) {
            ++depth;
        } else if (kink.kinkRole == kKinkStart && depth-- == 0) {
            KnotInfo found;
            ClearKnotInfo(document, &found);
            if (!FindInnermostKnot(document, kinkCp, &found) || found.limitCp < inner.limitCp)
                return false;
            *outer = found;
            return true;
        }
    }
    return false;
}

bool FindOuterKnot(const KnotInfo &inner, KnotInfo *outer)
{
    return FindOuterKnot(DocRange{inner.document, inner.firstCp, inner.limitCp}, outer);
}
