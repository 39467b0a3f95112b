/*
 * Checks typed reads and writes of array entries, valueAt and setValueAt, on the plain array, the
 * position list and the string array. A table of kinds supplies a maker for each class and a
 * reader for what it stores beside the data, so one loop can show that a write changes the data
 * and leaves positions or strings alone. Results are compared with copies taken through getEntry,
 * which keeps the check independent of the accessors under test. Wrong sizes and indexes must log
 * an assertion, give a default value on reading and change nothing on writing.
 */
#include "BWArray.h"
#include "BWArrayCP.h"
#include "BWArrayString.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace BWArrayValueAtTests {

namespace {

// Mixed widths with padding. In a position list the data follows a 4-byte cp,
// so the double is not 8-byte aligned there: only a copy may read it.
struct Entry {
    uint8_t kind;
    double width;
    int16_t level;
    // Compares member by member, so the padding bytes, whose contents are unspecified, cannot make
    // equal entries differ.
    bool operator==(const Entry &) const = default;
};

Entry Numbered(int32_t i)
{
    // Numbered(2) is {3, 1.0, -2}. Adding 1 to kind keeps Numbered(0) different from Entry{}, so a
    // default answer can't pass for entry 0.
    return {uint8_t(i + 1), 0.5 * i, int16_t(-i)};
}

// Types of another size than Entry; Wide's value-initialised form is not zero.
struct Wide {
    uint64_t words[4] = {1, 2, 3, 4};
    bool operator==(const Wide &) const = default;
};

// The entries as getEntry copies them out, independently of the typed accessors.
std::vector<Entry> EntriesOf(const BWArray &array)
{
    std::vector<Entry> entries(array.count());
    for (uint64_t i = 0; i < entries.size(); ++i)
        array.getEntry(&entries[i], i);
    return entries;
}

// Each class that keeps Entry values: an array of count numbered entries, and
// what the class keeps beside the data (positions, strings).
struct ArrayKind {
    const char *name;
    std::unique_ptr<BWArray> (*make)(int32_t count);
    QStringList (*besideTheData)(const BWArray &array);
};

const ArrayKind kKinds[] = {
    {"BWArray",
     [](int32_t count) {
         std::unique_ptr<BWArray> array = BWArray::create(sizeof(Entry));
         for (int32_t i = 0; i < count; ++i) {
             const Entry entry = Numbered(i);
             array->addEntry(&entry);
         }
         return array;
     },
     [](const BWArray &) { return QStringList(); }},
    {"BWArrayCP",
     [](int32_t count) {
         std::unique_ptr<BWArrayCP> array = BWArrayCP::create(sizeof(Entry), 0, 100, 0);
         for (int32_t i = 0; i < count; ++i) {
             const Entry entry = Numbered(i);
             // Positions run 0, 10, 20, so each entry has a distinct one and a disturbed position
             // is noticeable.
             array->insertEntry(&entry, uint64_t(i), 10 * i);
         }
         return std::unique_ptr<BWArray>(std::move(array));
     },
     [](const BWArray &array) {
         const auto &positions = static_cast<const BWArrayCP &>(array);
         QStringList cps;
         // Runs through count() itself, because the position list has an end entry after the last
         // real one and its position must be preserved too.
         for (uint64_t i = 0; i <= positions.count(); ++i)
             cps.append(QString::number(positions.cpAtIndex(i)));
         return cps;
     }},
    {"BWArrayString",
     [](int32_t count) {
         std::unique_ptr<BWArrayString> array = BWArrayString::create(sizeof(Entry));
         for (int32_t i = 0; i < count; ++i) {
             const Entry entry = Numbered(i);
             array->addEntry(&entry, QString::number(i));
         }
         return std::unique_ptr<BWArray>(std::move(array));
     },
     [](const BWArray &array) {
         const auto &strings = static_cast<const BWArrayString &>(array);
         QStringList list;
         for (uint64_t i = 0; i < strings.count(); ++i)
             list.append(strings.stringAtIndex(i));
         return list;
     }},
};

} // namespace

TEST(BWArrayValueAtTest, RoundTripsAStructEntry)
{
    for (const ArrayKind &kind : kKinds) {
        SCOPED_TRACE(kind.name);
        std::unique_ptr<BWArray> array = kind.make(3);
        const QStringList beside = kind.besideTheData(*array);
        LogCapture capture;
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(array->valueAt<Entry>(uint64_t(i)), Numbered(i));

        // The middle of three entries is overwritten, so a write that strayed in either direction
        // would show in a neighbour.
        const Entry changed{9, -1.25, 300};
        array->setValueAt(1, changed);
        EXPECT_EQ(array->valueAt<Entry>(1), changed);
        EXPECT_EQ(EntriesOf(*array), (std::vector<Entry>{Numbered(0), changed, Numbered(2)}));
        EXPECT_EQ(kind.besideTheData(*array), beside);
        EXPECT_TRUE(capture.records().isEmpty());
    }
}

TEST(BWArrayValueAtTest, SizeMismatchAssertsAndAnswersTheDefault)
{
    for (const ArrayKind &kind : kKinds) {
        SCOPED_TRACE(kind.name);
        std::unique_ptr<BWArray> array = kind.make(2);
        const std::vector<Entry> before = EntriesOf(*array);
        LogCapture capture;
        // One type narrower than Entry and one wider. The Wide read must give {1, 2, 3, 4}, so an
        // answer merely filled with zeros would fail.
        EXPECT_EQ(array->valueAt<uint32_t>(0), 0u);
        EXPECT_EQ(array->valueAt<Wide>(0), Wide{});
        array->setValueAt(0, uint32_t(0xFFFFFFFF));
        array->setValueAt(0, Wide{{9, 9, 9, 9}});  // would spill into the next entry
        // Two reads and two writes, with one assertion apiece.
        EXPECT_EQ(capture.assertions(), QStringList(4, QStringLiteral("Entry size mismatch")));
        EXPECT_EQ(EntriesOf(*array), before);
    }
}

TEST(BWArrayValueAtTest, IndexOutOfRangeAssertsAndChangesNothing)
{
    for (const ArrayKind &kind : kKinds) {
        // With 0 entries even index 0 is out of range; with 3, index 3 is the first one past the
        // end. kBWNotFound is tried as well, since a failed search can yield it as an index.
        for (int32_t count : {0, 3}) {
            SCOPED_TRACE(testing::Message() << kind.name << " with " << count << " entries");
            std::unique_ptr<BWArray> array = kind.make(count);
            const std::vector<Entry> before = EntriesOf(*array);
            const QStringList beside = kind.besideTheData(*array);
            LogCapture capture;
            EXPECT_EQ(array->valueAt<Entry>(uint64_t(count)), Entry{});
            EXPECT_EQ(array->valueAt<Entry>(kBWNotFound), Entry{});
            array->setValueAt(uint64_t(count), Numbered(7));
            EXPECT_EQ(capture.assertions(), QStringList(3, QStringLiteral("index >= usedCount")));
            EXPECT_EQ(EntriesOf(*array), before);
            EXPECT_EQ(kind.besideTheData(*array), beside);
        }
    }
}

TEST(BWArrayValueAtTest, PositionListEndEntryKeepsZeroData)
{
    // The end entry is not an entry: writing past the last one must not reach it.
    std::unique_ptr<BWArrayCP> array = BWArrayCP::create(sizeof(Entry), 0, 40, 0);
    LogCapture capture;
    array->setValueAt(0, Numbered(5));
    EXPECT_EQ(capture.assertions(), QStringList(QStringLiteral("index >= usedCount")));
    Entry endData;
    // The list is empty, so index 0 reaches the end entry's data. It is copied out with memcpy
    // because the address may not be aligned for the double.
    std::memcpy(&endData, array->entryAtIndex(0), sizeof endData);
    EXPECT_EQ(endData, Entry{});
    EXPECT_EQ(array->maxCp(), 40);
}

} // namespace BWArrayValueAtTests
