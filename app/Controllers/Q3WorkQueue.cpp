#include "Controllers/Q3WorkQueue.h"

#include "bwLog.h"
#include "bwThread.h"

Q3WorkQueue::Q3WorkQueue(const QString &name) : m_name(name), m_thread([this] { run(); }) {}

Q3WorkQueue::~Q3WorkQueue()
{
    {
        std::lock_guard lock(m_lock);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void Q3WorkQueue::dispatch(std::function<void()> job)
{
    {
        std::lock_guard lock(m_lock);
        m_jobs.push_back(std::move(job));
        ++m_given;
    }
    m_changed.notify_all();
}

void Q3WorkQueue::waitForAll()
{
    std::unique_lock lock(m_lock);
    const uint64_t target = m_given;
    m_changed.wait(lock, [&] { return m_done >= target; });
}

void Q3WorkQueue::run()
{
    SetThreadName(m_name);
    std::unique_lock lock(m_lock);
    for (;;) {
        m_changed.wait(lock, [&] { return m_stopping || !m_jobs.empty(); });
        if (m_jobs.empty())
            return;
        std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        lock.unlock();
        job();
        lock.lock();
        ++m_done;
        m_changed.notify_all();
    }
}

QString Q3WorkQueueName(const QString &notebookName)
{
    QString ascii;
    for (const QChar character : notebookName)
        if (character.unicode() >= 0x20 && character.unicode() < 0x7F)
            ascii += character;
    if (ascii.isEmpty()) {
        BW_ASSERT_FAILED("Can't create queue name from notebook name");
        return QStringLiteral("q3db.unknown");
    }
    return QStringLiteral("q3db.") + ascii;
}
