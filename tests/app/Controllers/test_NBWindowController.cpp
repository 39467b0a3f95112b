/*
 * Runs real notebook windows made by the fixture's show() and checks what the user would see of
 * them. A test makes a notebook, shows it, acts through the controller or with mouse events, then
 * compares the controller, the widgets and the notebook's own record. Split positions live in two
 * places, the notebook and a default shared by windows, and several tests check which of the two
 * counts. Preferences, the host's launched flag and the note view maker outlast a single window,
 * so the tests that change them put them back at the end.
 */
#include "WindowControllerFixture.h"

#include "Views/NBContainerViews.h"
#include "Views/NBWorkbenchView.h"

#include <QMouseEvent>
#include <QScrollArea>
#include <QSplitterHandle>
#include <QTimer>

namespace {

// Drags the split view's divider (0: the navigator's, 1: the workbench's)
// to the x position in the split view.
void DragDivider(NBWindowSplitView &split, int divider, int x)
{
    // QSplitter numbers a handle by the widget to its right, and handle 0 is never shown, so
    // divider 0 is handle 1 and divider 1 is handle 2.
    QSplitterHandle *handle = split.handle(divider + 1);
    const QPoint start(handle->width() / 2, handle->height() / 2);
    const int now = handle->x();
    QTest::mousePress(handle, Qt::LeftButton, {}, start);
    // Mouse positions are in the handle's own coordinates, so the target becomes an offset from
    // where the handle is now: with the handle at 200 and x at 250, the pointer moves 50 to the
    // right.
    const QPoint end = start + QPoint(x - now, 0);
    // The move names no button as its cause but the left one as held. A splitter handle ignores
    // moves that come without the left button down.
    QMouseEvent move(QEvent::MouseMove, end, handle->mapToGlobal(end), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(handle, &move);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, end);
}

int64_t StoredSplit()
{
    return NBWindowController::sharedSplitPosition();
}

} // namespace

TEST_F(WindowControllerTest, TheNavigatorDividerStopsAtItsLimitsAndIsRemembered)
{
    struct Case {
        int dragTo;
        double width;
        bool closed;
    };
    // The cases run in this order on one window. 700 stops at the upper limit of 400, and 2 closes
    // the navigator, which then reports a width of 1. The 150 that follows a closed state shows
    // that a drag also opens the navigator again.
    const Case cases[] = {{250, 250, false}, {700, 400, false}, {2, 1, true}, {150, 150, false}, {3, 1, true}};
    std::shared_ptr<NBNotebook> notebook = makeNotebookWithPages(QStringLiteral("Split"), {1});
    ASSERT_TRUE(notebook);
    NBWindowController *controller = show(*notebook);
    controller->window()->show();
    for (const Case &test : cases) {
        SCOPED_TRACE(test.dragTo);
        // Cleared before each drag, so that the check below proves this drag marked the notebook
        // and not an earlier one.
        notebook->setDirty(false);
        DragDivider(*controller->splitView(), 0, test.dragTo);
        EXPECT_EQ(controller->navigatorWidth(), test.width);
        EXPECT_EQ(controller->isNavigatorClosed(), test.closed);
        // The shared default follows each drag, the closed width of 1 included.
        EXPECT_EQ(StoredSplit(), int64_t(test.width));
        EXPECT_TRUE(notebook->dirty());
    }
}

TEST_F(WindowControllerTest, TheWorkbenchIsNeverWiderThanItsLimit)
{
    std::shared_ptr<NBNotebook> notebook = makeNotebookWithPages(QStringLiteral("Bench"), {1});
    ASSERT_TRUE(notebook);
    NBWindowController *controller = show(*notebook);
    controller->window()->show();
    // A known navigator width, which has to survive the opening, resizing and closing of the
    // workbench below.
    controller->setAndSaveSplitPosition(200);
    ASSERT_FALSE(controller->workbenchIsOpen());

    controller->setWorkbenchFunction(kWorkbenchDrawing, true);
    ASSERT_TRUE(controller->workbenchIsOpen());
    EXPECT_EQ(controller->workbenchFunction(), kWorkbenchDrawing);
    EXPECT_EQ(controller->navigatorWidth(), 200);
    // Pulling the workbench's divider left to 250 asks for far more width than it may have. The
    // two bounds belong together: the first holds the limit, the second shows that the drag really
    // reached it to within 10 pixels.
    DragDivider(*controller->splitView(), 1, 250);
    EXPECT_LE(controller->workbench()->width(), NBWindowSplitView::kWorkbenchMaxWidth);
    EXPECT_GT(controller->workbench()->width(), NBWindowSplitView::kWorkbenchMaxWidth - 10);
    // setSizes does not go through the handle, so the limit must hold for sizes set from code as
    // well.
    controller->splitView()->setSizes({200, 100, 600});
    EXPECT_LE(controller->workbench()->width(), NBWindowSplitView::kWorkbenchMaxWidth);
    EXPECT_EQ(controller->navigatorWidth(), 200);

    // The selected function again closes it, keeping the navigator's width.
    controller->setWorkbenchFunction(kWorkbenchDrawing, true);
    EXPECT_FALSE(controller->workbenchIsOpen());
    // The closed state has two forms: the controller answers with no value, the workbench view
    // with kWorkbenchClosed.
    EXPECT_EQ(controller->workbenchFunction(), std::nullopt);
    EXPECT_EQ(controller->workbench()->workbenchFunction(), kWorkbenchClosed);
    EXPECT_EQ(controller->navigatorWidth(), 200);
    // QRect::right() is the last pixel inside, hence the width less one: the page area has taken
    // over all the room up to the split view's right edge.
    EXPECT_EQ(controller->pageContainerView()->geometry().right(), controller->splitView()->width() - 1);
}

// A window opens its workbench at the function its notebook's record names,
// or on a first run at the preferences' function, and never for a code that
// names no pane: an empty workbench would take a quarter of the window to
// show only its header. Such a code is not opened on request either.
TEST_F(WindowControllerTest, AWindowOpensItsWorkbenchOnlyWithAPaneToShow)
{
    constexpr int32_t kUnknownFunction = 9;
    struct Case {
        const char *name;
        bool preferencesOpen;
        int32_t preferencesFunction;
        int32_t notebookFunction;
        std::optional<int32_t> shown;
    };
    // A pane named by the notebook wins over the preferences, even when these say closed and name
    // another pane. The preferences count when the notebook has kWorkbenchNoneYet, and then only
    // if they are set to open. In the last case neither code has a pane, so nothing opens.
    const Case cases[] = {
        {"preferences closed, notebook names none", false, kWorkbenchDrawing, kWorkbenchNoneYet, std::nullopt},
        {"first run: preferences name no pane", true, kUnknownFunction, kWorkbenchNoneYet, std::nullopt},
        {"first run: preferences open the format pane", true, kWorkbenchFormat, kWorkbenchNoneYet, kWorkbenchFormat},
        {"first run: preferences open the drawing tools", true, kWorkbenchDrawing, kWorkbenchNoneYet,
         kWorkbenchDrawing},
        {"notebook names the drawing tools", false, kWorkbenchFavorites, kWorkbenchDrawing, kWorkbenchDrawing},
        {"both name no pane", true, kUnknownFunction, kUnknownFunction, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestPreferences().setWorkbenchOpen(c.preferencesOpen);
        TestPreferences().setWorkbenchFunction(c.preferencesFunction);
        const std::shared_ptr<NBNotebook> notebook = makeNotebook(notebookPath(QString::fromUtf8(c.name)));
        ASSERT_TRUE(notebook);
        // Set before show(), since the window picks its opening function from the record.
        notebook->setWorkbenchFunction(c.notebookFunction);
        NBWindowController *controller = show(*notebook);
        controller->window()->show();
        // The preferences' function is shown once the window is in place.
        QApplication::processEvents();
        EXPECT_EQ(controller->workbenchIsOpen(), c.shown.has_value());
        EXPECT_EQ(controller->workbenchFunction(), c.shown);
        if (!c.shown)
            EXPECT_EQ(controller->pageContainerView()->geometry().right(), controller->splitView()->width() - 1);
    }
    // With the preference closed again, the request below is the one thing that could open this
    // last window's workbench.
    TestPreferences().setWorkbenchOpen(false);

    std::shared_ptr<NBNotebook> notebook = makeNotebookWithPages(QStringLiteral("Asked"), {1});
    ASSERT_TRUE(notebook);
    NBWindowController *controller = show(*notebook);
    controller->window()->show();
    controller->setWorkbenchFunction(kUnknownFunction, true);
    EXPECT_FALSE(controller->workbenchIsOpen());
}

TEST_F(WindowControllerTest, AReopenedNotebookTakesItsWindowStateFromItsRecord)
{
    // The same name is used for the path and the notebook, so the file saved in the block is the
    // one opened after it.
    const QString path = notebookPath(QStringLiteral("Round trip"));
    {
        std::shared_ptr<NBNotebook> notebook = makeNotebookWithPages(QStringLiteral("Round trip"), {1});
        ASSERT_TRUE(notebook);
        NBWindowController *controller = show(*notebook);
        controller->setAndSaveSplitPosition(230);
        controller->window()->showMaximized();
        ASSERT_TRUE(controller->isZoomed());
        // Saved after the width and the maximized state were set, so that both are in the file
        // before the window closes.
        manager.saveNotebook(notebook.get());
        controller->close();
        runIdle();
        EXPECT_FALSE(manager.notebookForGuid(notebook->guid()));
    }
    // The shared default says otherwise: the notebook's own width wins.
    NBWindowController::setSharedSplitPosition(150);
    std::shared_ptr<NBNotebook> reopened = manager.openNotebook(path, kNotebookTypeUser, false);
    ASSERT_TRUE(reopened);
    // The record is checked before a window exists and the window afterwards, so a failure tells
    // whether the state was lost in the file or on the way to the controller.
    EXPECT_TRUE(reopened->zoomed());
    EXPECT_EQ(reopened->navigatorWidth(), 230);
    NBWindowController *controller = show(*reopened);
    EXPECT_TRUE(controller->isZoomed());
    EXPECT_EQ(controller->navigatorWidth(), 230);
}

TEST_F(WindowControllerTest, AWindowShowsItselfOnlyAfterLaunchAndUnlessHidden)
{
    struct Case {
        bool launched;
        bool hideWindow;
        bool shows;
    };
    // The window shows itself only in the first case; a launch that isn't finished or a notebook
    // marked as hidden is each enough to prevent it.
    const Case cases[] = {{true, false, true}, {false, false, false}, {true, true, false}};
    int made = 0;
    for (const Case &test : cases) {
        SCOPED_TRACE(made);
        std::shared_ptr<NBNotebook> notebook = makeNotebookWithPages(QStringLiteral("Shown%1").arg(made++), {1});
        ASSERT_TRUE(notebook);
        notebook->setHideWindow(test.hideWindow);
        host.launched = test.launched;
        NBWindowController *controller = show(*notebook);
        // Even the window that will show itself is not visible yet, because showing is delayed.
        EXPECT_FALSE(controller->isVisible());
        // A timer started now expires after the window's delayed showing, and
        // timers fire in the order they expire: however slow the machine,
        // the window has had its chance once this one fired.
        bool waited = false;
        QTimer::singleShot(150, [&waited] { waited = true; });
        // The 30 seconds are only an upper bound. The wait runs the event loop and ends as soon as
        // the timer has fired.
        ASSERT_TRUE(QTest::qWaitFor([&waited] { return waited; }, 30000));
        EXPECT_EQ(controller->isVisible(), test.shows);
    }
    // The host belongs to the fixture and the second case left this off.
    host.launched = true;
}

TEST_F(WindowControllerTest, ClosingTheScratchpadsWindowHidesIt)
{
    std::shared_ptr<NBNotebook> scratchpad = makeNotebook(notebookPath(QStringLiteral("Scratchpad")),
                                                          kNotebookTypeScratchpad);
    ASSERT_TRUE(scratchpad);
    NBWindowController *controller = show(*scratchpad);
    controller->window()->show();
    scratchpad->setDirty(false);
    // close() returns false because the window refuses the close event and hides instead. The
    // notebook stays registered with the manager and keeps its controller, and the change of
    // visibility marks it dirty.
    EXPECT_FALSE(controller->window()->close());
    EXPECT_FALSE(controller->isVisible());
    EXPECT_TRUE(scratchpad->dirty());
    EXPECT_EQ(manager.notebookForGuid(scratchpad->guid()), scratchpad.get());
    EXPECT_EQ(scratchpad->windowController(), controller);
}

TEST_F(WindowControllerTest, ClosingAWindowClosesItsNotebookWithItsNotices)
{
    std::shared_ptr<NBNotebook> notebook = makeNotebookWithPages(QStringLiteral("Closing"), {1});
    ASSERT_TRUE(notebook);
    // A QPointer turns null when its object is deleted, which lets the last line check the
    // deletion without touching a dead controller.
    QPointer<NBWindowController> controller = show(*notebook);
    controller->window()->show();
    NoticeRecorder notices({QStringLiteral("hfquilo.closeWindow"), QStringLiteral("hfquilo.stopSearch"),
                            QStringLiteral("hfquilo.close"), QStringLiteral("hfquilo.willClose"),
                            QStringLiteral("hfquilo.detach")});
    EXPECT_TRUE(controller->window()->close());
    // The whole list is compared, so a notice that is missing, doubled or out of order fails.
    EXPECT_EQ(notices.posted(), (QStringList{"hfquilo.closeWindow", "hfquilo.stopSearch", "hfquilo.close",
                                           "hfquilo.willClose", "hfquilo.detach"}));
    // The manager has let go of the notebook, but the test's own shared pointer keeps it alive for
    // these two checks.
    EXPECT_FALSE(manager.notebookForGuid(notebook->guid()));
    EXPECT_EQ(notebook->windowController(), nullptr);
    runIdle();
    // Qt holds back deletions asked for with deleteLater until control returns to the event loop,
    // so they are delivered explicitly here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(controller.isNull());
}

TEST_F(WindowControllerTest, ADragThatBeganOnThePageGoesToThePage)
{
    std::shared_ptr<NBNotebook> notebook = makeNotebookWithPages(QStringLiteral("Drag"), {1});
    ASSERT_TRUE(notebook);
    NBWindowController *controller = show(*notebook);
    controller->window()->show();
    struct Counter : QObject {
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonRelease)
                types.append(event->type());
            // Returning false lets the event go on to the page view; the filter only takes note of
            // it.
            return false;
        }
        QList<QEvent::Type> types;
    } counter;
    controller->pageView()->installEventFilter(&counter);
    QWidget *navigator = controller->navigatorView();

    // Stands for a press that began on the page. From here on, the events sent to the navigator
    // should reach the page view.
    controller->pageView()->setMouseDownReceived(true);
    QTest::mouseMove(navigator, QPoint(5, 5));
    QMouseEvent drag(QEvent::MouseMove, QPointF(5, 5), navigator->mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(navigator, &drag);
    QTest::mouseRelease(navigator, Qt::LeftButton, {}, QPoint(5, 5));
    // Exactly one move and one release arrive, in that order.
    EXPECT_EQ(counter.types, (QList<QEvent::Type>{QEvent::MouseMove, QEvent::MouseButtonRelease}));

    // Without a press of its own the page hears nothing of other views' mouse.
    counter.types.clear();
    controller->pageView()->setMouseDownReceived(false);
    QApplication::sendEvent(navigator, &drag);
    EXPECT_TRUE(counter.types.isEmpty());
}

TEST_F(WindowControllerTest, TheWindowShowsTheNotebookWithItsParts)
{
    std::shared_ptr<NBNotebook> notebook = makeNotebookWithPages(QStringLiteral("Look"), {1});
    ASSERT_TRUE(notebook);
    pageAt(*notebook, 0, 0)->createNote(QString(), kNoteTypeText)->setFrame(QRectF(30, 30, 240, 90));
    // The maker is a local registered by its address, so it has to be unregistered before the test
    // ends.
    BoxNoteViewMaker maker;
    SetNoteViewMaker(&maker);
    NBWindowController *controller = show(*notebook);
    // The window size and the navigator's width are fixed because the picture is compared with a
    // stored one.
    controller->window()->resize(640, 360);
    controller->setAndSaveSplitPosition(160);
    controller->reloadPage(QString(), true);
    controller->setWorkbenchFunction(kWorkbenchDrawing, false);
    // The page was given no title, which is why the second half reads Untitled.
    EXPECT_EQ(controller->window()->windowTitle(), QStringLiteral("Look \u2014 Untitled"));
    EXPECT_EQ(controller->workbench()->headerText(), QStringLiteral("Drawing Tools"));

    const QImage picture = controller->window()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ExpectLikeReference(picture, QStringLiteral(QUILO_FIXTURES_DIR "/ui/notebook_window.png"),
                        QStringLiteral(QUILO_TEST_OUTPUT_DIR "/notebook_window.png"));
    SetNoteViewMaker(nullptr);
}
