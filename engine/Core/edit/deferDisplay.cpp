#include "edit/deferDisplay.h"

#include "ThreadIdentity.h"
#include "bwLog.h"
#include "layout/draftLayout.h"
#include "panes/display.h"
#include "edit/registeredRange.h"

#include <algorithm>

namespace {

int32_t s_deferCount = 0;
DocRange s_deferredRange{};  // registered while its document is set

}  // namespace

void DeferDisplay()
{
    if (!platform::IsMainThread())
        return;
    if (s_deferCount == 0)
        s_deferredRange.lumaretDoc = nullptr;
    if (s_deferCount >= 4)
        BW_ASSERT_FAILED("Too many defers");
    ++s_deferCount;
}

bool UndeferDisplay(uint32_t redrawReason)
{
    if (s_deferCount == 0 || !platform::IsMainThread())
        return false;
    BW_ASSERT(s_deferCount > 0, "Display not deferred", return false);
    if (--s_deferCount == 0 && s_deferredRange.lumaretDoc) {
        LumaretDoc *document = s_deferredRange.lumaretDoc;
        UnregisterRange(&s_deferredRange);
        s_deferredRange.lumaretDoc = nullptr;
        if (redrawReason != 0) {
            InvalAfterEdit(document);
            return true;
        }
    }
    return false;
}

void AccumulateDefer(const DocRange &range)
{
    LumaretDoc *document = range.lumaretDoc;
    if (!document || !document->window)
        return;
    BW_ASSERT(!s_deferredRange.lumaretDoc || s_deferredRange.lumaretDoc == document,
              "Deferred change to more than one doc", return);
    InvalText(range, false);
    if (s_deferredRange.lumaretDoc) {
        s_deferredRange.firstCp = std::min(s_deferredRange.firstCp, range.firstCp);
        s_deferredRange.limitCp = std::max(s_deferredRange.limitCp, range.limitCp);
    } else {
        s_deferredRange = range;
        RegisterRange(&s_deferredRange, 0);
    }
}

bool IsDisplayDeferred()
{
    return s_deferCount > 0;
}
