#pragma once

#include <QString>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// A serial queue of one notebook store: one thread of its own, named after
// the queue, runs the jobs one after the other in the order given. The queue
// is also the group of all its jobs: waitForAll blocks until every job given
// so far has run. Destroying the queue runs the jobs still waiting first.
//
// A thread that waits for the queue runs the waiting jobs itself, in turn,
// whenever no job is running: it would only sleep until the queue's thread
// had run them, and waking that thread and being woken by it costs more than
// a small job. Jobs still run one at a time and in the order given, so the
// order of the writes is the same whichever thread runs them.
//
// A job is told whether a thread waits for it: that thread learns of its end
// from the wait, and needs no word from the job.
//
// A job may be given without waking the queue's thread, which then starts
// on it when woken: a thread that gives jobs and waits for them at once
// runs them itself, and no other thread touches them.
enum class Q3QueueStart { Now, OnWake };

class Q3WorkQueue
{
public:
    explicit Q3WorkQueue(const QString &name);
    ~Q3WorkQueue();
    Q3WorkQueue(const Q3WorkQueue &) = delete;
    Q3WorkQueue &operator=(const Q3WorkQueue &) = delete;

    const QString &name() const { return m_name; }
    // The job is called with whether a thread waits for it as it starts.
    void dispatch(std::function<void(bool awaited)> job, Q3QueueStart start = Q3QueueStart::Now);
    // Starts the queue's thread on the jobs given.
    void wake();
    void waitForAll();

private:
    void run();
    // Runs the job at the front with the lock held on entry and on return.
    void runFront(std::unique_lock<std::mutex> &lock);

    QString m_name;
    std::mutex m_lock;
    // The queue's thread waits for jobs, waiters for jobs done: each is woken
    // only for what it waits for.
    std::condition_variable m_jobGiven;
    std::condition_variable m_jobDone;
    std::deque<std::function<void(bool)>> m_jobs;
    uint64_t m_given = 0;
    uint64_t m_done = 0;
    int m_waiters = 0;
    bool m_running = false;
    bool m_stopping = false;
    std::thread m_thread;
};

// The queue's name for a notebook: "q3db." and the name in ASCII (characters
// outside it dropped when the name has any), "q3db.unknown" when nothing is left.
QString Q3WorkQueueName(const QString &notebookName);
