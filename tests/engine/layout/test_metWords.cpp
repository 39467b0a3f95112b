#include "layout/metWords.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

// Hashes that differ only above 32 bits, or only in their low bits, as
// qHash gives for words alike.
std::size_t HashOf(std::size_t index)
{
    return (index << 40) ^ (index * 0x10001);
}

} // namespace

TEST(MetWordsTest, RemembersEveryWordThroughGrowthUntilFull)
{
    constexpr std::size_t kMost = 20000;
    MetWords met(kMost);
    for (std::size_t i = 0; i < kMost; ++i)
        ASSERT_FALSE(met.metBefore(HashOf(i))) << "new word " << i;
    // The memory grew several times on the way; every word is still known.
    for (std::size_t i = 0; i < kMost; ++i)
        ASSERT_TRUE(met.metBefore(HashOf(i))) << "word " << i;
    // Full: the next new word starts it afresh.
    EXPECT_FALSE(met.metBefore(HashOf(kMost)));
    EXPECT_FALSE(met.metBefore(HashOf(0)));
    EXPECT_TRUE(met.metBefore(HashOf(kMost)));
}

TEST(MetWordsTest, ClearForgetsAndAZeroPrintIsAWord)
{
    MetWords met(100);
    // A hash whose folded print is 0 must not read as an empty slot.
    const std::size_t zeroPrint = (std::size_t{0xABCD} << 32) | 0xABCD;
    EXPECT_FALSE(met.metBefore(zeroPrint));
    EXPECT_TRUE(met.metBefore(zeroPrint));
    met.clear();
    EXPECT_FALSE(met.metBefore(zeroPrint));
}
