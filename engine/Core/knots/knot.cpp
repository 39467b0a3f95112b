#include "knots/knot.h"

#include "BWArrayCP.h"
#include "knots/knotNesting.h"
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

// The start kink of the innermost knot of the type open at index (after the
// kink there), by the nesting; -1 when there is none.
int64_t EnclosingOfType(const BWArrayCP *knots, const KnotNesting &nesting, int64_t index, uint32_t knotType)
{
    for (int64_t start = index >= 0 ? nesting.enclosing[size_t(index)] : -1; start >= 0;
         start = start > 0 ? nesting.enclosing[size_t(start - 1)] : -1) {
        KinkEntry kink;
        KinkAt(knots, start, &kink);
        if (kink.knotType == knotType)
            return start;
    }
    return -1;
}

// The last kink of the knot that starts at index, by the nesting.
int64_t LastOwnKink(const KnotNesting &nesting, int64_t start)
{
    while (nesting.nextOwn[size_t(start)] >= 0)
        start = nesting.nextOwn[size_t(start)];
    return start;
}

// The start (walking backward) or end (forward) kink of the knot of a type that
// is open at index, counting the knots of that type nested on the way; -1 when
// there is none.
int64_t ClosingKink(const LumaretDoc *document, int64_t index, uint32_t knotType, bool forward)
{
    const BWArrayCP *knots = document->knots;
    if (const KnotNesting *nesting = SoundKnotNesting(document)) {
        if (!forward)
            return EnclosingOfType(knots, *nesting, index, knotType);
        const int64_t start = EnclosingOfType(knots, *nesting, index - 1, knotType);
        return start < 0 ? -1 : LastOwnKink(*nesting, start);
    }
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

// The rest of a knot's record, once its kinks' cps are in it.
void FillKnotInfo(const BWArrayCP *knots, int64_t startIndex, uint32_t count, int32_t cp, KnotInfo *info)
{
    KinkEntry start;
    info->firstCp = KinkAt(knots, startIndex, &start);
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
        info->kinkCps[0] = cp;
        FillKnotInfo(knots, at, 1, cp, info);
        return true;
    }

    // Backward to the start kink; middle kinks met outside nested knots are the
    // knot's own and must be of its type.
    const bool atEnd = entryCp == cp && entry.kinkRole == kKinkEnd;
    if (!atEnd && entry.kinkRole == kKinkEnd && entry.knotType == kKnotChapter)
        return false;  // the cp lies after a chapter, in no knot of it
    if (const KnotNesting *nesting = SoundKnotNesting(document)) {
        const int64_t inner = atEnd ? at - 1 : at;
        const int64_t startIndex = inner < 0 ? -1 : nesting->enclosing[size_t(inner)];
        if (startIndex < 0)
            return false;
        uint32_t count = 0;
        for (int64_t i = startIndex; i >= 0; i = nesting->nextOwn[size_t(i)]) {
            if (count == kMaxKinks)
                return false;
            info->kinkCps[count++] = knots->cpAtIndex(uint64_t(i));
        }
        FillKnotInfo(knots, startIndex, count, cp, info);
        return true;
    }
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
    FillKnotInfo(knots, startIndex, count, cp, info);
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
bool WithinVariableKnot(const LumaretDoc *document, int64_t at, int32_t cp, uint32_t knotType,
                        int32_t *first, int32_t *limit)
{
    const BWArrayCP *knots = document->knots;
    KinkEntry kink;
    KinkAt(knots, at, &kink);
    if (knotType == kKnotRow && kink.knotType == kKnotTable)
        return false;
    // The nearest kink of a table or row; a chapter's ends the search.
    int64_t nearest = at;
    if (const KnotNesting *nesting = SoundKnotNesting(document))
        nearest = nesting->lastTableOrChapter[size_t(at)];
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
    const int64_t start = ClosingKink(document, atOwnEnd ? nearest - 1 : nearest, knotType, false);
    const int64_t end = atOwnEnd ? nearest : ClosingKink(document, at + 1, knotType, true);
    if (start < 0 || end < 0)
        return false;
    *first = knots->cpAtIndex(static_cast<uint64_t>(start));
    *limit = knots->cpAtIndex(static_cast<uint64_t>(end)) + 1;
    return true;
}

// The last kink of the type before the one at index, where nothing ends the
// search on the way: a chapter's kink, or for lists a table's or row's (lists
// are not looked for across tables); -1 when none.
int64_t KinkOfTypeBefore(const LumaretDoc *document, int64_t at, uint32_t knotType)
{
    if (const KnotNesting *nesting = SoundKnotNesting(document)) {
        const int64_t own = LastKinkOfType(*nesting, knotType, at - 1);
        const int64_t stop = knotType != kKnotList ? LastKinkOfType(*nesting, kKnotChapter, at - 1)
                             : at > 0            ? nesting->lastTableOrChapter[size_t(at - 1)]
                                                 : -1;
        return stop > own ? -1 : own;
    }
    const BWArrayCP *knots = document->knots;
    for (int64_t own = at - 1; own >= 0; --own) {
        KinkEntry kink;
        KinkAt(knots, own, &kink);
        if (kink.knotType == knotType)
            return own;
        if (kink.knotType == kKnotChapter)
            return -1;
        if (knotType == kKnotList && (kink.knotType == kKnotTable || kink.knotType == kKnotRow))
            return -1;
    }
    return -1;
}

// CpIsWithinKnot for knots with a fixed set of kinks.
bool WithinFixedKnot(const LumaretDoc *document, int64_t at, int32_t cp, uint32_t knotType,
                     int32_t *first, int32_t *limit)
{
    const BWArrayCP *knots = document->knots;
    KinkEntry kink;
    int32_t kinkCp = KinkAt(knots, at, &kink);
    int64_t own = at;  // a kink of the asked type at or before the cp
    if (kink.knotType != knotType) {
        if (!KnotDescriptorFor(knotType).container)
            return false;
        own = KinkOfTypeBefore(document, at, knotType);
        if (own < 0)
            return false;
        kinkCp = KinkAt(knots, own, &kink);
    }
    if (kink.kinkRole == kKinkEnd && kinkCp < cp)
        return false;  // the cp lies after that knot
    const int64_t start =
        ClosingKink(document, kink.kinkRole == kKinkEnd ? own - 1 : own, knotType, false);
    const int64_t end = kink.kinkRole == kKinkEnd ? own : ClosingKink(document, at + 1, knotType, true);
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
            within = WithinVariableKnot(document, at, cp, knotType, &first, &limit);
            break;
        case 1:
            within = WithinFixedKnot(document, at, cp, knotType, &first, &limit);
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

namespace {

// The knot whose start kink is at the cp, when it holds the inner range.
bool OuterKnotAt(LumaretDoc *document, int32_t startCp, const DocRange &inner, KnotInfo *outer)
{
    KnotInfo found;
    ClearKnotInfo(document, &found);
    if (!FindInnermostKnot(document, startCp, &found) || found.limitCp < inner.limitCp)
        return false;
    *outer = found;
    return true;
}

} // namespace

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
    const int64_t before = LastKinkAtOrBefore(knots, inner.firstCp - 1);
    if (const KnotNesting *nesting = SoundKnotNesting(document)) {
        const int64_t start = before < 0 ? -1 : nesting->enclosing[size_t(before)];
        return start >= 0 && OuterKnotAt(document, knots->cpAtIndex(uint64_t(start)), inner, outer);
    }
    uint32_t depth = 0;
    for (int64_t i = before; i >= 0; --i) {
        KinkEntry kink;
        const int32_t kinkCp = KinkAt(knots, i, &kink);
        if (kink.kinkRole == kKinkEnd) {
            ++depth;
        } else if (kink.kinkRole == kKinkStart && depth-- == 0) {
            return OuterKnotAt(document, kinkCp, inner, outer);
        }
    }
    return false;
}

bool FindOuterKnot(const KnotInfo &inner, KnotInfo *outer)
{
    return FindOuterKnot(DocRange{inner.document, inner.firstCp, inner.limitCp}, outer);
}
