/*
 * Carries SIGTERM from the signal handler to the main thread by way of a pipe. A detached thread
 * blocks on the read end, queues the request through the relay object, then waits on a condition
 * variable for taken(). If that does not come in time, it restores the default action and sends
 * the signal again. The request is used without a lock because it belongs to the main thread; the
 * flag and the grace time are shared under g_mutex.
 */
#include "Controllers/NBAppController_TerminateWatch.h"

#include "bwLog.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {

// The handler writes one byte into the pipe, the watching thread reads it.
int g_signalPipe[2] = {-1, -1};

// Main thread: what a signal asks for, called through the relay living there.
std::function<void()> g_request;
QObject *g_relay = nullptr;

std::mutex g_mutex;
std::condition_variable g_takenChanged;
bool g_taken = false;                                   // under g_mutex
std::chrono::milliseconds g_grace{0};                   // under g_mutex

void TerminateSignalHandler(int)
{
    const int saved = errno;
    const char byte = 't';
    // A handler may only call async-signal-safe functions, and write is one. It can change errno,
    // which the interrupted code may be about to read, hence the saving.
    [[maybe_unused]] const ssize_t written = write(g_signalPipe[1], &byte, 1);
    errno = saved;
}

} // namespace

bool NBTerminateWatch::start(std::function<void()> request, int graceMilliseconds)
{
    g_request = std::move(request);
    {
        const std::lock_guard lock(g_mutex);
        g_taken = false;
        g_grace = std::chrono::milliseconds(graceMilliseconds);
    }
    // A second start only replaces the request, flag and grace time.
    if (g_signalPipe[0] >= 0)
        return true;
    if (pipe2(g_signalPipe, O_CLOEXEC) != 0) {
        LogString("Can't catch the terminate signal: %s", strerror(errno));
        return false;
    }
    g_relay = new QObject;
    g_relay->moveToThread(QCoreApplication::instance()->thread());
    std::thread(&NBTerminateWatch::watch).detach();
    struct sigaction action = {};
    action.sa_handler = TerminateSignalHandler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // Installed after the pipe is open, because the handler writes to it.
    sigaction(SIGTERM, &action, nullptr);
    // A signal that came before is delivered now.
    sigset_t terminate;
    sigemptyset(&terminate);
    sigaddset(&terminate, SIGTERM);
    pthread_sigmask(SIG_UNBLOCK, &terminate, nullptr);
    return true;
}

void NBTerminateWatch::stop()
{
    g_request = nullptr;
}

void NBTerminateWatch::taken()
{
    const std::lock_guard lock(g_mutex);
    g_taken = true;
    g_takenChanged.notify_all();
}

void NBTerminateWatch::watch()
{
    for (;;) {
        char byte = 0;
        const ssize_t read = ::read(g_signalPipe[0], &byte, 1);
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0)
            return;
        QMetaObject::invokeMethod(
            g_relay,
            [] {
                if (g_request)
                    g_request();
            },
            Qt::QueuedConnection);
        std::unique_lock lock(g_mutex);
        // The predicate also covers a taken() that came before the wait began, and spurious
        // wakeups.
        if (!g_takenChanged.wait_for(lock, g_grace, [] { return g_taken; })) {
            signal(SIGTERM, SIG_DFL);
            kill(getpid(), SIGTERM);
        }
    }
}
