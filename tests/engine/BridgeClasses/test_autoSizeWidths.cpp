#include "autoSizeWidths.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>

namespace {

int64_t Sum(const std::vector<int32_t> &widths)
{
    return std::accumulate(widths.begin(), widths.end(), int64_t(0));
}

// A table of count columns whose widths sum to the whole, each at least one percent.
std::vector<int32_t> RandomTable(std::mt19937 &random, int32_t count)
{
    std::vector<int32_t> widths(size_t(count), kAutoSizePercent);
    int32_t rest = kAutoSizeWhole - count * kAutoSizePercent;
    for (int32_t column = 0; column + 1 < count; ++column) {
        const int32_t given = std::uniform_int_distribution<int32_t>(0, rest / 2)(random);
        widths[size_t(column)] += given;
        rest -= given;
    }
    widths.back() += rest;
    std::shuffle(widths.begin(), widths.end(), random);
    return widths;
}

} // namespace

TEST(AutoSizeColumnWidthsTest, CasesOfOneTable)
{
    struct Case
    {
        const char *what;
        std::vector<int32_t> widths;
        int32_t first, limit, requested;
        int32_t answered;
        std::vector<int32_t> expected;
    };
    const std::vector<int32_t> quarters(4, 317500);
    for (const Case &c : std::vector<Case>{
             {"all four selected share equally", {100000, 200000, 300000, 670000}, 0, 4, 5000, 317500, quarters},
             {"all three take the rest at the end", {423333, 423333, 423334}, 0, 3, 1, 423333,
              {423333, 423333, 423334}},
             {"narrower gives the rest to the next column", quarters, 1, 2, 254000, 254000,
              {317500, 254000, 381000, 317500}},
             {"narrower at the end gives it to the one before", quarters, 3, 4, 254000, 254000,
              {317500, 317500, 381000, 254000}},
             {"wider takes from the next column", quarters, 0, 1, 381000, 381000,
              {381000, 254000, 317500, 317500}},
             {"too wide leaves one percent to each other column", quarters, 0, 2, 1270000, 622300,
              {622300, 622300, 12700, 12700}},
             {"a decimal percent rounds to hundredths", quarters, 0, 1, 254001, 254001,
              {254000, 381000, 317500, 317500}},
         }) {
        std::vector<int32_t> widths = c.widths;
        EXPECT_EQ(AutoSizeColumnWidths(&widths, c.first, c.limit, c.requested), c.answered) << c.what;
        EXPECT_EQ(widths, c.expected) << c.what;
    }
}

TEST(AutoSizeColumnWidthsTest, RandomRequestsKeepTheWholeAndOnePercent)
{
    std::mt19937 random(25);
    for (int request = 0; request < 10000; ++request) {
        const int32_t count = std::uniform_int_distribution<int32_t>(2, 25)(random);
        std::vector<int32_t> widths = RandomTable(random, count);
        const int32_t first = std::uniform_int_distribution<int32_t>(0, count - 1)(random);
        const int32_t limit = std::uniform_int_distribution<int32_t>(first + 1, count)(random);
        // Whole percents, near-whole percents and any width, up to the whole table.
        int32_t requested = std::uniform_int_distribution<int32_t>(1, kAutoSizeWhole)(random);
        if (request % 3 == 0)
            requested = requested / kAutoSizePercent * kAutoSizePercent + kAutoSizePercent;
        else if (request % 3 == 1)
            requested = requested / kAutoSizePercent * kAutoSizePercent + kAutoSizePercent - 5;
        const std::vector<int32_t> before = widths;
        AutoSizeColumnWidths(&widths, first, limit, requested);
        ASSERT_EQ(Sum(widths), kAutoSizeWhole) << "request " << request;
        for (int32_t column = 0; column < count; ++column) {
            if (column < first || column >= limit)
                ASSERT_GE(widths[size_t(column)], kAutoSizePercent) << "request " << request << " column " << column;
            else
                ASSERT_GT(widths[size_t(column)], 0) << "request " << request;
        }
    }
}
