/*
 * Runs jobs singly and in order, either on the queue's own thread or on a thread that waits for
 * them. m_lock guards the job list, the counters and the flags but is let go while a job runs;
 * m_running then keeps other threads from starting the next job.
 */
#include "Controllers/Q3WorkQueue.h"

#include "bwLog.h"
#include "bwThread.h"

// m_thread is declared last, so the lock, the conditions and the job list exist before run starts.
Q3WorkQueue::Q3WorkQueue(const QString &name) : m_name(name), m_thread([this] { run(); }) {}

Q3WorkQueue::~Q3WorkQueue()
{
    {
        std::lock_guard lock(m_lock);
        m_stopping = true;
    }
    m_jobGiven.notify_one();
    m_thread.join();
}

void Q3WorkQueue::dispatch(std::function<void(bool awaited)> job, Q3QueueStart start)
{
    {
        std::lock_guard lock(m_lock);
        m_jobs.push_back(std::move(job));
        ++m_given;
    }
    if (start == Q3QueueStart::Now)
        wake();
}

void Q3WorkQueue::wake()
{
    m_jobGiven.notify_one();
}

void Q3WorkQueue::waitForAll()
{
    std::unique_lock lock(m_lock);
    // Jobs given later aren't waited for: with 5 given and 3 done, the wait ends once m_done
    // reaches 5. A job must not call this on its own queue, as it would wait for its own end.
    const uint64_t target = m_given;
    ++m_waiters;
    while (m_done < target) {
        if (!m_running && !m_jobs.empty())
            runFront(lock);
        else
            m_jobDone.wait(lock);
    }
    --m_waiters;
}

void Q3WorkQueue::run()
{
    SetThreadName(m_name);
    std::unique_lock lock(m_lock);
    for (;;) {
        // A wake that comes while a waiter runs a job finds m_running set and is lost, which is
        // why runFront notifies again when jobs remain.
        m_jobGiven.wait(lock, [&] { return !m_running && (m_stopping || !m_jobs.empty()); });
        if (m_jobs.empty())
            return;
        runFront(lock);
    }
}

void Q3WorkQueue::runFront(std::unique_lock<std::mutex> &lock)
{
    std::function<void(bool)> job = std::move(m_jobs.front());
    m_jobs.pop_front();
    m_running = true;
    const bool awaited = m_waiters > 0;
    lock.unlock();
    job(awaited);
    lock.lock();
    m_running = false;
    ++m_done;
    m_jobDone.notify_all();
    // Jobs given while this one ran wait for the queue's thread.
    if (!m_jobs.empty())
        m_jobGiven.notify_one();
}

QString Q3WorkQueueName(const QString &notebookName)
{
    QString ascii;
    // "Café 1" becomes "q3db.Caf 1": the space is kept, the accented letter dropped.
    for (const QChar character : notebookName)
        if (character.unicode() >= 0x20 && character.unicode() < 0x7F)
            ascii += character;
    if (ascii.isEmpty()) {
        BW_ASSERT_FAILED("Can't create queue name from notebook name");
        return QStringLiteral("q3db.unknown");
    }
    return QStringLiteral("q3db.") + ascii;
}
