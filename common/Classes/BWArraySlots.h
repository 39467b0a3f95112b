#pragma once

// The sort of the fixed-size slots that BWArray and its subclasses share. For the array classes' own sources only.

#include "BWArray.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace BWArraySlotSort {

// While merging, a comparison answers one way as often as the other, and a
// branch on the answer is mispredicted half of the time. The answer is made a
// mask that the compiler cannot see through, so that the merge selects by
// arithmetic (a plain select is turned back into a branch). Binary insertion
// keeps its branch: there the next comparison waits on the answer either way.
inline uint64_t MaskOf(bool answer)
{
    uint64_t mask = 0 - uint64_t(answer);
    asm("" : "+r"(mask));
    return mask;
}

// Runs sorted by insertion before merging begins.
inline constexpr uint64_t kRun = 16;
// Blocks that fit the processor's cache are merged through before the passes
// over the whole array, in pairs of passes, so that each comes back into the
// array.
inline constexpr uint64_t kBlock = kRun << 10;

// Sorts block[0, count) in runs of kRun by binary insertion: each slot goes
// after the last one that does not come after it. held is one slot of room.
template <typename After>
void InsertRuns(uint8_t *block, uint64_t count, uint64_t length, uint8_t *held, After &after)
{
    for (uint64_t runStart = 0; runStart < count; runStart += kRun) {
        const uint64_t runEnd = std::min(count, runStart + kRun);
        for (uint64_t i = runStart + 1; i < runEnd; ++i) {
            uint8_t *const entry = block + i * length;
            if (!after(entry - length, entry))
                continue;
            // The first of [runStart, i - 1] that comes after the entry (i - 1
            // does), by halving.
            uint64_t first = runStart;
            for (uint64_t candidates = i - runStart; candidates > 1;) {
                const uint64_t half = candidates / 2;
                if (!after(block + (first + half - 1) * length, entry))
                    first += half;
                candidates -= half;
            }
            CopySlot(held, entry, length);
            if (length <= kSmallSlot) {
                // A few small slots move faster one by one than through a call.
                for (uint8_t *to = entry; to > block + first * length; to -= length)
                    CopySlot(to, to - length, length);
            } else {
                std::memmove(block + (first + 1) * length, block + first * length, (i - first) * length);
            }
            CopySlot(block + first * length, held, length);
        }
    }
}

// Merges each pair of sorted runs of width slots of source[0, count) into
// target; a run without a partner is copied.
template <typename After>
void MergePass(const uint8_t *source, uint8_t *target, uint64_t count, uint64_t width, uint64_t length,
               After &after)
{
    for (uint64_t start = 0; start < count; start += 2 * width) {
        const uint8_t *left = source + start * length;
        const uint8_t *const leftEnd = source + std::min(count, start + width) * length;
        const uint8_t *right = leftEnd;
        const uint8_t *const rightEnd = source + std::min(count, start + 2 * width) * length;
        uint8_t *out = target + start * length;
        if (right == rightEnd || !after(leftEnd - length, right)) {
            // Nothing to merge, or the runs are already in order.
            std::memcpy(out, left, uint64_t(rightEnd - left));
            continue;
        }
        while (left < leftEnd && right < rightEnd) {
            const uint64_t takeRight = MaskOf(after(left, right));
            const uint64_t rightStep = length & takeRight;
            CopySlot(out, left + ((right - left) & int64_t(takeRight)), length);
            right += rightStep;
            left += length - rightStep;
            out += length;
        }
        // What is left of one run follows.
        std::memcpy(out, left, uint64_t(leftEnd - left));
        out += leftEnd - left;
        std::memcpy(out, right, uint64_t(rightEnd - right));
    }
}

} // namespace BWArraySlotSort

// The sort is a merge sort, so stable: entries the comparison does not order
// keep their order, and a comparison that never answers "after" moves nothing.
// Short runs are sorted by binary insertion, then runs are merged pairwise
// between the array and a scratch block of as many slots, which is the only
// allocation; two runs already in order are copied, so sorted input costs about
// one comparison per entry. Every loop is bounded by run ends, so a comparison
// that contradicts itself leaves a permutation of the entries, never a lost or
// doubled one.
template <typename After>
void BWArray::sortSlots(After after)
{
    using namespace BWArraySlotSort;
    const uint64_t count = m_usedCount;
    const uint64_t length = m_entryLength;
    if (count < 2)
        return;
    BW_ASSERT(count <= UINT64_MAX / length, "Array too big", return);
    auto *scratch = static_cast<uint8_t *>(AllocateMemory(count * length));
    if (!scratch)
        return;
    AdviseLargePages(scratch, count * length);

    for (uint64_t blockStart = 0; blockStart < count; blockStart += kBlock) {
        const uint64_t blockCount = std::min(kBlock, count - blockStart);
        uint8_t *const block = m_entries + blockStart * length;
        uint8_t *const blockScratch = scratch + blockStart * length;
        InsertRuns(block, blockCount, length, blockScratch, after);
        for (uint64_t width = kRun; width < blockCount; width *= 4) {
            MergePass(block, blockScratch, blockCount, width, length, after);
            MergePass(blockScratch, block, blockCount, 2 * width, length, after);
        }
    }
    uint8_t *source = m_entries;
    uint8_t *target = scratch;
    for (uint64_t width = kBlock; width < count; width *= 2) {
        MergePass(source, target, count, width, length, after);
        std::swap(source, target);
    }
    if (source != m_entries)
        std::memcpy(m_entries, source, count * length);
    free(scratch);
}
