#include "knotInsert.h"

#include "BWArrayCP.h"
#include "bwLog.h"
#include "deferDisplay.h"
#include "display.h"
#include "editRange.h"
#include "editState.h"
#include "knot.h"
#include "property.h"
#include "replaceRange.h"
#include "replaceRangeCore.h"

namespace {

bool KinkCountFits(uint32_t knotType, uint32_t *kinkCount)
{
    const KnotDescriptor &descriptor = KnotDescriptorFor(knotType);
    if (*kinkCount == 0) {
        BW_ASSERT(descriptor.kinkCount != 0, "Unknown kinkCount", return false);
        *kinkCount = descriptor.kinkCount;
    }
    const bool matches = descriptor.kinkCount == 0 ? *kinkCount != 1 : *kinkCount == descriptor.kinkCount;
    BW_ASSERT(matches, "kinkCount doesn't match", return false);
    const bool atomic = descriptor.extentClass == 0;
    BW_ASSERT(atomic == (*kinkCount == 1), "kinkCount doesn't match atomic status", return false);
    // A knot record holds at most kMaxKinks positions; a longer knot could not be found again.
    BW_ASSERT(*kinkCount <= uint32_t(kMaxKinks), "Too many kinks in knot", return false);
    return true;
}

KinkEntry NewKink(uint32_t knotType, uint32_t k, uint32_t kinkCount, char16_t *unit)
{
    const KnotDescriptor &descriptor = KnotDescriptorFor(knotType);
    KinkEntry kink{static_cast<KnotType>(knotType), kKinkStart, kNoPropertyIndex, 0, 0, 0, 0};
    *unit = kKinkInLine;
    if (kinkCount == 1) {
        kink.kinkRole = kKinkSingle;
        *unit = char16_t(descriptor.endChar);
    } else if (k + 1 == kinkCount) {
        kink.kinkRole = kKinkEnd;
        *unit = char16_t(descriptor.endChar);
    } else if (k > 0) {
        kink.kinkRole = kKinkMiddle;
        *unit = char16_t(descriptor.midChar);
    }
    return kink;
}

// Removes the kink characters inserted so far, last first.
void RemoveKinks(LumaretDoc *document, const int32_t *cps, uint32_t count)
{
    for (uint32_t i = count; i-- > 0;)
        ReplaceRangeSimple({document, cps[i], cps[i] + 1}, nullptr, nullptr, 0);
}

}  // namespace

bool InsertKnotCore(DocRange *range, uint32_t knotType, uint32_t kinkCount, uint32_t propertyCount,
                    const PropertyRecord *properties, uint32_t dataCount, const KinkEntry *data,
                    bool wrap)
{
    if (!KinkCountFits(knotType, &kinkCount))
        return false;
    LumaretDoc *document = range->lumaretDoc;
    const bool atomic = kinkCount == 1;
    BW_ASSERT(!wrap || !atomic || range->firstCp == range->limitCp, "Not replace but atomic",
              return false);
    g_editingKnot = true;
    DeferDisplay();
    InvalText({document, 0, document->userLength}, false);
    if (!wrap) {
        if (!DeleteTextInRange(range)) {
            UndeferDisplay(0);
            g_editingKnot = false;
            return false;
        }
        range->limitCp = range->firstCp;
        AdjustRangeForPaste(range);
    }
    const int32_t first = range->firstCp;
    const int32_t limit = range->limitCp;
    int32_t cps[kMaxKinks];
    uint32_t inserted = 0;
    bool done = true;
    for (uint32_t k = 0; k < kinkCount && done; ++k) {
        char16_t unit;
        KinkEntry kink = NewKink(knotType, k, kinkCount, &unit);
        const int32_t cp = !wrap ? first + int32_t(k) : k == 0 ? first : limit + int32_t(k);
        if (k < propertyCount && properties[k].propType != kPropNone)
            kink.propertyIndex = IndexForProperties(document, properties[k]);
        if (k < dataCount) {
            kink.value = data[k].value;
            kink.extra = data[k].extra;
            kink.half1 = data[k].half1;
            kink.half2 = data[k].half2;
        }
        if (!ReplaceRangeSimple({document, cp, cp}, nullptr, &unit, 1)) {
            BW_ASSERT_FAILED("Untested code");
            done = false;
            break;
        }
        cps[inserted++] = cp;
        BWArrayCP *knots = document->knots;
        if (!knots->insertEntry(&kink, knots->indexOfCpAfter(cp), cp)) {
            BW_ASSERT_FAILED("Untested code");
            done = false;
        }
    }
    if (!done) {
        RemoveKinks(document, cps, inserted);
    } else {
        const DocRange knot{document, first, cps[kinkCount - 1] + 1};
        if (kinkCount >= 2) {
            DocRange split = knot;
            uint64_t limitIndex;
            SplitRuns(knot, &split, kPropChar, &limitIndex, kNoPropertyIndex);
        }
        range->firstCp = knot.firstCp;
        range->limitCp = knot.limitCp;
    }
    UndeferDisplay(KnotDescriptorFor(knotType).redrawReason);
    g_editingKnot = false;
    return done;
}
