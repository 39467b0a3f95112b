/*
 * Checks an array that pairs each entry's data with a character position (cp) and ends with an
 * extra entry, not counted, that holds the maximum position. The TEST_P cases run through tables
 * of function pointers that differ in how the list is made or called, and the TEST cases work on
 * one interface directly. They cover look-up by position, shifting positions after an edit, and
 * inserting and deleting ahead of the end entry. Later cases go into storage and remembered state:
 * lists placed in one shared allocation, look-ups that resume from the last place, change stamps,
 * shifted fields and marks. Such remembered state has to follow every edit, so these cases look
 * something up, edit, and look again.
 */
#include "BWArrayCP.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

namespace BWArrayCPTests {

namespace {

// The index answers the cases expect, as the procedures give them: -1 for none.
int64_t Index64(uint64_t index)
{
    return index == kBWNotFound ? -1 : int64_t(index);
}

// Also used on indexes going in, where kBWNotFound has to become the procedures' -1; adjust relies
// on this to say that no first index is given.
int32_t Index32(uint64_t index)
{
    return index == kBWNotFound ? -1 : int32_t(index);
}

// The operations the cases use, made either through the class's methods or
// through the procedures that wrap them for procedural code, so that every case
// checks both. Indexes go in as the class's; found indexes come back as -1 or
// an index.
struct CpArrayCalls {
    const char *name;
    std::unique_ptr<BWArrayCP> (*create)(uint64_t dataSize, uint64_t initialAllocation, int32_t maxCp,
                                         uint64_t options);
    uint64_t (*count)(const BWArrayCP &array);
    uint64_t (*entryLength)(const BWArrayCP &array);
    void *(*entry)(const BWArrayCP &array, uint64_t index);
    // Copies the data out and answers the entry's position, so one call yields both halves of a
    // slot.
    int32_t (*fetch)(const BWArrayCP &array, void *destination, uint64_t index);
    // An index equal to the count answers maxCp, from the end entry; anything beyond answers -1.
    int32_t (*cpAtIndex)(const BWArrayCP &array, uint64_t index);
    int32_t (*maxCp)(const BWArrayCP &array);
    void (*setMaxCp)(BWArrayCP &array, int32_t cp);
    // The pointer may be null when the caller doesn't need the position where the found run
    // starts.
    int64_t (*indexOfCp)(const BWArrayCP &array, int32_t cp, int32_t *actualCp);
    int64_t (*indexOfCpSafe)(const BWArrayCP &array, int32_t cp);
    int64_t (*indexOfCpAfter)(const BWArrayCP &array, int32_t cp);
    // Writes the index on every call, with -1 when no entry is found.
    int32_t (*cpAfterCp)(const BWArrayCP &array, int32_t cp, int64_t *index);
    bool (*insert)(BWArrayCP &array, const void *data, uint64_t index, int32_t cp);
    // Takes the number of slots before the index, as deleteEntries does. The opened slots still
    // need their positions set.
    bool (*insertEntries)(BWArrayCP &array, uint64_t count, uint64_t index);
    void (*replace)(BWArrayCP &array, uint64_t index, const void *data);
    void (*replaceCp)(BWArrayCP &array, int32_t cp, uint64_t index);
    void (*deleteEntries)(BWArrayCP &array, uint64_t count, uint64_t index);
    // Only shortens the list, and sets the end entry's position in the same step.
    void (*setCount)(BWArrayCP &array, uint64_t count, int32_t maxCp);
    void (*clear)(BWArrayCP &array, int32_t maxCp);
    // With kBWNotFound as the first index, the entries to shift are found from cp; otherwise
    // shifting starts at the given index.
    void (*adjust)(BWArrayCP &array, int32_t cp, int32_t delta, uint64_t firstIndex);
};

const CpArrayCalls kClassCalls = {
    .name = "Class",
    .create = [](uint64_t size, uint64_t initial, int32_t maxCp,
                 uint64_t options) { return BWArrayCP::create(size, initial, maxCp, options); },
    .count = [](const BWArrayCP &array) { return array.count(); },
    .entryLength = [](const BWArrayCP &array) { return array.entryLength(); },
    .entry = [](const BWArrayCP &array, uint64_t index) { return array.entryAtIndex(index); },
    .fetch = [](const BWArrayCP &array, void *destination,
                uint64_t index) { return array.cpGetEntry(destination, index); },
    .cpAtIndex = [](const BWArrayCP &array, uint64_t index) { return array.cpAtIndex(index); },
    .maxCp = [](const BWArrayCP &array) { return array.maxCp(); },
    .setMaxCp = [](BWArrayCP &array, int32_t cp) { array.setMaxCp(cp); },
    .indexOfCp =
        [](const BWArrayCP &array, int32_t cp, int32_t *actualCp) {
            // The class has an overload with and one without the position, and a null pointer
            // selects the one without.
            return Index64(actualCp ? array.indexOfCp(cp, actualCp) : array.indexOfCp(cp));
        },
    .indexOfCpSafe = [](const BWArrayCP &array, int32_t cp) { return Index64(array.indexOfCpSafe(cp)); },
    .indexOfCpAfter = [](const BWArrayCP &array, int32_t cp) { return Index64(array.indexOfCpAfter(cp)); },
    .cpAfterCp =
        [](const BWArrayCP &array, int32_t cp, int64_t *index) {
            // The class reports a missing index as kBWNotFound in 64 unsigned bits, so it is
            // received in a local first and then turned into -1 for the table's signed type.
            uint64_t found = 0;
            const int32_t after = array.cpAfterCp(cp, &found);
            *index = Index64(found);
            return after;
        },
    .insert = [](BWArrayCP &array, const void *data, uint64_t index,
                 int32_t cp) { return array.insertEntry(data, index, cp); },
    .insertEntries = [](BWArrayCP &array, uint64_t count,
                        uint64_t index) { return array.insertEntries(count, index); },
    .replace = [](BWArrayCP &array, uint64_t index, const void *data) { array.replaceEntryAtIndex(index, data); },
    .replaceCp = [](BWArrayCP &array, int32_t cp, uint64_t index) { array.replaceCp(cp, index); },
    .deleteEntries = [](BWArrayCP &array, uint64_t count, uint64_t index) { array.deleteEntries(count, index); },
    .setCount = [](BWArrayCP &array, uint64_t count, int32_t maxCp) { array.setCount(count, maxCp); },
    .clear = [](BWArrayCP &array, int32_t maxCp) { array.setCount(0, maxCp); },
    .adjust = [](BWArrayCP &array, int32_t cp, int32_t delta,
                 uint64_t firstIndex) { array.adjustCpsAfter(cp, delta, firstIndex); },
};

// The procedures put the index ahead of the count, the position or the data, so the arguments are
// reordered here. The casts narrow counts to 32 bits, which the small lists of these cases fit.
const CpArrayCalls kProcedureCalls = {
    .name = "Procedures",
    .create = [](uint64_t size, uint64_t initial, int32_t maxCp,
                 uint64_t options) { return CreateDynamicCPArray(size, initial, maxCp, options); },
    .count = [](const BWArrayCP &array) { return uint64_t(SizeOfDynamicCPArray(&array)); },
    .entryLength = [](const BWArrayCP &array) { return uint64_t(DynamicCPArrayEntryLength(&array)); },
    .entry = [](const BWArrayCP &array, uint64_t index) { return DynamicCPArrayEntry(&array, Index32(index)); },
    .fetch = [](const BWArrayCP &array, void *destination,
                uint64_t index) { return FetchDynamicCPArrayEntry(&array, Index32(index), destination); },
    .cpAtIndex = [](const BWArrayCP &array, uint64_t index) { return CpAtIndex(&array, Index32(index)); },
    .maxCp = [](const BWArrayCP &array) { return MaxCp(&array); },
    .setMaxCp = [](BWArrayCP &array, int32_t cp) { SetMaxCp(&array, cp); },
    .indexOfCp =
        [](const BWArrayCP &array, int32_t cp, int32_t *actualCp) {
            return int64_t(actualCp ? IndexOfCpReturningCp(&array, cp, actualCp) : IndexOfCp(&array, cp));
        },
    .indexOfCpSafe = [](const BWArrayCP &array, int32_t cp) { return int64_t(IndexOfCpSafe(&array, cp)); },
    .indexOfCpAfter = [](const BWArrayCP &array, int32_t cp) { return int64_t(IndexOfCpAfter(&array, cp)); },
    .cpAfterCp =
        [](const BWArrayCP &array, int32_t cp, int64_t *index) {
            int32_t found = 0;
            const int32_t after = CpAfterCp(&array, cp, &found);
            *index = found;
            return after;
        },
    .insert = [](BWArrayCP &array, const void *data, uint64_t index,
                 int32_t cp) { return InsertInDynamicCPArray(&array, Index32(index), cp, data); },
    .insertEntries = [](BWArrayCP &array, uint64_t count,
                        uint64_t index) { return ExpandDynamicCPArray(&array, Index32(index), int32_t(count)); },
    .replace = [](BWArrayCP &array, uint64_t index,
                  const void *data) { ReplaceDynamicCPArrayEntry(&array, Index32(index), data); },
    .replaceCp = [](BWArrayCP &array, int32_t cp, uint64_t index) { ReplaceCp(&array, Index32(index), cp); },
    .deleteEntries = [](BWArrayCP &array, uint64_t count,
                        uint64_t index) { DeleteFromDynamicCPArray(&array, Index32(index), int32_t(count)); },
    .setCount = [](BWArrayCP &array, uint64_t count,
                   int32_t maxCp) { SetDynamicCPArrayCount(&array, Index32(count), maxCp); },
    .clear = [](BWArrayCP &array, int32_t maxCp) { ClearDynamicCPArray(&array, maxCp); },
    .adjust = [](BWArrayCP &array, int32_t cp, int32_t delta,
                 uint64_t firstIndex) { AdjustDynamicCPArray(&array, cp, delta, Index32(firstIndex)); },
};

// Memory that lists made in memory their maker owns live in; kept to the end
// of the run, as a document keeps its lists' memory until it goes.
uint8_t *SharedListMemory(uint64_t bytes)
{
    // Growing the vector moves only the owning pointers, not the blocks, so addresses handed out
    // earlier remain valid.
    static std::vector<std::unique_ptr<uint64_t[]>> blocks;
    // Whole 64-bit words give the memory eight-byte alignment. Adding 7 rounds the size up: 17
    // bytes take 3 words, where plain division would give 2.
    blocks.push_back(std::make_unique<uint64_t[]>((bytes + 7) / 8));
    return reinterpret_cast<uint8_t *>(blocks.back().get());
}

// The class's methods on lists made in memory the caller owns.
const CpArrayCalls kSharedMemoryCalls = [] {
    // Starts as a copy of the class's table and changes just the name and the creation. It must
    // stay below kClassCalls, because objects in one source file are initialized in the order they
    // are defined.
    CpArrayCalls calls = kClassCalls;
    calls.name = "SharedMemory";
    calls.create = [](uint64_t size, uint64_t initial, int32_t maxCp, uint64_t options) {
        // The memory is measured with the same size and allocation that the list is then made
        // with; a smaller figure would let the list run past its block. For a refused size only
        // one assertion may come from the two calls together.
        return BWArrayCP::createIn(SharedListMemory(BWArrayCP::footprint(size, initial)), size, initial, maxCp,
                                   options);
    };
    return calls;
}();

// Names the call form in failure messages.
void PrintTo(const CpArrayCalls *calls, std::ostream *stream)
{
    *stream << calls->name;
}

// The list that a case creates is owned by a unique_ptr in all three forms, even when its memory
// belongs to SharedListMemory.
class BWArrayCPTest : public ::testing::TestWithParam<const CpArrayCalls *>
{
protected:
    const CpArrayCalls &calls() const { return *GetParam(); }

    // Runs of 2-byte data (a style number, 1 upward) at the given positions.
    std::unique_ptr<BWArrayCP> runsAt(std::initializer_list<int32_t> cps, int32_t maxCp,
                                      uint64_t options = 0) const
    {
        std::unique_ptr<BWArrayCP> array = calls().create(sizeof(int16_t), 0, maxCp, options);
        int16_t style = 1;
        for (int32_t cp : cps) {
            // Each run is inserted at the count, just ahead of the end entry, so the positions
            // must be given in rising order. EXPECT is used because a function that returns a
            // value can't contain an ASSERT.
            EXPECT_TRUE(calls().insert(*array, &style, calls().count(*array), cp));
            ++style;
        }
        return array;
    }

    // Every position, the end entry's included.
    std::vector<int32_t> cpsOf(const BWArrayCP &array) const
    {
        std::vector<int32_t> cps;
        // The bound is inclusive on purpose: index count is the end entry, so a list of three runs
        // gives four positions.
        for (uint64_t i = 0; i <= calls().count(array); ++i)
            cps.push_back(calls().cpAtIndex(array, i));
        return cps;
    }
};

INSTANTIATE_TEST_SUITE_P(CallForms, BWArrayCPTest, ::testing::Values(&kClassCalls, &kProcedureCalls, &kSharedMemoryCalls),
                         [](const auto &info) { return std::string(info.param->name); });

} // namespace

TEST_P(BWArrayCPTest, NewListHoldsOnlyTheEndEntry)
{
    std::unique_ptr<BWArrayCP> array = calls().create(sizeof(int16_t), 0, 16, 0);
    EXPECT_EQ(calls().count(*array), 0u);
    EXPECT_EQ(calls().entryLength(*array), sizeof(int16_t));
    EXPECT_EQ(calls().maxCp(*array), 16);
    // In an empty list the end entry is at index 0, so position 16 is found there and index 1 is
    // already out of range.
    EXPECT_EQ(calls().cpAtIndex(*array, 0), 16);
    EXPECT_EQ(calls().cpAtIndex(*array, 1), -1);
    EXPECT_EQ(array->allocatedCount(), 10u);

    LogCapture capture;
    // Reading the data at index count is allowed without an assertion as long as the list is
    // empty, and the end entry's data is zero.
    EXPECT_EQ(*static_cast<int16_t *>(calls().entry(*array, 0)), 0);  // the end entry's data
    EXPECT_TRUE(capture.records().isEmpty());
    calls().setMaxCp(*array, 30);
    EXPECT_EQ(cpsOf(*array), (std::vector<int32_t>{30}));
    // An odd data size is refused just as for plain arrays, and leaves a single assertion.
    EXPECT_EQ(calls().create(3, 0, 0, 0), nullptr);
    EXPECT_EQ(capture.assertions(), QStringList(QStringLiteral("Bad length")));
}

TEST_P(BWArrayCPTest, IndexOfCpFindsTheRun)
{
    // Run 0 covers positions 0 to 9 and run 1 covers 10 to 19. Position 20 is maxCp and belongs to
    // the end entry, index 2.
    std::unique_ptr<BWArrayCP> array = runsAt({0, 10}, 20);
    struct Case {
        int32_t cp;
        int64_t index;
        int32_t actualCp;
    };
    for (const Case c : {Case{0, 0, 0}, Case{9, 0, 0}, Case{10, 1, 10}, Case{19, 1, 10}, Case{20, 2, 20}}) {
        LogCapture capture;
        EXPECT_EQ(calls().indexOfCp(*array, c.cp, nullptr), c.index) << "cp " << c.cp;
        // A value that no run starts at, so a call that fails to write the position is noticed.
        int32_t actual = -5;
        EXPECT_EQ(calls().indexOfCp(*array, c.cp, &actual), c.index) << "cp " << c.cp;
        EXPECT_EQ(actual, c.actualCp) << "cp " << c.cp;
        EXPECT_TRUE(capture.records().isEmpty());
    }

    LogCapture capture;
    // Beyond maxCp the answer falls back to the last real run, index 1, and not to the end entry,
    // with two assertions reported on the way.
    EXPECT_EQ(calls().indexOfCp(*array, 21, nullptr), 1);
    EXPECT_EQ(capture.assertions(),
              QStringList({QStringLiteral("cp after end of array"), QStringLiteral("cp above end of CPs")}));
}

TEST_P(BWArrayCPTest, PositionBeforeTheFirstEntry)
{
    std::unique_ptr<BWArrayCP> array = runsAt({5, 10}, 20);
    LogCapture capture;
    // No run contains position 2 as the first begins at 5, so the answer is -1 along with an
    // assertion.
    EXPECT_EQ(calls().indexOfCp(*array, 2, nullptr), -1);
    EXPECT_EQ(capture.assertions(), QStringList(QStringLiteral("cp before start of array")));
    struct Case {
        int32_t cp;
        int64_t safeIndex;
    };
    // The safe look-up treats maxCp as outside the runs: 20 gives -1 here, while indexOfCp gives
    // the end entry for it. Position 12 falls in the run that starts at 10.
    for (const Case c : {Case{2, -1}, Case{5, 0}, Case{12, 1}, Case{20, -1}})
        EXPECT_EQ(calls().indexOfCpSafe(*array, c.cp), c.safeIndex) << "cp " << c.cp;

    // With shared positions the position is not reported and the first entry answers.
    std::unique_ptr<BWArrayCP> shared = runsAt({5, 10}, 20, BWArrayCP::kSharedCps);
    capture.clear();
    EXPECT_EQ(calls().indexOfCp(*shared, 2, nullptr), 0);
    EXPECT_TRUE(capture.records().isEmpty());
}

TEST_P(BWArrayCPTest, IndexOfCpAfterAndCpAfterCp)
{
    std::unique_ptr<BWArrayCP> array = runsAt({0, 10}, 20);
    struct Case {
        int32_t cp;
        int64_t indexAfter;
        int32_t cpAfter;  // of the first real entry at or after cp
        int64_t cpAfterIndex;
    };
    // The two look-ups differ at the end entry. For 11, indexOfCpAfter gives index 2, which is the
    // end entry, while cpAfterCp accepts only real entries and gives -1. At 21, past maxCp,
    // neither finds anything.
    const Case cases[] = {
        {-3, 0, 0, 0}, {3, 1, 10, 1}, {10, 1, 10, 1}, {11, 2, -1, -1}, {20, 2, -1, -1}, {21, -1, -1, -1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(calls().indexOfCpAfter(*array, c.cp), c.indexAfter) << "cp " << c.cp;
        // An unlikely starting value shows that the index is written even when nothing is found.
        int64_t index = 1234;
        EXPECT_EQ(calls().cpAfterCp(*array, c.cp, &index), c.cpAfter) << "cp " << c.cp;
        EXPECT_EQ(index, c.cpAfterIndex) << "cp " << c.cp;
    }
}

TEST_P(BWArrayCPTest, SharedPositionsAnswerTheFirstOfThem)
{
    // Entries 1, 2 and 3 all sit at 10, so 10 and 12 both answer index 1, the first of the group,
    // and 9 still belongs to entry 0.
    std::unique_ptr<BWArrayCP> array = runsAt({0, 10, 10, 10}, 20, BWArrayCP::kSharedCps);
    struct Case {
        int32_t cp;
        int64_t index;
    };
    for (const Case c : {Case{12, 1}, Case{10, 1}, Case{9, 0}})
        EXPECT_EQ(calls().indexOfCp(*array, c.cp, nullptr), c.index) << "cp " << c.cp;
}

TEST_P(BWArrayCPTest, AdjustShiftsEntriesAfterTheEdit)
{
    struct Case {
        uint64_t options;
        int32_t cp;
        int32_t delta;
        uint64_t firstIndex;
        std::vector<int32_t> expected;
    };
    // Entries past the edit move, together with maxCp, and one exactly at the edit moves only with
    // kShiftAtEdit. Inserting 5 at 10 turns {0, 10, 15, 20} into {0, 10, 20, 25}, or with the
    // option into {0, 15, 20, 25}.
    const Case cases[] = {
        {0, 10, 5, kBWNotFound, {0, 10, 20, 25}},
        {BWArrayCP::kShiftAtEdit, 10, 5, kBWNotFound, {0, 15, 20, 25}},
        {0, 10, 0, kBWNotFound, {0, 10, 15, 20}},
        {0, 12, -2, kBWNotFound, {0, 10, 13, 18}},  // deleting 2 characters at 12
        {0, 20, 4, kBWNotFound, {0, 10, 15, 20}},   // past maxCp nothing is found to shift
        {BWArrayCP::kShiftAtEdit, 20, 4, kBWNotFound, {0, 10, 15, 24}},  // only maxCp starts at the edit
        // An explicit first index: entries before it stay even when past the edit.
        {0, 5, 3, 2, {0, 10, 18, 23}},
    };
    for (const Case &c : cases) {
        // Made anew for each row, because shifting changes the positions that the next row would
        // start from.
        std::unique_ptr<BWArrayCP> array = runsAt({0, 10, 15}, 20, c.options);
        calls().adjust(*array, c.cp, c.delta, c.firstIndex);
        EXPECT_EQ(cpsOf(*array), c.expected) << "options " << c.options << " cp " << c.cp;
    }
}

TEST_P(BWArrayCPTest, InsertAndDeleteKeepTheEndEntry)
{
    std::unique_ptr<BWArrayCP> array = runsAt({0, 10, 15}, 20);
    LogCapture capture;
    const int16_t style = 9;
    // Inserting at the count puts the run ahead of the end entry, whose position of 20 stays last.
    EXPECT_TRUE(calls().insert(*array, &style, calls().count(*array), 18));
    EXPECT_EQ(cpsOf(*array), (std::vector<int32_t>{0, 10, 15, 18, 20}));
    // The end entry is the last valid place to insert before, so count + 1 is refused and the list
    // is unchanged.
    EXPECT_FALSE(calls().insert(*array, &style, calls().count(*array) + 1, 19));
    EXPECT_EQ(capture.assertions(), QStringList(QStringLiteral("Insert after end of array")));

    int16_t data = -1;
    // The return value is the run's position and the data goes to the destination.
    EXPECT_EQ(calls().fetch(*array, &data, 3), 18);
    EXPECT_EQ(data, 9);
    const int16_t replacement = 7;
    calls().replace(*array, 3, &replacement);
    EXPECT_EQ(*static_cast<int16_t *>(calls().entry(*array, 3)), 7);

    capture.clear();
    calls().deleteEntries(*array, 1, 3);
    // Three entries remain and five are to go from index 1, so the request is reported and cut to
    // the two that exist. The end entry survives it.
    calls().deleteEntries(*array, 5, 1);
    EXPECT_EQ(capture.assertions(), QStringList(QStringLiteral("Delete after end of array")));
    EXPECT_EQ(cpsOf(*array), (std::vector<int32_t>{0, 20}));
    EXPECT_EQ(calls().maxCp(*array), 20);

    capture.clear();
    // After the deletions the count is 1, so index 1 is the end entry. It can't be replaced, which
    // keeps its data at zero.
    calls().replace(*array, 1, &replacement);  // the end entry's data stays zero
    EXPECT_EQ(capture.assertions(), QStringList(QStringLiteral("index >= usedCount")));
    // Fetching at the end entry's index answers 0 and zeroes the destination, unlike cpAtIndex,
    // which answers maxCp there.
    EXPECT_EQ(calls().fetch(*array, &data, 1), 0);
    EXPECT_EQ(data, 0);
}

TEST_P(BWArrayCPTest, InsertEntriesOpensSlotsInOneMove)
{
    std::unique_ptr<BWArrayCP> array = runsAt({0, 30}, 40);
    ASSERT_TRUE(calls().insertEntries(*array, 25, 1));
    EXPECT_EQ(calls().count(*array), 27u);
    // Two runs and the end entry use 3 of 10 slots, leaving 7 free. Opening 25 lacks 18, so the
    // allocation becomes 28, exactly 27 entries and the end entry.
    EXPECT_EQ(array->allocatedCount(), 10u + 25u - 7u);  // grown by the shortfall
    // The positions of the opened slots are set here to 1 through 25, which keeps the list in
    // rising order between 0 and 30.
    for (uint64_t i = 1; i <= 25; ++i)
        calls().replaceCp(*array, int32_t(i), i);
    // The run that was at index 1 has moved up by 25 with its position 30 and its data 2.
    EXPECT_EQ(calls().cpAtIndex(*array, 26), 30);
    EXPECT_EQ(calls().maxCp(*array), 40);
    EXPECT_EQ(*static_cast<int16_t *>(calls().entry(*array, 26)), 2);
    // Opening no slots counts as success and changes nothing.
    EXPECT_TRUE(calls().insertEntries(*array, 0, 3));

    LogCapture capture;
    // Both calls use index 28, one past the end entry at 27, so each is refused with its own
    // assertion.
    EXPECT_FALSE(calls().insertEntries(*array, 1, 28));
    calls().replaceCp(*array, 5, 28);
    EXPECT_EQ(capture.assertions(),
              QStringList({QStringLiteral("Expand after end of array"), QStringLiteral("Replace beyond limit")}));
    EXPECT_EQ(calls().count(*array), 27u);
}

TEST_P(BWArrayCPTest, SetCountTruncatesOnly)
{
    std::unique_ptr<BWArrayCP> array = runsAt({0, 10, 15}, 20);
    LogCapture capture;
    // The list has three runs, so a count of 4 is refused as a whole: the new maxCp of 30 is not
    // applied either.
    calls().setCount(*array, 4, 30);
    EXPECT_EQ(capture.assertions(), QStringList(QStringLiteral("Invalid new count")));
    EXPECT_EQ(cpsOf(*array), (std::vector<int32_t>{0, 10, 15, 20}));
    // Keeps runs 0 and 1 and moves the end entry to 12, since the caller supplies the new maximum
    // with the count.
    calls().setCount(*array, 2, 12);
    EXPECT_EQ(cpsOf(*array), (std::vector<int32_t>{0, 10, 12}));
    calls().clear(*array, 7);
    EXPECT_EQ(cpsOf(*array), (std::vector<int32_t>{7}));
}

TEST_P(BWArrayCPTest, ZeroDataSizeHoldsPositionsOnly)
{
    std::unique_ptr<BWArrayCP> array = calls().create(0, 0, 8, 0);
    LogCapture capture;
    const int16_t data = 1;
    // The position is stored even though the data is reported as unwanted, so the call still
    // succeeds.
    EXPECT_TRUE(calls().insert(*array, &data, 0, 3));
    EXPECT_EQ(capture.assertions(), QStringList(QStringLiteral("Data supplied to array that has no data")));
    EXPECT_EQ(calls().entryLength(*array), 0u);
    EXPECT_EQ(cpsOf(*array), (std::vector<int32_t>{3, 8}));
}

TEST(BWArrayCPClassTest, RefusedOperationsChangeNothing)
{
    std::unique_ptr<BWArrayCP> array = BWArrayCP::create(sizeof(int16_t), 0, 20, 0);
    const int16_t style = 3;
    array->insertEntry(&style, 0, 0);
    LogCapture capture;
    EXPECT_EQ(array->addEntry(&style), kBWNotFound);
    // The inherited form without a position is refused, because an entry without one could not be
    // placed among the others.
    EXPECT_FALSE(array->insertEntry(&style, 0));
    // The null comparison is never reached, as sorting is refused first; rearranged entries would
    // break the rising order of positions that look-ups depend on.
    array->sortEntriesWithContext(0, nullptr);
    array->enumerateEntries([](void *, uint64_t, bool &) { ADD_FAILURE(); });
    // With one entry, index 1 is the end entry. It is out of range for deletion, so the list can't
    // lose its maxCp.
    array->deleteEntryAtIndex(1);  // the end entry cannot be deleted
    EXPECT_EQ(capture.assertions(), QStringList({QStringLiteral("Illegal for CP arrays"),
                                                 QStringLiteral("Illegal for CP arrays"),
                                                 QStringLiteral("Don't do this on CP arrays"),
                                                 QStringLiteral("Use enumerateEntriesAndCPs instead"),
                                                 QStringLiteral("index >= usedCount")}));
    EXPECT_EQ(array->count(), 1u);
    EXPECT_EQ(array->cpAtIndex(1), 20);

    // Deleting all entries keeps the end entry with its position, while setCount(0, maxCp) would
    // set a new one.
    array->deleteAllEntries();
    EXPECT_EQ(array->count(), 0u);
    EXPECT_EQ(array->maxCp(), 20);
}

TEST(BWArrayCPClassTest, EnumerationAndCopy)
{
    std::unique_ptr<BWArrayCP> array = BWArrayCP::create(sizeof(int16_t), 0, 12, BWArrayCP::kShiftAtEdit);
    int16_t style = 0;
    for (int32_t cp : {0, 4, 9}) {
        ++style;
        array->insertEntry(&style, array->count(), cp);
    }
    std::vector<std::pair<int32_t, int16_t>> seen;
    array->enumerateEntriesAndCPs([&](int32_t cp, void *data, uint64_t, bool &stop) {
        seen.emplace_back(cp, *static_cast<int16_t *>(data));
        // The entry that sets the flag is still recorded, so the list ends with position 4 and
        // never gets to 9.
        stop = cp == 4;
    });
    EXPECT_EQ(seen, (std::vector<std::pair<int32_t, int16_t>>{{0, 1}, {4, 2}}));

    std::unique_ptr<BWArray> copied = array->copy();
    // The copy is returned as the base type, so the cast confirms that it is a full position list
    // and not a plain array.
    auto *copy = dynamic_cast<BWArrayCP *>(copied.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->options(), uint64_t(BWArrayCP::kShiftAtEdit));
    // With kShiftAtEdit even the entry at 0 moves, giving 1, and maxCp goes from 12 to 13. The
    // copy made before must keep 0 and 12.
    array->adjustCpsAfter(0, 1, kBWNotFound);
    EXPECT_EQ(copy->cpAtIndex(0), 0);
    EXPECT_EQ(copy->maxCp(), 12);
    EXPECT_EQ(array->cpAtIndex(0), 1);
    EXPECT_EQ(array->maxCp(), 13);

    std::unique_ptr<BWArrayCP> positionsOnly = BWArrayCP::create(0, 0, 8, 0);
    // A list without data takes a null pointer quietly, and enumeration hands null to the callback
    // in its place.
    positionsOnly->insertEntry(nullptr, 0, 3);
    positionsOnly->enumerateEntriesAndCPs([](int32_t cp, void *entry, uint64_t, bool &) {
        EXPECT_EQ(cp, 3);
        EXPECT_EQ(entry, nullptr);
    });
}

// Lists made side by side in one allocation keep to their own room: each
// grows out of it into blocks of its own, a copy owns its memory and outlives
// the allocation, and deleting a list (through its base too) frees none of it.
TEST(BWArrayCPClassTest, ListsShareOneAllocation)
{
    struct Made {
        uint64_t dataSize;
        uint64_t initial;
    };
    // The lists mix data sizes, one of them zero, with small and larger allocations, so they
    // outgrow their rooms at different times.
    const std::vector<Made> made = {{2, 1}, {6, 20}, {0, 1}, {8, 50}};
    uint64_t bytes = 0;
    for (const Made &list : made) {
        const uint64_t footprint = BWArrayCP::footprint(list.dataSize, list.initial);
        ASSERT_NE(footprint, 0u);
        // Each footprint must be a multiple of the class's alignment; otherwise the list placed
        // right after it would start at a misaligned address.
        EXPECT_EQ(footprint % alignof(BWArrayCP), 0u);
        bytes += footprint;
    }
    // The division drops any remainder, so it relies on the footprints adding up to a multiple of
    // eight. The memory is declared ahead of the lists so that they are destroyed first, also when
    // an assertion leaves the function early.
    auto memory = std::make_unique<uint64_t[]>(bytes / 8);
    auto *next = reinterpret_cast<uint8_t *>(memory.get());
    // Held through the base type so that destroying them goes through BWArray's destructor.
    std::vector<std::unique_ptr<BWArray>> lists;
    for (const Made &list : made) {
        lists.push_back(BWArrayCP::createIn(next, list.dataSize, list.initial, 1000, 0));
        ASSERT_NE(lists.back(), nullptr);
        // Advances by the footprint of the same arguments that the list was made with, so that
        // neighbours meet without overlapping.
        next += BWArrayCP::footprint(list.dataSize, list.initial);
    }
    // Entry i of list l holds bytes l + i; the lists fill in turn, far past their room.
    const auto fill = [](std::vector<uint8_t> &data, size_t list, int32_t i) {
        // The sum wraps to a byte: entry 299 of list 1 is 300, stored as 44.
        std::fill(data.begin(), data.end(), uint8_t(list + size_t(i)));
    };
    for (int32_t i = 0; i < 300; ++i) {
        // Filling all lists in turn, one entry each, makes a write past one list's room land in a
        // neighbour that is in use, where the later comparison finds it.
        for (size_t l = 0; l < lists.size(); ++l) {
            auto *list = static_cast<BWArrayCP *>(lists[l].get());
            std::vector<uint8_t> data(made[l].dataSize);
            fill(data, l, i);
            ASSERT_TRUE(list->insertEntry(data.empty() ? nullptr : data.data(), list->count(), i));
        }
    }
    // Copied while the shared allocation still exists, then read after it has gone.
    std::unique_ptr<BWArray> copy = lists[1]->copy();
    for (size_t l = 0; l < lists.size(); ++l) {
        const auto *list = static_cast<const BWArrayCP *>(lists[l].get());
        ASSERT_EQ(list->count(), 300u);
        EXPECT_EQ(list->maxCp(), 1000);
        for (int32_t i = 0; i < 300; ++i) {
            EXPECT_EQ(list->cpAtIndex(uint64_t(i)), i);
            std::vector<uint8_t> expected(made[l].dataSize);
            fill(expected, l, i);
            std::vector<uint8_t> data(made[l].dataSize);
            if (!data.empty())
                list->getEntry(data.data(), uint64_t(i));
            EXPECT_EQ(data, expected) << "list " << l << " entry " << i;
        }
    }
    // The lists must go before the memory, since the list objects themselves lie in it and their
    // destructors run there.
    lists.clear();
    memory.reset();
    const auto *copied = static_cast<const BWArrayCP *>(copy.get());
    ASSERT_EQ(copied->count(), 300u);
    EXPECT_EQ(copied->cpAtIndex(299), 299);
    EXPECT_EQ(*static_cast<const uint8_t *>(copied->entryAtIndex(299)), uint8_t(1 + 299));
}

// A look-up by cp starts from where the last one ended. After edits that
// move, add or remove entries around that place, look-ups near it and far
// from it answer what the entries now say, read one by one.
TEST(BWArrayCPClassTest, LookUpsAfterAnEditAnswerFromTheEntriesAsTheyAre)
{
    // An entry in the table of edits; the name goes into the trace because the same checks run for
    // each.
    struct Edit {
        const char *name;
        void (*apply)(BWArrayCP &list);
    };
    // The list holds 0, 10, up to 150, and the look-up of 45 has ended at entry 4, position 40.
    // Shifting by 30 after 5 puts entry 1 at 40, so 45 is then found at index 1. Shifting by -8
    // after 38 turns 40 and 50 into 32 and 42, so 45 is found at index 5.
    const Edit edits[] = {
        {"shift after the last look-up", [](BWArrayCP &list) { list.adjustCpsAfter(44, 7, kBWNotFound); }},
        {"shift before it", [](BWArrayCP &list) { list.adjustCpsAfter(5, 30, kBWNotFound); }},
        {"shift back over it", [](BWArrayCP &list) { list.adjustCpsAfter(38, -8, kBWNotFound); }},
        {"entry inserted before it", [](BWArrayCP &list) { list.insertEntry(nullptr, 5, 42); }},
        {"entries deleted around it", [](BWArrayCP &list) { list.deleteEntries(3, 3); }},
        {"truncated below it", [](BWArrayCP &list) { list.setCount(2, 30); }},
        {"entry moved onto it", [](BWArrayCP &list) { list.replaceCp(46, 4); }},
    };
    // Blocks of two slots split the sixteen entries over many blocks, so the edits and look-ups
    // have to cross from one to another. The default size is run as well.
    for (const uint32_t blockSlots : {2u, BWArrayCP::kDefaultBlockSlots}) {
        for (const Edit &edit : edits) {
            SCOPED_TRACE(testing::Message() << edit.name << ", blocks of " << blockSlots);
            std::unique_ptr<BWArrayCP> list = BWArrayCP::create(sizeof(int32_t), 0, 200, 0, blockSlots);
            for (int32_t cp = 0; cp <= 150; cp += 10)
                list->insertEntry(&cp, list->count(), cp);
            // Sets the remembered place that the edit then disturbs; without it the probes would
            // not start from an outdated spot.
            ASSERT_EQ(list->indexOfCp(45), 4u);
            edit.apply(*list);
            // Probes near the remembered place first, then far to both ends, and finally 45 again
            // from the far end.
            for (const int32_t probe : {45, 46, 44, 0, 30, 31, 200, 45}) {
                // Truncating lowers maxCp to 30, and probes above it would be reported as out of
                // range, so they are cut to it: 45 becomes 30.
                const int32_t cp = std::min(probe, list->maxCp());
                uint64_t last = 0;
                // Finds the last entry at or before the position by reading one by one. Starting
                // at 0 is enough because entry 0 remains at position 0 in every edit.
                while (last + 1 < list->count() && list->cpAtIndex(last + 1) <= cp)
                    ++last;
                uint64_t after = 0;
                // Stops at the count when no real entry is at or after the position, which is the
                // end entry's index and the expected answer.
                while (after < list->count() && list->cpAtIndex(after) < cp)
                    ++after;
                // The end entry holds maxCp.
                EXPECT_EQ(list->indexOfCp(cp), cp == list->maxCp() ? list->count() : last) << "cp " << cp;
                EXPECT_EQ(list->indexOfCpAfter(cp), after) << "cp " << cp;
            }
        }
    }
}

// A stamp tells a list's reader what changed since it last read: the lowest
// index an entry changed at, nothing for cp shifts, 0 once the list no longer
// knows (many changes since, or a stamp from before the list was made).
TEST(BWArrayCPClassTest, StampsTellTheFirstIndexChanged)
{
    struct Edit {
        const char *name;
        void (*apply)(BWArrayCP &list);
        uint64_t firstChanged;  // kBWNotFound: nothing
    };
    // Static so that the lambdas can use it without a capture; with a capture they would not
    // convert to the function pointer of the table.
    static const int32_t data = 7;
    // Reading with cpGetEntry changes nothing, but entryAtIndex hands out a pointer that can be
    // written through, so it counts as a change at its index. For two changes the lower index
    // counts: 10, then 6, gives 6.
    const Edit edits[] = {
        {"cps shifted", [](BWArrayCP &list) { list.adjustCpsAfter(45, 7, kBWNotFound); }, kBWNotFound},
        {"a cp replaced", [](BWArrayCP &list) { list.replaceCp(46, 4); }, kBWNotFound},
        {"entries read", [](BWArrayCP &list) { int32_t value; list.cpGetEntry(&value, 6); }, kBWNotFound},
        {"an entry inserted", [](BWArrayCP &list) { list.insertEntry(nullptr, 5, 42); }, 5},
        {"entries deleted", [](BWArrayCP &list) { list.deleteEntries(3, 9); }, 9},
        {"an entry replaced", [](BWArrayCP &list) { list.replaceEntryAtIndex(11, &data); }, 11},
        {"an entry reached in place", [](BWArrayCP &list) { list.entryAtIndex(8); }, 8},
        {"truncated", [](BWArrayCP &list) { list.setCount(12, 200); }, 12},
        {"two changes", [](BWArrayCP &list) { list.replaceEntryAtIndex(10, &data), list.deleteEntries(1, 6); }, 6},
        {"more changes than kept", [](BWArrayCP &list) {
             // Every change is at index 14, yet the answer must be 0: after 40 changes the stamp
             // is older than what the list remembers, and the reader has to take everything as
             // changed.
             for (int i = 0; i < 40; ++i)
                 list.replaceEntryAtIndex(14, &data);
         }, 0},
    };
    for (const uint32_t blockSlots : {2u, BWArrayCP::kDefaultBlockSlots}) {
        for (const Edit &edit : edits) {
            SCOPED_TRACE(testing::Message() << edit.name << ", blocks of " << blockSlots);
            // Made before the other list, so that its stamp comes from before that list existed.
            const std::unique_ptr<BWArrayCP> earlier = BWArrayCP::create(sizeof(int32_t), 0, 200, 0, blockSlots);
            std::unique_ptr<BWArrayCP> list = BWArrayCP::create(sizeof(int32_t), 0, 200, 0, blockSlots);
            for (int32_t cp = 0; cp <= 150; cp += 10)
                list->insertEntry(&cp, list->count(), cp);
            // Taken after the filling, so the sixteen insertions don't count as changes.
            const uint64_t stamp = list->stamp();
            EXPECT_EQ(list->firstIndexChangedSince(stamp), kBWNotFound);
            edit.apply(*list);
            EXPECT_EQ(list->firstIndexChangedSince(stamp), edit.firstChanged);
            // The stamp itself moves only when an entry changes, so a reader can skip its work on
            // plain equality. Shifted positions don't show in it.
            EXPECT_EQ(list->stamp() == stamp, edit.firstChanged == kBWNotFound);
            // A list made at the address of one gone knows nothing of the old one's stamps.
            EXPECT_EQ(list->firstIndexChangedSince(earlier->stamp()), 0u);
        }
    }
}

// Slots copied over a list whose slots are still in its own memory replace
// them whole: a shift of the field pending on the old slots and their counted
// marks do not carry over to the new ones, which then grow out as others do.
TEST(BWArrayCPClassTest, CopiedSlotsInTheListsOwnMemoryTakeNothingFromTheOldOnes)
{
    struct Data {
        double y;
        int32_t marked;
        int32_t spare;
    };
    // A slot is the position followed directly by the data, 4 + 16 = 20 bytes. The double in the
    // data therefore begins at offset 4 of a slot.
    constexpr uint64_t kSlot = sizeof(int32_t) + sizeof(Data);
    const auto pack = [&](std::vector<uint8_t> &slots, int32_t cp, Data data) {
        const size_t at = slots.size();
        // Enlarging with zeros first and then copying both parts in avoids writing through a
        // misaligned pointer.
        slots.resize(at + kSlot);
        std::memcpy(&slots[at], &cp, sizeof cp);
        std::memcpy(&slots[at + sizeof cp], &data, sizeof data);
    };
    const auto y = [](const BWArrayCP &list, uint64_t index) {
        Data data;
        // Reading through getEntry takes in any shift still pending, so this is the value a user
        // of the list sees.
        list.getEntry(&data, index);
        return data.y;
    };
    using Make = std::unique_ptr<BWArrayCP> (*)();
    // The two ways of making a list both start with slots in memory of its own, one allocated by
    // the class and one supplied by the caller.
    const Make makes[] = {
        [] { return BWArrayCP::create(sizeof(Data), 0, 100, 0); },
        [] {
            return BWArrayCP::createIn(SharedListMemory(BWArrayCP::footprint(sizeof(Data), 0)), sizeof(Data), 0,
                                       100, 0);
        },
    };
    for (const Make make : makes) {
        std::unique_ptr<BWArrayCP> list = make();
        ASSERT_NE(list, nullptr);
        list->setShiftedField(offsetof(Data, y));
        // Slots are not aligned for the data.
        list->setMarkTest([](const void *data) {
            Data read;
            std::memcpy(&read, data, sizeof read);
            return read.marked != 0;
        });
        for (int32_t i = 0; i < 3; ++i) {
            // Fields 1, 2 and 3, all marked, at positions 0, 10 and 20. Three runs and the end
            // entry fit the first ten slots, so the list hasn't grown yet.
            const Data data{double(i + 1), 1, 0};
            ASSERT_TRUE(list->insertEntry(&data, uint64_t(i), 10 * i));
        }
        // Asking for a mark makes the list count its marks, which sets up the state that the
        // copied slots must replace.
        EXPECT_EQ(list->indexOfMark(0), 0u);
        // Adds 100 to the field of the three entries, so the last reads 103. If the shift outlived
        // the copy below, the new 7 would read as 107.
        list->shiftField(0, 3, 100);
        EXPECT_EQ(y(*list, 2), 103);

        std::vector<uint8_t> slots;
        pack(slots, 5, {7, 0, 0});
        pack(slots, 15, {8, 1, 0});
        // The last slot serves as the end entry, so three slots give a count of 2 and a maxCp of
        // 50.
        pack(slots, 50, {});
        ASSERT_TRUE(list->copyEntries(slots.data(), 3));
        ASSERT_EQ(list->count(), 2u);
        EXPECT_EQ(list->maxCp(), 50);
        EXPECT_EQ(list->cpAtIndex(0), 5);
        EXPECT_EQ(list->indexOfCp(20), 1u);
        EXPECT_EQ(y(*list, 0), 7);
        EXPECT_EQ(y(*list, 1), 8);
        // The first new entry is unmarked and the second marked. An answer of 0 would come from
        // the old entries' marks.
        EXPECT_EQ(list->indexOfMark(0), 1u);

        // Thirty more entries at positions 16 to 45, still below maxCp, push the list past its
        // first allocation. The copied data must come through the move.
        for (int32_t i = 0; i < 30; ++i) {
            const Data data{double(100 + i), 0, 0};
            ASSERT_TRUE(list->insertEntry(&data, list->count(), 16 + i));
        }
        ASSERT_EQ(list->count(), 32u);
        EXPECT_EQ(y(*list, 1), 8);
        EXPECT_EQ(y(*list, 31), 129);
        // None of the entries added later is marked, so the search from 2 finds nothing and
        // answers the count, 32.
        EXPECT_EQ(list->indexOfMark(2), 32u);
    }
}

TEST(DynamicCPArrayTest, NullArraysAnswerNothingAndChangeNothing)
{
    const int16_t data = 1;
    int16_t out = -1;
    // Starts at 7 to show that CpAfterCp writes -1 even for a null list.
    int32_t index = 7;
    LogCapture capture;
    EXPECT_EQ(SizeOfDynamicCPArray(nullptr), 0);
    EXPECT_EQ(DynamicCPArrayEntryLength(nullptr), 0);
    EXPECT_EQ(DynamicCPArrayEntry(nullptr, 0), nullptr);
    EXPECT_FALSE(InsertInDynamicCPArray(nullptr, 0, 0, &data));
    EXPECT_FALSE(ExpandDynamicCPArray(nullptr, 0, 1));
    EXPECT_EQ(IndexOfCp(nullptr, 0), -1);
    // Both the list and the position pointer are null, and the answer is still just -1.
    EXPECT_EQ(IndexOfCpReturningCp(nullptr, 0, nullptr), -1);
    EXPECT_EQ(IndexOfCpSafe(nullptr, 0), -1);
    EXPECT_EQ(IndexOfCpAfter(nullptr, 0), -1);
    EXPECT_EQ(CpAtIndex(nullptr, 0), -1);
    EXPECT_EQ(CpAfterCp(nullptr, 0, &index), -1);
    EXPECT_EQ(index, -1);
    // Sizes, maxCp and the fetched position answer 0 for a null list, while look-ups of an index
    // or a position answer -1.
    EXPECT_EQ(MaxCp(nullptr), 0);
    EXPECT_EQ(FetchDynamicCPArrayEntry(nullptr, 0, &out), 0);
    EXPECT_EQ(out, -1);
    DeleteFromDynamicCPArray(nullptr, 0, 1);
    ClearDynamicCPArray(nullptr, 0);
    SetDynamicCPArrayCount(nullptr, 0, 0);
    // The last argument is -1, the procedures' way of giving no first index.
    AdjustDynamicCPArray(nullptr, 0, 1, -1);
    ReplaceDynamicCPArrayEntry(nullptr, 0, &data);
    SetMaxCp(nullptr, 5);
    ReplaceCp(nullptr, 0, 5);
    EXPECT_TRUE(capture.records().isEmpty());
}

} // namespace BWArrayCPTests
