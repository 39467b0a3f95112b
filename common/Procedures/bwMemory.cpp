#include "bwMemory.h"

#include "bwLog.h"

#include <cstdlib>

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

void *ReallocateMemory(void *block, uint64_t byteCount)
{
    void *resized = realloc(block, byteCount);
    if (!resized)
        LogAllocationFailure(byteCount);
    return resized;
}
