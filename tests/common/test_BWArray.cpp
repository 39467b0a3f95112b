#include "BWArray.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

struct Record {
    int32_t key;
    int32_t serial;
};

std::unique_ptr<BWArray> ArrayOf(std::initializer_list<int32_t> keys, uint64_t initialAllocation = 0)
{
    std::unique_ptr<BWArray> array = BWArray::create(sizeof(Record), initialAllocation);
    int32_t serial = 0;
    for (int32_t key : keys) {
        const Record record{key, serial++};
        array->addEntry(&record);
    }
    return array;
}

std::vector<int32_t> KeysOf(const BWArray &array)
{
    std::vector<int32_t> keys;
    for (uint64_t i = 0; i < array.count(); ++i)
        keys.push_back(static_cast<const Record *>(array.entryAtIndex(i))->key);
    return keys;
}

void FillTo(BWArray &array, uint64_t count)
{
    while (array.count() < count) {
        const Record record{int32_t(array.count()), 0};
        ASSERT_NE(array.addEntry(&record), kBWNotFound);
    }
}

} // namespace

TEST(BWArray, CreationRefusesBadSizesAndCounts)
{
    struct Case {
        uint64_t entrySize;
        uint64_t initialAllocation;
        bool useAllEntries;
        const char *assertion;  // null: accepted
        uint64_t allocated;
        uint64_t used;
    };
    const Case cases[] = {
        {0, 0, false, "Bad length", 0, 0},
        {3, 0, false, "Bad length", 0, 0},
        {2, 0, false, nullptr, 10, 0},
        {8, 1, false, nullptr, 10, 0},
        {8, 10, false, nullptr, 10, 0},
        {8, 11, false, nullptr, 11, 0},
        {8, 0, true, "No count for useAllEntries", 0, 0},
        {8, 3, true, nullptr, 3, 3},
    };
    for (const Case &c : cases) {
        LogCapture capture;
        std::unique_ptr<BWArray> array = BWArray::create(c.entrySize, c.initialAllocation, c.useAllEntries);
        SCOPED_TRACE(testing::Message() << "size " << c.entrySize << " initial " << c.initialAllocation);
        if (c.assertion) {
            EXPECT_EQ(array, nullptr);
            EXPECT_EQ(capture.assertions(), QStringList(QString::fromLatin1(c.assertion)));
        } else {
            ASSERT_NE(array, nullptr);
            EXPECT_EQ(array->allocatedCount(), c.allocated);
            EXPECT_EQ(array->count(), c.used);
            EXPECT_TRUE(capture.records().isEmpty());
        }
    }
}

TEST(BWArray, GrowsByAQuarterAndAtLeastTenSlots)
{
    struct Case {
        uint64_t full;
        uint64_t grown;
    };
    for (const Case c : {Case{10, 20}, Case{40, 50}, Case{100, 125}}) {
        std::unique_ptr<BWArray> array = BWArray::create(sizeof(Record), c.full);
        FillTo(*array, c.full);
        ASSERT_EQ(array->allocatedCount(), c.full);
        FillTo(*array, c.full + 1);
        EXPECT_EQ(array->allocatedCount(), c.grown) << "full at " << c.full;
        for (uint64_t i = 0; i <= c.full; ++i)
            ASSERT_EQ(static_cast<const Record *>(array->entryAtIndex(i))->key, int32_t(i));
    }
}

TEST(BWArray, BadIndexReadsAssertAndFallBack)
{
    std::unique_ptr<BWArray> array = ArrayOf({10, 20, 30});
    LogCapture capture;
    EXPECT_EQ(array->entryAtIndex(5), array->entryAtIndex(2));
    EXPECT_EQ(capture.assertions(), QStringList(QStringLiteral("index >= usedCount")));

    capture.clear();
    Record out{-1, -1};
    array->getEntry(&out, 3);
    EXPECT_EQ(out.key, 0);
    EXPECT_EQ(out.serial, 0);
    EXPECT_EQ(capture.assertions(), QStringList(QStringLiteral("index >= usedCount")));

    capture.clear();
    std::unique_ptr<BWArray> empty = BWArray::create(sizeof(Record));
    EXPECT_NE(empty->entryAtIndex(0), nullptr);
    EXPECT_EQ(empty->firstEntry(), nullptr);
    EXPECT_EQ(empty->lastEntry(), nullptr);
    EXPECT_TRUE(capture.records().isEmpty());
}

TEST(BWArray, InsertReplaceAndDeleteKeepOrder)
{
    std::unique_ptr<BWArray> array = ArrayOf({1, 2, 3});
    const Record middle{9, 0};
    EXPECT_TRUE(array->insertEntry(&middle, 1));
    EXPECT_TRUE(array->insertEntry(&middle, array->count()));  // at count: appends
    EXPECT_EQ(KeysOf(*array), (std::vector<int32_t>{1, 9, 2, 3, 9}));

    const Record replacement{7, 0};
    array->replaceEntryAtIndex(0, &replacement);
    array->deleteEntryAtIndex(1);
    EXPECT_EQ(KeysOf(*array), (std::vector<int32_t>{7, 2, 3, 9}));

    LogCapture capture;
    EXPECT_FALSE(array->insertEntry(&middle, array->count() + 1));
    array->replaceEntryAtIndex(4, &replacement);
    array->deleteEntryAtIndex(4);
    EXPECT_EQ(capture.assertions(), QStringList({QStringLiteral("Insert beyond end of array"),
                                                 QStringLiteral("index >= usedCount"),
                                                 QStringLiteral("index >= usedCount")}));
    EXPECT_EQ(KeysOf(*array), (std::vector<int32_t>{7, 2, 3, 9}));
}

TEST(BWArray, SetCountStaysWithinTheAllocation)
{
    std::unique_ptr<BWArray> array = BWArray::create(sizeof(Record), 20);
    LogCapture capture;
    array->setCount(30);
    EXPECT_EQ(array->count(), 20u);
    EXPECT_EQ(capture.assertions(), QStringList(QStringLiteral("New count too big")));
    array->deleteAllEntries();
    EXPECT_EQ(array->count(), 0u);
    EXPECT_EQ(array->allocatedCount(), 20u);
}

TEST(BWArray, ShellSortUsesGapsOfTwoToTheKMinusOne)
{
    std::unique_ptr<BWArray> single = ArrayOf({1});
    int calls = 0;
    single->sortEntriesWithContext(0, [&](const void *, const void *, uint64_t) { return ++calls, 1; });
    EXPECT_EQ(calls, 0);

    std::unique_ptr<BWArray> eight = ArrayOf({8, 7, 6, 5, 4, 3, 2, 1});
    std::vector<long> gaps;
    eight->sortEntriesWithContext(42, [&](const void *a, const void *b, uint64_t context) {
        EXPECT_EQ(context, 42u);
        const long gap = (static_cast<const uint8_t *>(b) - static_cast<const uint8_t *>(a)) / long(sizeof(Record));
        if (gaps.empty() || gaps.back() != gap)
            gaps.push_back(gap);
        return static_cast<const Record *>(a)->key > static_cast<const Record *>(b)->key ? 1 : -1;
    });
    EXPECT_EQ(gaps, (std::vector<long>{7, 3, 1}));
    EXPECT_EQ(KeysOf(*eight), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(BWArray, SortMatchesStdSortOnRandomKeys)
{
    std::mt19937 random(7);
    for (uint64_t size : {2u, 3u, 5u, 17u, 64u, 1000u}) {
        std::unique_ptr<BWArray> array = BWArray::create(sizeof(Record));
        std::vector<int32_t> expected;
        for (uint64_t i = 0; i < size; ++i) {
            const Record record{int32_t(random() % 50), int32_t(i)};
            array->addEntry(&record);
            expected.push_back(record.key);
        }
        SortDynamicArray(array.get(), [](const void *a, const void *b, uint64_t) {
            return static_cast<const Record *>(a)->key > static_cast<const Record *>(b)->key;
        }, 0);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(KeysOf(*array), expected) << "size " << size;
    }
}

TEST(BWArray, EnumerationStopsRightAfterTheStoppingCall)
{
    std::unique_ptr<BWArray> array = ArrayOf({1, 2, 3, 4});
    std::vector<uint64_t> visited;
    LogCapture capture;
    array->enumerateEntries([&](void *, uint64_t index, bool &stop) {
        visited.push_back(index);
        stop = index == 1;
    });
    EXPECT_EQ(visited, (std::vector<uint64_t>{0, 1}));
    EXPECT_TRUE(capture.records().isEmpty());
}

TEST(BWArray, CopyIsIndependent)
{
    std::unique_ptr<BWArray> array = ArrayOf({1, 2, 3}, 30);
    std::unique_ptr<BWArray> copy = array->copy();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->allocatedCount(), 30u);
    const Record changed{99, 0};
    array->replaceEntryAtIndex(0, &changed);
    EXPECT_EQ(KeysOf(*copy), (std::vector<int32_t>{1, 2, 3}));

    LogCapture capture;
    EXPECT_FALSE(copy->copyEntries(array->firstEntry(), copy->allocatedCount() + 1));
    EXPECT_EQ(KeysOf(*copy), (std::vector<int32_t>{1, 2, 3}));
}

TEST(DynamicArray, ProceduresForwardAndTolerateNullArrays)
{
    DynamicArray array = CreateAndExpandDynamicArray(sizeof(Record), 2);
    ASSERT_EQ(SizeOfDynamicArray(array.get()), 2);
    const Record first{5, 0};
    ReplaceDynamicArrayEntry(array.get(), 0, &first);
    EXPECT_EQ(AppendToDynamicArray(array.get(), &first), 2u);
    EXPECT_TRUE(InsertInDynamicArray(array.get(), 0, &first));
    DeleteFromDynamicArray(array.get(), 3);
    Record out{};
    FetchDynamicArrayEntry(array.get(), 1, &out);
    EXPECT_EQ(out.key, 5);
    EXPECT_EQ(DynamicArrayEntryLength(array.get()), int32_t(sizeof(Record)));
    DynamicArray copy = CopyDynamicArray(array.get());
    ClearDynamicArray(array.get());
    EXPECT_EQ(SizeOfDynamicArray(array.get()), 0);
    EXPECT_EQ(SizeOfDynamicArray(copy.get()), 3);
    FreeDynamicArray(array);
    EXPECT_EQ(array, nullptr);

    LogCapture capture;
    EXPECT_EQ(SizeOfDynamicArray(nullptr), 0);
    EXPECT_EQ(DynamicArrayEntry(nullptr, 0), nullptr);
    EXPECT_EQ(AppendToDynamicArray(nullptr, &first), kBWNotFound);
    EXPECT_TRUE(capture.records().isEmpty());
}
