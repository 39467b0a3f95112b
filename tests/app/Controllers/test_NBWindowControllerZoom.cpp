/*
 * Checks how a page's zoom changes through menu steps, a direct value, a pinch and the Ctrl wheel,
 * and how those changes undo. Each test opens a notebook of one page in a window, sends input to
 * the controller or its page view, and reads the zoom back from the page, the view or the
 * percentage shown. A page's own zoom counts while the global zoom preference is 0; once a global
 * zoom is set, the windows follow that instead, so the fixture puts the preference back to 0
 * before and after each test.
 */
#include "WindowControllerFixture.h"

#include "ElementNames.h"

#include "Model/NBUndo.h"

#include <QNativeGestureEvent>
#include <QWheelEvent>

namespace NBWindowControllerZoomTests {

class ZoomTest : public WindowControllerTest
{
protected:
    void SetUp() override
    {
        WindowControllerTest::SetUp();
        TestPreferences().setGlobalZoom(0);
        TestPreferences().setHelpZoom(0);
    }
    void TearDown() override
    {
        // The global zoom test ends with a global zoom set, which would override the page zooms of
        // a test that runs after it.
        TestPreferences().setGlobalZoom(0);
        WindowControllerTest::TearDown();
    }

    // A notebook of one page at the zoom, shown in its window.
    NBWindowController *open(const QString &name, double zoom, std::shared_ptr<NBNotebook> &notebook)
    {
        // The caller's pointer receives the notebook, so it stays alive while the test works with
        // its window.
        notebook = makeNotebookWithPages(name, {1});
        if (!notebook)
            return nullptr;
        // Set before the window shows the page, and without an undo step: the tests expect nothing
        // to undo right after opening.
        pageAt(*notebook, 0, 0)->setZoomValue(zoom);
        NBWindowController *controller = show(*notebook);
        manager.selectPage(pageAt(*notebook, 0, 0));
        return controller;
    }
    // Reads the zoom stored on the page, not the view's. Under a global zoom the two can differ,
    // so that test asks the view.
    static double shownZoom(NBWindowController &controller) { return controller.pageView()->page()->zoomValue(); }

    // A pinch over empty page: its begin, magnify events of the values, end.
    static void pinch(NBWindowController &controller, std::initializer_list<double> magnifications)
    {
        NBPageView *view = controller.pageView();
        const auto send = [view](Qt::NativeGestureType type, double value) {
            const QPointF local(400, 300);
            // The value of a zoom gesture event is a change relative to the size so far: 0.1
            // stands for a factor of 1.1.
            QNativeGestureEvent event(type, QPointingDevice::primaryPointingDevice(), 2, local, local,
                                      view->mapToGlobal(local), value, QPointF());
            QApplication::sendEvent(view, &event);
        };
        send(Qt::BeginNativeGesture, 0);
        for (double value : magnifications)
            send(Qt::ZoomNativeGesture, value);
        send(Qt::EndNativeGesture, 0);
    }
    static void wheel(NBWindowController &controller, int angle, Qt::KeyboardModifiers modifiers)
    {
        NBPageView *view = controller.pageView();
        const QPointF local(400, 300);
        // Qt counts wheel angles in eighths of a degree, 120 to a usual notch. The pixel delta
        // stays empty, so only the angle tells how far the wheel turned.
        QWheelEvent event(local, view->mapToGlobal(local), QPoint(), QPoint(0, angle), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &event);
    }
};

TEST_F(ZoomTest, TheMenuStepsFromTheZoomToTheNextStepAndStopsAtTheEnds)
{
    struct Case {
        double from;
        bool in;
        double to;
    };
    const Case cases[] = {
        {1.0, true, 1.25}, {1.0, false, 0.75}, {0.25, false, 0.25}, {4.0, true, 4.0},
        // A zoom between steps, as a percent item leaves it.
        {1.1, true, 1.5},  {1.1, false, 0.75}, {3.5, true, 3.5},   {0.3, false, 0.3},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(testing::Message() << test.from << (test.in ? " in" : " out"));
        std::shared_ptr<NBNotebook> notebook;
        NBWindowController *controller = open(QStringLiteral("Menu"), test.from, notebook);
        ASSERT_TRUE(controller);
        test.in ? controller->zoomIn() : controller->zoomOut();
        EXPECT_EQ(shownZoom(*controller), test.to);
        EXPECT_EQ(controller->pageView()->zoomValue(), test.to);
        EXPECT_EQ(controller->zoomShown().percent, int(test.to * 100));
        // A step that did nothing leaves nothing to undo.
        EXPECT_EQ(notebook->undoManager()->isUndoAvailable(), test.from != test.to);
        controller->close();
    }
}

TEST_F(ZoomTest, ARunOfZoomChangesUndoesInOneStepAndAnotherChangeEndsTheRun)
{
    std::shared_ptr<NBNotebook> notebook;
    NBWindowController *controller = open(QStringLiteral("Run"), 1.0, notebook);
    ASSERT_TRUE(controller);
    controller->zoomIn();
    controller->zoomIn();
    // The run goes 1.0, 1.25, 1.5, then 3.0 by value and down to 2.0; a single undo must return to
    // 1.0.
    controller->setZoomValue(3.0);
    controller->zoomOut();
    EXPECT_EQ(shownZoom(*controller), 2.0);
    EXPECT_EQ(UndoTitle(*notebook), QStringLiteral("Undo Page Zoom"));
    ASSERT_TRUE(UndoEdit(*notebook));
    EXPECT_EQ(shownZoom(*controller), 1.0);
    EXPECT_FALSE(notebook->undoManager()->isUndoAvailable());

    // A change of another kind between two zooms parts them.
    controller->zoomIn();
    // Registers an undo step under another name without touching the zoom. The next zoom, 1.25 to
    // 1.5, then starts a step of its own, and one undo stops at 1.25.
    ASSERT_TRUE(SetUndoSingle(NIL_UNDO_ID, kUndoElement, kUndoNameRuleLines, controller->shownPageGuid()));
    controller->zoomIn();
    ASSERT_TRUE(UndoEdit(*notebook));
    EXPECT_EQ(shownZoom(*controller), 1.25);
}

TEST_F(ZoomTest, APinchLandsOnStepsAsItsFactorPassesThemAndIsOneUndoStep)
{
    struct Case {
        const char *what;
        std::initializer_list<double> magnifications;
        double to;
    };
    // The factors of the events multiply: 1.1 * 1.14 = 1.254 reaches 1.25, where adding would give
    // only 1.24. 0.8 * 0.93 = 0.744 passes 0.75, while 0.8 alone leaves the page at 1.0. 5 * 2 =
    // 10 and 0.1 * 0.5 = 0.05 are held at the ends.
    const Case cases[] = {
        {"up to 1.2", {0.1, 0.09}, 1.0},
        {"just past 1.25", {0.1, 0.14}, 1.25},
        {"past 1.5", {0.2, 0.3}, 1.5},
        {"down to 0.8", {-0.2}, 1.0},
        {"below 0.75", {-0.2, -0.07}, 0.75},
        {"far past 4", {4.0, 1.0}, 4.0},
        {"far below 0.25", {-0.9, -0.5}, 0.25},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.what);
        std::shared_ptr<NBNotebook> notebook;
        NBWindowController *controller = open(QStringLiteral("Pinch"), 1.0, notebook);
        ASSERT_TRUE(controller);
        pinch(*controller, test.magnifications);
        EXPECT_EQ(shownZoom(*controller), test.to);
        if (test.to != 1.0) {
            ASSERT_TRUE(UndoEdit(*notebook));
            EXPECT_EQ(shownZoom(*controller), 1.0);
        }
        EXPECT_FALSE(notebook->undoManager()->isUndoAvailable());
        controller->close();
    }
}

TEST_F(ZoomTest, CtrlWheelNotchesMoveOneStepEachAndPlainWheelScrolls)
{
    std::shared_ptr<NBNotebook> notebook;
    NBWindowController *controller = open(QStringLiteral("Wheel"), 1.0, notebook);
    ASSERT_TRUE(controller);
    wheel(*controller, 120, Qt::ControlModifier);
    EXPECT_EQ(shownZoom(*controller), 1.25);
    wheel(*controller, 240, Qt::ControlModifier);
    EXPECT_EQ(shownZoom(*controller), 1.75);
    // A high-resolution wheel turns a notch in parts.
    wheel(*controller, -60, Qt::ControlModifier);
    EXPECT_EQ(shownZoom(*controller), 1.75);
    wheel(*controller, -60, Qt::ControlModifier);
    EXPECT_EQ(shownZoom(*controller), 1.5);
    // Ten notches stop at 4.0 and the surplus is dropped, so the single notch back moves at once
    // to 3.0.
    wheel(*controller, 120 * 10, Qt::ControlModifier);
    EXPECT_EQ(shownZoom(*controller), 4.0);
    wheel(*controller, -120, Qt::ControlModifier);
    EXPECT_EQ(shownZoom(*controller), 3.0);
    wheel(*controller, -120 * 12, Qt::ControlModifier);
    EXPECT_EQ(shownZoom(*controller), 0.25);
    wheel(*controller, 120, Qt::NoModifier);
    EXPECT_EQ(shownZoom(*controller), 0.25);

    ASSERT_TRUE(UndoEdit(*notebook));
    EXPECT_EQ(shownZoom(*controller), 1.0);
    EXPECT_FALSE(notebook->undoManager()->isUndoAvailable());
}

TEST_F(ZoomTest, AGlobalZoomGoesToEveryWindowAndItsPopUp)
{
    TestPreferences().setGlobalZoom(1.0);
    std::shared_ptr<NBNotebook> first;
    std::shared_ptr<NBNotebook> second;
    NBWindowController *one = open(QStringLiteral("One"), 1.0, first);
    NBWindowController *two = open(QStringLiteral("Two"), 2.0, second);
    ASSERT_TRUE(one && two);
    EXPECT_EQ(two->pageView()->zoomValue(), 1.0);
    one->zoomIn();
    EXPECT_EQ(TestPreferences().globalZoom(), 1.25);
    EXPECT_EQ(two->pageView()->zoomValue(), 1.25);
    EXPECT_EQ(two->zoomShown().percent, 125);
    // The menu steps from the global zoom, not from the page's own.
    two->zoomIn();
    // The step starts from 1.25; from the second page's own 2.0 it would have ended higher.
    EXPECT_EQ(one->pageView()->zoomValue(), 1.5);
    EXPECT_EQ(one->zoomShown().percent, 150);
}

} // namespace NBWindowControllerZoomTests
