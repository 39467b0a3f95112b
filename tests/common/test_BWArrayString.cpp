/*
 * Checks a growable array whose entries pair a string with a fixed-size block of data. Two tables
 * of function pointers, one calling the class's methods and one calling the procedures, are the
 * parameters of a fixture, so a parameterised case runs once per table and reaches the array
 * mostly through calls(). Cases usually store an int32_t as data, which lets them tell whether
 * strings and data move together. Expected assertion messages are gathered by a LogCapture opened
 * just before the calls that should log. Cases that concern one form alone, such as base-class
 * calls or null arrays, are plain tests at the end.
 */
#include "BWArrayString.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

namespace BWArrayStringTests {

namespace {

// The operations the cases use, made either through the class's methods or
// through the procedures that wrap them for procedural code, so that every case
// checks both. Found indexes come back as -1 or an index.
struct StringArrayCalls {
    const char *name;
    // The caller owns the array returned; a dataSize of 0 makes entries that hold a string and no
    // data.
    std::unique_ptr<BWArrayString> (*create)(uint64_t dataSize, uint64_t initialAllocation);
    std::unique_ptr<BWArrayString> (*copy)(const BWArrayString &array);
    uint64_t (*entryLength)(const BWArrayString &array);
    void *(*entry)(const BWArrayString &array, uint64_t index);
    // Returns the entry's string and copies its data to destination, which may be null when the
    // data size is 0.
    QString (*fetch)(const BWArrayString &array, void *destination, uint64_t index);
    bool (*find)(const BWArrayString &array, const QString &string, bool isSorted, int64_t *index);
    // Returns the index the new entry received, so the first append to an empty array gives 0.
    uint64_t (*append)(BWArrayString &array, const QString &string, const void *data);
    bool (*insert)(BWArrayString &array, uint64_t index, const QString &string, const void *data);
    bool (*insertSorted)(BWArrayString &array, const QString &string, const void *data);
    // Three outcomes depend on the arguments: null data keeps the entry's present data, a null
    // string deletes the entry, and an index equal to the count inserts a new one.
    bool (*replace)(BWArrayString &array, uint64_t index, const QString &string, const void *data);
    void (*replaceData)(BWArrayString &array, uint64_t index, const void *data);
    void (*remove)(BWArrayString &array, uint64_t index);
    void (*clear)(BWArrayString &array);
    // Without a procedure: by the strings, ignoring case.
    void (*sort)(BWArrayString &array, DynamicStringArrayComparison after, uint64_t context);
};

// The lambdas capture nothing, which is what lets them convert to the plain function pointers of
// the table. Designated initialisers must follow the order in which the fields are declared.
const StringArrayCalls kClassCalls = {
    .name = "Class",
    .create = [](uint64_t size, uint64_t initial) { return BWArrayString::create(size, initial); },
    .copy =
        [](const BWArrayString &array) {
            // copy() hands back a pointer to a base type, and unique_ptr has no implicit downcast.
            // Ownership is therefore released, the raw pointer cast, and the result wrapped again
            // at once.
            return std::unique_ptr<BWArrayString>(static_cast<BWArrayString *>(array.copy().release()));
        },
    .entryLength = [](const BWArrayString &array) { return array.entryLength(); },
    .entry = [](const BWArrayString &array, uint64_t index) { return array.entryAtIndex(index); },
    .fetch = [](const BWArrayString &array, void *destination,
                uint64_t index) { return array.stringAndEntry(destination, index); },
    .find =
        [](const BWArrayString &array, const QString &string, bool isSorted, int64_t *index) {
            uint64_t found = 0;
            // The class reports a missing position as the unsigned kBWNotFound; it is turned into
            // -1 here so that both tables can be held to the same expected values.
            const bool isFound = array.findString(string, isSorted, &found);
            *index = found == kBWNotFound ? -1 : int64_t(found);
            return isFound;
        },
    .append = [](BWArrayString &array, const QString &string,
                 const void *data) { return array.addEntry(data, string); },
    .insert = [](BWArrayString &array, uint64_t index, const QString &string,
                 const void *data) { return array.insertEntry(data, string, index); },
    .insertSorted = [](BWArrayString &array, const QString &string,
                       const void *data) { return array.insertEntryWithSortedString(data, string); },
    .replace = [](BWArrayString &array, uint64_t index, const QString &string,
                  const void *data) { return array.replaceEntry(data, string, index); },
    .replaceData = [](BWArrayString &array, uint64_t index,
                      const void *data) { array.replaceEntryAtIndex(index, data); },
    .remove = [](BWArrayString &array, uint64_t index) { array.deleteEntryAtIndex(index); },
    .clear = [](BWArrayString &array) { array.deleteAllEntries(); },
    .sort =
        [](BWArrayString &array, DynamicStringArrayComparison after, uint64_t context) {
            // A null comparison has to be passed on as nullptr. Wrapped in the lambda below, it
            // would look like a real callback and be called through a null pointer.
            if (!after) {
                array.sortStringEntriesWithContext(context, nullptr);
                return;
            }
            // The class's sort takes a callback with an integer result, so the bool is mapped to 1
            // for "a belongs after b" and 0 otherwise. The context is passed through unchanged.
            array.sortStringEntriesWithContext(
                context, [after](const QString &a, const void *dataA, const QString &b, const void *dataB,
                                 uint64_t passed) { return after(a, dataA, b, dataB, passed) ? 1 : 0; });
        },
};

// The procedures take the array by pointer and indexes as int32_t, so the uint64_t indexes of the
// table are narrowed here. The small indexes used by the cases fit.
const StringArrayCalls kProcedureCalls = {
    .name = "Procedures",
    .create = [](uint64_t size, uint64_t initial) { return CreateDynamicStringArray(size, initial); },
    .copy = [](const BWArrayString &array) { return CopyDynamicStringArray(&array); },
    .entryLength = [](const BWArrayString &array) { return uint64_t(DynamicStringArrayEntryLength(&array)); },
    .entry = [](const BWArrayString &array,
                uint64_t index) { return DynamicStringArrayEntry(&array, int32_t(index)); },
    .fetch = [](const BWArrayString &array, void *destination,
                uint64_t index) { return FetchDynamicStringArrayEntry(&array, int32_t(index), destination); },
    .find =
        [](const BWArrayString &array, const QString &string, bool isSorted, int64_t *index) {
            // The procedure already answers -1 when there is no position, so widening to int64_t
            // is enough and no kBWNotFound test is needed.
            int32_t found = 0;
            const bool isFound = FindInDynamicStringArray(&array, string, &found, isSorted);
            *index = found;
            return isFound;
        },
    .append = [](BWArrayString &array, const QString &string,
                 const void *data) { return AppendToDynamicStringArray(&array, string, data); },
    .insert = [](BWArrayString &array, uint64_t index, const QString &string,
                 const void *data) { return InsertInDynamicStringArray(&array, int32_t(index), string, data); },
    .insertSorted = [](BWArrayString &array, const QString &string,
                       const void *data) { return InsertInSortedDynamicArray(&array, string, data); },
    .replace = [](BWArrayString &array, uint64_t index, const QString &string,
                  const void *data) { return ReplaceDynamicStringArrayEntry(&array, int32_t(index), string, data); },
    .replaceData = [](BWArrayString &array, uint64_t index,
                      const void *data) { ReplaceDynamicStringArrayData(&array, int32_t(index), data); },
    .remove = [](BWArrayString &array, uint64_t index) { DeleteFromDynamicStringArray(&array, int32_t(index)); },
    .clear = [](BWArrayString &array) { ClearDynamicStringArray(&array); },
    .sort = [](BWArrayString &array, DynamicStringArrayComparison after,
               uint64_t context) { SortDynamicStringArray(&array, after, context); },
};

QStringList StringsOf(const BWArrayString &array)
{
    // Reads through the class directly rather than through calls(), so the contents are checked
    // the same way whichever form changed them. A null string stays in the list as an element.
    QStringList strings;
    for (uint64_t i = 0; i < array.count(); ++i)
        strings.append(array.stringAtIndex(i));
    return strings;
}

int32_t DataOf(const void *data)
{
    // The pointer must be non-null and lead to an int32_t, so this suits arrays created with
    // sizeof(int32_t) as the data size.
    return *static_cast<const int32_t *>(data);
}

// Names the call form in failure messages.
void PrintTo(const StringArrayCalls *calls, std::ostream *stream)
{
    *stream << calls->name;
}

// The parameter is a pointer to one of the two static tables, which outlive the tests.
class BWArrayStringTest : public ::testing::TestWithParam<const StringArrayCalls *>
{
protected:
    const StringArrayCalls &calls() const { return *GetParam(); }

    // Each string's data is its position in the list given.
    std::unique_ptr<BWArrayString> sortedArrayOf(const QStringList &strings) const
    {
        // The data records the position in the input, not in the result: {"b", "A", "c"} ends as
        // A, b, c with data 1, 0, 2.
        std::unique_ptr<BWArrayString> array = calls().create(sizeof(int32_t), 0);
        for (int32_t i = 0; i < strings.size(); ++i)
            calls().insertSorted(*array, strings[i], &i);
        return array;
    }
};

// The table's name becomes the suffix of the test name, so it may contain letters, digits and
// underscores but no spaces.
INSTANTIATE_TEST_SUITE_P(CallForms, BWArrayStringTest, ::testing::Values(&kClassCalls, &kProcedureCalls),
                         [](const auto &info) { return std::string(info.param->name); });

} // namespace

TEST_P(BWArrayStringTest, FindsIgnoringCase)
{
    std::unique_ptr<BWArrayString> array = sortedArrayOf({QStringLiteral("apple"), QStringLiteral("Cherry")});
    struct Case {
        QString searched;
        bool sorted;
        bool found;
        int64_t index;  // the match, else where it would go (sorted) or the count
    };
    // The array holds apple at 0 and Cherry at 1. BANANA belongs between them, so a sorted miss
    // gives 1, while zebra goes past both and gives 2. An unsorted miss has no place to suggest
    // and gives the count, also 2.
    const Case cases[] = {
        {QStringLiteral("BANANA"), true, false, 1},
        {QStringLiteral("cherry"), true, true, 1},
        {QStringLiteral("APPLE"), true, true, 0},
        {QStringLiteral("zebra"), true, false, 2},
        {QStringLiteral("CHERRY"), false, true, 1},
        {QStringLiteral("banana"), false, false, 2},
    };
    for (const Case &c : cases) {
        // A value that no case expects, so a search that left the index unwritten would fail the
        // comparison below.
        int64_t index = 1234;
        EXPECT_EQ(calls().find(*array, c.searched, c.sorted, &index), c.found) << c.searched.toStdString();
        EXPECT_EQ(index, c.index) << c.searched.toStdString();
    }

    LogCapture capture;
    int64_t index = 0;
    // Searching for a null string is refused with an assertion. The index becomes -1 rather than
    // an insertion position, even though a sorted search was asked for.
    EXPECT_FALSE(calls().find(*array, QString(), true, &index));
    EXPECT_EQ(index, -1);
    EXPECT_EQ(capture.assertions(), QStringList(QStringLiteral("Empty string")));
}

TEST_P(BWArrayStringTest, SortedInsertKeepsOrderAndPutsEqualsFirst)
{
    std::unique_ptr<BWArrayString> array =
        sortedArrayOf({QStringLiteral("b"), QStringLiteral("A"), QStringLiteral("c")});
    EXPECT_EQ(StringsOf(*array), QStringList({QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("c")}));

    const int32_t marker = 77;
    // B equals b when case is ignored, so it goes in at index 1, ahead of the equal string already
    // there.
    EXPECT_TRUE(calls().insertSorted(*array, QStringLiteral("B"), &marker));
    EXPECT_EQ(StringsOf(*array), QStringList({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("b"),
                                              QStringLiteral("c")}));
    int32_t data = 0;
    // The two strings differ only in case, so the marker confirms that index 1 is the new entry
    // and that its data arrived with it.
    EXPECT_EQ(calls().fetch(*array, &data, 1), QStringLiteral("B"));
    EXPECT_EQ(data, marker);
}

TEST_P(BWArrayStringTest, ReplaceDeleteAndNullStrings)
{
    std::unique_ptr<BWArrayString> array = calls().create(sizeof(int32_t), 0);
    const int32_t one = 1, two = 2, three = 3;
    EXPECT_EQ(calls().append(*array, QStringLiteral("one"), &one), 0u);
    // A null string still makes an entry: the append returns 1 and the data is stored.
    EXPECT_EQ(calls().append(*array, QString(), &two), 1u);  // no string
    EXPECT_TRUE(array->stringAtIndex(1).isNull());
    // Null data leaves the stored 2 in place while the string changes, as the next line checks.
    EXPECT_TRUE(calls().replace(*array, 1, QStringLiteral("zwei"), nullptr));
    EXPECT_EQ(DataOf(calls().entry(*array, 1)), 2);
    // The count is 2 here, so index 2 is one past the last entry and a third entry is added.
    // Deleting entry 0 afterwards leaves zwei and three.
    EXPECT_TRUE(calls().replace(*array, 2, QStringLiteral("three"), &one));  // at count: inserts
    EXPECT_TRUE(calls().replace(*array, 0, QString(), nullptr));             // null string: deletes
    EXPECT_EQ(StringsOf(*array), QStringList({QStringLiteral("zwei"), QStringLiteral("three")}));
    calls().replaceData(*array, 1, &three);
    EXPECT_EQ(DataOf(calls().entry(*array, 1)), 3);
    // Inserting at 0 shifts the others up, giving first, zwei, three; removing index 2 then drops
    // three.
    EXPECT_TRUE(calls().insert(*array, 0, QStringLiteral("first"), &one));
    calls().remove(*array, 2);
    EXPECT_EQ(StringsOf(*array), QStringList({QStringLiteral("first"), QStringLiteral("zwei")}));

    LogCapture capture;
    // Starts at a nonzero value so the check for 0 shows that a fetch beyond the end clears the
    // destination. Two entries remain, so index 5 is out of range.
    int32_t out = -1;
    EXPECT_TRUE(calls().fetch(*array, &out, 5).isNull());
    EXPECT_EQ(out, 0);
    EXPECT_EQ(capture.assertions(), QStringList(QStringLiteral("index >= usedCount")));
    calls().clear(*array);
    EXPECT_EQ(array->count(), 0u);
}

TEST_P(BWArrayStringTest, ZeroDataSizeHoldsStringsOnly)
{
    // With no data there is nothing to point at or copy: the entry pointer is null, and fetching
    // accepts a null destination yet still returns the string.
    std::unique_ptr<BWArrayString> array = calls().create(0, 0);
    calls().append(*array, QStringLiteral("only"), nullptr);
    EXPECT_EQ(calls().entryLength(*array), 0u);
    EXPECT_EQ(calls().entry(*array, 0), nullptr);
    EXPECT_EQ(calls().fetch(*array, nullptr, 0), QStringLiteral("only"));
}

TEST_P(BWArrayStringTest, SortsByCallbackOrIgnoringCase)
{
    std::unique_ptr<BWArrayString> array = calls().create(sizeof(int32_t), 0);
    const QStringList words = {QStringLiteral("delta"), QStringLiteral("Alpha"), QString(),
                               QStringLiteral("charlie"), QStringLiteral("Bravo")};
    // The data numbers the words as listed: delta 0, Alpha 1, the null string 2, charlie 3, Bravo
    // 4. The second sort orders by these numbers.
    for (int32_t i = 0; i < words.size(); ++i)
        calls().append(*array, words[i], &i);
    calls().sort(*array, nullptr, 0);
    // The null string sorts ahead of the others.
    EXPECT_EQ(StringsOf(*array), QStringList({QString(), QStringLiteral("Alpha"), QStringLiteral("Bravo"),
                                              QStringLiteral("charlie"), QStringLiteral("delta")}));

    // By the data, descending: the strings move with their entries.
    calls().sort(*array, [](const QString &, const void *a, const QString &, const void *b, uint64_t) {
        // The callback answers whether the first entry belongs after the second. Saying so when
        // its data is smaller gives the order 4, 3, 2, 1, 0, which is Bravo, charlie, null, Alpha,
        // delta.
        return DataOf(a) < DataOf(b);
    }, 0);
    EXPECT_EQ(StringsOf(*array), QStringList({QStringLiteral("Bravo"), QStringLiteral("charlie"), QString(),
                                              QStringLiteral("Alpha"), QStringLiteral("delta")}));
}

TEST_P(BWArrayStringTest, CopyOwnsItsStrings)
{
    std::unique_ptr<BWArrayString> array = sortedArrayOf({QStringLiteral("x"), QStringLiteral("y")});
    std::unique_ptr<BWArrayString> copy = calls().copy(*array);
    ASSERT_NE(copy, nullptr);
    // The original is altered, shortened and then destroyed before the copy is read, so strings
    // shared between the two arrays would show up as changed or dangling.
    calls().replace(*array, 0, QStringLiteral("changed"), nullptr);
    calls().remove(*array, 1);
    array.reset();
    EXPECT_EQ(StringsOf(*copy), QStringList({QStringLiteral("x"), QStringLiteral("y")}));
    int32_t data = -1;
    EXPECT_EQ(calls().fetch(*copy, &data, 1), QStringLiteral("y"));
    EXPECT_EQ(data, 1);
}

TEST(BWArrayStringClassTest, RefusedOperationsChangeNothing)
{
    std::unique_ptr<BWArrayString> array = BWArrayString::create(sizeof(int32_t));
    const int32_t one = 1;
    array->addEntry(&one, QStringLiteral("one"));
    LogCapture capture;
    array->setCount(0);
    array->sortEntriesWithContext(0, nullptr);
    // The callback itself reports a failure, so the case also fails if the refused enumeration
    // visits an entry. The assertions are compared in call order.
    array->enumerateEntries([](void *, uint64_t, bool &) { ADD_FAILURE(); });
    EXPECT_EQ(capture.assertions(), QStringList({QStringLiteral("Not legal for string arrays"),
                                                 QStringLiteral("Don't do this on string arrays"),
                                                 QStringLiteral("Use enumerateEntriesAndStrings instead")}));
    EXPECT_EQ(StringsOf(*array), QStringList(QStringLiteral("one")));
}

// An append through the base class is the string array's own: the entry
// gets an empty string of its own, not the data copied over its string.
TEST(BWArrayStringClassTest, AppendingThroughTheBaseClassGivesAnEmptyString)
{
    std::unique_ptr<BWArrayString> array = BWArrayString::create(sizeof(int32_t));
    const int32_t one = 1;
    const int32_t two = 2;
    array->addEntry(&one, QStringLiteral("one"));
    // Calling through a BWArray reference uses the overload that takes data alone, which is how
    // code unaware of strings would append.
    BWArray &base = *array;
    EXPECT_EQ(base.addEntry(&two), 1u);
    int32_t data = 0;
    // Qt treats null and empty strings as equal, so this comparison accepts either.
    EXPECT_EQ(array->stringAndEntry(&data, 1), QString());
    EXPECT_EQ(data, 2);
    EXPECT_EQ(array->stringAtIndex(0), QStringLiteral("one"));
}

TEST(BWArrayStringClassTest, EnumerationPassesStringDataAndIndex)
{
    std::unique_ptr<BWArrayString> array = BWArrayString::create(0);
    array->addEntry(nullptr, QStringLiteral("only"));
    // The checks inside the callback prove nothing if it is not run, hence the count of visits.
    int visits = 0;
    array->enumerateEntriesAndStrings([&](const QString &string, void *data, uint64_t index, bool &) {
        ++visits;
        EXPECT_EQ(string, QStringLiteral("only"));
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(index, 0u);
    });
    EXPECT_EQ(visits, 1);
}

TEST(DynamicStringArrayTest, NullArraysAnswerNothingAndChangeNothing)
{
    const int32_t data = 1;
    // Set to values the calls would visibly change. A fetch from a null array leaves out at -1,
    // unlike a bad index on a real array, which zeroes it; a search does write its index, turning
    // 7 into -1.
    int32_t out = -1;
    int32_t index = 7;
    LogCapture capture;
    EXPECT_EQ(CopyDynamicStringArray(nullptr), nullptr);
    EXPECT_EQ(DynamicStringArrayEntryLength(nullptr), 0);
    EXPECT_EQ(DynamicStringArrayEntry(nullptr, 0), nullptr);
    EXPECT_TRUE(FetchDynamicStringArrayEntry(nullptr, 0, &out).isNull());
    EXPECT_EQ(out, -1);
    EXPECT_EQ(AppendToDynamicStringArray(nullptr, QStringLiteral("a"), &data), kBWNotFound);
    EXPECT_FALSE(InsertInSortedDynamicArray(nullptr, QStringLiteral("a"), &data));
    EXPECT_FALSE(InsertInDynamicStringArray(nullptr, 0, QStringLiteral("a"), &data));
    EXPECT_FALSE(ReplaceDynamicStringArrayEntry(nullptr, 0, QStringLiteral("a"), &data));
    EXPECT_FALSE(FindInDynamicStringArray(nullptr, QStringLiteral("a"), &index, true));
    EXPECT_EQ(index, -1);
    ReplaceDynamicStringArrayData(nullptr, 0, &data);
    DeleteFromDynamicStringArray(nullptr, 0);
    ClearDynamicStringArray(nullptr);
    SortDynamicStringArray(nullptr, nullptr, 0);
    // Passing a null array is tolerated silently, with no assertion or other record.
    EXPECT_TRUE(capture.records().isEmpty());

    DynamicStringArray array = CreateDynamicStringArray(sizeof(int32_t), 0);
    ASSERT_NE(array, nullptr);
    // Freeing also resets the caller's variable to null, so it doesn't keep a stale array.
    FreeDynamicStringArray(array);
    EXPECT_EQ(array, nullptr);
}

} // namespace BWArrayStringTests
