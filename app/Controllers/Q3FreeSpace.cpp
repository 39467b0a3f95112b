#include "Controllers/Q3FreeSpace.h"

#include "bwLog.h"

#include <algorithm>

Q3Placement PlaceQ3Element(std::vector<Q3ElementLocator> &freeSpace, uint64_t n, uint64_t &endOfFile)
{
    auto best = freeSpace.end();
    for (auto block = freeSpace.begin(); block != freeSpace.end(); ++block) {
        if (block->length < n || (best != freeSpace.end() && block->length >= best->length))
            continue;
        best = block;
        if (block->length == n)
            break;
    }
    Q3Placement placement;
    if (best == freeSpace.end()) {
        placement.location = endOfFile;
        placement.appended = true;
        endOfFile += n;
        return placement;
    }
    placement.location = best->location;
    if (best->length >= n + kQ3SplitThreshold) {
        best->location += n;
        best->length -= n;
    } else {
        placement.wastedBytes = uint16_t(best->length - n);
        freeSpace.erase(best);
    }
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
