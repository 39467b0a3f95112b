#pragma once

#include <cstdint>

// Blocks from the system allocator, owned by the caller and released with free().
// A failure is logged ("Allocation failed for N bytes." and a backtrace) and
// answered with null; it never stops the program.
void *AllocateMemory(uint64_t byteCount);
void *AllocateAndClearMemory(uint64_t byteCount);

// Asks the system to back a large block that is about to be written with
// large pages, so that tens of megabytes cost a few page faults rather than
// thousands. Blocks under a few megabytes, and systems without large pages,
// are left as they are; the contents are never touched.
void AdviseLargePages(void *block, uint64_t byteCount);

// Resizes a block from AllocateMemory, keeping its contents up to the smaller
// size. On failure the block is left as it was, the failure is logged as above
// and null is answered.
void *ReallocateMemory(void *block, uint64_t byteCount);

// Exchanges the contents of two blocks of the same length that do not overlap,
// in place: no scratch buffer is shared, so any thread may call it.
void SwapBuffers(void *a, void *b, uint64_t byteCount);
