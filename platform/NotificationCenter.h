#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <set>
#include <utility>

namespace platform {

// One posted notification: its name, the object that sent it (or none) and the
// details it carries.
struct Notification {
    QString name;
    void *object = nullptr;
    QVariantMap userInfo;
};

using NotificationHandler = std::function<void(const Notification &)>;

// Named notifications between parts of the program that do not know each other.
// Observers register a handler for a name, from one sender or from any; handlers
// always run on the main thread: a notification posted there is delivered before
// postNotification returns, one posted on another thread is handed to the main
// thread's event loop. An observer removed before its handler's turn is not
// called, even in the middle of a delivery.
class NotificationCenter
{
public:
    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter &) = delete;
    NotificationCenter &operator=(const NotificationCenter &) = delete;

    // The process-wide centre; never destroyed.
    static NotificationCenter &defaultCenter();

    // Calls the handler for every notification of the name whose object is the
    // sender, or for every one of the name when the sender is null. The observer
    // is only the key by which the registration is removed again. Handlers run in
    // the order in which they were added.
    void addObserver(const void *observer, const QString &name, const void *sender,
                     NotificationHandler handler);

    // Removes every registration of the observer.
    void removeObserver(const void *observer);
    // Removes the observer's registrations for the name: those for the sender, or
    // all of them when the sender is null.
    void removeObserver(const void *observer, const QString &name, const void *sender = nullptr);

    // Delivers the notification to its observers on the main thread. Posted on
    // another thread, the object must stay alive until the main thread has run;
    // without an application object there is no event loop to hand it to, and
    // the notification is dropped with a record in the system log.
    void postNotification(const QString &name, void *object = nullptr,
                          const QVariantMap &userInfo = QVariantMap());
    // Posts the notification once the main thread's event loop is idle; a
    // notification of the same name and sender still waiting is not queued
    // again (the first one's details stand). Main thread only; without an
    // application object it is posted at once.
    void enqueueNotification(const QString &name, void *object = nullptr,
                             const QVariantMap &userInfo = QVariantMap());

private:
    class Registry;
    std::shared_ptr<Registry> m_registry;
    std::shared_ptr<std::set<std::pair<QString, void *>>> m_waiting;
};

// The default centre, where the application's notices are posted and observed.
inline NotificationCenter &Center()
{
    return NotificationCenter::defaultCenter();
}

} // namespace platform
