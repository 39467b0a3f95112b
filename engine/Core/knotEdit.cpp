#include "knotEdit.h"

#include "BWArrayCP.h"
#include "bwLog.h"
#include "deferDisplay.h"
#include "editState.h"
#include "knot.h"
#include "replaceRange.h"
#include "replaceRangeCore.h"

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
    if (!ReplaceRangeCore(&at, nullptr, &unit, 1, true))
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
