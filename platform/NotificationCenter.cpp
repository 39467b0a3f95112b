/*
 * Keeps registrations in a table guarded by a mutex and calls their handlers for posted
 * notifications. A post on the main thread delivers directly; one from another thread, and one
 * that is enqueued, travels as a lambda queued on the application object. These lambdas hold weak
 * references to the registry and the waiting set, so they do nothing once the centre is gone. Each
 * delivery copies the matching handlers under the lock and calls them after releasing it.
 */
#include "NotificationCenter.h"

#include "SystemLog.h"
#include "ThreadIdentity.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>
#include <vector>

namespace platform {

// Registrations are indexed by name and sender, and by observer: a notebook
// holds an observer per file reference, so neither posting nor removing may
// look at every registration there is.
class NotificationCenter::Registry
{
public:
    void add(const void *observer, const QString &name, const void *sender, NotificationHandler handler)
    {
        std::lock_guard lock(m_mutex);
        // Each call makes a registration of its own: an observer added twice for the same name and
        // sender is called twice.
        const uint64_t id = m_nextId++;
        m_registrations.emplace(id, Registration{observer, name, sender,
                                                 std::make_shared<const NotificationHandler>(std::move(handler))});
        // Ids ascend: each goes at the end, without a walk of the set.
        std::set<uint64_t> &ids = m_byKey[Key{name, sender}];
        ids.insert(ids.end(), id);
        m_byObserver[observer].push_back(id);
    }

    // Removes those of the observer's registrations that the predicate accepts, from all three
    // indexes under one lock. Only this observer's ids are walked, and a key or observer left
    // without ids is erased, so the maps don't fill up with past names and observers. The
    // predicate runs while the lock is held and must not call back into the registry.
    template <typename Predicate>
    void removeIf(const void *observer, Predicate matches)
    {
        std::lock_guard lock(m_mutex);
        const auto ids = m_byObserver.find(observer);
        if (ids == m_byObserver.end())
            return;
        std::erase_if(ids->second, [&](uint64_t id) {
            // Every id in an observer's list also stands in the other two indexes, so the results
            // of these lookups are used without a test. Code that adds or removes must keep the
            // three in step.
            const auto registration = m_registrations.find(id);
            if (!matches(registration->second))
                return false;
            // Looked up before the registration is erased, because the registration's own name and
            // sender make up the key.
            const auto key = m_byKey.find(Key{registration->second.name, registration->second.sender});
            key->second.erase(id);
            if (key->second.empty())
                m_byKey.erase(key);
            m_registrations.erase(registration);
            return true;
        });
        if (ids->second.empty())
            m_byObserver.erase(ids);
    }

    void deliver(const Notification &notification)
    {
        // Handlers run outside the lock: they may post, add or remove observers.
        for (const auto &[id, handler] : targets(notification)) {
            // Checked again for each handler, since an earlier one may have removed it after the
            // list was made. An observer added during the delivery is not in the list and first
            // hears the next notification.
            if (isRegistered(id))
                (*handler)(notification);
        }
    }

private:
    struct Registration {
        const void *observer;
        QString name;
        const void *sender;
        // Shared, so that the list made for a delivery keeps a handler alive even when the handler
        // removes its own registration while it runs.
        std::shared_ptr<const NotificationHandler> handler;
    };
    using Key = std::pair<QString, const void *>;
    using Targets = std::vector<std::pair<uint64_t, std::shared_ptr<const NotificationHandler>>>;

    // Those for any sender and those for this one, in the order of adding.
    Targets targets(const Notification &notification)
    {
        std::lock_guard lock(m_mutex);
        std::vector<uint64_t> ids;
        const auto collect = [&](const void *sender) {
            if (const auto found = m_byKey.find(Key{notification.name, sender}); found != m_byKey.end())
                ids.insert(ids.end(), found->second.begin(), found->second.end());
        };
        collect(nullptr);
        // Without an object the any-sender key has just been collected; collecting it again would
        // call each handler twice.
        if (notification.object) {
            // Kept as a count and not as an iterator, which the next insertion could invalidate.
            const auto fromAny = ids.size();
            collect(notification.object);
            // Both runs ascend, so merging them restores the order of adding. Ids 1 and 4 for any
            // sender and 2 for this one are collected as 1, 4, 2 and merge into 1, 2, 4.
            std::inplace_merge(ids.begin(), ids.begin() + std::ptrdiff_t(fromAny), ids.end());
        }
        Targets found;
        found.reserve(ids.size());
        for (const uint64_t id : ids)
            found.emplace_back(id, m_registrations.at(id).handler);
        return found;
    }

    bool isRegistered(uint64_t id)
    {
        std::lock_guard lock(m_mutex);
        return m_registrations.count(id) != 0;
    }

    // Guards the three indexes and the id counter.
    std::mutex m_mutex;
    // Holds the registrations themselves; the two indexes below hold only their ids.
    std::unordered_map<uint64_t, Registration> m_registrations;
    std::map<Key, std::set<uint64_t>> m_byKey;  // ids ascend: the order of adding
    std::unordered_map<const void *, std::vector<uint64_t>> m_byObserver;
    // An id is not given out again after removal, so a delivery in progress can't take a newer
    // registration for one that was removed.
    uint64_t m_nextId = 1;
};

NotificationCenter::NotificationCenter()
    : m_registry(std::make_shared<Registry>()), m_waiting(std::make_shared<std::set<std::pair<QString, void *>>>())
{
}

NotificationCenter::~NotificationCenter() = default;

NotificationCenter &NotificationCenter::defaultCenter()
{
    // Left alive on purpose, so that objects destroyed while the program exits can still remove
    // their observers.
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
    m_registry->removeIf(observer, [](const auto &) { return true; });
}

void NotificationCenter::removeObserver(const void *observer, const QString &name, const void *sender)
{
    m_registry->removeIf(observer, [&](const auto &registration) {
        // A null sender matches registrations made for any particular sender too. A given sender
        // leaves those the observer made with a null sender in place.
        return registration.name == name && (!sender || registration.sender == sender);
    });
}

void NotificationCenter::postNotification(const QString &name, void *object, const QVariantMap &userInfo)
{
    Notification notification{name, object, userInfo};
    QCoreApplication *application = QCoreApplication::instance();
    // Without an application object there is no thread of its own to compare with, so the
    // platform's test decides.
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
    // The set has no lock, which is why enqueuing is for the main thread only; the queued lambda
    // erases from it on that thread too.
    if (!m_waiting->insert({name, object}).second)
        return;
    std::weak_ptr<Registry> registry = m_registry;
    std::weak_ptr<std::set<std::pair<QString, void *>>> waiting = m_waiting;
    QMetaObject::invokeMethod(
        application,
        [registry, waiting, notification = Notification{name, object, userInfo}] {
            // The mark goes before the delivery, so a handler that enqueues the same notification
            // again gets it queued for a later turn instead of ignored.
            if (const auto pending = waiting.lock())
                pending->erase({notification.name, notification.object});
            if (const std::shared_ptr<Registry> alive = registry.lock())
                alive->deliver(notification);
        },
        Qt::QueuedConnection);
}

} // namespace platform
