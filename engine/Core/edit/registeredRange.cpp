#include "edit/registeredRange.h"

#include "bwLog.h"
#include "host/engineState.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<RegisteredSlot>::iterator FindSlot(const DocRange *range)
{
    auto &slots = g_registeredRanges;
    return std::find_if(slots.begin(), slots.end(),
                        [range](const RegisteredSlot &slot) { return slot.range == range; });
}

}  // namespace

void RegisterRange(DocRange *range, uint32_t flags)
{
    BW_ASSERT(range, "Missing range to register", return);
    if ((flags & kRegisterOnce) && FindSlot(range) != g_registeredRanges.end())
        return;
    g_registeredRanges.push_back({range, flags});
}

void UnregisterRange(DocRange *range)
{
    auto &slots = g_registeredRanges;
    // The newest registration first: a range registered twice is released in
    // the reverse order of registering.
    const auto found = std::find_if(slots.rbegin(), slots.rend(),
                                    [range](const RegisteredSlot &slot) { return slot.range == range; });
    BW_ASSERT(found != slots.rend(), "Range is not registered", return);
    slots.erase(std::next(found).base());
}

bool IsRangeRegistered(const DocRange *range)
{
    return FindSlot(range) != g_registeredRanges.end();
}

void AdjustRange(DocRange *range, const DocRange &edit, int32_t delta, uint32_t flags)
{
    const int32_t first = range->firstCp;
    const int32_t limit = range->limitCp;
    auto moved = [&](int32_t cp) {
        if (cp < edit.firstCp)
            return cp;
        if (cp < edit.limitCp)
            return edit.firstCp;
        return cp + delta;
    };
    int32_t newFirst = moved(first);
    if (first == edit.limitCp && !(flags & kRegisterPush))
        newFirst = edit.firstCp;
    const int32_t newLimit = ((flags & kRegisterCollapsed) && first == limit) ? newFirst : moved(limit);
    BW_ASSERT(newFirst >= 0 && newLimit >= newFirst, "Bad adjusted range");
    range->firstCp = newFirst;
    range->limitCp = newLimit;
}

void AdjustRegisteredRanges(const DocRange &edit, int32_t delta)
{
    for (RegisteredSlot &slot : g_registeredRanges) {
        if (slot.flags & kRegisterDropOnEdit)
            slot.range->lumaretDoc = nullptr;
        else if (delta != 0 && slot.range->lumaretDoc == edit.lumaretDoc)
            AdjustRange(slot.range, edit, delta, slot.flags);
    }
}
