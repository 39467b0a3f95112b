#pragma once

#include <cstdint>

// Blocks from the system allocator, owned by the caller and released with free().
// A failure is logged ("Allocation failed for N bytes." and a backtrace) and
// answered with null; it never stops the program.
void *AllocateMemory(uint64_t byteCount);
void *AllocateAndClearMemory(uint64_t byteCount);
