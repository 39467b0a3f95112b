#pragma once

#include "Controllers/Q3ElementLocator.h"

#include <cstdint>
#include <optional>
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
    uint64_t length = 0;      // bytes taken
    uint16_t wastedBytes = 0; // taken beyond the n bytes asked for, by an element (at most 363)
    bool appended = false;    // at the end of the file, not in a free block
};

// Takes n bytes (prefix, extension and data) by best fit from the free
// blocks that start within [lowest, highest): the first of the smallest
// blocks that hold them, a block of exactly n bytes ending the search. It
// takes the block's first bytes, up to most (at least n), when at least 364
// would remain, else the whole block. None when no such block holds n bytes.
std::optional<Q3Placement> TakeQ3Block(std::vector<Q3ElementLocator> &freeSpace, uint64_t n, uint64_t lowest = 0,
                                       uint64_t highest = UINT64_MAX, uint64_t most = 0);
// Takes the room of a directory slot: the lowest n bytes or more of free
// space that begin at or after from (a block that begins before from lends
// its part from there on; the part before stays free), up to most, the
// whole rest when less than 364 would remain. None when no free block
// holds n bytes there.
std::optional<Q3Placement> TakeQ3LowestRoom(std::vector<Q3ElementLocator> &freeSpace, uint64_t n, uint64_t from,
                                            uint64_t most);
// Places an element of n bytes by best fit in any free block, else at
// endOfFile, which then moves past it.
Q3Placement PlaceQ3Element(std::vector<Q3ElementLocator> &freeSpace, uint64_t n, uint64_t &endOfFile);

// The free blocks of a new directory: the blocks given, sorted by location,
// neighbours merged into one block (two at the same place keep the shorter).
std::vector<Q3ElementLocator> CoalesceQ3FreeBlocks(std::vector<Q3ElementLocator> blocks);
