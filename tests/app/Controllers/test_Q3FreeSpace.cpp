/*
 * Checks how room in a file is given out and won back, from the smallest fitting block to merged
 * neighbours, and how large an element and a copy buffer come out. The placing and merging tests
 * run tables of plain location and length pairs: a row is turned into locators, handed to the
 * function under test and turned back into pairs for comparison. The placing functions change the
 * list they are given, so a row checks both the returned placement and what is left in the list.
 * Each row builds its own list, so rows don't depend on one another.
 */
#include "Controllers/Q3FreeSpace.h"
#include "Controllers/Q3WorkOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace {

using Blocks = std::vector<std::pair<uint64_t, uint64_t>>;  // location, length

// Keeps the order of the pairs, because a row may depend on which block the search meets first.
std::vector<Q3ElementLocator> FreeList(const Blocks &blocks)
{
    std::vector<Q3ElementLocator> list;
    for (const auto &[location, length] : blocks) {
        Q3ElementLocator block;
        block.location = location;
        block.length = length;
        block.type = kQ3TypeFree;
        list.push_back(block);
    }
    return list;
}

// Compares only location and length; the type and the other locator fields are dropped here.
Blocks Listed(const std::vector<Q3ElementLocator> &list)
{
    Blocks blocks;
    for (const Q3ElementLocator &block : list)
        blocks.emplace_back(block.location, block.length);
    return blocks;
}

} // namespace

TEST(Q3FreeSpace, PlacesElementsByBestFit)
{
    struct Case {
        const char *name;
        Blocks free;
        uint64_t n;
        uint64_t location;
        // Bytes of a block taken whole that go beyond the request: 663 - 300 = 363.
        uint16_t wasted;
        Blocks left;
        uint64_t endAfter;
    };
    // A remainder is split off only from 364 bytes up. With 300 asked for, a block of 664 leaves
    // {1300, 364} in the list, while one of 663 disappears from it and its 363 spare bytes are
    // counted as wasted.
    const Case cases[] = {
        {"an exact fit ends the search", {{1000, 500}, {2000, 300}, {3000, 300}}, 300, 2000, 0,
         {{1000, 500}, {3000, 300}}, 9000},
        {"the smallest fitting block, split", {{1000, 1000}, {3000, 700}}, 300, 3000, 0,
         {{1000, 1000}, {3300, 400}}, 9000},
        {"363 bytes would be left: taken whole", {{1000, 663}}, 300, 1000, 363, {}, 9000},
        {"364 bytes would be left: split", {{1000, 664}}, 300, 1000, 0, {{1300, 364}}, 9000},
        {"the first of equal blocks", {{5000, 400}, {1000, 400}}, 350, 5000, 50, {{1000, 400}}, 9000},
        {"nothing fits: appended", {{1000, 299}}, 300, 9000, 0, {{1000, 299}}, 9300},
        {"no free space: appended", {}, 64, 9000, 0, {}, 9064},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        std::vector<Q3ElementLocator> free = FreeList(row.free);
        // Passed in and moved on by the call: appending 300 bytes at 9000 leaves it at 9300, while
        // a placement in a free block leaves it at 9000.
        uint64_t end = 9000;
        const Q3Placement placement = PlaceQ3Element(free, row.n, end);
        EXPECT_EQ(placement.location, row.location);
        EXPECT_EQ(placement.wastedBytes, row.wasted);
        // No free block in the table starts at 9000, so that location can only mean the element
        // was appended.
        EXPECT_EQ(placement.appended, row.location == 9000);
        EXPECT_EQ(Listed(free), row.left);
        EXPECT_EQ(end, row.endAfter);
    }
}

// Directory slots are taken above the elements, and elements below the
// slots first; a slot takes more than it needs, up to its full room.
TEST(Q3FreeSpace, TakesBlocksWithinARangeUpToTheMostAskedFor)
{
    struct Case {
        const char *name;
        Blocks free;
        // With most at 0 the request stays at n: 300 out of a block of 700 leaves 400, which is
        // split off.
        uint64_t n, lowest, highest, most;
        std::optional<std::pair<uint64_t, uint64_t>> taken;  // location, length
        Blocks left;
    };
    // The block is still chosen by n, and most only widens what is taken from it. A block of 5000
    // gives 1000 and keeps 4000, but one of 1200 would keep just 200, so all 1200 are taken and
    // the length ends up above most.
    const Case cases[] = {
        {"blocks below lowest pass", {{1000, 500}, {3000, 600}}, 300, 2000, UINT64_MAX, 0, {{3000, 600}},
         {{1000, 500}}},
        {"blocks at or above highest pass", {{1000, 700}, {3000, 400}}, 300, 0, 3000, 0, {{1000, 300}},
         {{1300, 400}, {3000, 400}}},
        {"up to the most", {{1000, 5000}}, 300, 0, UINT64_MAX, 1000, {{1000, 1000}}, {{2000, 4000}}},
        {"less than 364 left over: whole", {{1000, 1200}}, 300, 0, UINT64_MAX, 1000, {{1000, 1200}}, {}},
        {"nothing in the range", {{1000, 500}}, 300, 2000, UINT64_MAX, 0, std::nullopt, {{1000, 500}}},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        std::vector<Q3ElementLocator> free = FreeList(row.free);
        const std::optional<Q3Placement> placement = TakeQ3Block(free, row.n, row.lowest, row.highest, row.most);
        // Stops the test on a mismatch, so that the expected pair below is read only when the row
        // has one.
        ASSERT_EQ(placement.has_value(), row.taken.has_value());
        if (placement) {
            EXPECT_EQ(placement->location, row.taken->first);
            EXPECT_EQ(placement->length, row.taken->second);
        }
        EXPECT_EQ(Listed(free), row.left);
    }
}

// A directory slot goes into the lowest room at or above a place, which may
// begin inside a free block.
TEST(Q3FreeSpace, TakesTheLowestRoomFromAPlaceOn)
{
    struct Case {
        const char *name;
        Blocks free;
        uint64_t n, from, most;
        std::optional<std::pair<uint64_t, uint64_t>> taken;  // location, length
        Blocks left;                                         // by location
    };
    // When the place falls inside a block, the part before it stays free. From 1500 on, the block
    // covering 1000 to 3000 gives 1500 to 2000 and leaves two pieces, {1000, 500} and {2000,
    // 1000}. A block of 800 at 1000 has only 300 bytes from there on, too few for 500, and the
    // list stays as it was.
    const Case cases[] = {
        {"the lowest that holds it, not the smallest", {{5000, 600}, {1000, 2000}, {3000, 200}}, 500, 0, 0,
         {{1000, 500}}, {{1500, 1500}, {3000, 200}, {5000, 600}}},
        {"a block before the place lends its part from there", {{1000, 2000}}, 500, 1500, 0, {{1500, 500}},
         {{1000, 500}, {2000, 1000}}},
        {"too little from the place on", {{1000, 800}, {4000, 400}}, 500, 1500, 0, std::nullopt,
         {{1000, 800}, {4000, 400}}},
        {"up to the most", {{1000, 5000}}, 500, 0, 1000, {{1000, 1000}}, {{2000, 4000}}},
        {"less than 364 left over: whole", {{1000, 1200}}, 500, 0, 1000, {{1000, 1200}}, {}},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        std::vector<Q3ElementLocator> free = FreeList(row.free);
        const std::optional<Q3Placement> placement = TakeQ3LowestRoom(free, row.n, row.from, row.most);
        ASSERT_EQ(placement.has_value(), row.taken.has_value());
        if (placement) {
            EXPECT_EQ(placement->location, row.taken->first);
            EXPECT_EQ(placement->length, row.taken->second);
        }
        Blocks left = Listed(free);
        // The rows list what is left by location, so the comparison doesn't depend on where the
        // call puts a split-off piece in the list.
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, row.left);
    }
}

TEST(Q3FreeSpace, CoalescesNeighbouringBlocks)
{
    struct Case {
        const char *name;
        Blocks blocks;
        Blocks merged;
    };
    // Blocks merge when one ends exactly where the next begins: 0 + 100 meets 100, but 150 doesn't
    // reach 200. Sorting comes first since neighbours may be far apart in the input. Two blocks at
    // one location are not added up; the length of 10 wins over 30.
    const Case cases[] = {
        {"neighbours merge, a gap stays", {{0, 100}, {100, 50}, {200, 10}}, {{0, 150}, {200, 10}}},
        {"sorted first", {{200, 10}, {100, 50}, {0, 100}, {150, 50}}, {{0, 210}}},
        {"one block", {{64, 10}}, {{64, 10}}},
        {"same place: the shorter kept", {{64, 10}, {64, 30}}, {{64, 10}}},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Listed(CoalesceQ3FreeBlocks(FreeList(row.blocks))), row.merged);
    }
}

TEST(Q3FreeSpace, AFreedElementFreesItsWholeBlock)
{
    Q3ElementLocator element;
    element.location = 4096;
    element.type = kQ3TypeData;
    element.format = kQ3FormatUnknown;
    element.extensionLength = 4;
    element.length = 1000;
    element.wastedBytes = 20;
    // Set so that the check at the end shows the free block doesn't carry the element's data
    // along.
    element.cachedData = QByteArray("pending");
    const Q3ElementLocator block = element.freed();
    EXPECT_EQ(block.location, 4096u);
    // 64 + 4 of extension + 1000 of data + 20 wasted. The wasted bytes are now part of the length,
    // hence the 0 expected below.
    EXPECT_EQ(block.length, 1088u);
    EXPECT_EQ(block.wastedBytes, 0u);
    EXPECT_EQ(block.type, kQ3TypeFree);
    EXPECT_FALSE(block.cachedData);
}

TEST(Q3FreeSpace, OrdersMeasureTheirElementsAndCopyBuffers)
{
    Q3ElementLocator locator;
    locator.format = kQ3FormatUnknown;
    Q3WorkOrder order(QStringLiteral("0A1B2C3D-0000-4000-8000-00000000000A"), locator, 0);
    order.setData(QByteArray(1000, 'x'));
    order.setExtension(QStringLiteral("numbers"));
    // The fixed 64 bytes, the data, and the 7 characters of the extension.
    EXPECT_EQ(order.elementLength(), 64u + 1000 + 7);

    struct Case {
        uint64_t fileSize;
        uint64_t buffer;
    };
    // Above 4096 the size goes up to the next power of two, 4097 to 8192 and 10000 to 16384, until
    // it stops at 4194304. A file of 3 bytes gets a buffer of just 3.
    const Case cases[] = {{3, 3}, {4096, 4096}, {4097, 8192}, {10000, 16384}, {100000000, 4194304}};
    for (const Case &row : cases)
        EXPECT_EQ(Q3CopyBufferSize(row.fileSize), row.buffer) << row.fileSize;
}
