#pragma once

#include <QDir>
#include <QFile>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// What a reader of a file named from outside must refuse at once: a FIFO that
// no one writes, a link to the zero device, a folder and a sparse file of 2 GB.
// Each has the same name in a folder of its own, so that a reader that goes by
// the name's extension takes each for the kind of file it claims to be.
struct HostileFile {
    const char *what;
    QString path;
};

class HostileFiles
{
public:
    static constexpr off_t kSparseSize = off_t(2) << 30;

    HostileFiles(const QString &folder, const QString &name)
    {
        const auto placed = [&](const char *kind) {
            const QString path = folder + u'/' + QLatin1String(kind);
            QDir().mkpath(path);
            return path + u'/' + name;
        };
        m_fifo = placed("fifo");
        const QString zero = placed("zero");
        const QString directory = placed("directory");
        const QString sparse = placed("sparse");
        m_valid = ::mkfifo(QFile::encodeName(m_fifo).constData(), 0600) == 0
                  && QFile::link(QStringLiteral("/dev/zero"), zero) && QDir().mkpath(directory) && MakeSparse(sparse);
        m_files = {{"a FIFO", m_fifo}, {"a link to the zero device", zero}, {"a folder", directory},
                   {"a sparse file of 2 GB", sparse}};
    }

    bool isValid() const { return m_valid; }
    const std::vector<HostileFile> &files() const { return m_files; }
    const QString &fifo() const { return m_fifo; }

private:
    static bool MakeSparse(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.resize(kSparseSize);
    }

    QString m_fifo;
    std::vector<HostileFile> m_files;
    bool m_valid = false;
};

// Watches a reader of a FIFO while it lives: a reader that waits for a writer
// would wait for ever, so after a long grace the watch opens the FIFO for
// writing and closes it again, which lets the reader go on to the end of the
// file. released() says whether it had to.
class FifoWatch
{
public:
    explicit FifoWatch(const QString &fifo) : m_fifo(QFile::encodeName(fifo))
    {
        m_thread = std::thread([this] { watch(); });
    }
    ~FifoWatch()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    FifoWatch(const FifoWatch &) = delete;
    FifoWatch &operator=(const FifoWatch &) = delete;

    bool released() const
    {
        const std::lock_guard lock(m_mutex);
        return m_released;
    }

private:
    void watch()
    {
        std::unique_lock lock(m_mutex);
        if (m_changed.wait_for(lock, std::chrono::seconds(20), [this] { return m_done; }))
            return;
        // A writer that opens without waiting finds the blocked reader and, by
        // closing, ends its file; until a reader is there, it is refused.
        while (!m_done) {
            const int fd = ::open(m_fifo.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                ::close(fd);
                m_released = true;
            }
            m_changed.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_done; });
        }
    }

    const QByteArray m_fifo;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_done = false;
    bool m_released = false;
    std::thread m_thread;
};
