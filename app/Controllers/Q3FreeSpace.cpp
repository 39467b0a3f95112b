#include "Controllers/Q3FreeSpace.h"

#include "bwLog.h"

#include <algorithm>

std::optional<Q3Placement> TakeQ3Block(std::vector<Q3ElementLocator> &freeSpace, uint64_t n, uint64_t lowest,
                                       uint64_t highest, uint64_t most)
{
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
            previous.length += block.length;
        } else {
            merged.push_back(block);
        }
    }
    return merged;
}
