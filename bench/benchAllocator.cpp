// Linked into every benchmark program: the C library's allocator is fixed
// from the start at the thresholds it reaches by itself once a program has
// freed a block of 32 MB. Left to move, they move with what the benchmarks
// before had freed: a benchmark that grows a block of 16 MB took 1 ms after
// one that had freed such a block and 250 ms when run alone, its every block
// then being fresh pages that fault in one by one.
#include <malloc.h>

namespace BenchAllocatorBench {

namespace {

// Blocks below 32 MB come from the heap and are reused; the heap keeps up to
// 64 MB free at its top rather than handing it back to the system, and grows
// by at least as much: grown a little at a time, a table of 100,000 property
// records took ten times longer alone than after a benchmark that had left
// the heap large, its every growth faulting fresh pages.
constexpr int kMapThreshold = 32 << 20;
constexpr int kTrimThreshold = 2 * kMapThreshold;

[[maybe_unused]] const bool g_fixed = [] {
    return mallopt(M_MMAP_THRESHOLD, kMapThreshold) == 1 && mallopt(M_TRIM_THRESHOLD, kTrimThreshold) == 1 &&
           mallopt(M_TOP_PAD, kTrimThreshold) == 1;
}();

} // namespace

} // namespace BenchAllocatorBench
