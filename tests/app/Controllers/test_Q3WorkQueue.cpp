#include "Controllers/Q3WorkQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

// The serial queue of a notebook store: whichever thread runs a job (the
// queue's own, or one waiting for the queue), jobs run one at a time, in the
// order given, each once, and a wait ends only when every job given before it
// has run.

namespace Q3WorkQueueTests {

struct Record {
    std::mutex lock;
    std::vector<int> order;
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
};

// A job that notes its number and stays for the pause.
std::function<void(bool)> Job(Record &record, int number, std::chrono::microseconds pause)
{
    return [&record, number, pause](bool) {
        if (record.running.fetch_add(1) != 0)
            record.overlapped = true;
        {
            std::lock_guard lock(record.lock);
            record.order.push_back(number);
        }
        std::this_thread::sleep_for(pause);
        record.running.fetch_sub(1);
    };
}

std::vector<int> Numbers(int count)
{
    std::vector<int> numbers;
    for (int number = 0; number < count; ++number)
        numbers.push_back(number);
    return numbers;
}

TEST(Q3WorkQueueTest, JobsRunOnceInOrderAndOneAtATimeWhoeverRunsThem)
{
    using std::chrono::microseconds;
    struct Case {
        const char *name;
        int jobs;
        microseconds pause;  // of every job
        int waitEvery;       // a wait after this many jobs given
    };
    const Case cases[] = {
        {"a wait after each job", 50, microseconds(0), 1},
        {"long jobs, waits now and then", 40, microseconds(300), 7},
        {"many short jobs, one wait", 2000, microseconds(0), 2000},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        Record record;
        {
            Q3WorkQueue queue(QStringLiteral("q3db.Test"));
            for (int number = 0; number < test.jobs; ++number) {
                queue.dispatch(Job(record, number, test.pause));
                if ((number + 1) % test.waitEvery == 0) {
                    queue.waitForAll();
                    std::lock_guard lock(record.lock);
                    ASSERT_EQ(record.order.size(), size_t(number + 1)) << "the wait ended before its jobs had run";
                }
            }
        }
        EXPECT_EQ(record.order, Numbers(test.jobs));
        EXPECT_FALSE(record.overlapped);
    }
}

// Jobs given while the queue's thread runs a long one are run by it or by
// the waiter, after it; jobs given while nobody waits run on the queue's
// thread, and destroying the queue runs the jobs still waiting.
TEST(Q3WorkQueueTest, JobsGivenBehindALongOneAndLeftAtTheEndAllRunInOrder)
{
    Record record;
    {
        Q3WorkQueue queue(QStringLiteral("q3db.Test"));
        // The first job holds the queue's thread while more are given.
        queue.dispatch(Job(record, 0, std::chrono::milliseconds(50)));
        while (record.running.load() == 0)
            std::this_thread::yield();
        for (int number = 1; number < 200; ++number)
            queue.dispatch(Job(record, number, std::chrono::microseconds(0)));
        queue.waitForAll();
        {
            std::lock_guard lock(record.lock);
            EXPECT_EQ(record.order, Numbers(200));
        }
        for (int number = 200; number < 210; ++number)
            queue.dispatch(Job(record, number, std::chrono::milliseconds(1)));
    }
    EXPECT_EQ(record.order, Numbers(210));
    EXPECT_FALSE(record.overlapped);
}

// A job started while a thread waits for the queue is told so, whoever runs
// it; a job that nobody waits for is not.
TEST(Q3WorkQueueTest, AJobIsToldWhetherAThreadWaitsForIt)
{
    std::atomic<bool> firstStarted{false};
    std::vector<bool> awaited(3);
    {
        Q3WorkQueue queue(QStringLiteral("q3db.Test"));
        queue.dispatch([&](bool waited) {
            awaited[0] = waited;
            firstStarted = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        });
        while (!firstStarted)
            std::this_thread::yield();
        queue.dispatch([&](bool waited) { awaited[1] = waited; });
        queue.waitForAll();
        queue.dispatch([&](bool waited) { awaited[2] = waited; });
    }
    EXPECT_EQ(awaited, (std::vector<bool>{false, true, false}));
}

} // namespace Q3WorkQueueTests
