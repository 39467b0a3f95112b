#pragma once

#include "Controllers/Q3ElementLocator.h"

#include <cstdint>
#include <vector>

// Placement of new element blocks and the free blocks a directory lists.
//
// Free space comes in two lists. `freeSpace` holds the blocks that are free in
// the last committed directory: they may be written now. `pendingSpace` holds
// the blocks freed since the last commit (old versions of rewritten elements,
// deleted elements, the old directory, blocks of failed writes): the last
// committed directory may still name them, so they are not written until a
// commit has listed them as free; once that commit is on the disk they join
// `freeSpace`. A block that the last committed directory names is therefore
// never overwritten, a crash always leaves the last commit readable, and a
// long session reuses its own freed space instead of growing the file by a
// directory at every commit.

// A block is split only when the rest can still hold a prefix and a small
// record; a smaller rest stays with the element as wasted bytes.
inline constexpr uint64_t kQ3SplitThreshold = 364;
// Elements longer than this are large: an automatic save does not wait for them.
inline constexpr uint64_t kQ3LargeElement = 1000000;

struct Q3Placement {
    uint64_t location = 0;
    uint16_t wastedBytes = 0;
    bool appended = false;  // at the end of the file, not in a free block
};

// Places an element of n bytes (prefix, extension and data) by best fit in
// the free blocks: the first of the smallest blocks that hold it, a block of
// exactly n bytes ending the search. The element takes the block's first n
// bytes when at least 364 would remain, else the whole block. Without a
// fitting block it goes at endOfFile, which then moves past it.
Q3Placement PlaceQ3Element(std::vector<Q3ElementLocator> &freeSpace, uint64_t n, uint64_t &endOfFile);

// The free blocks of a new directory: the blocks given, sorted by location,
// neighbours merged into one block (two at the same place keep the shorter).
std::vector<Q3ElementLocator> CoalesceQ3FreeBlocks(std::vector<Q3ElementLocator> blocks);
