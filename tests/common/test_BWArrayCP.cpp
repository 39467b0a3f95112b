#include "BWArrayCP.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Runs of 2-byte data (a style number) at the given positions.
DynamicCPArray RunsAt(std::initializer_list<int32_t> cps, int32_t maxCp, uint64_t options = 0)
{
    DynamicCPArray array = BWArrayCP::create(sizeof(int16_t), 0, maxCp, options);
    int16_t style = 1;
    for (int32_t cp : cps) {
        EXPECT_TRUE(array->insertEntry(&style, array->count(), cp));
        ++style;
    }
    return array;
}

// Every position, the end entry's included.
std::vector<int32_t> CpsOf(const BWArrayCP &array)
{
    std::vector<int32_t> cps;
    for (uint64_t i = 0; i <= array.count(); ++i)
        cps.push_back(array.cpAtIndex(i));
    return cps;
}

} // namespace

TEST(BWArrayCP, NewListHoldsOnlyTheEndEntry)
{
    DynamicCPArray array = BWArrayCP::create(sizeof(int16_t), 0, 16, 0);
    EXPECT_EQ(array->count(), 0u);
    EXPECT_EQ(array->maxCp(), 16);
    EXPECT_EQ(array->cpAtIndex(0), 16);
    EXPECT_EQ(array->cpAtIndex(1), -1);
    EXPECT_EQ(array->allocatedCount(), 10u);

    LogCapture capture;
    EXPECT_EQ(*static_cast<int16_t *>(array->entryAtIndex(0)), 0);  // the end entry's data
    EXPECT_TRUE(capture.records().isEmpty());
    EXPECT_EQ(BWArrayCP::create(3, 0, 0, 0), nullptr);
    EXPECT_EQ(capture.assertions(), QStringList(QStringLiteral("Bad length")));
}

TEST(BWArrayCP, IndexOfCpFindsTheRun)
{
    DynamicCPArray array = RunsAt({0, 10}, 20);
    struct Case {
        int32_t cp;
        uint64_t index;
    };
    for (const Case c : {Case{0, 0}, Case{9, 0}, Case{10, 1}, Case{19, 1}, Case{20, 2}}) {
        LogCapture capture;
        EXPECT_EQ(array->indexOfCp(c.cp), c.index) << "cp " << c.cp;
        EXPECT_TRUE(capture.records().isEmpty());
    }

    LogCapture capture;
    EXPECT_EQ(array->indexOfCp(21), 1u);
    EXPECT_EQ(capture.assertions(),
              QStringList({QStringLiteral("cp after end of array"), QStringLiteral("cp above end of CPs")}));

    int32_t actual = 0;
    EXPECT_EQ(array->indexOfCp(15, &actual), 1u);
    EXPECT_EQ(actual, 10);
}

TEST(BWArrayCP, PositionBeforeTheFirstEntry)
{
    DynamicCPArray array = RunsAt({5, 10}, 20);
    LogCapture capture;
    EXPECT_EQ(IndexOfCp(array.get(), 2), -1);
    EXPECT_EQ(capture.assertions(), QStringList(QStringLiteral("cp before start of array")));
    EXPECT_EQ(array->indexOfCpSafe(2), kBWNotFound);
    EXPECT_EQ(array->indexOfCpSafe(5), 0u);
    EXPECT_EQ(array->indexOfCpSafe(12), 1u);
    EXPECT_EQ(array->indexOfCpSafe(20), kBWNotFound);

    // With shared positions the position is not reported and the first entry answers.
    DynamicCPArray shared = RunsAt({5, 10}, 20, BWArrayCP::kSharedCps);
    capture.clear();
    EXPECT_EQ(shared->indexOfCp(2), 0u);
    EXPECT_TRUE(capture.records().isEmpty());
}

TEST(BWArrayCP, IndexOfCpAfterAndCpAfterCp)
{
    DynamicCPArray array = RunsAt({0, 10}, 20);
    struct Case {
        int32_t cp;
        uint64_t index;
    };
    for (const Case c : {Case{5, 1}, Case{10, 1}, Case{11, 2}, Case{20, 2}, Case{21, kBWNotFound}})
        EXPECT_EQ(array->indexOfCpAfter(c.cp), c.index) << "cp " << c.cp;

    uint64_t index = 0;
    EXPECT_EQ(array->cpAfterCp(11, &index), -1);
    EXPECT_EQ(index, kBWNotFound);
    EXPECT_EQ(array->cpAfterCp(3, &index), 10);
    EXPECT_EQ(index, 1u);
    int32_t index32 = 0;
    EXPECT_EQ(CpAfterCp(array.get(), 11, &index32), -1);
    EXPECT_EQ(index32, -1);
}

TEST(BWArrayCP, SharedPositionsAnswerTheFirstOfThem)
{
    DynamicCPArray array = RunsAt({0, 10, 10, 10}, 20, BWArrayCP::kSharedCps);
    EXPECT_EQ(array->indexOfCp(12), 1u);
    EXPECT_EQ(array->indexOfCp(10), 1u);
    EXPECT_EQ(array->indexOfCp(9), 0u);
}

TEST(BWArrayCP, AdjustShiftsEntriesAfterTheEdit)
{
    struct Case {
        uint64_t options;
        int32_t cp;
        int32_t delta;
        std::vector<int32_t> expected;
    };
    const Case cases[] = {
        {0, 10, 5, {0, 10, 20, 25}},
        {BWArrayCP::kShiftAtEdit, 10, 5, {0, 15, 20, 25}},
        {0, 10, 0, {0, 10, 15, 20}},
        {0, 12, -2, {0, 10, 13, 18}},  // deleting 2 characters at 12
        {0, 20, 4, {0, 10, 15, 20}},   // past maxCp nothing is found to shift
        {BWArrayCP::kShiftAtEdit, 20, 4, {0, 10, 15, 24}},  // only maxCp starts at the edit
    };
    for (const Case &c : cases) {
        DynamicCPArray array = RunsAt({0, 10, 15}, 20, c.options);
        array->adjustCpsAfter(c.cp, c.delta, kBWNotFound);
        EXPECT_EQ(CpsOf(*array), c.expected) << "options " << c.options << " cp " << c.cp;
    }

    // An explicit first index: entries before it stay even when past the edit.
    DynamicCPArray array = RunsAt({0, 10, 15}, 20);
    AdjustDynamicCPArray(array.get(), 5, 3, 2);
    EXPECT_EQ(CpsOf(*array), (std::vector<int32_t>{0, 10, 18, 23}));
}

TEST(BWArrayCP, InsertAndDeleteKeepTheEndEntry)
{
    DynamicCPArray array = RunsAt({0, 10, 15}, 20);
    LogCapture capture;
    const int16_t style = 9;
    EXPECT_TRUE(array->insertEntry(&style, array->count(), 18));
    EXPECT_EQ(CpsOf(*array), (std::vector<int32_t>{0, 10, 15, 18, 20}));
    EXPECT_FALSE(array->insertEntry(&style, array->count() + 1, 19));
    EXPECT_EQ(capture.assertions(), QStringList(QStringLiteral("Insert after end of array")));

    capture.clear();
    array->deleteEntries(1, 3);
    array->deleteEntries(5, 1);
    EXPECT_EQ(capture.assertions(), QStringList(QStringLiteral("Delete after end of array")));
    EXPECT_EQ(CpsOf(*array), (std::vector<int32_t>{0, 20}));
    int16_t endData = -1;
    EXPECT_EQ(array->maxCp(), 20);

    capture.clear();
    array->deleteEntryAtIndex(1);  // the end entry cannot be deleted
    EXPECT_EQ(capture.assertions(), QStringList(QStringLiteral("index >= usedCount")));
    EXPECT_EQ(array->cpGetEntry(&endData, 1), 0);
    EXPECT_EQ(endData, 0);

    array->deleteAllEntries();
    EXPECT_EQ(CpsOf(*array), (std::vector<int32_t>{20}));
}

TEST(BWArrayCP, InsertEntriesOpensSlotsInOneMove)
{
    DynamicCPArray array = RunsAt({0, 30}, 40);
    ASSERT_TRUE(array->insertEntries(25, 1));
    EXPECT_EQ(array->count(), 27u);
    EXPECT_EQ(array->allocatedCount(), 10u + 25u - 7u);  // grown by the shortfall
    for (uint64_t i = 1; i <= 25; ++i)
        array->replaceCp(int32_t(i), i);
    EXPECT_EQ(array->cpAtIndex(26), 30);
    EXPECT_EQ(array->maxCp(), 40);
    EXPECT_EQ(*static_cast<int16_t *>(array->entryAtIndex(26)), 2);

    LogCapture capture;
    EXPECT_FALSE(array->insertEntries(1, 28));
    array->replaceCp(5, 28);
    EXPECT_EQ(capture.assertions(),
              QStringList({QStringLiteral("Expand after end of array"), QStringLiteral("Replace beyond limit")}));
}

TEST(BWArrayCP, SetCountTruncatesOnly)
{
    DynamicCPArray array = RunsAt({0, 10, 15}, 20);
    LogCapture capture;
    array->setCount(4, 30);
    EXPECT_EQ(capture.assertions(), QStringList(QStringLiteral("Invalid new count")));
    SetDynamicCPArrayCount(array.get(), 2, 12);
    EXPECT_EQ(CpsOf(*array), (std::vector<int32_t>{0, 10, 12}));
    ClearDynamicCPArray(array.get(), 7);
    EXPECT_EQ(CpsOf(*array), (std::vector<int32_t>{7}));
}

TEST(BWArrayCP, RefusedOperationsChangeNothing)
{
    DynamicCPArray array = RunsAt({0, 10}, 20);
    LogCapture capture;
    const int16_t style = 3;
    EXPECT_EQ(array->addEntry(&style), kBWNotFound);
    EXPECT_FALSE(array->insertEntry(&style, 0));
    array->sortEntriesWithContext(0, nullptr);
    array->enumerateEntries([](void *, uint64_t, bool &) { ADD_FAILURE(); });
    EXPECT_EQ(capture.assertions(), QStringList({QStringLiteral("Illegal for CP arrays"),
                                                 QStringLiteral("Illegal for CP arrays"),
                                                 QStringLiteral("Don't do this on CP arrays"),
                                                 QStringLiteral("Use enumerateEntriesAndCPs instead")}));
    EXPECT_EQ(CpsOf(*array), (std::vector<int32_t>{0, 10, 20}));
}

TEST(BWArrayCP, EnumerationAndCopy)
{
    DynamicCPArray array = RunsAt({0, 4, 9}, 12, BWArrayCP::kShiftAtEdit);
    std::vector<std::pair<int32_t, int16_t>> seen;
    array->enumerateEntriesAndCPs([&](int32_t cp, void *data, uint64_t, bool &stop) {
        seen.emplace_back(cp, *static_cast<int16_t *>(data));
        stop = cp == 4;
    });
    EXPECT_EQ(seen, (std::vector<std::pair<int32_t, int16_t>>{{0, 1}, {4, 2}}));

    std::unique_ptr<BWArray> copied = array->copy();
    auto *copy = dynamic_cast<BWArrayCP *>(copied.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->options(), uint64_t(BWArrayCP::kShiftAtEdit));
    array->adjustCpsAfter(0, 1, kBWNotFound);
    EXPECT_EQ(CpsOf(*copy), (std::vector<int32_t>{0, 4, 9, 12}));
    EXPECT_EQ(CpsOf(*array), (std::vector<int32_t>{1, 5, 10, 13}));
}

TEST(BWArrayCP, ZeroDataSizeHoldsPositionsOnly)
{
    DynamicCPArray array = BWArrayCP::create(0, 0, 8, 0);
    LogCapture capture;
    const int16_t data = 1;
    EXPECT_TRUE(InsertInDynamicCPArray(array.get(), 0, 3, &data));
    EXPECT_EQ(capture.assertions(), QStringList(QStringLiteral("Data supplied to array that has no data")));
    EXPECT_EQ(DynamicCPArrayEntryLength(array.get()), 0);
    array->enumerateEntriesAndCPs([](int32_t cp, void *entry, uint64_t, bool &) {
        EXPECT_EQ(cp, 3);
        EXPECT_EQ(entry, nullptr);
    });
    EXPECT_EQ(MaxCp(array.get()), 8);
}
