#include "edit/deferDisplay.h"

#include "bwLog.h"
#include "host/engineState.h"
#include "edit/editChange.h"
#include "edit/registeredRange.h"

#include <algorithm>

void DeferDisplay()
{
    if (!OnMainThread())
        return;
    if (g_deferCount == 0)
        g_deferredRange.lumaretDoc = nullptr;
    if (g_deferCount >= 4)
        BW_ASSERT_FAILED("Too many defers");
    ++g_deferCount;
}

bool UndeferDisplay(uint32_t redrawReason)
{
    if (g_deferCount == 0 || !OnMainThread())
        return false;
    BW_ASSERT(g_deferCount > 0, "Display not deferred", return false);
    if (--g_deferCount == 0 && g_deferredRange.lumaretDoc) {
        LumaretDoc *document = g_deferredRange.lumaretDoc;
        UnregisterRange(&g_deferredRange);
        g_deferredRange.lumaretDoc = nullptr;
        if (redrawReason != 0) {
            FollowEdit(LayOutChange(document));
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
    BW_ASSERT(!g_deferredRange.lumaretDoc || g_deferredRange.lumaretDoc == document,
              "Deferred change to more than one doc", return);
    FollowEdit(RelayChange(range, false));
    if (g_deferredRange.lumaretDoc) {
        g_deferredRange.firstCp = std::min(g_deferredRange.firstCp, range.firstCp);
        g_deferredRange.limitCp = std::max(g_deferredRange.limitCp, range.limitCp);
    } else {
        g_deferredRange = range;
        RegisterRange(&g_deferredRange, 0);
    }
}

bool IsDisplayDeferred()
{
    // Deferral is the main thread's: an edit on another thread gathers nothing.
    return OnMainThread() && g_deferCount > 0;
}
