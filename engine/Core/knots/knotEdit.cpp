#include "knots/knotEdit.h"

#include "edit/editChange.h"
#include "BWArrayCP.h"
#include "bwLog.h"
#include "edit/deferDisplay.h"
#include "host/engineState.h"
#include "edit/editRange.h"
#include "knots/knot.h"
#include "lists/list.h"
#include "properties/property.h"
#include "edit/registeredRange.h"
#include "edit/replaceRange.h"
#include "edit/replaceRangeCore.h"

#include <algorithm>
#include <vector>

void SetPropsOnKink(LumaretDoc *document, uint64_t kinkIndex, uint32_t propertyIndex)
{
    BWArrayCP *knots = document->knots;
    BW_ASSERT(kinkIndex < knots->count(), "Bad index", return);
    KinkEntry kink;
    knots->getEntry(&kink, kinkIndex);
    kink.propertyIndex = propertyIndex;
    knots->replaceEntryAtIndex(kinkIndex, &kink);
    if (kink.knotType == kKnotTable || kink.knotType == kKnotRow) {
        ClearKnotInfo(document, &document->tableKnotCache);
        ClearKnotInfo(document, &document->rowKnotCache);
    }
}

void DeleteKnot(KnotInfo *knot)
{
    LumaretDoc *document = knot->document;
    const bool deferHere = !IsDisplayDeferred();
    if (deferHere)
        DeferDisplay();
    if (IsDisplayDeferred())
        AccumulateDefer({document, knot->firstCp, knot->limitCp});
    g_editingKnot = true;
    for (uint32_t i = knot->kinkCount; i-- > 0;) {
        const int32_t cp = knot->kinkCps[i];
        ReplaceRangeSimple({document, cp, cp + 1}, nullptr, nullptr, 0);
    }
    g_editingKnot = false;
    if (deferHere)
        UndeferDisplay(KnotDescriptorFor(knot->kink.knotType).redrawReason);
    knot->limitCp -= int32_t(knot->kinkCount);
}

namespace {

// The kink count a new knot of the type takes; 0 when the count is refused.
uint32_t NewKnotKinkCount(uint32_t knotType, uint32_t kinkCount)
{
    const KnotDescriptor &descriptor = KnotDescriptorFor(knotType);
    if (kinkCount == 0) {
        kinkCount = descriptor.kinkCount;
        BW_ASSERT(kinkCount != 0, "Unknown kinkCount", return 0);
    }
    BW_ASSERT(descriptor.kinkCount == 0 || kinkCount == descriptor.kinkCount, "kinkCount doesn't match",
              return 0);
    BW_ASSERT((descriptor.extentClass == 0) == (kinkCount == 1),
              "kinkCount doesn't match atomic status", return 0);
    // A knot record holds at most kMaxKinks positions; a larger knot could not be found again.
    BW_ASSERT(kinkCount <= uint32_t(kMaxKinks), "Too many kinks in knot", return 0);
    return kinkCount;
}

KinkEntry NewKink(LumaretDoc *document, uint32_t knotType, uint32_t k, uint32_t kinkCount,
                  uint32_t propertyCount, const PropertyRecord *properties, uint32_t dataCount,
                  const KinkEntry *data)
{
    KinkEntry kink{KnotType(knotType), kKinkMiddle, kNoPropertyIndex, 0, 0, 0, 0};
    if (k == 0)
        kink.kinkRole = kinkCount == 1 ? kKinkSingle : kKinkStart;
    else if (k == kinkCount - 1)
        kink.kinkRole = kKinkEnd;
    if (k < propertyCount && properties[k].propType != kPropNone)
        kink.propertyIndex = IndexForProperties(document, properties[k]);
    if (k < dataCount) {
        kink.value = data[k].value;
        kink.extra = data[k].extra;
        kink.half1 = data[k].half1;
        kink.half2 = data[k].half2;
    }
    return kink;
}

char16_t KinkCharacter(const KinkEntry &kink)
{
    const KnotDescriptor &descriptor = KnotDescriptorFor(kink.knotType);
    switch (kink.kinkRole) {
    case kKinkStart:
        return kKinkInLine;
    case kKinkMiddle:
        return char16_t(descriptor.midChar);
    default:
        return char16_t(descriptor.endChar);
    }
}

// Puts one kink character and its entry in at cp.
bool InsertKinkAt(LumaretDoc *document, int32_t cp, const KinkEntry &kink)
{
    const char16_t unit = KinkCharacter(kink);
    BW_ASSERT(ReplaceRangeSimple({document, cp, cp}, nullptr, &unit, 1), "Untested code", return false);
    BWArrayCP *knots = document->knots;
    if (!knots->insertEntry(&kink, knots->indexOfCpAfter(cp), cp)) {
        BW_ASSERT_FAILED("Untested code");
        ReplaceRangeSimple({document, cp, cp + 1}, nullptr, nullptr, 0);
        return false;
    }
    return true;
}

bool InsertKinks(DocRange *range, uint32_t knotType, uint32_t kinkCount, uint32_t propertyCount,
                 const PropertyRecord *properties, uint32_t dataCount, const KinkEntry *data,
                 bool wrap)
{
    LumaretDoc *document = range->lumaretDoc;
    std::vector<int32_t> inserted;
    for (uint32_t k = 0; k < kinkCount; ++k) {
        // The range is registered while wrapping: it grows over each kink.
        const int32_t cp = !wrap ? range->firstCp + int32_t(k) : k == 0 ? range->firstCp : range->limitCp;
        const KinkEntry kink =
            NewKink(document, knotType, k, kinkCount, propertyCount, properties, dataCount, data);
        if (!InsertKinkAt(document, cp, kink)) {
            for (auto it = inserted.rbegin(); it != inserted.rend(); ++it) {
                DocRange kinkRange{document, *it, *it + 1};
                ReplaceRangeCore(&kinkRange, nullptr, nullptr, nullptr, 0, true);
            }
            return false;
        }
        inserted.push_back(cp);
    }
    if (!wrap)
        range->limitCp = range->firstCp + int32_t(kinkCount);
    return true;
}

} // namespace

bool InsertKnotCore(DocRange *range, Pane *pane, uint32_t knotType, uint32_t kinkCount, uint32_t propertyCount,
                    const PropertyRecord *properties, uint32_t dataCount, const KinkEntry *data,
                    bool wrap)
{
    LumaretDoc *document = range->lumaretDoc;
    kinkCount = NewKnotKinkCount(knotType, kinkCount);
    if (kinkCount == 0)
        return false;
    BW_ASSERT(!wrap || kinkCount > 1 || range->limitCp == range->firstCp, "Not replace but atomic",
              return false);
    g_editingKnot = true;
    DeferDisplay();
    FollowEdit(RelayChange({document, 0, document->userLength}, true));
    bool done = true;
    if (!wrap) {
        if (range->limitCp > range->firstCp)
            done = ReplaceRangeCore(range, pane, nullptr, nullptr, 0, false);
        range->limitCp = range->firstCp;
        AdjustRangeForPaste(range, pane);
    }
    if (done) {
        if (wrap)
            RegisterRange(range, 0);
        done = InsertKinks(range, knotType, kinkCount, propertyCount, properties, dataCount, data, wrap);
        if (wrap)
            UnregisterRange(range);
    }
    if (done && kinkCount >= 2)
        SplitRuns(*range, nullptr, kPropChar, nullptr, kNoPropertyIndex);
    if (done)
        InvalListCache(*range);
    UndeferDisplay(KnotDescriptorFor(knotType).redrawReason);
    g_editingKnot = false;
    return done;
}

bool InsertKink(LumaretDoc *document, int32_t cp, int32_t startCp, const KinkEntry *data)
{
    KinkEntry start;
    BW_ASSERT(KinkEntryAtCp(document, startCp, &start), "Knot not there", return false);
    BW_ASSERT(start.knotType == kKnotAny || start.knotType == kKnotRow, "Not variable-extent knot",
              return false);
    // A knot record holds at most kMaxKinks positions; a larger row could not be found again.
    KnotInfo row;
    BW_ASSERT(FetchKnot(document, startCp, &row, 0) && row.kinkCount < uint32_t(kMaxKinks),
              "Too many kinks in knot", return false);
    const char16_t unit = char16_t(KnotDescriptorFor(start.knotType).midChar);
    DocRange at{document, cp, cp};
    if (!ReplaceRangeCore(&at, nullptr, nullptr, &unit, 1, true))
        return false;
    KinkEntry kink{start.knotType, kKinkMiddle, kNoPropertyIndex, 0, 0, 0, 0};
    if (data) {
        kink.value = data->value;
        kink.extra = data->extra;
        kink.half1 = data->half1;
        kink.half2 = data->half2;
    }
    BWArrayCP *knots = document->knots;
    return knots->insertEntry(&kink, knots->indexOfCpAfter(cp), cp);
}

void ExpandRangeForKnots(DocRange *range)
{
    if (range->limitCp <= range->firstCp)
        return;
    LumaretDoc *document = range->lumaretDoc;
    const BWArrayCP *knots = document->knots;
    int32_t first = range->firstCp;
    int32_t limit = range->limitCp;
    std::vector<int32_t> openStarts;
    uint64_t index = knots->indexOfCpAfter(range->firstCp);
    for (; index != kBWNotFound && index < knots->count(); ++index) {
        const int32_t cp = knots->cpAtIndex(index);
        if (cp >= range->limitCp)
            break;
        KinkEntry kink;
        knots->getEntry(&kink, index);
        if (kink.kinkRole == kKinkStart) {
            openStarts.push_back(cp);
        } else if (kink.kinkRole == kKinkEnd) {
            if (!openStarts.empty()) {
                openStarts.pop_back();
            } else {
                KnotInfo knot;
                if (FetchKnot(document, cp, &knot, kKnotAny))
                    first = std::min(first, knot.firstCp);
            }
        }
    }
    for (int32_t start : openStarts) {
        const int32_t knotLimit = KnotLimitCp(document, start);
        if (knotLimit != kNoCp)
            limit = std::max(limit, knotLimit);
    }
    *range = {document, first, limit};

    KnotInfo knot;
    if (!FetchKnot(document, first, &knot, kKnotAny))
        return;
    if (knot.kink.knotType == kKnotAutonum) {
        KnotInfo outer;
        if (FindOuterKnot(knot, &outer))
            *range = {document, outer.firstCp, outer.limitCp};
        return;
    }
    for (uint32_t i = 0; i + 1 < knot.kinkCount; ++i) {
        if (knot.kinkCps[i] + 1 == first && knot.kinkCps[i + 1] == limit) {
            *range = {document, knot.firstCp, knot.limitCp};
            return;
        }
    }
}
