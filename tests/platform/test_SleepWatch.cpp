#include "SleepWatch.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <vector>

// The sleep watch against a login manager of the test's own on a private
// bus: the delay lock it takes, the signal it hears, the lock it lets go.

namespace {

const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kInterface = QStringLiteral("org.freedesktop.login1.Manager");

// Hands out delay locks as the login manager does: the write end of a pipe,
// released when every copy of it is closed.
class FakeLoginManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    ~FakeLoginManager() override
    {
        for (const int reader : readers)
            close(reader);
    }

    // Whether the lock handed out last is still held by someone.
    bool lastLockHeld() const
    {
        std::lock_guard lock(mutex);
        pollfd reader{readers.back(), POLLIN, 0};
        return poll(&reader, 1, 0) == 0;
    }
    size_t locksGiven() const
    {
        std::lock_guard lock(mutex);
        return readers.size();
    }

public Q_SLOTS:
    QDBusUnixFileDescriptor Inhibit(const QString &what, const QString &, const QString &, const QString &mode)
    {
        int ends[2];
        if (what != QStringLiteral("sleep") || mode != QStringLiteral("delay") || pipe(ends) != 0)
            return {};
        std::lock_guard lock(mutex);
        readers.push_back(ends[0]);
        const QDBusUnixFileDescriptor given(ends[1]);  // a copy of the write end
        close(ends[1]);
        return given;
    }

private:
    mutable std::mutex mutex;
    std::vector<int> readers;
};

class SleepWatchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                     QStringLiteral("--print-address=1")});
        if (!daemon.waitForStarted() || !daemon.waitForReadyRead(10'000))
            GTEST_SKIP() << "dbus-daemon can't be started";
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        // The login manager answers on a thread of its own while the watch
        // waits for it on the main thread.
        serverThread.start();
        manager.moveToThread(&serverThread);
        QDBusConnection server = QDBusConnection::connectToBus(address, QStringLiteral("login"));
        ASSERT_TRUE(server.isConnected());
        ASSERT_TRUE(server.registerObject(kPath, &manager, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(server.registerService(QStringLiteral("org.freedesktop.login1")));
    }
    void TearDown() override
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("login"));
        QDBusConnection::disconnectFromBus(QStringLiteral("watch"));
        serverThread.quit();
        serverThread.wait();
        daemon.kill();
        daemon.waitForFinished();
    }

    void announce(bool start)
    {
        QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("PrepareForSleep"));
        signal << start;
        ASSERT_TRUE(QDBusConnection(QStringLiteral("login")).send(signal));
    }

    QProcess daemon;
    QString address;
    QThread serverThread;
    FakeLoginManager manager;
};

} // namespace

TEST_F(SleepWatchTest, SleepIsHeardAndWaitsUntilTheWatchHasSaved)
{
    platform::SleepWatch watch;
    std::atomic<int> told = 0;
    bool lockHeldWhileTold = false;
    QObject::connect(&watch, &platform::SleepWatch::willSleep, [&] {
        lockHeldWhileTold = manager.lastLockHeld();
        ++told;
    });
    ASSERT_TRUE(watch.watch(QDBusConnection::connectToBus(address, QStringLiteral("watch"))));
    ASSERT_EQ(manager.locksGiven(), 1u);
    EXPECT_TRUE(watch.holdsDelayLock());
    EXPECT_TRUE(manager.lastLockHeld());

    announce(true);
    const QDeadlineTimer deadline(10'000);
    while (told == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_EQ(told, 1);
    EXPECT_TRUE(lockHeldWhileTold);
    // The bus may still hold its own copy of the lock for a moment after
    // handing it over: the lock goes once every copy is closed.
    while (manager.lastLockHeld() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_FALSE(manager.lastLockHeld());

    // Awake again, the next sleep waits for the watch too.
    announce(false);
    while (manager.locksGiven() < 2 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(manager.locksGiven(), 2u);
    EXPECT_TRUE(manager.lastLockHeld());
    EXPECT_EQ(told, 1);
}

// Without a bus nothing is watched, and the reason is told.
TEST(SleepWatch, WithoutABusNothingIsWatched)
{
    platform::SleepWatch watch;
    QString reason;
    EXPECT_FALSE(watch.watch(QDBusConnection(QStringLiteral("no such connection")), &reason));
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_FALSE(watch.watching());
    EXPECT_FALSE(watch.holdsDelayLock());
}

#include "test_SleepWatch.moc"
