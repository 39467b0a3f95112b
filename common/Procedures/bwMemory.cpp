#include "bwMemory.h"

#include "bwLog.h"

#include <algorithm>
#include <cstdlib>
#include <sys/mman.h>

namespace {

void LogAllocationFailure(uint64_t byteCount)
{
    LogString("Allocation failed for %lu bytes.", static_cast<unsigned long>(byteCount));
    LogBacktrace();
}

} // namespace

void *AllocateMemory(uint64_t byteCount)
{
    void *block = malloc(byteCount);
    if (!block)
        LogAllocationFailure(byteCount);
    return block;
}

void *AllocateAndClearMemory(uint64_t byteCount)
{
    void *block = calloc(1, byteCount);
    if (!block)
        LogAllocationFailure(byteCount);
    return block;
}

void AdviseLargePages(void *block, uint64_t byteCount)
{
    constexpr uintptr_t kLargePage = uintptr_t(2) << 20;
    constexpr uint64_t kSmallestAdvised = uint64_t(8) << 20;
    if (!block || byteCount < kSmallestAdvised)
        return;
    // Only whole large pages inside the block.
    const uintptr_t first = (reinterpret_cast<uintptr_t>(block) + kLargePage - 1) & ~(kLargePage - 1);
    const uintptr_t limit = (reinterpret_cast<uintptr_t>(block) + byteCount) & ~(kLargePage - 1);
    if (limit > first)
        madvise(reinterpret_cast<void *>(first), limit - first, MADV_HUGEPAGE);
}

void *ReallocateMemory(void *block, uint64_t byteCount)
{
    void *resized = realloc(block, byteCount);
    if (!resized)
        LogAllocationFailure(byteCount);
    return resized;
}

void SwapBuffers(void *a, void *b, uint64_t byteCount)
{
    if (!a || !b || a == b)
        return;
    auto *first = static_cast<unsigned char *>(a);
    std::swap_ranges(first, first + byteCount, static_cast<unsigned char *>(b));
}
