#include "properties/fontNames.h"

#include <gtest/gtest.h>

#include <QSet>

#include <atomic>
#include <thread>
#include <vector>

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

// Threads that meet names at once, some of them the same: every name gets one
// position, none is lost, and each answer names the font asked for.
TEST(FontNamesTest, NamesAddedOnAnyThreadKeepTheirPositions)
{
    constexpr int kThreads = 4;
    constexpr int kNames = 200;
    std::vector<std::vector<int32_t>> answers(kThreads);
    auto nameOf = [](int thread, int i) {
        // Every other name is shared by all threads.
        return i % 2 == 0 ? QStringLiteral("Shared %1").arg(i) : QStringLiteral("Own %1 %2").arg(thread).arg(i);
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kNames; ++i)
                answers[t].push_back(IndexOfFont(nameOf(t, i)));
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    const FontNameList names = FontNamesSnapshot();
    EXPECT_EQ(names->size(), kNames / 2 + kThreads * kNames / 2);
    EXPECT_EQ(QSet<QString>(names->begin(), names->end()).size(), names->size()) << "a name added twice";
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kNames; ++i) {
            ASSERT_GE(answers[t][i], 0);
            ASSERT_LT(answers[t][i], names->size());
            EXPECT_EQ(names->at(answers[t][i]), nameOf(t, i));
        }
    }
}
