/*
 * Checks how the page view turns page geometry, in points, into widget geometry, in pixels: its
 * frame and overlay, the page size that follows the zidir, scrolling, zoom and delayed redraws. A
 * test prepares the page, shows it with setPage and reads the result back from the view, its
 * scroll bars or its overlay. Several expectations share the same measures: 32 pixels added below
 * the zoomed page, and a text note's casing that reaches 22 points past its sides, 12 above and 10
 * below. Some tables build on the state the previous case left, so their order counts.
 */
#include "PageViewFixture.h"

#include "LogCapture.h"
#include "OtherSources/uiUtilities.h"
#include "Views/NBPageOverlayView.h"

#include <QScrollBar>

TEST_F(PageViewTest, TheFrameIsThePageAtItsZoomButNeverLessThanTheScrollViewShows)
{
    struct Case {
        const char *what;
        QSizeF pageSize;
        double zoom;
        QSize clip;
        // In scroll bar pixels, not page points.
        int scrollY;
        QSize frame;
        QSize overlay;
    };
    // The first frame is 600 × 1.5 = 900 wide and 800 × 1.5 + 32 = 1232 high. At a quarter the
    // page gives 500 by 782, and only the width is raised to the 700 that the scroll view shows.
    const Case cases[] = {
        {"600 × 800 at 1.5 in 700 × 500", {600, 800}, 1.5, {700, 500}, 0, {900, 1232}, {700, 500}},
        {"a small page fills the clip view", {300, 200}, 1.0, {700, 500}, 0, {700, 500}, {700, 500}},
        {"at a quarter", {2000, 3000}, 0.25, {700, 500}, 0, {700, 782}, {700, 500}},
        {"scrolled to the end", {600, 800}, 1.5, {700, 500}, 732, {900, 1232}, {700, 1232}},
        {"a narrow clip view", {600, 800}, 1.0, {320, 240}, 0, {600, 832}, {320, 240}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        page->setSize(c.pageSize);
        page->setZoomValue(c.zoom);
        scrollView.resize(c.clip);
        pageView->setPage(nullptr);
        pageView->setPage(page);
        // The view scrolls to a page point, so the pixel value is divided by the zoom: 732 / 1.5 =
        // 488. 732 is the last possible position, 1232 - 500.
        pageView->scrollToPoint({0, c.scrollY / c.zoom});
        EXPECT_EQ(scrollView.verticalScrollBar()->value(), c.scrollY);
        EXPECT_EQ(pageView->size(), c.frame);
        // The overlay spans from the page's origin to the far edge of the visible area: scrolled
        // to the end it is 732 + 500 = 1232 high, yet still 700 wide on a 900 wide frame.
        EXPECT_EQ(pageView->overlay()->geometry(), QRect(QPoint(0, 0), c.overlay));
    }
}

TEST_F(PageViewTest, ThePageGrowsAndShrinksWithItsZidir)
{
    // Showing the page makes it enclose its zidir' casings.
    page->setSize({468, 648});
    // The note's right edge is at 300 + 290 = 590, and 22 points of casing beyond it widen the
    // page from 468 to 612.
    const auto wide = addNote(page, {300, 100, 290, 50});
    pageView->setPage(page);
    // A text note's casing holds its text margin too.
    EXPECT_EQ(page->size(), QSizeF(612, 648));

    // A note reaching past the page's edge, with its 9 points of room, grows it.
    struct Case {
        const char *what;
        QRectF frame;
        QSizeF size;
    };
    // Growth is 590 + 50 + 9 = 649 across and 700 + 50 + 9 = 759 down. The sizes accumulate from
    // case to case, which is what lets the last one show that nothing shrinks.
    const Case cases[] = {
        {"inside", {100, 100, 50, 50}, {612, 648}},
        {"past the right edge", {590, 100, 50, 50}, {649, 648}},
        {"past the bottom", {100, 700, 50, 50}, {649, 759}},
        {"back inside: the page keeps its size", {10, 10, 20, 20}, {649, 759}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        pageView->setFrameForNote(c.frame, wide.get());
        EXPECT_EQ(wide->frame(), c.frame);
        EXPECT_EQ(page->size(), c.size);
        EXPECT_EQ(pageView->size(), QSize(700, int(c.size.height()) + 32));
    }
    // Without a note to enclose, the page size stays as it is.
    pageView->updatePageSize(nullptr);
    EXPECT_EQ(page->size(), QSizeF(649, 759));

    // When space is taken out of the page, its frame follows it down to what
    // the scroll view shows.
    page->setSize({200, 300});
    // The page is now 300 + 32 = 332 pixels high and 200 wide, so both sides are raised to the
    // visible 700 by 500.
    pageView->setPageFrame();
    EXPECT_EQ(pageView->size(), QSize(700, 500));
}

TEST_F(PageViewTest, AFrameChangeOnScreenSavesTheNoteUnlessTheMouseHoldsIt)
{
    const auto note = addNote(page, {100, 100, 50, 50});
    pageView->setPage(page);
    int sizeNotices = 0;
    platform::NotificationCenter::defaultCenter().addObserver(
        &sizeNotices, QStringLiteral("hfquilo.noteSize"), nullptr,
        [&sizeNotices](const platform::Notification &) { ++sizeNotices; });

    // Drops what the setup may have saved, so that only the frame changes below count.
    storage.saved.clear();
    pageView->setMouseDownReceived(true);
    pageView->setFrameForNote({120, 100, 50, 50}, note.get());
    EXPECT_TRUE(storage.saved.isEmpty());
    pageView->setMouseDownReceived(false);
    pageView->setFrameForNote({140, 100, 60, 50}, note.get());
    EXPECT_EQ(storage.saved, QStringList{note->guid()});
    // Both changes post the notice, including the one made with the mouse down that saved nothing.
    EXPECT_EQ(sizeNotices, 2);
    // The frame (140, 100, 60, 50) plus its casing: 140 - 22 = 118, 100 - 12 = 88, 60 + 44 = 104
    // and 50 + 22 = 72.
    EXPECT_EQ(NBNoteHolderView::pageGeometry(*pageView->noteView(note.get())), QRect(118, 88, 104, 72));
    platform::NotificationCenter::defaultCenter().removeObserver(&sizeNotices);
}

TEST_F(PageViewTest, BringsARectangleIntoViewWithItsOriginAtTheCentre)
{
    page->setSize({3000, 4000});
    scrollView.resize(600, 400);
    pageView->setPage(page);
    struct Case {
        const char *what;
        QRectF rect;
        bool dragging;
        QPoint scroll;
    };
    // Half the 600 by 400 view is taken off the rectangle's origin: 1000 - 300 = 700 and 2000 -
    // 200 = 1800. Near the page's origin the result would be negative and stops at 0. The second
    // and fourth cases expect the position left by the case before.
    const Case cases[] = {
        {"far away", {1000, 2000, 50, 50}, false, {700, 1800}},
        {"already visible", {800, 1900, 50, 50}, false, {700, 1800}},
        {"near the origin", {100, 100, 50, 500}, false, {0, 0}},
        {"while zidir are dragged", {2000, 3000, 50, 50}, true, {0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        pageView->setDraggingSelectedZidir(c.dragging);
        pageView->scrollRectToCenter(c.rect);
        EXPECT_EQ(QPoint(scrollView.horizontalScrollBar()->value(), scrollView.verticalScrollBar()->value()),
                  c.scroll);
    }
}

TEST_F(PageViewTest, CasingRedrawsAskedForWhileDrawingWaitForIdleAsOne)
{
    const auto left = addNote(page, {100, 100, 50, 50});
    const auto right = addNote(page, {300, 200, 50, 50});
    const auto elsewhere = std::make_shared<NBNote>(QString(), kNoteTypeText);
    pageView->setPage(page);
    // Delivers the notices still queued from showing the page, before the observer starts
    // counting.
    RunIdleNotices();
    int delayed = 0;
    platform::NotificationCenter::defaultCenter().addObserver(
        &delayed, QStringLiteral("hfquilo.delayInval"), pageView, [&delayed](const platform::Notification &) { ++delayed; });
    {
        // Drawing counts as under way while this object lives, so the block's end matters.
        NBCanvasDrawing drawing;
        pageView->invalidateNoteCasing(left.get());
        pageView->invalidateNoteCasing(right.get());
        pageView->invalidateNoteCasing(elsewhere.get());
        pageView->invalidateNoteCasing(nullptr);
    }
    // The union of both casings: from 100 - 22 = 78 to 350 + 22 = 372 across, and from 88 to 250 +
    // 10 = 260 down. The note that is not on the page and the null one add nothing.
    EXPECT_EQ(pageView->delayedInvalRect(), QRectF(78, 88, 294, 172));
    EXPECT_EQ(delayed, 0);
    RunIdleNotices();
    EXPECT_EQ(delayed, 1);
    EXPECT_EQ(pageView->delayedInvalRect(), QRectF());
    // Outside drawing the redraw is asked for at once.
    pageView->invalidateNoteCasing(left.get());
    EXPECT_EQ(pageView->delayedInvalRect(), QRectF());
    platform::NotificationCenter::defaultCenter().removeObserver(&delayed);
}

TEST_F(PageViewTest, ZoomingKeepsThePointAtTheTopLeftAndRefusesOddValues)
{
    page->setSize({1000, 2000});
    pageView->setPage(page);
    pageView->scrollToPoint({100, 300});
    pageView->setZoomValue(2.0);
    EXPECT_EQ(pageView->visibleArea().topLeft(), QPointF(100, 300));
    // The 32 pixels are not zoomed: 2000 × 2 + 32 = 4032.
    EXPECT_EQ(pageView->size(), QSize(2000, 4032));
    EXPECT_EQ(page->zoomValue(), 2.0);

    LogCapture capture;
    // A refused value puts the zoom back to 1.0 instead of keeping the 2.0 set before.
    pageView->setZoomValue(5.0);
    EXPECT_EQ(pageView->zoomValue(), 1.0);
    EXPECT_EQ(capture.assertions(), QStringList{QStringLiteral("Bad zoom value")});
    pageView->setZoomValue(0);
    EXPECT_EQ(pageView->zoomValue(), 1.0);
}

TEST_F(PageViewTest, TellsWhichScrollBarTheUserDrags)
{
    pageView->setPage(page);
    QList<QVariantMap> hscrolls;
    platform::NotificationCenter::defaultCenter().addObserver(
        &hscrolls, QStringLiteral("harrowfen.hscroll"), nullptr,
        [&hscrolls](const platform::Notification &notice) { hscrolls.append(notice.userInfo); });
    // The axis is 1 for the vertical bar, -1 for the horizontal one and 0 when neither is dragged.
    // Only the horizontal drag posts the hscroll notice.
    pageView->scrollWillBegin(scrollView.verticalScrollBar());
    EXPECT_EQ(pageView->scrollingAxis(), 1);
    pageView->scrollDidEnd(scrollView.verticalScrollBar());
    EXPECT_EQ(pageView->scrollingAxis(), 0);
    EXPECT_TRUE(hscrolls.isEmpty());

    pageView->scrollWillBegin(scrollView.horizontalScrollBar());
    EXPECT_EQ(pageView->scrollingAxis(), -1);
    pageView->scrollDidEnd(scrollView.horizontalScrollBar());
    EXPECT_EQ(pageView->scrollingAxis(), 0);
    ASSERT_EQ(hscrolls.size(), 1);
    EXPECT_EQ(NotebookOfNotice(hscrolls[0]), notebook.get());

    LogCapture capture;
    // A bar that is not one of the scroll view's own leaves the axis at 0 and logs an assertion.
    QScrollBar stranger(Qt::Horizontal);
    pageView->scrollWillBegin(&stranger);
    EXPECT_EQ(pageView->scrollingAxis(), 0);
    EXPECT_EQ(capture.assertions(), QStringList{QStringLiteral("Unknown scroller")});
    platform::NotificationCenter::defaultCenter().removeObserver(&hscrolls);
}
