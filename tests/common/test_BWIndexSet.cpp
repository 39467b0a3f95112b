/*
 * Checks that a set of 64-bit indexes keeps its ranges joined and ascending, and that its text
 * form can be written and read back. The cases are tables of ranges, which SetOf feeds to the set
 * in the order given, so the order of additions is part of a case. Damaged text may lose indexes
 * but must not produce ones it does not contain.
 */
#include "BWIndexSet.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// At this value last + 1 wraps to 0, so a careless test for touching ranges would join it to index
// 0.
constexpr uint64_t kLargest = std::numeric_limits<uint64_t>::max();
using Ranges = std::vector<std::pair<uint64_t, uint64_t>>;

BWIndexSet SetOf(const Ranges &ranges)
{
    BWIndexSet set;
    for (const auto &[first, last] : ranges)
        set.addIndexesInRange(first, last);
    return set;
}

} // namespace

TEST(BWIndexSet, JoinsRangesThatTouchOrOverlap)
{
    struct Case {
        Ranges added;
        Ranges expected;
    };
    // Ranges that merely touch are joined too: 4-6 and 7 become 4-7. In the fourth case 2-11
    // bridges two separate ranges, 1-3 and 10-12, into 1-12.
    const Case cases[] = {
        {{{1, 1}, {2, 2}, {3, 3}, {7, 7}}, {{1, 3}, {7, 7}}},
        {{{4, 6}, {7, 7}}, {{4, 7}}},
        {{{7, 7}, {4, 6}}, {{4, 7}}},
        {{{10, 12}, {1, 3}, {2, 11}}, {{1, 12}}},
        {{{5, 9}, {6, 7}}, {{5, 9}}},
        {{{0, 0}, {kLargest, kLargest}}, {{0, 0}, {kLargest, kLargest}}},
        {{{kLargest - 1, kLargest}, {0, kLargest - 2}}, {{0, kLargest}}},
        {{{5, 3}}, {}},  // backwards: nothing
    };
    for (const Case &c : cases)
        EXPECT_EQ(SetOf(c.added).ranges(), c.expected);
    const BWIndexSet set = SetOf({{2, 4}, {9, 9}});
    // These indexes lie before, between and just outside the ranges 2-4 and 9, where an off-by-one
    // error would show.
    for (uint64_t index : {0, 1, 5, 8, 10})
        EXPECT_FALSE(set.containsIndex(index)) << index;
    for (uint64_t index : {2, 3, 4, 9})
        EXPECT_TRUE(set.containsIndex(index)) << index;
}

TEST(BWIndexSet, ArchivesAndReadsBack)
{
    struct Case {
        Ranges ranges;
        const char *archive;
    };
    const Case cases[] = {
        {{{1, 3}, {7, 7}}, "1-3 7"},
        {{}, ""},
        {{{5, 5}}, "5"},
        {{{0, 0}, {2, 2}, {4, 6}}, "0 2 4-6"},
        {{{0, kLargest}}, "0-18446744073709551615"},
    };
    for (const Case &c : cases) {
        const BWIndexSet set = SetOf(c.ranges);
        EXPECT_EQ(set.archive(), QString::fromLatin1(c.archive));
        EXPECT_EQ(BWIndexSet::initWithArchive(set.archive()), set) << c.archive;
    }
}

TEST(BWIndexSet, ReadsDamagedTextWithoutInventingIndexes)
{
    struct Case {
        const char *archive;
        Ranges expected;
    };
    // A bad range is dropped whole, so 5-3 yields neither 5 nor 3. In 1-2-3 the second dash takes
    // 2 as its first index and the 1 is lost. Ignored letters do not end a number, which is why
    // a1b2 reads as 12.
    const Case cases[] = {
        {"  1  2 ", {{1, 2}}},
        {"5-3 8", {{8, 8}}},  // a backwards range is skipped
        {"-4 6", {{6, 6}}},   // a range without its first index
        {"3-", {}},           // or without its last
        {"1-2-3", {{2, 3}}},  // "-" takes the number just before it
        {"18446744073709551616 4", {{4, 4}}},  // beyond 64 bits
        {"18446744073709551615", {{kLargest, kLargest}}},
        {"a1b2 x", {{12, 12}}},  // other characters are ignored
    };
    for (const Case &c : cases)
        EXPECT_EQ(BWIndexSet::initWithArchive(QString::fromLatin1(c.archive)).ranges(), c.expected)
            << c.archive;
}
