#include "properties/fontNames.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// The main thread adds names while a background reader takes snapshots: every
// snapshot is a whole list that never changes under the reader, and a later
// one holds every name of an earlier one at the same position.
TEST(FontNamesTest, SnapshotsStayWholeWhileTheMainThreadAddsNames)
{
    QStringList expected;
    for (int i = 0; i < 1000; ++i)
        expected.append(QStringLiteral("Stress Font %1").arg(i));
    std::atomic<bool> adding{true};
    std::atomic<int> faults{0};
    std::thread reader([&] {
        qsizetype previousCount = 0;
        while (adding.load()) {
            const FontNameList names = FontNamesSnapshot();
            if (names->size() < previousCount)
                ++faults;
            for (qsizetype i = 0; i < names->size(); ++i) {
                if (names->at(i) != expected.at(i))
                    ++faults;
            }
            previousCount = names->size();
        }
    });
    for (qsizetype i = 0; i < expected.size(); ++i)
        ASSERT_EQ(IndexOfFont(expected.at(i)), i);
    adding = false;
    reader.join();
    EXPECT_EQ(faults.load(), 0);
    EXPECT_EQ(*FontNamesSnapshot(), expected);
}

// A snapshot taken before a name is added does not see it.
TEST(FontNamesTest, ASnapshotKeepsTheListItWasTakenFrom)
{
    IndexOfFont(QStringLiteral("First"));
    const FontNameList before = FontNamesSnapshot();
    IndexOfFont(QStringLiteral("Second"));
    EXPECT_EQ(*before, QStringList{QStringLiteral("First")});
    EXPECT_EQ(*FontNamesSnapshot(), QStringList({QStringLiteral("First"), QStringLiteral("Second")}));
}
