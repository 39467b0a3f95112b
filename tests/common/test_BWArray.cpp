/*
 * Checks a growable array of fixed-size raw entries: creation limits, growth, bad indexes,
 * editing, sorting, copying and enumeration. The TEST_P cases reach the array through a table of
 * function pointers, so one body runs once per table, while the TEST cases call the class or the
 * procedures directly. Entries go in and come out as untyped bytes, and expected results are held
 * beside the array in standard containers or worked out from the index. LogCapture collects the
 * assertions that a refused call reports, so it has to exist before that call is made.
 */
#include "BWArray.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <random>
#include <vector>

namespace BWArrayTests {

namespace {

// The key is what gets sorted or compared, and the serial records the order of adding, which is
// how stability and lost entries are detected. At eight bytes it meets the array's demand for an
// even, non-zero entry size.
struct Record {
    int32_t key;
    int32_t serial;
};

// The operations the cases use, made either through the class's methods or
// through the procedures that wrap them for procedural code, so that every case
// checks both. Indexes are the class's; the procedures take them as 32 bits.
struct ArrayCalls {
    const char *name;
    // Gives null when the size or the allocation is refused, so callers check it before
    // dereferencing.
    std::unique_ptr<BWArray> (*create)(uint64_t entrySize, uint64_t initialAllocation, bool useAllEntries);
    uint64_t (*count)(const BWArray &array);
    uint64_t (*entryLength)(const BWArray &array);
    void *(*entry)(const BWArray &array, uint64_t index);
    void (*fetch)(const BWArray &array, void *destination, uint64_t index);
    // Answers the new entry's index, or kBWNotFound when nothing was appended.
    uint64_t (*append)(BWArray &array, const void *entry);
    // An index equal to the count is valid and appends; a larger one is refused with false.
    bool (*insert)(BWArray &array, const void *entry, uint64_t index);
    void (*replace)(BWArray &array, uint64_t index, const void *entry);
    void (*remove)(BWArray &array, uint64_t index);
    void (*clear)(BWArray &array);
    // Works within the allocation only. Raising the count brings back whatever bytes the slots
    // already hold, which several cases use to look at old slots.
    void (*setCount)(BWArray &array, uint64_t count);
    // after answers true when a must come after b.
    void (*sort)(BWArray &array, DynamicArrayComparison after, uint64_t context);
    std::unique_ptr<BWArray> (*copy)(const BWArray &array);
};

// Lambdas without captures convert to the plain function pointers of the table, so none of these
// may capture anything. The designated initializers must also follow the order in which the fields
// are declared.
const ArrayCalls kClassCalls = {
    .name = "Class",
    .create = [](uint64_t size, uint64_t initial, bool all) { return BWArray::create(size, initial, all); },
    .count = [](const BWArray &array) { return array.count(); },
    .entryLength = [](const BWArray &array) { return array.entryLength(); },
    .entry = [](const BWArray &array, uint64_t index) { return array.entryAtIndex(index); },
    .fetch = [](const BWArray &array, void *destination, uint64_t index) { array.getEntry(destination, index); },
    .append = [](BWArray &array, const void *entry) { return array.addEntry(entry); },
    .insert = [](BWArray &array, const void *entry, uint64_t index) { return array.insertEntry(entry, index); },
    .replace = [](BWArray &array, uint64_t index, const void *entry) { array.replaceEntryAtIndex(index, entry); },
    .remove = [](BWArray &array, uint64_t index) { array.deleteEntryAtIndex(index); },
    .clear = [](BWArray &array) { array.deleteAllEntries(); },
    .setCount = [](BWArray &array, uint64_t count) { array.setCount(count); },
    .sort =
        [](BWArray &array, DynamicArrayComparison after, uint64_t context) {
            // The class's comparison answers an int and takes only 1 as "after", so the yes or no
            // answer is turned into 1 or 0 here. The context is handed through unchanged.
            array.sortEntriesWithContext(context, [after](const void *a, const void *b, uint64_t passed) {
                return after(a, b, passed) ? 1 : 0;
            });
        },
    .copy = [](const BWArray &array) { return array.copy(); },
};

const ArrayCalls kProcedureCalls = {
    .name = "Procedures",
    .create =
        [](uint64_t size, uint64_t initial, bool all) {
            // Creation with all entries in use is a procedure of its own, so the flag picks the
            // function instead of being passed on.
            return all ? CreateAndExpandDynamicArray(size, initial) : CreateDynamicArray(size, initial);
        },
    .count = [](const BWArray &array) { return uint64_t(SizeOfDynamicArray(&array)); },
    .entryLength = [](const BWArray &array) { return uint64_t(DynamicArrayEntryLength(&array)); },
    .entry = [](const BWArray &array, uint64_t index) { return DynamicArrayEntry(&array, int32_t(index)); },
    .fetch =
        [](const BWArray &array, void *destination, uint64_t index) {
            // The procedures take the index before the data pointer, the reverse of the class's
            // getEntry; the same swap applies to insertion below.
            FetchDynamicArrayEntry(&array, int32_t(index), destination);
        },
    .append = [](BWArray &array, const void *entry) { return AppendToDynamicArray(&array, entry); },
    .insert =
        [](BWArray &array, const void *entry, uint64_t index) {
            return InsertInDynamicArray(&array, int32_t(index), entry);
        },
    .replace =
        [](BWArray &array, uint64_t index, const void *entry) {
            ReplaceDynamicArrayEntry(&array, int32_t(index), entry);
        },
    .remove = [](BWArray &array, uint64_t index) { DeleteFromDynamicArray(&array, int32_t(index)); },
    .clear = [](BWArray &array) { ClearDynamicArray(&array); },
    .setCount = [](BWArray &array, uint64_t count) { SetDynamicArrayCount(&array, int32_t(count)); },
    .sort =
        [](BWArray &array, DynamicArrayComparison after, uint64_t context) {
            SortDynamicArray(&array, after, context);
        },
    .copy = [](const BWArray &array) { return CopyDynamicArray(&array); },
};

// Strictly greater, so equal keys answer false both ways round and a stable sort leaves them as
// they were added.
bool KeyAfter(const void *a, const void *b, uint64_t)
{
    return static_cast<const Record *>(a)->key > static_cast<const Record *>(b)->key;
}

// Names the call form in failure messages.
void PrintTo(const ArrayCalls *calls, std::ostream *stream)
{
    *stream << calls->name;
}

class BWArrayTest : public ::testing::TestWithParam<const ArrayCalls *>
{
protected:
    const ArrayCalls &calls() const { return *GetParam(); }

    // Serials run 0, 1, 2 in the order of the keys, so arrayOf({10, 20, 30}) holds {10,0}, {20,1},
    // {30,2}. An initial allocation of 0 leaves the array at its minimum of ten slots.
    std::unique_ptr<BWArray> arrayOf(std::initializer_list<int32_t> keys, uint64_t initialAllocation = 0) const
    {
        std::unique_ptr<BWArray> array = calls().create(sizeof(Record), initialAllocation, false);
        int32_t serial = 0;
        for (int32_t key : keys) {
            const Record record{key, serial++};
            calls().append(*array, &record);
        }
        return array;
    }

    std::vector<int32_t> keysOf(const BWArray &array) const
    {
        std::vector<int32_t> keys;
        for (uint64_t i = 0; i < calls().count(array); ++i)
            keys.push_back(static_cast<const Record *>(calls().entry(array, i))->key);
        return keys;
    }

    // Each added entry's key is its own index, which lets a case check any slot without a second
    // list. The function must return void because ASSERT_NE returns from it; that return also ends
    // the loop if an append fails, when the count would stay below the target for good.
    void fillTo(BWArray &array, uint64_t count) const
    {
        while (calls().count(array) < count) {
            const Record record{int32_t(calls().count(array)), 0};
            ASSERT_NE(calls().append(array, &record), kBWNotFound);
        }
    }
};

// The table's name becomes the suffix of the case name, so it must be unique and made of
// characters that GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(CallForms, BWArrayTest, ::testing::Values(&kClassCalls, &kProcedureCalls),
                         [](const auto &info) { return std::string(info.param->name); });

} // namespace

TEST_P(BWArrayTest, CreationRefusesBadSizesAndCounts)
{
    struct Case {
        uint64_t entrySize;
        uint64_t initialAllocation;
        bool useAllEntries;
        const char *assertion;  // null: accepted
        uint64_t allocated;
        uint64_t used;
    };
    // Without useAllEntries the allocation is at least ten: 1 and 10 both give 10, and 11 stays
    // 11. With it the request is taken exactly, so 3 gives 3 slots, all counted, and a request of
    // 0 is refused. Sizes of zero and odd sizes fail on length.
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
        // Made afresh for each row before the creation, so one row's assertion can't be counted in
        // the next.
        LogCapture capture;
        std::unique_ptr<BWArray> array = calls().create(c.entrySize, c.initialAllocation, c.useAllEntries);
        SCOPED_TRACE(testing::Message() << "size " << c.entrySize << " initial " << c.initialAllocation);
        if (c.assertion) {
            EXPECT_EQ(array, nullptr);
            EXPECT_EQ(capture.assertions(), QStringList(QString::fromLatin1(c.assertion)));
        } else {
            ASSERT_NE(array, nullptr);
            EXPECT_EQ(array->allocatedCount(), c.allocated);
            EXPECT_EQ(calls().count(*array), c.used);
            EXPECT_EQ(calls().entryLength(*array), c.entrySize);
            EXPECT_TRUE(capture.records().isEmpty());
        }
    }
}

TEST_P(BWArrayTest, GrowsByAQuarterAndAtLeastTenSlots)
{
    struct Case {
        uint64_t full;
        uint64_t grown;
    };
    // The growth is the larger of ten and a quarter of the full size: 10 gains 10 (a quarter would
    // be 2), 40 gains 10 by either rule, and 100 gains 25.
    for (const Case c : {Case{10, 20}, Case{40, 50}, Case{100, 125}}) {
        // The starting sizes are all at least ten, so the allocation equals the request and the
        // array is exactly full after the first fill.
        std::unique_ptr<BWArray> array = calls().create(sizeof(Record), c.full, false);
        fillTo(*array, c.full);
        ASSERT_EQ(array->allocatedCount(), c.full);
        fillTo(*array, c.full + 1);
        EXPECT_EQ(array->allocatedCount(), c.grown) << "full at " << c.full;
        for (uint64_t i = 0; i <= c.full; ++i)
            ASSERT_EQ(static_cast<const Record *>(calls().entry(*array, i))->key, int32_t(i));
        // The first slots moved out with the others: cleared and counted again, they show.
        calls().clear(*array);
        // Clearing resets the count without wiping slots, so raising it again to full + 1, still
        // inside the grown allocation, must show the old keys 0 to full.
        calls().setCount(*array, c.full + 1);
        EXPECT_EQ(keysOf(*array).back(), int32_t(c.full));
        std::unique_ptr<BWArray> copy = calls().copy(*array);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(keysOf(*copy), keysOf(*array));
    }
}

// Every growth, whether the block moves or kept room from an earlier one, and
// whether the blocks are small or large, gives the counts of the rule and keeps
// every entry, for each way a slot is copied.
TEST_P(BWArrayTest, EveryGrowthFollowsTheRuleAndKeepsEveryEntry)
{
    constexpr uint64_t kEntries = 4000;
    // Covers entries of two bytes, up to 8, up to 16 and longer, including sizes that are no
    // multiple of four or eight.
    for (const uint64_t size : {2, 6, 8, 12, 16, 24}) {
        SCOPED_TRACE(testing::Message() << "entry size " << size);
        std::unique_ptr<BWArray> array = calls().create(size, 0, false);
        ASSERT_NE(array, nullptr);
        // A deque models the array because entries are pushed at both ends.
        std::deque<std::vector<uint8_t>> expected;
        // A model of the allocation kept apart from the array. It starts at the minimum of ten
        // slots.
        uint64_t allocated = 10;
        for (uint64_t i = 0; i < kEntries; ++i) {
            std::vector<uint8_t> entry(size);
            // The i / 256 term tells apart entries 256 steps from each other, whose i * 31 is the
            // same in one byte: byte 0 is 31 for i = 1 and would be 31 again for i = 257, but
            // comes out as 32.
            for (uint64_t b = 0; b < size; ++b)
                entry[b] = uint8_t(i * 31 + b * 7 + i / 256);
            // Here i is the count before this entry, so equality means the array is full and must
            // grow now. The allocation goes 10, 20, 30, 40, 50, then 62 (50 / 4 is 12) and 77.
            if (i == allocated)
                allocated += std::max<uint64_t>(10, i / 4);
            // Every third one goes first, so that growing also moves entries up.
            if (i % 3 == 0) {
                // For i = 0 the array is empty, so inserting at 0 is inserting at the count, which
                // is allowed.
                ASSERT_TRUE(calls().insert(*array, entry.data(), 0));
                expected.push_front(entry);
            } else {
                // The i entries added before, at either end, put the appended one at index i.
                ASSERT_EQ(calls().append(*array, entry.data()), i);
                expected.push_back(entry);
            }
            ASSERT_EQ(array->allocatedCount(), allocated) << "after " << i + 1 << " entries";
        }
        ASSERT_EQ(calls().count(*array), kEntries);
        for (uint64_t i = 0; i < kEntries; ++i)
            ASSERT_EQ(std::memcmp(calls().entry(*array, i), expected[i].data(), size), 0) << "entry " << i;
    }
}

TEST_P(BWArrayTest, BadIndexReadsAssertAndFallBack)
{
    std::unique_ptr<BWArray> array = arrayOf({10, 20, 30});
    LogCapture capture;
    // A bad index falls back to the last entry, index 2 of three. The valid call beside it reports
    // nothing, so one assertion is expected for the pair.
    EXPECT_EQ(calls().entry(*array, 5), calls().entry(*array, 2));
    EXPECT_EQ(capture.assertions(), QStringList(QStringLiteral("index >= usedCount")));

    capture.clear();
    // Values of -1 make it visible that the failed fetch writes zeros over the destination rather
    // than leaving it alone.
    Record out{-1, -1};
    calls().fetch(*array, &out, 3);
    EXPECT_EQ(out.key, 0);
    EXPECT_EQ(out.serial, 0);
    EXPECT_EQ(capture.assertions(), QStringList(QStringLiteral("index >= usedCount")));

    capture.clear();
    std::unique_ptr<BWArray> empty = calls().create(sizeof(Record), 0, false);
    // Index 0 of an empty array is the exception to the index check: it gives a usable pointer and
    // no assertion, while firstEntry and lastEntry give null.
    EXPECT_NE(calls().entry(*empty, 0), nullptr);
    EXPECT_EQ(empty->firstEntry(), nullptr);
    EXPECT_EQ(empty->lastEntry(), nullptr);
    EXPECT_TRUE(capture.records().isEmpty());
}

TEST_P(BWArrayTest, InsertReplaceAndDeleteKeepOrder)
{
    std::unique_ptr<BWArray> array = arrayOf({1, 2, 3});
    const Record middle{9, 0};
    EXPECT_TRUE(calls().insert(*array, &middle, 1));
    EXPECT_TRUE(calls().insert(*array, &middle, calls().count(*array)));  // at count: appends
    EXPECT_EQ(keysOf(*array), (std::vector<int32_t>{1, 9, 2, 3, 9}));

    const Record replacement{7, 0};
    calls().replace(*array, 0, &replacement);
    calls().remove(*array, 1);
    EXPECT_EQ(keysOf(*array), (std::vector<int32_t>{7, 2, 3, 9}));
    // Appending shows that four entries remain, since the answer is index 4. Removing it again
    // makes 4 the first index out of range for the refused calls below.
    EXPECT_EQ(calls().append(*array, &middle), 4u);
    calls().remove(*array, 4);

    LogCapture capture;
    EXPECT_FALSE(calls().insert(*array, &middle, calls().count(*array) + 1));
    // Index 4 equals the count, which insertion accepts but replacing and deleting don't, as there
    // is no entry there.
    calls().replace(*array, 4, &replacement);
    calls().remove(*array, 4);
    EXPECT_EQ(capture.assertions(), QStringList({QStringLiteral("Insert beyond end of array"),
                                                 QStringLiteral("index >= usedCount"),
                                                 QStringLiteral("index >= usedCount")}));
    EXPECT_EQ(keysOf(*array), (std::vector<int32_t>{7, 2, 3, 9}));
}

TEST_P(BWArrayTest, SetCountStaysWithinTheAllocation)
{
    std::unique_ptr<BWArray> array = calls().create(sizeof(Record), 20, false);
    LogCapture capture;
    // A count past the allocation is reported and cut to it: 30 becomes 20 and the earlier count
    // of 0 is not kept.
    calls().setCount(*array, 30);
    EXPECT_EQ(calls().count(*array), 20u);
    EXPECT_EQ(capture.assertions(), QStringList(QStringLiteral("New count too big")));
    calls().setCount(*array, 5);
    EXPECT_EQ(calls().count(*array), 5u);
    calls().clear(*array);
    EXPECT_EQ(calls().count(*array), 0u);
    EXPECT_EQ(array->allocatedCount(), 20u);
}

namespace {

// Ascending by key with context 0, descending with any other.
bool KeyAfterInDirection(const void *a, const void *b, uint64_t descending)
{
    // Descending order swaps the arguments instead of negating the answer. Negation would call
    // equal keys "after" each other and so break stability.
    return descending ? KeyAfter(b, a, 0) : KeyAfter(a, b, 0);
}

} // namespace

// Appends fill a grown block in place past the rule's allocation; whatever
// then lowers the count (clearing, deleting, a smaller count) or reads the
// allocation must find the rule's, as if each append had grown it. 35 entries
// take the rule from 10 through 20 and 30 to 40 slots; the block has more.
TEST_P(BWArrayTest, LoweringTheCountAfterAppendsKeepsTheRulesAllocation)
{
    constexpr uint64_t kAppended = 35;
    constexpr uint64_t kRuleAllocation = 40;
    struct Case {
        const char *name;
        void (*lower)(const ArrayCalls &calls, BWArray &array);
        uint64_t count;
    };
    // From 35 entries, clearing leaves 0, deleting one leaves 34 and the last case leaves 3. The
    // allocation must read 40 in each.
    const Case cases[] = {
        {"clear", [](const ArrayCalls &calls, BWArray &array) { calls.clear(array); }, 0},
        {"delete", [](const ArrayCalls &calls, BWArray &array) { calls.remove(array, 0); }, kAppended - 1},
        {"smaller count", [](const ArrayCalls &calls, BWArray &array) { calls.setCount(array, 3); }, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<BWArray> array = calls().create(sizeof(Record), 0, false);
        fillTo(*array, kAppended);
        c.lower(calls(), *array);
        EXPECT_EQ(calls().count(*array), c.count);
        EXPECT_EQ(array->allocatedCount(), kRuleAllocation);
        std::unique_ptr<BWArray> copy = calls().copy(*array);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->allocatedCount(), kRuleAllocation);

        // The whole allocation may be counted again, and no more.
        LogCapture capture;
        // Only the count is checked after this, because slots from 35 up were never written
        // through an append.
        calls().setCount(*array, kRuleAllocation);
        EXPECT_EQ(calls().count(*array), kRuleAllocation);
        EXPECT_TRUE(capture.records().isEmpty());
        calls().setCount(*array, kRuleAllocation + 1);
        EXPECT_EQ(capture.assertions(), QStringList(QStringLiteral("New count too big")));
        EXPECT_EQ(calls().count(*array), kRuleAllocation);

        // Full again, the next append grows by the rule from there.
        const Record record{-1, 0};
        // The array holds 40 entries in 40 slots, so the new one gets index 40 and the growth of
        // max(10, 40 / 4) brings the allocation to 50.
        EXPECT_EQ(calls().append(*array, &record), kRuleAllocation);
        EXPECT_EQ(array->allocatedCount(), kRuleAllocation + 10);
        EXPECT_EQ(static_cast<const Record *>(calls().entry(*array, kRuleAllocation))->key, -1);
    }
}

TEST_P(BWArrayTest, SortIsStableInBothDirections)
{
    // Sizes on both sides of the short runs sorted by insertion, of the blocks
    // merged through first, and of an odd and an even number of passes after.
    std::mt19937 random(11);
    // Each size runs in both directions, and the fixed seed gives the same keys on every run, so a
    // failure can be repeated.
    for (uint64_t size : {2u, 15u, 16u, 17u, 100u, 16385u, 40000u}) {
        for (uint64_t descending : {0u, 1u}) {
            std::unique_ptr<BWArray> array = calls().create(sizeof(Record), 0, false);
            for (uint64_t i = 0; i < size; ++i) {
                // Seven possible keys make long groups of equal keys, without which stability
                // would hardly be tested.
                const Record record{int32_t(random() % 7), int32_t(i)};
                calls().append(*array, &record);
            }
            calls().sort(*array, KeyAfterInDirection, descending);
            ASSERT_EQ(calls().count(*array), size);
            // Counting faults gives one message per size instead of up to tens of thousands.
            uint64_t faults = 0;
            for (uint64_t i = 1; i < size; ++i) {
                const auto *previous = static_cast<const Record *>(calls().entry(*array, i - 1));
                const auto *current = static_cast<const Record *>(calls().entry(*array, i));
                const bool inOrder = descending ? previous->key >= current->key : previous->key <= current->key;
                // Equal keys keep the order they were added in.
                if (!inOrder || (previous->key == current->key && previous->serial > current->serial))
                    ++faults;
            }
            EXPECT_EQ(faults, 0u) << "size " << size << (descending ? " descending" : " ascending");
        }
    }
}

// Run on the class alone, since the comparison that the procedures take only says yes or no and
// can't answer -1 or 2.
TEST(BWArrayClassTest, SortMovesNothingThatTheComparisonDoesNotPlaceAfter)
{
    // Only an answer of exactly 1 places an entry after another.
    for (int answer : {0, -1, 2}) {
        std::unique_ptr<BWArray> array = BWArray::create(sizeof(Record));
        for (int32_t i = 0; i < 100; ++i) {
            // Keys fall from 100 to 1, the worst order for an ascending sort, so an answer wrongly
            // taken as "after" would move entries and show in the serials.
            const Record record{100 - i, i};
            array->addEntry(&record);
        }
        array->sortEntriesWithContext(0, [answer](const void *, const void *, uint64_t) { return answer; });
        for (int32_t i = 0; i < 100; ++i)
            ASSERT_EQ(array->valueAt<Record>(uint64_t(i)).serial, i) << "answer " << answer;
    }
}

TEST(BWArrayClassTest, ContradictoryComparisonLeavesEveryEntryOnce)
{
    // A comparison that answers at random: the order is anything, but no entry
    // is lost or doubled and nothing is read or written outside the array.
    std::mt19937 random(5);
    for (uint64_t size : {17u, 1000u, 20000u}) {
        std::unique_ptr<BWArray> array = BWArray::create(sizeof(Record));
        for (uint64_t i = 0; i < size; ++i) {
            const Record record{0, int32_t(i)};
            array->addEntry(&record);
        }
        // The generator is captured by reference so that each comparison draws a new answer. The
        // same pair may therefore be judged differently when compared twice.
        array->sortEntriesWithContext(0, [&random](const void *, const void *, uint64_t) { return int(random() % 2); });
        std::vector<int32_t> serials;
        for (uint64_t i = 0; i < size; ++i)
            serials.push_back(array->valueAt<Record>(i).serial);
        // Sorted serials must read 0, 1, 2 and so on; a lost entry leaves a gap and a doubled one
        // repeats a number.
        std::sort(serials.begin(), serials.end());
        for (uint64_t i = 0; i < size; ++i)
            ASSERT_EQ(serials[i], int32_t(i)) << "size " << size;
    }
}

TEST(BWArrayClassTest, EntriesOfEverySizeMoveWhole)
{
    // Entries are copied by size class (two bytes, up to 8, up to 16, longer):
    // each entry holds its key in its first two bytes and its serial in every
    // other byte, and all of it must arrive where the entry goes.
    for (uint64_t length : {2u, 4u, 6u, 8u, 10u, 14u, 16u, 18u, 24u, 40u}) {
        std::unique_ptr<BWArray> array = BWArray::create(length);
        const auto entryOf = [length](uint16_t key, uint8_t serial) {
            std::vector<uint8_t> entry(length, serial);
            std::memcpy(entry.data(), &key, sizeof key);
            return entry;
        };
        // As 37 and 60 share no factor, i * 37 % 60 gives each key from 0 to 59 once, in mixed
        // order: 0, 37, 14 and on.
        for (int i = 0; i < 60; ++i)
            ASSERT_EQ(array->addEntry(entryOf(uint16_t((i * 37) % 60), uint8_t(i)).data()), uint64_t(i));
        EXPECT_EQ(array->addEntry(nullptr), 60u);  // a slot for the caller to fill
        // This gives key 30 a second time, with serial 60, so the array has 61 entries and one
        // pair of equal keys.
        std::memcpy(array->entryAtIndex(60), entryOf(30, 60).data(), length);
        // The keys are copied out rather than read through a cast pointer, so the comparison
        // doesn't depend on how an entry is aligned.
        array->sortEntriesWithContext(0, [](const void *a, const void *b, uint64_t) {
            uint16_t keyA;
            uint16_t keyB;
            std::memcpy(&keyA, a, sizeof keyA);
            std::memcpy(&keyB, b, sizeof keyB);
            return keyA > keyB ? 1 : 0;
        });
        std::vector<uint8_t> seen(61, 0);
        for (uint64_t i = 0; i < 61; ++i) {
            std::vector<uint8_t> entry(length);
            array->getEntry(entry.data(), i);
            uint16_t key;
            std::memcpy(&key, entry.data(), sizeof key);
            // A two-byte entry is filled by its key, leaving no room for a serial, so only its key
            // can be checked.
            const uint8_t serial = length > 2 ? entry.back() : uint8_t(0);
            if (length > 2) {
                EXPECT_EQ(entry, entryOf(key, serial)) << "length " << length << " index " << i;
                ++seen[serial];
            }
            // Key 30 stands at indexes 30 and 31, so keys equal the index up to 30 and lag by one
            // after: index 32 holds 31 and index 60 holds 59.
            EXPECT_EQ(key, i < 31 ? i : i - 1) << "length " << length << " index " << i;
        }
        if (length > 2)
            EXPECT_EQ(seen, std::vector<uint8_t>(61, 1)) << "length " << length;
    }
}

TEST_P(BWArrayTest, SortMatchesStdSortOnRandomKeys)
{
    std::mt19937 random(7);
    for (uint64_t size : {2u, 3u, 5u, 17u, 64u, 1000u}) {
        std::unique_ptr<BWArray> array = calls().create(sizeof(Record), 0, false);
        std::vector<int32_t> expected;
        for (uint64_t i = 0; i < size; ++i) {
            const Record record{int32_t(random() % 50), int32_t(i)};
            calls().append(*array, &record);
            expected.push_back(record.key);
        }
        calls().sort(*array, KeyAfter, 0);
        // Only keys are compared, so std::sort need not be stable to serve as the reference.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(keysOf(*array), expected) << "size " << size;
    }
}

TEST_P(BWArrayTest, CopyIsIndependent)
{
    std::unique_ptr<BWArray> array = arrayOf({1, 2, 3}, 30);
    std::unique_ptr<BWArray> copy = calls().copy(*array);
    ASSERT_NE(copy, nullptr);
    // The copy takes over the whole allocation of 30, not just the three used slots.
    EXPECT_EQ(copy->allocatedCount(), 30u);
    const Record changed{99, 0};
    calls().replace(*array, 0, &changed);
    EXPECT_EQ(keysOf(*copy), (std::vector<int32_t>{1, 2, 3}));

    LogCapture capture;
    // A count of 31 is one more than the copy's allocation, so the call is refused and the copy
    // keeps its entries.
    EXPECT_FALSE(copy->copyEntries(array->firstEntry(), copy->allocatedCount() + 1));
    EXPECT_EQ(keysOf(*copy), (std::vector<int32_t>{1, 2, 3}));
}

TEST(BWArrayClassTest, EnumerationStopsRightAfterTheStoppingCall)
{
    std::unique_ptr<BWArray> array = BWArray::create(sizeof(Record));
    for (int32_t key : {1, 2, 3, 4}) {
        const Record record{key, 0};
        array->addEntry(&record);
    }
    std::vector<uint64_t> visited;
    LogCapture capture;
    array->enumerateEntries([&](void *, uint64_t index, bool &stop) {
        visited.push_back(index);
        // The flag is set at index 1 of four entries, so indexes 2 and 3 must not be visited.
        stop = index == 1;
    });
    EXPECT_EQ(visited, (std::vector<uint64_t>{0, 1}));
    EXPECT_TRUE(capture.records().isEmpty());
}

TEST(DynamicArrayTest, NullArraysAnswerNothingAndChangeNothing)
{
    const Record record{5, 0};
    Record out{-1, -1};
    LogCapture capture;
    EXPECT_EQ(SizeOfDynamicArray(nullptr), 0);
    EXPECT_EQ(DynamicArrayEntryLength(nullptr), 0);
    EXPECT_EQ(DynamicArrayEntry(nullptr, 0), nullptr);
    EXPECT_EQ(AppendToDynamicArray(nullptr, &record), kBWNotFound);
    EXPECT_FALSE(InsertInDynamicArray(nullptr, 0, &record));
    EXPECT_EQ(CopyDynamicArray(nullptr), nullptr);
    // A null array leaves the destination untouched, unlike a bad index in a real array, which
    // zeroes it.
    FetchDynamicArrayEntry(nullptr, 0, &out);
    EXPECT_EQ(out.key, -1);
    ReplaceDynamicArrayEntry(nullptr, 0, &record);
    DeleteFromDynamicArray(nullptr, 0);
    ClearDynamicArray(nullptr);
    SetDynamicArrayCount(nullptr, 3);
    SortDynamicArray(nullptr, KeyAfter, 0);
    EXPECT_TRUE(capture.records().isEmpty());

    DynamicArray array = CreateDynamicArray(sizeof(Record), 0);
    // Freeing also empties the caller's handle, so it can't go on pointing at the freed array.
    FreeDynamicArray(array);
    EXPECT_EQ(array, nullptr);
}

} // namespace BWArrayTests
