/*
 * Hands out byte ranges from the caller's free list and shrinks or removes the blocks they come
 * from, so the list then holds only what is still free. The two searches leave the list unchanged
 * when nothing fits; placing an element tries best fit first and otherwise extends the end of
 * file. The searches need no sorted list, and neighbouring blocks stay separate until coalescing
 * sorts and joins them.
 */
#include "Controllers/Q3FreeSpace.h"

#include "bwLog.h"

#include <algorithm>

std::optional<Q3Placement> TakeQ3Block(std::vector<Q3ElementLocator> &freeSpace, uint64_t n, uint64_t lowest,
                                       uint64_t highest, uint64_t most)
{
    // The default of 0 becomes n here, so a split never yields fewer bytes than asked for.
    most = std::max(most, n);
    auto best = freeSpace.end();
    for (auto block = freeSpace.begin(); block != freeSpace.end(); ++block) {
        if (block->length < n || block->location < lowest || block->location >= highest ||
            (best != freeSpace.end() && block->length >= best->length))
            continue;
        best = block;
        if (block->length == n)
            break;
    }
    if (best == freeSpace.end())
        return std::nullopt;
    Q3Placement placement;
    placement.location = best->location;
    // With n and most both 1000, a block of 1500 gives 1000 bytes and keeps 500 at its location +
    // 1000; a block of 1300 is below 1364, so it goes whole with 300 wasted bytes.
    if (best->length >= most + kQ3SplitThreshold) {
        placement.length = most;
        best->location += most;
        best->length -= most;
    } else {
        placement.length = best->length;
        freeSpace.erase(best);
    }
    placement.wastedBytes = uint16_t(std::min<uint64_t>(placement.length - n, UINT16_MAX));
    return placement;
}

std::optional<Q3Placement> TakeQ3LowestRoom(std::vector<Q3ElementLocator> &freeSpace, uint64_t n, uint64_t from,
                                            uint64_t most)
{
    most = std::max(most, n);
    auto lowest = freeSpace.end();
    uint64_t start = 0;
    for (auto block = freeSpace.begin(); block != freeSpace.end(); ++block) {
        const uint64_t blockEnd = block->location + block->length;
        const uint64_t roomStart = std::max(block->location, from);
        // A block that ends before from is passed over here too, because roomStart is then from
        // itself.
        if (blockEnd < roomStart + n || (lowest != freeSpace.end() && roomStart >= start))
            continue;
        lowest = block;
        start = roomStart;
    }
    if (lowest == freeSpace.end())
        return std::nullopt;
    Q3Placement placement;
    placement.location = start;
    const uint64_t blockEnd = lowest->location + lowest->length;
    placement.length = blockEnd - start >= most + kQ3SplitThreshold ? most : blockEnd - start;
    // What stays free: the part before the room and the rest after it.
    Q3ElementLocator before = *lowest;
    // With n and most 1000 and from 500, a block at 100 of length 1900 gives the room 500 to 1500
    // and leaves 400 bytes before it and 500 after. Both parts are copied before the erase
    // invalidates lowest.
    before.length = start - lowest->location;
    Q3ElementLocator after = *lowest;
    after.location = start + placement.length;
    after.length = blockEnd - after.location;
    freeSpace.erase(lowest);
    for (const Q3ElementLocator &part : {before, after})
        if (part.length > 0)
            freeSpace.push_back(part);
    return placement;
}

Q3Placement PlaceQ3Element(std::vector<Q3ElementLocator> &freeSpace, uint64_t n, uint64_t &endOfFile)
{
    if (const std::optional<Q3Placement> placement = TakeQ3Block(freeSpace, n))
        return *placement;
    Q3Placement placement;
    placement.location = endOfFile;
    placement.length = n;
    placement.appended = true;
    endOfFile += n;
    return placement;
}

std::vector<Q3ElementLocator> CoalesceQ3FreeBlocks(std::vector<Q3ElementLocator> blocks)
{
    if (blocks.size() < 2)
        return blocks;
    std::stable_sort(blocks.begin(), blocks.end(),
                     [](const Q3ElementLocator &a, const Q3ElementLocator &b) { return a.location < b.location; });
    std::vector<Q3ElementLocator> merged;
    merged.reserve(blocks.size());
    merged.push_back(blocks.front());
    for (size_t index = 1; index < blocks.size(); ++index) {
        Q3ElementLocator &previous = merged.back();
        const Q3ElementLocator &block = blocks[index];
        if (block.location == previous.location) {
            BW_ASSERT_FAILED("Untested code");
            previous.length = std::min(previous.length, block.length);
        } else if (previous.location + previous.length == block.location) {
            // The merged block grows in place, so whole runs collapse: as location and length,
            // (100, 50), (150, 30), (200, 10) become (100, 80), (200, 10).
            previous.length += block.length;
        } else {
            merged.push_back(block);
        }
    }
    return merged;
}
