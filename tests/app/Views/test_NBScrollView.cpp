/*
 * Scrolls a scroll view by its bars and by wheel events, and compares what its document view hears
 * with what goes out through the notification centre. Begin and end calls frame a run of scroll
 * bar actions, and the end arrives once the idle notices have run; the named notices come at once,
 * and only after they are switched on. The second half puts scroll views into a page container and
 * a floater container, and checks how ruler and scroll view share the space, with and without
 * animation. It also covers the floater's background colour and the release of a ruler from its
 * delegate.
 */
#include "Views/NBContainerViews.h"
#include "Views/NBScrollView.h"
#include "Views/NBScrollViewClient.h"

#include "Controllers/NBPrefController.h"
#include "PageViewFixture.h"

#include "LBRulerView.h"
#include "NotificationCenter.h"
#include "bwQtColor.h"

#include <QApplication>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

namespace {

// A document view that records the runs of scrolling it hears of.
class RecordingDocument : public QWidget, public NBScrollViewClient
{
public:
    // Far larger than the 300 by 200 scroll view of the fixture, so both bars have room to move.
    RecordingDocument() { resize(2000, 2000); }
    void scrollWillBegin(QScrollBar *scroller) override { events.append({QStringLiteral("begin"), scroller}); }
    void scrollDidEnd(QScrollBar *scroller) override { events.append({QStringLiteral("end"), scroller}); }
    QList<std::pair<QString, QScrollBar *>> events;
};

// Counts "harrowfen.hscroll" and "harrowfen.vscroll" while it lives.
class ScrollNotices
{
public:
    ScrollNotices()
    {
        for (const char *name : {"harrowfen.hscroll", "harrowfen.vscroll"}) {
            // The observer is registered under this object's address and its callback captures the
            // same pointer, so the destructor has to remove it before the object goes.
            platform::NotificationCenter::defaultCenter().addObserver(
                this, QLatin1String(name), nullptr,
                [this](const platform::Notification &notice) { names.append(notice.name); });
        }
    }
    ~ScrollNotices() { platform::NotificationCenter::defaultCenter().removeObserver(this); }
    QStringList names;
};

class ScrollViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        document = new RecordingDocument;
        // The scroll view owns the document from here on; the fixture keeps a plain pointer for
        // reading its events.
        scrollView.setWidget(document);
        scrollView.resize(300, 200);
        scrollView.show();
    }
    void wheel(QPoint delta)
    {
        // The pixel delta stays empty and the movement is given as an angle: 120 is one notch of
        // an ordinary wheel, and a negative y scrolls down. The event is sent, not posted, so it
        // has been handled when this returns.
        QWheelEvent event(QPointF(50, 50), scrollView.mapToGlobal(QPointF(50, 50)), QPoint(), delta, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(scrollView.viewport(), &event);
    }
    NBScrollView scrollView;
    RecordingDocument *document = nullptr;
};

} // namespace

TEST_F(ScrollViewTest, ADragOfAScrollBarIsOneRunWithOneBeginAndOneEnd)
{
    QScrollBar *vertical = scrollView.verticalScrollBar();
    // The idle notices don't run between the five steps, so these join into one run: a single
    // begin so far, and no end yet.
    for (int step = 0; step < 5; ++step)
        vertical->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_TRUE(scrollView.scrolling());
    EXPECT_EQ(document->events.size(), 1);
    RunIdleNotices();
    EXPECT_FALSE(scrollView.scrolling());
    using Event = std::pair<QString, QScrollBar *>;
    EXPECT_EQ(document->events, (QList<Event>{{QStringLiteral("begin"), vertical}, {QStringLiteral("end"), vertical}}));
    EXPECT_GT(vertical->value(), 0);

    // A second drag is a second run.
    scrollView.horizontalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    RunIdleNotices();
    EXPECT_EQ(document->events.size(), 4);
    // Events 0 and 1 are the begin and end of the vertical run, so 2 is the begin of the
    // horizontal one.
    EXPECT_EQ(document->events[2].second, scrollView.horizontalScrollBar());

    // Wheel scrolling is no run.
    wheel(QPoint(0, -120));
    // Gives a late begin or end the chance to arrive before the count is checked again.
    RunIdleNotices();
    EXPECT_EQ(document->events.size(), 4);
}

TEST_F(ScrollViewTest, AnnouncesEveryScrollOnlyWhenAsked)
{
    ScrollNotices notices;
    scrollView.verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    wheel(QPoint(-120, -120));
    RunIdleNotices();
    EXPECT_TRUE(notices.names.isEmpty());

    scrollView.setNotifyOnScroll(true);
    scrollView.verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    scrollView.horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // No idle notices are run before this check: the announcements must already be there when the
    // scrolling call returns, in the order of the scrolls.
    EXPECT_EQ(notices.names, (QStringList{QStringLiteral("harrowfen.vscroll"), QStringLiteral("harrowfen.hscroll")}));
    notices.names.clear();
    // A diagonal wheel event announces both axes, once each.
    wheel(QPoint(-120, -120));
    // The list comparison fixes the order too: horizontal before vertical within one event.
    EXPECT_EQ(notices.names, (QStringList{QStringLiteral("harrowfen.hscroll"), QStringLiteral("harrowfen.vscroll")}));
    notices.names.clear();
    wheel(QPoint(0, -120));
    EXPECT_EQ(notices.names, QStringList{QStringLiteral("harrowfen.vscroll")});
}

TEST_F(ScrollViewTest, ADocumentViewThatDoesNotListenScrollsAllTheSame)
{
    auto *plain = new QWidget;
    plain->resize(2000, 2000);
    // Taking the widget out hands it back to the caller, who must delete it. The fixture's
    // document pointer is dangling afterwards, so the rest of this test keeps away from it.
    delete scrollView.takeWidget();
    scrollView.setWidget(plain);
    scrollView.verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    RunIdleNotices();
    EXPECT_GT(scrollView.verticalScrollBar()->value(), 0);
    // The run must end even though the plain widget has no client interface to be told through.
    EXPECT_FALSE(scrollView.scrolling());
}

namespace {

// The page container of a window, with a scroll view in it.
class ContainerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestPreferences();
        window.resize(400, 300);
        // The casts give both pointers their common base type, which the braced list needs to
        // deduce one element type.
        for (NBRulerContainerView *container : {static_cast<NBRulerContainerView *>(&pageContainer),
                                                static_cast<NBRulerContainerView *>(&floater)}) {
            container->setParent(&window);
            container->setGeometry(0, 0, 400, 300);
            container->setScrollView(new NBScrollView);
        }
    }
    // Declared before the containers so that it is destroyed after them: they detach from their
    // parent first, and the window doesn't try to delete members it never allocated.
    QWidget window;
    NBPageContainerView pageContainer;
    NBFloaterContainerView floater;
};

} // namespace

TEST_F(ContainerTest, TheRulerShowsOnceAndHidesBackToTheFullBounds)
{
    const int h = int(LBRulerView::rulerHeight());
    struct Case {
        const char *what;
        NBRulerContainerView *container;
        QRect withRuler;
        QRect without;
    };
    // The floater keeps 2 points free at the left and top but none at the right and bottom: 400 by
    // 300 leaves 398 by 298 at (2, 2), and the ruler takes its height h from the top of that.
    const Case cases[] = {
        {"page container", &pageContainer, QRect(0, h, 400, 300 - h), QRect(0, 0, 400, 300)},
        {"floater container", &floater, QRect(2, h + 2, 398, 298 - h), QRect(2, 2, 398, 298)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.container->scrollView()->geometry(), c.without);
        c.container->setShowRuler(true);
        LBRulerView *ruler = c.container->rulerView();
        ASSERT_NE(ruler, nullptr);
        // Asking again for a ruler that already shows must keep the same object and not add a
        // second child.
        c.container->setShowRuler(true);
        EXPECT_EQ(c.container->rulerView(), ruler);
        EXPECT_EQ(c.container->findChildren<LBRulerView *>(Qt::FindDirectChildrenOnly).size(), 1);
        EXPECT_EQ(ruler->geometry(), QRect(0, 0, 400, h));
        EXPECT_TRUE(c.container->isRulerShowing());
        // In a hidden window the scroll view moves at once.
        EXPECT_EQ(c.container->scrollView()->geometry(), c.withRuler);
        c.container->toggleRuler();
        EXPECT_FALSE(c.container->isRulerShowing());
        EXPECT_TRUE(QTest::qWaitFor([&] { return c.container->scrollView()->geometry() == c.without; }, 2000));
        // Showing and hiding with no wait between must still settle on the full bounds, not on the
        // place below the ruler.
        c.container->toggleRuler();
        c.container->toggleRuler();
        EXPECT_TRUE(QTest::qWaitFor([&] { return c.container->scrollView()->geometry() == c.without; }, 2000));
    }
}

TEST_F(ContainerTest, InAVisibleWindowThePageContainerMovesTheScrollViewWithAnAnimation)
{
    window.show();
    pageContainer.setShowRuler(true);
    const int h = int(LBRulerView::rulerHeight());
    // Checked before the event loop runs again, while the scroll view has not yet reached its
    // place below the ruler.
    EXPECT_NE(pageContainer.scrollView()->geometry(), QRect(0, h, 400, 300 - h));
    EXPECT_NE(pageContainer.findChild<QPropertyAnimation *>(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return pageContainer.scrollView()->geometry() == QRect(0, h, 400, 300 - h); },
                                2000));
    // The floater's moves are never animated.
    floater.setShowRuler(true);
    EXPECT_EQ(floater.scrollView()->geometry(), QRect(2, h + 2, 398, 298 - h));
    // Ruler and scroll view follow the container's size.
    pageContainer.resize(500, 320);
    EXPECT_EQ(pageContainer.rulerView()->width(), 500);
    // The new size applies without a wait: 500 wide, and 320 less the ruler's height.
    EXPECT_EQ(pageContainer.scrollView()->geometry(), QRect(0, h, 500, 320 - h));
}

TEST_F(ContainerTest, TheFloaterPaintsItsColourFromThePreferences)
{
    NBPrefController &preferences = TestPreferences();
    const BWColor saved = preferences.floaterBackgroundColor();
    // Two colours, so that a fixed background could not match both.
    for (const QColor &colour : {QColor(250, 240, 200), QColor(200, 230, 250)}) {
        preferences.setFloaterBackgroundColor(ColorFromQColor(colour).value());
        floater.update();
        const QImage shown = floater.grab().toImage();
        // Column 1 lies in the 2 point margin left of the scroll view, where the container's own
        // painting shows; one pixel is near the top, the other halfway down.
        EXPECT_EQ(shown.pixel(1, 1), colour.rgb());
        EXPECT_EQ(shown.pixel(1, 150), colour.rgb());
    }
    // The preferences outlive this test, so the old colour is put back; the checks above are
    // EXPECTs, which let a failing run get this far.
    preferences.setFloaterBackgroundColor(saved);
}

TEST_F(ContainerTest, ARulerLetGoAsksItsControllerNothingMore)
{
    pageContainer.setShowRuler(true);
    pageContainer.detachRuler();
    // The ruler itself stays in place after being let go; what is cleared is its delegate. The
    // floater gets there through closingWindow instead.
    EXPECT_EQ(pageContainer.rulerView()->delegate(), nullptr);
    floater.setShowRuler(true);
    floater.closingWindow();
    EXPECT_EQ(floater.rulerView()->delegate(), nullptr);
}
