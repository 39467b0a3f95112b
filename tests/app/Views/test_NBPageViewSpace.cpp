/*
 * Checks the insert-space tool by sending mouse events to a shown page and comparing note frames,
 * page height, cursors and overlay with worked values. Calling insertSpace switches the tool on
 * and gathers the movable zidir into vertical bands; the pressed point then picks a zone, which
 * decides what the drag moves and how far. One gesture uses the tool up, so it is switched on
 * again for each drag. Tests that run several cases on one page put frames, sizes or notes back
 * between them, because a drag changes them for good.
 */
#include "TrackedNoteViewFixture.h"

#include "Views/NBPageOverlayView.h"

#include <QDir>

// The insert-space tool: the bands of zidir, the zone of a point, and what
// one press-drag-release opens or closes.

class PageSpaceTest : public TrackedPageViewTest
{
protected:
    // Leaves the image note movable, as it is by default here; a note set to not moveable would
    // form no band.
    std::shared_ptr<NBNote> movable(const QRectF &frame) { return addNote(page, frame, kNoteTypeImage); }
    // Turns the tool on and drags from the point through the steps.
    void spaceDrag(QPointF from, const QList<QPointF> &steps)
    {
        pageView->insertSpace();
        ASSERT_TRUE(pageView->insertingSpace());
        dragThrough(from, steps);
        // The release must have switched the tool off, which is why each call starts by switching
        // it on.
        EXPECT_FALSE(pageView->insertingSpace());
    }
    // Puts the two notes back at the frames of two bands, (100, 150) and
    // (300, 350), and shows the page anew.
    void placeTwoBands(NBNote &upper, NBNote &lower)
    {
        upper.setFrame(kUpperFrame);
        lower.setFrame(kLowerFrame);
        // The frames are changed directly on the notes, so the page is made to reload before it is
        // shown; otherwise the views could still stand at the last case's places.
        page->setForceReload(true);
        showFocused(page);
    }
    static constexpr QRectF kUpperFrame{50, 100, 100, 50};
    static constexpr QRectF kLowerFrame{80, 300, 100, 50};
    // The page view is 700 × 500 on screen: at zoom 1 the visible area is
    // (0, 0, 700, 500).
};

TEST_F(PageSpaceTest, OverlappingZidirFormOneBand)
{
    struct Case {
        const char *what;
        QList<QRectF> frames;
        // Each band is a pair held in a point: x is its top and y its bottom, sorted from the top
        // down. In the joining case 140 to 340 overlaps both 100 to 150 and 300 to 350, giving
        // (100, 350), while 500 to 520 stays apart. Touching edges join as well: 150 meets 150.
        std::vector<QPointF> bands;
    };
    const Case cases[] = {
        {"no zidir", {}, {}},
        {"apart", {{50, 300, 100, 20}, {50, 100, 100, 50}}, {{100, 150}, {300, 320}}},
        {"overlapping", {{50, 100, 100, 50}, {200, 140, 100, 40}}, {{100, 180}}},
        {"touching", {{50, 100, 100, 50}, {200, 150, 100, 40}}, {{100, 190}}},
        {"within", {{50, 100, 100, 100}, {200, 120, 100, 20}}, {{100, 200}}},
        {"a third joins two bands",
         {{50, 100, 100, 50}, {50, 300, 100, 50}, {200, 140, 100, 200}, {50, 500, 50, 20}},
         {{100, 350}, {500, 520}}},
        // Bottoms are rounded to whole points.
        {"rounded bottoms", {{50, 100, 100, 49.6}}, {{100, 150}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (const QRectF &frame : c.frames)
            movable(frame);
        // A note that cannot move makes no band.
        addNote(page, {300, 700, 50, 50}, kNoteTypeImage)->setMoveable(false);
        page->setForceReload(true);
        showFocused(page);
        pageView->insertSpace();
        EXPECT_EQ(pageView->noteBands(), c.bands);
        // Ends the tool without a drag, so that the next case gathers its bands afresh.
        pageView->normalize(true);
        // Removes the fixed note along with the movable ones; whatever stayed would add to the
        // next case's bands.
        while (!page->notes().empty())
            page->deleteNote(page->notes().front());
    }
}

TEST_F(PageSpaceTest, TheZoneOfAPointComesFromTheMarginsAndTheBands)
{
    // Zones: 1 is the bottom strip, 2 and 3 the left and right margins, 4 a band or the space
    // below them all, 5 a gap. In a gap the index is that of the band beneath it, below all bands
    // it is their number, and elsewhere outside the bands it is -1. With a visible area of 700 by
    // 500 the margins reach to 24 and from 676, and the strip starts at 484. A band owns its top
    // edge but not its bottom.
    struct Case {
        const char *what;
        QPointF point;
        int32_t zone;
        int32_t index;
    };
    // Bands (100, 150) and (300, 350); the zidir reach x = 400.
    const Case cases[] = {
        {"the bottom strip", {300, 484}, 1, -1},
        {"just above the bottom strip", {300, 483.9}, 4, 2},
        {"the left margin", {24, 200}, 2, -1},
        {"right of the left margin", {24.1, 50}, 5, 0},
        {"the right margin", {676, 200}, 3, -1},
        {"the gap above the first band", {200, 99}, 5, 0},
        {"the first band's top", {200, 100}, 4, 0},
        {"the first band's bottom is the gap", {200, 150}, 5, 1},
        {"in the second band", {200, 320}, 4, 1},
        {"below all bands", {200, 350}, 4, 2},
    };
    movable({50, 100, 350, 50});
    movable({50, 300, 100, 50});
    showFocused(page);
    pageView->insertSpace();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Starts at a number that no case expects, so a call that failed to write the index would
        // show.
        int32_t index = 99;
        EXPECT_EQ(pageView->spaceZoneForPoint(c.point, &index), c.zone);
        EXPECT_EQ(index, c.index);
    }
    // Without bands the page is one zone.
    page->deleteNote(page->notes().front());
    page->deleteNote(page->notes().front());
    // Gathers the bands again from the emptied page. With none left, the point counts as below
    // them all, at index 0.
    pageView->insertSpace();
    int32_t index = 99;
    EXPECT_EQ(pageView->spaceZoneForPoint({200, 200}, &index), 4);
    EXPECT_EQ(index, 0);
}

TEST_F(PageSpaceTest, DraggingOpensAndClosesSpaceWithinItsLimits)
{
    // A drag of 40 moves the lower note from 300 to 340. Pressed at 130, 30 below the band's top,
    // it leaves the upper note alone; at 105 it takes that along. Closing the gap stops at 150,
    // the upper note's bottom. Above the first band closing stops at top 18, a move of 82, so the
    // lower note lands at 218. The right margin stops when the leftmost note reaches x = 0, which
    // is a move of 50 for both.
    struct Case {
        const char *what;
        QPointF press;
        QList<QPointF> steps;
        QRectF upper;
        QRectF lower;
    };
    // Two bands: the upper note (50, 100, 100, 50), the lower (80, 300, 100, 50).
    const Case cases[] = {
        {"deep in a band opens space below it", {200, 130}, {{200, 170}}, {50, 100, 100, 50}, {80, 340, 100, 50}},
        {"a band opens only", {200, 130}, {{200, 20}}, {50, 100, 100, 50}, {80, 300, 100, 50}},
        {"near a band's top moves the band", {200, 105}, {{200, 145}}, {50, 140, 100, 50}, {80, 340, 100, 50}},
        {"a gap closes up to the band above", {200, 200}, {{200, 180}, {200, 0}}, {50, 100, 100, 50},
         {80, 150, 100, 50}},
        {"a gap opens", {200, 200}, {{200, 260}}, {50, 100, 100, 50}, {80, 360, 100, 50}},
        {"above the first band closing stops at 18", {200, 50}, {{200, -100}}, {50, 18, 100, 50},
         {80, 218, 100, 50}},
        {"the left margin moves right only", {10, 200}, {{60, 200}, {0, 200}}, {50, 100, 100, 50},
         {80, 300, 100, 50}},
        {"the left margin", {10, 200}, {{60, 200}}, {100, 100, 100, 50}, {130, 300, 100, 50}},
        {"the right margin stops at the page's edge", {690, 200}, {{0, 200}}, {0, 100, 100, 50},
         {30, 300, 100, 50}},
    };
    const auto upper = movable(kUpperFrame);
    const auto lower = movable(kLowerFrame);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Expected frames are absolute, so each case has to start from the same two frames.
        placeTwoBands(*upper, *lower);
        spaceDrag(c.press, c.steps);
        EXPECT_EQ(upper->frame(), c.upper);
        EXPECT_EQ(lower->frame(), c.lower);
    }
}

TEST_F(PageSpaceTest, ADragThatReturnsLeavesOneUndoStep)
{
    const auto upper = movable({50, 100, 100, 50});
    const auto lower = movable({80, 300, 100, 50});
    showFocused(page);
    // Goes 155 down and back to the pressed point, so both notes must end exactly where they
    // began, with no rounding or drift from the steps between.
    spaceDrag({200, 105}, {{200, 200}, {200, 260}, {200, 105}});
    EXPECT_EQ(upper->frame(), QRectF(50, 100, 100, 50));
    EXPECT_EQ(lower->frame(), QRectF(80, 300, 100, 50));
    EXPECT_FALSE(undoLeavesMore());

    // Undoing a drag that stayed open puts everything back at once.
    spaceDrag({200, 105}, {{200, 150}, {200, 200}});
    // The press was at 105 and the release at 200, so the lower note moves by 95, from 300 to 395.
    EXPECT_EQ(lower->frame(), QRectF(80, 395, 100, 50));
    EXPECT_FALSE(undoLeavesMore());
    EXPECT_EQ(upper->frame(), QRectF(50, 100, 100, 50));
    EXPECT_EQ(lower->frame(), QRectF(80, 300, 100, 50));
}

TEST_F(PageSpaceTest, BelowEveryBandThePageGrowsButNeverBelowItsMinimum)
{
    struct Case {
        const char *what;
        double zoom;
        double pageHeight;
        double from;
        double to;
        // At zoom 1 the 800 page has a view of 832 pixels, and 40 more gives 872. Held at the
        // click, the page keeps 800. At zoom 4 the 50 page needs 232 pixels, so the scroll view's
        // 500 count, which is 125 points; 10 more gives 135, and the minimum lifts it to 216.
        double height;
    };
    // The page view is at least as tall as the scroll view (500 pixels) and
    // 32 pixels taller than the zoomed page.
    const Case cases[] = {
        {"down by 40 from the view's height", 1, 800, 300, 340, 872},
        {"dragging up is held at the click", 1, 800, 300, 100, 800},
        {"a short page at zoom 4 grows to the minimum", 4, 50, 50, 60, 216},
    };
    // The one band ends at 30, above each press, so the drags start below every band and change
    // the page's height.
    movable({50, 20, 100, 10});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Set for each case because the drag before has changed the height.
        page->setSize({600, c.pageHeight});
        page->setZoomValue(c.zoom);
        page->setForceReload(true);
        showFocused(page);
        spaceDrag({100, c.from}, {{100, c.to}});
        EXPECT_EQ(page->size(), QSizeF(600, c.height));
    }
}

TEST_F(PageSpaceTest, TheBottomStripAddsAScreenfulAtOnce)
{
    showFocused(page);
    pageView->insertSpace();
    sendMouse(QEvent::MouseButtonPress, {200, 490});
    // In the strip the press alone does the work, so the tool is already off before the release.
    EXPECT_FALSE(pageView->insertingSpace());
    sendMouse(QEvent::MouseButtonRelease, {200, 490});
    // The height grows by the visible 500, from 800 to 1300, and a single undo takes it back.
    EXPECT_EQ(page->size(), QSizeF(600, 1300));
    EXPECT_FALSE(undoLeavesMore());
    EXPECT_EQ(page->size(), QSizeF(600, 800));
}

TEST_F(PageSpaceTest, TheToolShowsItsGuideAndDisablesNothingAfterwards)
{
    movable({50, 100, 100, 50});
    showFocused(page);
    pageView->insertSpace();
    // Moves the pointer without a press. In a side margin the guide is upright, a rectangle of
    // zero width over the visible height; elsewhere it lies flat across the visible width.
    EXPECT_EQ(pageView->trackInsertSpace({10, 200}), Qt::SizeHorCursor);
    EXPECT_EQ(pageView->overlay()->overlayType(), kOverlayGuideLine);
    EXPECT_EQ(pageView->overlay()->highlight(), QRectF(10, 0, 0, 500));
    EXPECT_EQ(pageView->trackInsertSpace({200, 200}), Qt::SizeVerCursor);
    EXPECT_EQ(pageView->overlay()->highlight(), QRectF(0, 200, 700, 0));
    // This point is in the gap above the band, which can open and close, and so gets another
    // cursor than the open space below the band.
    EXPECT_EQ(pageView->trackInsertSpace({200, 50}), Qt::SplitVCursor);
    pageView->normalize(true);
    EXPECT_FALSE(pageView->insertingSpace());
    EXPECT_TRUE(pageView->overlay()->highlight().isNull());
}

// While space is opened the overlay shows an arrow the way the zidir go; a
// gap, which opens and closes, has one at both ends.
TEST_F(PageSpaceTest, EachGestureShowsItsArrow)
{
    struct Case {
        const char *what;
        QPointF press;
        QPointF step;
        int32_t overlayType;
        bool twoHeaded;
    };
    const Case cases[] = {
        {"the gap between the bands", {200, 200}, {200, 260}, kOverlaySpaceInGap, true},
        {"deep in a band", {200, 130}, {200, 170}, kOverlaySpaceBelow, false},
        {"the gap above the first band", {200, 60}, {200, 40}, kOverlaySpaceInGap, true},
        {"the left margin", {10, 200}, {60, 200}, kOverlayLeftMargin, false},
        {"the right margin", {690, 200}, {640, 200}, kOverlayRightMargin, false},
        {"below every band", {200, 400}, {200, 440}, kOverlaySpaceBelow, false},
    };
    const auto upper = movable(kUpperFrame);
    const auto lower = movable(kLowerFrame);
    // The folder has to exist before the picture is saved, as saving does not create it.
    QDir().mkpath(QStringLiteral(QUILO_TEST_OUTPUT_DIR));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        placeTwoBands(*upper, *lower);
        pageView->insertSpace();
        sendMouse(QEvent::MouseButtonPress, c.press);
        // The overlay is read between this move and the release, since it shows the arrow only
        // while the drag is under way.
        sendMouse(QEvent::MouseMove, c.step);
        const NBPageOverlayView &overlay = *pageView->overlay();
        EXPECT_EQ(overlay.overlayType(), c.overlayType);
        EXPECT_EQ(overlay.twoHeadedArrow(), c.twoHeaded);
        EXPECT_TRUE(overlay.arrowPath(pageView->zoomValue()));
        // The loop variable is a reference, so its address equals the array's start for the first
        // case only; one picture is written.
        if (&c == cases)
            picture().save(QStringLiteral(QUILO_TEST_OUTPUT_DIR "/page-space-gap.png"));
        sendMouse(QEvent::MouseButtonRelease, c.step);
        EXPECT_FALSE(pageView->insertingSpace());
    }
}
