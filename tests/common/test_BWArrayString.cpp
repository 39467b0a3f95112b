#include "BWArrayString.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

namespace {

QStringList StringsOf(const BWArrayString &array)
{
    QStringList strings;
    for (uint64_t i = 0; i < array.count(); ++i)
        strings.append(array.stringAtIndex(i));
    return strings;
}

std::unique_ptr<BWArrayString> SortedArrayOf(const QStringList &strings)
{
    std::unique_ptr<BWArrayString> array = BWArrayString::create(sizeof(int32_t));
    for (int32_t i = 0; i < strings.size(); ++i)
        array->insertEntryWithSortedString(&i, strings[i]);
    return array;
}

} // namespace

TEST(BWArrayString, FindsIgnoringCase)
{
    std::unique_ptr<BWArrayString> array = SortedArrayOf({QStringLiteral("apple"), QStringLiteral("Cherry")});
    struct Case {
        QString searched;
        bool sorted;
        bool found;
        uint64_t index;
    };
    const Case cases[] = {
        {QStringLiteral("BANANA"), true, false, 1},
        {QStringLiteral("cherry"), true, true, 1},
        {QStringLiteral("APPLE"), true, true, 0},
        {QStringLiteral("zebra"), true, false, 2},
        {QStringLiteral("CHERRY"), false, true, 1},
        {QStringLiteral("banana"), false, false, 2},
    };
    for (const Case &c : cases) {
        uint64_t index = 1234;
        EXPECT_EQ(array->findString(c.searched, c.sorted, &index), c.found) << c.searched.toStdString();
        EXPECT_EQ(index, c.index) << c.searched.toStdString();
    }

    LogCapture capture;
    uint64_t index = 0;
    EXPECT_FALSE(array->findString(QString(), true, &index));
    EXPECT_EQ(index, kBWNotFound);
    EXPECT_EQ(capture.assertions(), QStringList(QStringLiteral("Empty string")));
}

TEST(BWArrayString, SortedInsertKeepsOrderAndPutsEqualsFirst)
{
    std::unique_ptr<BWArrayString> array =
        SortedArrayOf({QStringLiteral("b"), QStringLiteral("A"), QStringLiteral("c")});
    EXPECT_EQ(StringsOf(*array), QStringList({QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("c")}));

    const int32_t marker = 77;
    EXPECT_TRUE(array->insertEntryWithSortedString(&marker, QStringLiteral("B")));
    EXPECT_EQ(StringsOf(*array), QStringList({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("b"),
                                              QStringLiteral("c")}));
    int32_t data = 0;
    EXPECT_EQ(array->stringAndEntry(&data, 1), QStringLiteral("B"));
    EXPECT_EQ(data, marker);
}

TEST(BWArrayString, ReplaceDeleteAndNullStrings)
{
    std::unique_ptr<BWArrayString> array = BWArrayString::create(sizeof(int32_t));
    const int32_t one = 1, two = 2;
    array->addEntry(&one, QStringLiteral("one"));
    array->addEntry(&two);  // no string
    EXPECT_TRUE(array->stringAtIndex(1).isNull());
    EXPECT_TRUE(array->replaceEntry(nullptr, QStringLiteral("zwei"), 1));
    EXPECT_EQ(*static_cast<int32_t *>(array->entryAtIndex(1)), 2);
    EXPECT_TRUE(array->replaceEntry(&one, QStringLiteral("three"), 2));  // at count: inserts
    EXPECT_TRUE(array->replaceEntry(nullptr, QString(), 0));             // null string: deletes
    EXPECT_EQ(StringsOf(*array), QStringList({QStringLiteral("zwei"), QStringLiteral("three")}));

    LogCapture capture;
    int32_t out = -1;
    EXPECT_TRUE(array->stringAndEntry(&out, 5).isNull());
    EXPECT_EQ(out, 0);
    array->setCount(0);
    array->sortEntriesWithContext(0, nullptr);
    array->enumerateEntries([](void *, uint64_t, bool &) { ADD_FAILURE(); });
    EXPECT_EQ(capture.assertions(), QStringList({QStringLiteral("index >= usedCount"),
                                                 QStringLiteral("Not legal for string arrays"),
                                                 QStringLiteral("Don't do this on string arrays"),
                                                 QStringLiteral("Use enumerateEntriesAndStrings instead")}));
    EXPECT_EQ(array->count(), 2u);
}

TEST(BWArrayString, ZeroDataSizeHoldsStringsOnly)
{
    std::unique_ptr<BWArrayString> array = BWArrayString::create(0);
    array->addEntry(nullptr, QStringLiteral("only"));
    EXPECT_EQ(array->entryLength(), 0u);
    EXPECT_EQ(array->entryAtIndex(0), nullptr);
    array->enumerateEntriesAndStrings([](const QString &string, void *data, uint64_t index, bool &) {
        EXPECT_EQ(string, QStringLiteral("only"));
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(index, 0u);
    });
}

TEST(BWArrayString, SortsByCallbackOrIgnoringCase)
{
    std::unique_ptr<BWArrayString> array = BWArrayString::create(sizeof(int32_t));
    const QStringList words = {QStringLiteral("delta"), QStringLiteral("Alpha"), QString(),
                               QStringLiteral("charlie"), QStringLiteral("Bravo")};
    for (int32_t i = 0; i < words.size(); ++i)
        array->addEntry(&i, words[i]);
    array->sortStringEntriesWithContext(0, nullptr);
    EXPECT_EQ(StringsOf(*array), QStringList({QString(), QStringLiteral("Alpha"), QStringLiteral("Bravo"),
                                              QStringLiteral("charlie"), QStringLiteral("delta")}));

    // By the data, descending: the strings move with their entries.
    SortDynamicStringArray(array.get(), [](const QString &, const void *a, const QString &, const void *b,
                                            uint64_t) {
        return *static_cast<const int32_t *>(a) < *static_cast<const int32_t *>(b);
    }, 0);
    EXPECT_EQ(StringsOf(*array), QStringList({QStringLiteral("Bravo"), QStringLiteral("charlie"), QString(),
                                              QStringLiteral("Alpha"), QStringLiteral("delta")}));
}

TEST(BWArrayString, CopyOwnsItsStrings)
{
    std::unique_ptr<BWArrayString> array = SortedArrayOf({QStringLiteral("x"), QStringLiteral("y")});
    DynamicStringArray copy = CopyDynamicStringArray(array.get());
    ASSERT_NE(copy, nullptr);
    array->replaceEntry(nullptr, QStringLiteral("changed"), 0);
    array->deleteEntryAtIndex(1);
    array.reset();
    EXPECT_EQ(StringsOf(*copy), QStringList({QStringLiteral("x"), QStringLiteral("y")}));
    int32_t data = -1;
    EXPECT_EQ(FetchDynamicStringArrayEntry(copy.get(), 1, &data), QStringLiteral("y"));
    EXPECT_EQ(data, 1);
    int32_t index = 0;
    EXPECT_TRUE(FindInDynamicStringArray(copy.get(), QStringLiteral("Y"), &index, true));
    EXPECT_EQ(index, 1);
}
