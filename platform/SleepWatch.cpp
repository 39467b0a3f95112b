/*
 * Subscribes to logind's PrepareForSleep signal over D-Bus and keeps a file descriptor as the
 * delay lock. A successful watch connects the signal, stores the bus and then asks for the first
 * lock. From then on prepareForSleep drives a cycle: true emits willSleep and then drops the
 * descriptor, false asks for a new one.
 */
#include "SleepWatch.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>

namespace platform {

namespace {

const QString kLoginService = QStringLiteral("org.freedesktop.login1");
const QString kLoginPath = QStringLiteral("/org/freedesktop/login1");
const QString kLoginManager = QStringLiteral("org.freedesktop.login1.Manager");

} // namespace

// The descriptor object exists from the start, so other methods dereference it without a null
// check; an invalid descriptor means that no lock is held.
SleepWatch::SleepWatch(QObject *parent)
    : QObject(parent), m_delayLock(std::make_unique<QDBusUnixFileDescriptor>())
{
}

SleepWatch::~SleepWatch()
{
    if (m_bus)
        m_bus->disconnect(kLoginService, kLoginPath, kLoginManager, QStringLiteral("PrepareForSleep"), this,
                          SLOT(prepareForSleep(bool)));
}

bool SleepWatch::watchSystemBus(QString *reason)
{
    return watch(QDBusConnection::systemBus(), reason);
}

bool SleepWatch::holdsDelayLock() const
{
    return m_delayLock->isValid();
}

bool SleepWatch::watch(const QDBusConnection &bus, QString *reason)
{
    const auto fail = [reason](const QString &why) {
        if (reason)
            *reason = why;
        return false;
    };
    if (m_bus)
        return true;
    if (!bus.isConnected())
        return fail(QStringLiteral("the bus is not connected"));
    QDBusConnection connection = bus;
    if (!connection.connect(kLoginService, kLoginPath, kLoginManager, QStringLiteral("PrepareForSleep"), this,
                            SLOT(prepareForSleep(bool))))
        return fail(QStringLiteral("the login manager's sleep signal can't be received: %1")
                        .arg(connection.lastError().message()));
    // Stored only after the signal is connected: a failed watch leaves m_bus null and can be tried
    // again. It must precede takeDelayLock, which does nothing without a bus.
    m_bus = std::make_unique<QDBusConnection>(connection);
    takeDelayLock();
    return true;
}

void SleepWatch::prepareForSleep(bool start)
{
    if (!start) {
        // Awake again: the next sleep waits for us too.
        takeDelayLock();
        return;
    }
    // Directly connected handlers finish inside this emit, before the lock goes; a queued handler
    // would not hold sleep back.
    Q_EMIT willSleep();
    // Closing the lock lets the computer sleep.
    *m_delayLock = QDBusUnixFileDescriptor();
}

void SleepWatch::takeDelayLock()
{
    if (!m_bus || m_delayLock->isValid())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(kLoginService, kLoginPath, kLoginManager,
                                                      QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep") << QCoreApplication::applicationName()
         << QStringLiteral("Saving the open notebooks") << QStringLiteral("delay");
    // Without a lock the signal still comes; sleep just doesn't wait for us.
    const QDBusReply<QDBusUnixFileDescriptor> reply = m_bus->call(call);
    if (reply.isValid())
        *m_delayLock = reply.value();
}

} // namespace platform
