#include "BWPopoverBaseVC.h"
#include "LogCapture.h"
#include "NotificationCenter.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Dependent : BWPopoverDependent {
    void popoverWillClose() override
    {
        ++closes;
        closeEventSeen = BWPopoverBaseVC::lastCloseEvent();
    }
    int closes = 0;
    std::optional<BWPopoverCloseEvent> closeEventSeen;
};

// A popover shown for a controller.
std::unique_ptr<QWidget> ShowPopover(BWPopoverBaseVC &controller)
{
    auto popover = std::make_unique<QWidget>(nullptr, Qt::Popup);
    popover->setGeometry(100, 100, 120, 80);
    controller.setPopover(popover.get());
    popover->show();
    return popover;
}

// How many times the close notification is posted while it lives.
struct PostCounter {
    PostCounter()
    {
        platform::NotificationCenter::defaultCenter().addObserver(
            this, QLatin1String(kClosePopoversNotification), nullptr,
            [this](const platform::Notification &) { ++posts; });
    }
    ~PostCounter() { platform::NotificationCenter::defaultCenter().removeObserver(this); }
    int posts = 0;
};

} // namespace

TEST(BWPopoverBaseVC, ClosingEveryPopoverBalancesTheCount)
{
    ASSERT_FALSE(BWPopoverBaseVC::arePopoversRegistered());
    PostCounter counter;
    BWPopoverBaseVC::closePopovers();
    EXPECT_EQ(counter.posts, 0);

    Dependent firstDependent;
    Dependent secondDependent;
    BWPopoverBaseVC first;
    BWPopoverBaseVC second;
    first.setDependent(&firstDependent);
    second.setDependent(&secondDependent);
    const std::unique_ptr<QWidget> firstPopover = ShowPopover(first);
    const std::unique_ptr<QWidget> secondPopover = ShowPopover(second);
    EXPECT_TRUE(BWPopoverBaseVC::arePopoversRegistered());

    BWPopoverBaseVC::closePopovers();
    EXPECT_EQ(counter.posts, 1);
    EXPECT_FALSE(firstPopover->isVisible());
    EXPECT_FALSE(secondPopover->isVisible());
    EXPECT_EQ(firstDependent.closes, 1);
    EXPECT_EQ(secondDependent.closes, 1);
    EXPECT_EQ(first.popover(), nullptr);
    EXPECT_EQ(second.popover(), nullptr);
    EXPECT_FALSE(BWPopoverBaseVC::arePopoversRegistered());
    BWPopoverBaseVC::closePopovers();
    EXPECT_EQ(counter.posts, 1);

    // A controller that shows a popover again closes once more than it was counted.
    LogCapture log;
    const std::unique_ptr<QWidget> again = ShowPopover(first);
    again->close();
    EXPECT_TRUE(log.records().filter(QStringLiteral("Too many popover closes")).size() == 1);
    EXPECT_FALSE(BWPopoverBaseVC::arePopoversRegistered());
    EXPECT_EQ(firstDependent.closes, 2);
}

TEST(BWPopoverBaseVC, RemembersTheClickThatClosedItUntilTheClickIsHandled)
{
    Dependent dependent;
    BWPopoverBaseVC controller;
    controller.setDependent(&dependent);
    const std::unique_ptr<QWidget> popover = ShowPopover(controller);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popover.get()));

    // A click outside the popover closes it.
    QTest::mousePress(popover.get(), Qt::LeftButton, {}, QPoint(-30, -30));
    EXPECT_FALSE(popover->isVisible());
    ASSERT_TRUE(dependent.closeEventSeen.has_value());
    EXPECT_EQ(dependent.closeEventSeen->type, QEvent::MouseButtonPress);
    // Still the last close event while the click is being handled...
    ASSERT_TRUE(BWPopoverBaseVC::lastCloseEvent().has_value());
    EXPECT_EQ(BWPopoverBaseVC::lastCloseEvent()->timestamp, dependent.closeEventSeen->timestamp);
    // ...and none once the event loop has moved on.
    QApplication::processEvents();
    EXPECT_FALSE(BWPopoverBaseVC::lastCloseEvent().has_value());
    QTest::mouseRelease(popover.get(), Qt::LeftButton, {}, QPoint(-30, -30));

    // Closed by the program, with no input at hand, there is no close event.
    BWPopoverBaseVC other;
    const std::unique_ptr<QWidget> otherPopover = ShowPopover(other);
    other.closePopover();
    EXPECT_FALSE(BWPopoverBaseVC::lastCloseEvent().has_value());
    EXPECT_FALSE(BWPopoverBaseVC::arePopoversRegistered());
}
