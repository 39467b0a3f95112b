/*
 * Exercises a notification centre that matches posts to registrations by name and, where one is
 * given, by sender. Handlers append to local lists or set local variables, which the tests then
 * compare with what should have been delivered. Posts from the main thread are delivered before
 * postNotification returns; posts from another thread wait for the main thread's event loop, so
 * those tests join the poster first and then process events.
 */
#include "NotificationCenter.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

using platform::Notification;
using platform::NotificationCenter;

namespace {

const QString kName = QStringLiteral("lmb.selectionChange");
const QString kOtherName = QStringLiteral("lmb.redraw");

// Runs the main thread's event loop until the condition holds (or a generous
// limit passes, so that a lost notification fails instead of hanging).
template <typename Condition>
bool ProcessEventsUntil(Condition condition)
{
    // Ten seconds; each pass below handles events for at most 50 ms before the condition is looked
    // at again.
    const QDeadlineTimer limit(10000);
    while (!condition() && !limit.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Asked once more, so a condition met during the last pass before the limit still counts.
    return condition();
}

} // namespace

TEST(NotificationCenter, DeliversByNameAndSender)
{
    // Only the addresses of these two matter, as sender identities; their values are never read.
    int first = 0;
    int second = 0;
    struct Case {
        const char *what;
        QString name;
        void *object;
        QStringList expected;
    };
    const Case cases[] = {
        {"from the watched sender", kName, &first, {"any", "first", "any, added last"}},
        {"from another sender", kName, &second, {"any", "any, added last"}},
        {"without a sender", kName, nullptr, {"any", "any, added last"}},
        {"of another name", kOtherName, &first, {}},
    };
    for (const Case &c : cases) {
        // A new centre for each case, so no registration carries over to the next.
        NotificationCenter center;
        QStringList heard;
        const int anyObserver = 0;
        const int firstObserver = 0;
        center.addObserver(&anyObserver, kName, nullptr, [&](const Notification &) { heard << "any"; });
        center.addObserver(&firstObserver, kName, &first, [&](const Notification &) { heard << "first"; });
        // The same observer and name as the first registration: both are kept, and handlers run in
        // the order they were added, hence "any", "first", "any, added last" for the watched
        // sender.
        center.addObserver(&anyObserver, kName, nullptr, [&](const Notification &) { heard << "any, added last"; });
        center.postNotification(c.name, c.object);
        EXPECT_EQ(heard, c.expected) << c.what;
    }
}

TEST(NotificationCenter, HandsTheNotificationToTheHandler)
{
    NotificationCenter center;
    int document = 0;
    Notification received;
    // The handler copies the notification, so its fields can be checked after the post has
    // returned.
    center.addObserver(this, kName, nullptr, [&](const Notification &n) { received = n; });
    center.postNotification(kName, &document, {{QStringLiteral("domain"), 9}});
    EXPECT_EQ(received.name, kName);
    EXPECT_EQ(received.object, &document);
    EXPECT_EQ(received.userInfo.value(QStringLiteral("domain")).toInt(), 9);
}

TEST(NotificationCenter, RemovesRegistrations)
{
    int sender = 0;
    int otherSender = 0;
    struct Case {
        const char *what;
        // Gets the centre and the observer's address; the cases differ only in how narrow the
        // removal is.
        std::function<void(NotificationCenter &, const void *)> remove;
        QStringList expected;
    };
    // The expected lists follow the order of the posts below. Removing kName for any sender drops
    // both "sender" and "other sender" and leaves "other name"; naming the sender as well drops
    // "sender" alone.
    const Case cases[] = {
        {"every registration", [](NotificationCenter &c, const void *o) { c.removeObserver(o); }, {}},
        {"one name, any sender",
         [](NotificationCenter &c, const void *o) { c.removeObserver(o, kName); }, {"other name"}},
        {"one name and sender",
         [&](NotificationCenter &c, const void *o) { c.removeObserver(o, kName, &sender); },
         {"other sender", "other name"}},
    };
    for (const Case &c : cases) {
        NotificationCenter center;
        QStringList heard;
        const int observer = 0;
        const int bystander = 0;
        center.addObserver(&observer, kName, &sender, [&](const Notification &) { heard << "sender"; });
        center.addObserver(&observer, kName, &otherSender, [&](const Notification &) { heard << "other sender"; });
        center.addObserver(&observer, kOtherName, nullptr, [&](const Notification &) { heard << "other name"; });
        // Shares the name but not the observer address that is removed.
        center.addObserver(&bystander, kName, nullptr, [&](const Notification &) { heard << "bystander"; });
        c.remove(center, &observer);
        heard.clear();
        center.postNotification(kName, &sender);
        center.postNotification(kName, &otherSender);
        center.postNotification(kOtherName);
        // The bystander hears both kName posts; its entries are taken out so that the expected
        // lists name only the observer's own registrations.
        heard.removeAll(QStringLiteral("bystander"));
        EXPECT_EQ(heard, c.expected) << c.what;
    }
}

TEST(NotificationCenter, HandlersMayChangeTheRegistrationsWhileItDelivers)
{
    NotificationCenter center;
    QStringList heard;
    const int first = 0;
    const int second = 0;
    const int late = 0;
    center.addObserver(&first, kName, nullptr, [&](const Notification &) {
        heard << "first";
        center.removeObserver(&second);  // removed before its turn: not called
        // Added during a delivery, so it takes part only from the next post on. The handler
        // captures by reference, so the centre, the list and the observers have to outlive its
        // registration.
        center.addObserver(&late, kName, nullptr, [&](const Notification &) { heard << "late"; });
    });
    center.addObserver(&second, kName, nullptr, [&](const Notification &) { heard << "second"; });
    center.postNotification(kName);
    EXPECT_EQ(heard, QStringList{"first"});
    // Without this the second post would run the first handler again, which would add "first" to
    // the list and register another "late".
    center.removeObserver(&first);
    center.postNotification(kName);
    // The list isn't cleared between the posts: "first" is from the first one, "late" from the
    // second.
    EXPECT_EQ(heard, (QStringList{"first", "late"}));
}

TEST(NotificationCenter, PostsFromOtherThreadsReachTheMainThread)
{
    NotificationCenter center;
    int sender = 0;
    QThread *deliveredOn = nullptr;
    int deliveries = 0;
    center.addObserver(this, kName, &sender, [&](const Notification &n) {
        deliveredOn = QThread::currentThread();
        // Adds the posted count instead of one, so user info lost between the threads would leave
        // the sum at 0 and the wait would time out.
        deliveries += n.userInfo.value(QStringLiteral("count")).toInt();
    });
    std::thread poster([&] { center.postNotification(kName, &sender, {{QStringLiteral("count"), 1}}); });
    // Once the poster has ended, its post has returned, so a sum still at 0 shows that nothing was
    // delivered on the way. The join also lets the main thread read these plain variables without
    // a lock.
    poster.join();
    EXPECT_EQ(deliveries, 0) << "delivered on the posting thread";
    ASSERT_TRUE(ProcessEventsUntil([&] { return deliveries > 0; }));
    // Exactly one delivery: a duplicate handled by then would make it 2.
    EXPECT_EQ(deliveries, 1);
    EXPECT_EQ(deliveredOn, QCoreApplication::instance()->thread());
}

TEST(NotificationCenter, ACentreGoneBeforeTheMainThreadRunsDeliversNothing)
{
    bool heard = false;
    // On the heap, so that it can be destroyed while its notification is still waiting.
    auto center = std::make_unique<NotificationCenter>();
    center->addObserver(this, kName, nullptr, [&](const Notification &) { heard = true; });
    std::thread poster([&] { center->postNotification(kName); });
    poster.join();
    // After the post but before any events are processed: the queued delivery now has no centre to
    // go to and must be dropped without touching the old one.
    center.reset();
    // A notification posted after it, to a live centre, shows that the queue ran.
    NotificationCenter live;
    bool marker = false;
    live.addObserver(this, kName, nullptr, [&](const Notification &) { marker = true; });
    std::thread second([&] { live.postNotification(kName); });
    second.join();
    ASSERT_TRUE(ProcessEventsUntil([&] { return marker; }));
    EXPECT_FALSE(heard);
}
