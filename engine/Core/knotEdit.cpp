/*
 * Edits knots, which a document holds both as kink characters in its text and as entries in
 * document->knots. InsertKink writes the character and then the entry, DeleteKnot works through
 * the characters, and SetPropsOnKink changes just an entry. ExpandRangeForKnots edits nothing: it
 * reads the entries to work out a range that cuts no knot.
 */
#include "knotEdit.h"

#include "BWArrayCP.h"
#include "bwLog.h"
#include "deferDisplay.h"
#include "editState.h"
#include "knot.h"
#include "replaceRange.h"
#include "replaceRangeCore.h"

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
    // A cached table or row record could otherwise still answer with the kink as it was.
    if (kink.knotType == kKnotTable || kink.knotType == kKnotRow) {
        ClearKnotInfo(document, &document->tableKnotCache);
        ClearKnotInfo(document, &document->rowKnotCache);
    }
}

void DeleteKnot(KnotInfo *knot)
{
    LumaretDoc *document = knot->document;
    // Only the call that starts the deferral ends it; when display is already deferred, the redraw
    // is left to whoever deferred it.
    const bool deferHere = !IsDisplayDeferred();
    if (deferHere)
        DeferDisplay();
    if (IsDisplayDeferred())
        AccumulateDefer({document, knot->firstCp, knot->limitCp});
    g_editingKnot = true;
    // Runs backwards so that a deletion moves none of the positions still to come. Kinks at 10, 15
    // and 20 go in the order 20, 15, 10, and limitCp then drops from 21 to 18.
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
    // Checked before the text is touched, so a refusal changes nothing.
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
    // The index is looked up after the character is in, against the positions as they stand then.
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
    // Holds the starts met in the range whose ends haven't come yet. An end that finds it empty
    // closes a knot begun before the range, so first moves back; a start left over runs past the
    // range, so limit moves on. A range 12 to 30 with an end kink at 15 (start at 10) and a start
    // at 25 (end at 40) becomes 10 to 41.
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
        // Without an outer knot the range stays as widened above.
        if (FindOuterKnot(knot, &outer))
            *range = {document, outer.firstCp, outer.limitCp};
        return;
    }
    for (uint32_t i = 0; i + 1 < knot.kinkCount; ++i) {
        // A segment runs from behind one kink up to the next. With kinks at 10, 15 and 20, the
        // range 11 to 15 becomes 10 to 21, while 12 to 15 stays as it is.
        if (knot.kinkCps[i] + 1 == first && knot.kinkCps[i + 1] == limit) {
            *range = {document, knot.firstCp, knot.limitCp};
            return;
        }
    }
}
