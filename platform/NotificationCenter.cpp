#include "NotificationCenter.h"

#include "SystemLog.h"
#include "ThreadIdentity.h"

#include <QCoreApplication>
#include <QThread>

#include <map>
#include <mutex>
#include <vector>

namespace platform {

class NotificationCenter::Registry
{
public:
    void add(const void *observer, const QString &name, const void *sender, NotificationHandler handler)
    {
        std::lock_guard lock(m_mutex);
        m_registrations.emplace(m_nextId++,
                                Registration{observer, name, sender,
                                             std::make_shared<const NotificationHandler>(std::move(handler))});
    }

    template <typename Predicate>
    void removeIf(Predicate matches)
    {
        std::lock_guard lock(m_mutex);
        std::erase_if(m_registrations, [&](const auto &entry) { return matches(entry.second); });
    }

    void deliver(const Notification &notification)
    {
        // Handlers run outside the lock: they may post, add or remove observers.
        for (const auto &[id, handler] : targets(notification)) {
            if (isRegistered(id))
                (*handler)(notification);
        }
    }

private:
    struct Registration {
        const void *observer;
        QString name;
        const void *sender;
        std::shared_ptr<const NotificationHandler> handler;
    };

    std::vector<std::pair<uint64_t, std::shared_ptr<const NotificationHandler>>>
    targets(const Notification &notification)
    {
        std::lock_guard lock(m_mutex);
        std::vector<std::pair<uint64_t, std::shared_ptr<const NotificationHandler>>> found;
        for (const auto &[id, registration] : m_registrations) {
            if (registration.name == notification.name &&
                (!registration.sender || registration.sender == notification.object))
                found.emplace_back(id, registration.handler);
        }
        return found;
    }

    bool isRegistered(uint64_t id)
    {
        std::lock_guard lock(m_mutex);
        return m_registrations.count(id) != 0;
    }

    std::mutex m_mutex;
    std::map<uint64_t, Registration> m_registrations;  // ordered by id: the order of adding
    uint64_t m_nextId = 1;
};

NotificationCenter::NotificationCenter()
    : m_registry(std::make_shared<Registry>()), m_waiting(std::make_shared<std::set<std::pair<QString, void *>>>())
{
}

NotificationCenter::~NotificationCenter() = default;

NotificationCenter &NotificationCenter::defaultCenter()
{
    static NotificationCenter *const center = new NotificationCenter;
    return *center;
}

void NotificationCenter::addObserver(const void *observer, const QString &name, const void *sender,
                                     NotificationHandler handler)
{
    m_registry->add(observer, name, sender, std::move(handler));
}

void NotificationCenter::removeObserver(const void *observer)
{
    m_registry->removeIf([&](const auto &registration) { return registration.observer == observer; });
}

void NotificationCenter::removeObserver(const void *observer, const QString &name, const void *sender)
{
    m_registry->removeIf([&](const auto &registration) {
        return registration.observer == observer && registration.name == name &&
               (!sender || registration.sender == sender);
    });
}

void NotificationCenter::postNotification(const QString &name, void *object, const QVariantMap &userInfo)
{
    Notification notification{name, object, userInfo};
    QCoreApplication *application = QCoreApplication::instance();
    const bool onMainThread =
        application ? QThread::currentThread() == application->thread() : IsMainThread();
    if (onMainThread) {
        m_registry->deliver(notification);
        return;
    }
    if (!application) {
        WriteToSystemLog(QStringLiteral("Notification %1 posted off the main thread without an "
                                        "event loop; dropped").arg(name));
        return;
    }
    // A centre destroyed before the main thread gets to it delivers nothing.
    std::weak_ptr<Registry> registry = m_registry;
    QMetaObject::invokeMethod(
        application,
        [registry, notification = std::move(notification)] {
            if (const std::shared_ptr<Registry> alive = registry.lock())
                alive->deliver(notification);
        },
        Qt::QueuedConnection);
}

void NotificationCenter::enqueueNotification(const QString &name, void *object, const QVariantMap &userInfo)
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application) {
        postNotification(name, object, userInfo);
        return;
    }
    if (!m_waiting->insert({name, object}).second)
        return;
    std::weak_ptr<Registry> registry = m_registry;
    std::weak_ptr<std::set<std::pair<QString, void *>>> waiting = m_waiting;
    QMetaObject::invokeMethod(
        application,
        [registry, waiting, notification = Notification{name, object, userInfo}] {
            if (const auto pending = waiting.lock())
                pending->erase({notification.name, notification.object});
            if (const std::shared_ptr<Registry> alive = registry.lock())
                alive->deliver(notification);
        },
        Qt::QueuedConnection);
}

} // namespace platform
