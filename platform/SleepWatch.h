#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QDBusConnection;
class QDBusUnixFileDescriptor;

namespace platform {

// Tells when the computer is about to sleep. The system's login manager
// (logind) announces it on the system bus with PrepareForSleep(true) and
// waking with PrepareForSleep(false); while the watch holds a delay lock,
// sleep waits until the program has done what it must (willSleep returns).
// Without that bus nothing is ever told. Main thread only.
class SleepWatch : public QObject
{
    Q_OBJECT

public:
    explicit SleepWatch(QObject *parent = nullptr);
    ~SleepWatch() override;
    SleepWatch(const SleepWatch &) = delete;
    SleepWatch &operator=(const SleepWatch &) = delete;

    // Starts listening on the system bus; false with the reason when it can't.
    bool watchSystemBus(QString *reason = nullptr);
    // The same on the bus given.
    bool watch(const QDBusConnection &bus, QString *reason = nullptr);
    bool watching() const { return m_bus != nullptr; }
    // Whether a delay lock is held, so that sleep waits for willSleep.
    bool holdsDelayLock() const;

public Q_SLOTS:
    // What the login manager announces: true before sleep, false after waking.
    void prepareForSleep(bool start);

Q_SIGNALS:
    // The computer is about to sleep: sleep goes on once the handlers return.
    void willSleep();

private:
    void takeDelayLock();

    std::unique_ptr<QDBusConnection> m_bus;
    std::unique_ptr<QDBusUnixFileDescriptor> m_delayLock;
};

} // namespace platform
