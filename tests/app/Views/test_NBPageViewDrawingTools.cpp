/*
 * Drives the drawing tools as a user would and checks the drawings they leave on the page. The
 * sequence is fixed: show the page with the focus, choose a tool by notification, then send a
 * press, moves with the button held and a release. Helpers turn page points into mouse events and
 * stored points back into page points, so that expectations are written in page coordinates. Tests
 * that loop over tools delete the drawing and take the page off the view before the next round.
 * The drawing preferences are shared, so the fixture saves them, sets plain values and restores
 * them at the end.
 */
#include "Model/NBDrawingNote.h"
#include "Model/NBUndo.h"
#include "Views/NBDrawingGeometry.h"
#include "Views/NBDrawingNoteView.h"
#include "Views/NBPageOverlayView.h"

#include "BWUndoManager.h"
#include "LogCapture.h"
#include "PageViewFixture.h"
#include "SystemBeep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace test_NBPageViewDrawingToolsTests {

// The page in its window with drawing notes in their own views, the drawing
// preferences set to plain values and put back afterwards.
class DrawingToolsTest : public FocusedPageViewTest
{
protected:
    void SetUp() override
    {
        FocusedPageViewTest::SetUp();
        // Drawing notes get their real view, as its drawing and its handling are under test, while
        // other kinds get a plain box view.
        maker.custom = [](const std::shared_ptr<NBNote> &note) -> NBNoteView * {
            if (note->noteType() == kNoteTypeDrawing)
                return new NBDrawingNoteView(note);
            return new BoxNoteView(note);
        };
        NBPrefController &preferences = TestPreferences();
        // Filled by position, so the order here must match the order of the members of Kept.
        kept = {preferences.drawingIgnoreSnap(), preferences.resetDrawing(), preferences.arrowOnStart(),
                preferences.arrowOnEnd(),        preferences.lineWidth(),    preferences.lineKolor(),
                preferences.fillKolor()};
        // With snapping ignored, the points of a drawing are the points the mouse was sent to,
        // which the exact expectations below rely on.
        preferences.setDrawingIgnoreSnap(true);
        preferences.setResetDrawing(false);
        preferences.setArrowOnStart(false);
        preferences.setArrowOnEnd(false);
        preferences.setLineWidth(1);
        preferences.setLineKolor(Kolor(0, 0, 0, 100));
        preferences.setFillKolor(kNoKolor);
        // The handler holds a pointer to this fixture, so TearDown has to remove it before the
        // fixture is destroyed.
        platform::SetBeepHandler([this] { ++beeps; });
    }
    void TearDown() override
    {
        platform::SetBeepHandler(nullptr);
        NBPrefController &preferences = TestPreferences();
        preferences.setDrawingIgnoreSnap(kept.ignoreSnap);
        preferences.setResetDrawing(kept.reset);
        preferences.setArrowOnStart(kept.arrowStart);
        preferences.setArrowOnEnd(kept.arrowEnd);
        preferences.setLineWidth(kept.width);
        preferences.setLineKolor(kept.line);
        preferences.setFillKolor(kept.fill);
        // The base class is torn down last, after the handler is gone and the preferences are
        // back.
        FocusedPageViewTest::TearDown();
    }
    // The window's palette chooses the tool.
    void choose(int32_t tool)
    {
        // The notification names the window as its sender, and the tool's number travels under the
        // key "tool".
        platform::Center().postNotification(QStringLiteral("hfquilo.setDrawingTool"), owner.notebookWindow(),
                                            {{QStringLiteral("tool"), tool}});
    }
    // A drag in steps, as a hand moves.
    void dragInSteps(QPointF from, QPointF to, Qt::KeyboardModifiers modifiers = Qt::NoModifier, int steps = 5)
    {
        sendMouse(QEvent::MouseButtonPress, from, modifiers);
        // The steps divide the way evenly and the last one lands on the end point, where the
        // release follows. From (100, 100) to (160, 140) in five steps, the moves go to (112,
        // 108), (124, 116) and so on to (160, 140).
        for (int step = 1; step <= steps; ++step)
            sendHeld(from + (to - from) * step / steps, modifiers);
        sendMouse(QEvent::MouseButtonRelease, to, modifiers);
    }
    // A pointer move with the button held.
    void sendHeld(QPointF pagePoint, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Callers give page points; the view takes its own coordinates, which are larger by the
        // zoom.
        const QPointF local = pagePoint * pageView->zoomValue();
        // In a Qt move event the button that caused it is none, and the held one is reported in
        // the set of pressed buttons. Without the left button there, this would be a hover and not
        // a drag.
        QMouseEvent event(QEvent::MouseMove, local, pageView->mapToGlobal(local), Qt::NoButton, Qt::LeftButton,
                          modifiers);
        QApplication::sendEvent(pageView, &event);
    }
    std::vector<std::shared_ptr<NBDrawingNote>> drawings() const
    {
        std::vector<std::shared_ptr<NBDrawingNote>> found;
        for (const std::shared_ptr<NBNote> &note : page->notes()) {
            // The cast picks out the drawings by their class and passes over the other notes of
            // the page.
            if (auto drawing = std::dynamic_pointer_cast<NBDrawingNote>(note))
                found.push_back(drawing);
        }
        return found;
    }
    // The drawing's points on the page.
    static QList<QPointF> pagePoints(const NBDrawingNote &note)
    {
        QList<QPointF> points;
        // A note stores its points relative to its frame's top left corner, so that corner is
        // added to get page coordinates.
        for (uint64_t index = 0; index < note.pointCount(); ++index)
            points.append(note.pointAtIndex(index) + note.frame().topLeft());
        return points;
    }
    // A finished rectangle drawing at the frame, with colours.
    std::shared_ptr<NBDrawingNote> addRectangle(const QRectF &frame, Kolor line, Kolor fill)
    {
        auto note = std::dynamic_pointer_cast<NBDrawingNote>(addNote(page, frame, kNoteTypeDrawing));
        note->setDrawingType(kDrawingRectangle);
        const QSizeF size = frame.size();
        // The corners run clockwise from the top left and are relative to the note, in the form
        // pagePoints() reads back.
        const QList<QPointF> corners{{0, 0}, {size.width(), 0}, {size.width(), size.height()}, {0, size.height()}};
        for (int index = 0; index < corners.size(); ++index)
            note->setPoint(corners[index], uint64_t(index));
        // A native size equal to the frame means the points are shown unscaled, and the rotated
        // rectangle equal to it means no turn.
        note->setNativeSize(size);
        note->setRotatedRect(QRectF(QPointF(0, 0), size));
        note->setLineKolor(line);
        note->setFillKolor(fill);
        return note;
    }

    // The preferences as they were before SetUp changed them, for TearDown to put back.
    struct Kept
    {
        bool ignoreSnap;
        bool reset;
        bool arrowStart;
        bool arrowEnd;
        double width;
        Kolor line;
        Kolor fill;
    } kept{};
    // Counts beeps since SetUp and is not reset within a test, so a test with several gestures
    // must reckon with the earlier ones.
    int beeps = 0;
};

constexpr double kRadian = std::numbers::pi / 180;

// The point at the distance from the start, clockwise on the page.
QPointF AtAngle(QPointF from, double degrees, double length)
{
    // The page's y grows downwards, so a positive sine moves the point down and growing angles go
    // clockwise: 90 degrees lies straight below the start.
    return from + QPointF(std::cos(degrees * kRadian), std::sin(degrees * kRadian)) * length;
}

TEST_F(DrawingToolsTest, EachShapeToolGivesItsPoints)
{
    struct Case
    {
        const char *name;
        int32_t tool;
        QPointF from;
        QPointF to;
        Qt::KeyboardModifiers modifiers;
        int32_t type;
        // Expected points in page coordinates and in the order the note stores them, which the
        // comparison by index depends on.
        QList<QPointF> points;
    } cases[] = {
        {"diamond", kDiamondTool, {100, 100}, {150, 130}, Qt::NoModifier, kDrawingDiamond,
         {{100, 100}, {150, 130}, {100, 160}, {50, 130}}},
        {"parallelogram: top edge 80, bottom shifted by 20", kParallelogramTool, {100, 100}, {200, 150},
         Qt::NoModifier, kDrawingRhomboid, {{100, 100}, {180, 100}, {200, 150}, {120, 150}}},
        {"square of the smaller extent", kRectangleTool, {100, 100}, {160.7, 130.6}, Qt::ShiftModifier,
         kDrawingRectangle, {{100, 100}, {130, 100}, {130, 130}, {100, 130}}},
        {"circle dragged up and left", kOvalTool, {200, 200}, {150, 170}, Qt::ShiftModifier, kDrawingOval,
         {{170, 170}, {200, 170}, {200, 200}, {170, 200}}},
        {"rounded rectangle", kRoundRectTool, {100, 100}, {160, 130}, Qt::NoModifier, kDrawingRoundRect,
         {{100, 100}, {160, 100}, {160, 130}, {100, 130}}},
        {"line at 20 degrees becomes horizontal", kStraightLineTool, {100, 100}, AtAngle({100, 100}, 20, 100),
         Qt::ShiftModifier, kDrawingLine, {{100, 100}, {100 + 100 * std::cos(20 * kRadian), 100}}},
        // Just past 23°, so that single precision cannot make it 22.
        {"line at 23 degrees becomes diagonal", kStraightLineTool, {100, 100}, AtAngle({100, 100}, 23.1, 100),
         Qt::ShiftModifier, kDrawingLine, {{100, 100}, AtAngle({100, 100}, 45, 100 * std::cos(21.9 * kRadian))}},
        {"free line", kStraightLineTool, {100, 100}, {140, 170}, Qt::NoModifier, kDrawingLine,
         {{100, 100}, {140, 170}}},
        {"corner line goes down, then across", kCornerLineTool, {100, 100}, {150, 140}, Qt::NoModifier, kDrawingLine,
         {{100, 100}, {100, 140}, {150, 140}}},
        {"triangle mirrored about its apex", kTriangleTool, {100, 100}, {150, 140}, Qt::NoModifier,
         kDrawingTriangle, {{100, 100}, {50, 140}, {150, 140}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Needed in each round, as the previous one ended by taking the page off the view.
        showFocused(page);
        choose(c.tool);
        ASSERT_EQ(pageView->drawingTool(), c.tool);
        dragInSteps(c.from, c.to, c.modifiers);
        const auto made = drawings();
        ASSERT_EQ(made.size(), 1u);
        const NBDrawingNote &note = *made.front();
        EXPECT_EQ(note.drawingType(), c.type);
        // The release has to finish the drawing: no longer under construction, and with a native
        // size that matches its frame, so it is shown unscaled.
        EXPECT_FALSE(note.underConstruction());
        EXPECT_EQ(note.nativeSize(), note.frame().size());
        const QList<QPointF> points = pagePoints(note);
        ASSERT_EQ(points.size(), c.points.size());
        for (qsizetype index = 0; index < points.size(); ++index) {
            EXPECT_NEAR(points[index].x(), c.points[index].x(), 0.01) << "point " << index;
            EXPECT_NEAR(points[index].y(), c.points[index].y(), 0.01) << "point " << index;
        }
        EXPECT_TRUE(storage.saved.contains(note.guid()));
        EXPECT_NE(pageView->noteView(&note), nullptr);
        // Removing the drawing lets the next round expect exactly one again.
        page->deleteNote(made.front());
        pageView->setPage(nullptr);
    }
}

// The diamond as the page shows it: its outline through the four points, its
// inside left white.
TEST_F(DrawingToolsTest, ADrawnDiamondShowsOnThePage)
{
    showFocused(page);
    choose(kDiamondTool);
    dragInSteps(QPointF(100, 100), QPointF(150, 130));
    ASSERT_EQ(drawings().size(), 1u);
    const QImage shown = picture();
    // Written out for looking at; the test itself judges the image by the pixels below.
    shown.save(QStringLiteral(QUILO_TEST_OUTPUT_DIR "/drawn_diamond.png"));
    // The darkest pixel near a point of the page.
    const auto darkest = [&shown](QPointF at) {
        // Starts at white and takes the minimum over the 3 × 3 pixels around the point, so a thin,
        // smoothed line that runs a pixel beside it still counts.
        int value = 255;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx)
                value = std::min(value, qGray(shown.pixel(at.toPoint() + QPoint(dx, dy))));
        }
        return value;
    };
    // The middles of the four sides of the diamond with corners (100, 100), (150, 130), (100, 160)
    // and (50, 130).
    for (const QPointF edge : {QPointF(125, 115), QPointF(125, 145), QPointF(75, 145), QPointF(75, 115)})
        EXPECT_LT(darkest(edge), 128) << edge.x() << ", " << edge.y();
    EXPECT_EQ(darkest(QPointF(100, 130)), 255);
    // This point lies within the note's frame but outside the diamond's outline, so nothing may be
    // drawn there.
    EXPECT_EQ(darkest(QPointF(140, 105)), 255);
}

TEST_F(DrawingToolsTest, AClickWithoutADragLeavesNoDrawing)
{
    showFocused(page);
    // Runs through all tool numbers from the pencil up to the count, so it includes the tools that
    // make no drawing, such as the eraser.
    for (int32_t tool = kPencilTool; tool < kDrawingToolCount; ++tool) {
        SCOPED_TRACE(tool);
        choose(tool);
        sendMouse(QEvent::MouseButtonPress, QPointF(120, 120));
        sendMouse(QEvent::MouseButtonRelease, QPointF(120, 120));
        EXPECT_TRUE(drawings().empty());
        EXPECT_TRUE(canvasViews().isEmpty());
        // A wobble of under 2 points adds no point to a scribble.
        if (tool == kPencilTool) {
            // The move is 1.2 points each way, about 1.7 in all, which is below the threshold.
            drag(QPointF(120, 120), QPointF(121.2, 121.2));
            EXPECT_TRUE(drawings().empty());
        }
    }
}

TEST_F(DrawingToolsTest, ArrowsAndTheLineOfNewDrawingsComeFromThePreferences)
{
    NBPrefController &preferences = TestPreferences();
    preferences.setArrowOnEnd(true);
    preferences.setLineWidth(3);
    preferences.setLineKolor(Kolor(200, 0, 0, 100));
    preferences.setFillKolor(Kolor(0, 0, 200, 100));
    showFocused(page);
    for (const int32_t tool : {kStraightLineTool, kRectangleTool}) {
        SCOPED_TRACE(tool);
        choose(tool);
        dragInSteps(QPointF(100, 100), QPointF(200, 150));
        const auto made = drawings();
        ASSERT_EQ(made.size(), 1u);
        const NBDrawingNote &note = *made.front();
        EXPECT_EQ(note.lineWidth(), 3);
        EXPECT_EQ(note.lineKolor(), Kolor(200, 0, 0, 100));
        EXPECT_EQ(note.fillKolor(), Kolor(0, 0, 200, 100));
        EXPECT_EQ(note.shadowKolor(), kNoKolor);
        // Only lines take arrows, and room for their heads.
        const bool line = tool == kStraightLineTool;
        EXPECT_EQ(note.arrowOnEnd(), line);
        // The line spans (100, 100) to (200, 150). Its frame gains 24 points on each side for the
        // arrow heads: it starts at 76 and measures 100 + 48 by 50 + 48. The rectangle's frame
        // stays as dragged.
        EXPECT_EQ(note.frame(), line ? QRectF(76, 76, 148, 98) : QRectF(100, 100, 100, 50));
        page->deleteNote(made.front());
        pageView->setPage(nullptr);
        showFocused(page);
    }
}

TEST_F(DrawingToolsTest, DragStepsStayBelowTheMoveStripUnlessSnappingIsOff)
{
    for (const bool ignoreSnap : {false, true}) {
        SCOPED_TRACE(ignoreSnap);
        TestPreferences().setDrawingIgnoreSnap(ignoreSnap);
        showFocused(page);
        choose(kPencilTool);
        // The whole drag runs at y 5 down to 2, inside the move strip, so where the points end up
        // depends on the preference alone.
        dragInSteps(QPointF(100, 5), QPointF(200, 2));
        const auto made = drawings();
        ASSERT_EQ(made.size(), 1u);
        const QList<QPointF> points = pagePoints(*made.front());
        // The press itself is only snapped.
        EXPECT_EQ(points.front(), QPointF(100, 5));
        // Starts at 1 to pass over the press. The comparison works both ways: with snapping the
        // points must be at or below the lowest note position, and without it they must be above.
        for (qsizetype index = 1; index < points.size(); ++index)
            EXPECT_EQ(points[index].y() >= NBPageView::kLowestNoteY, !ignoreSnap) << index;
        page->deleteNote(made.front());
        pageView->setPage(nullptr);
    }
}

TEST_F(DrawingToolsTest, ResumePencilAddsTheNextStrokeToTheSameScribble)
{
    showFocused(page);
    choose(kPencilTool);
    dragInSteps(QPointF(100, 100), QPointF(160, 140));
    ASSERT_EQ(drawings().size(), 1u);
    const std::shared_ptr<NBDrawingNote> scribble = drawings().front();
    const QList<QPointF> first = pagePoints(*scribble);
    // One point from the press and one from each of the five moves; the release at the same spot
    // as the last move adds none.
    ASSERT_EQ(first.size(), 6);
    EXPECT_EQ(scribble->frame(), QRectF(100, 100, 60, 40));
    // Shown at twice its size, the scribble goes on from its points as drawn.
    pageView->setFrameForNote(QRectF(100, 100, 120, 80), scribble.get());
    BWUndoManager &undo = *notebook->undoManager();
    // Counted after the frame was changed, so that the resize is not taken for a step of the
    // resumed stroke.
    const uint32_t steps = undo.inUseCount();

    pageView->resumePencil(scribble);
    EXPECT_EQ(pageView->drawingTool(), kPencilTool);
    EXPECT_TRUE(pageView->resumePencil());
    dragInSteps(QPointF(200, 100), QPointF(240, 60));

    ASSERT_EQ(drawings().size(), 1u);
    const QList<QPointF> all = pagePoints(*scribble);
    // The six old points followed by the six of the second stroke, in one list.
    ASSERT_EQ(all.size(), 12);
    // The old points keep their page positions although the frame's top moves from 100 up to 60,
    // so the stored points, which are relative to the frame, must have been shifted down by 40 to
    // match.
    EXPECT_EQ(all.mid(0, 6), first);
    EXPECT_EQ(all.back(), QPointF(240, 60));
    // The frame it was shown at grows to take the new stroke.
    EXPECT_EQ(scribble->frame(), QRectF(100, 60, 140, 120));
    EXPECT_EQ(scribble->nativeSize(), scribble->frame().size());
    EXPECT_FALSE(scribble->underConstruction());
    EXPECT_EQ(undo.inUseCount(), steps + 1);
    int32_t descriptor = 0;
    undo.dataForCurrentUndoAction(nullptr, &descriptor);
    EXPECT_EQ(descriptor, kUndoNameResumePencil);
    // Resuming is for one stroke: the tool goes back to selection.
    EXPECT_EQ(pageView->drawingTool(), kNoTool);
    EXPECT_FALSE(pageView->resumePencil());

    // A rotated scribble only beeps.
    scribble->setRotation(10 * 12700);
    // Rotation is stored in units of 1/12700 degree, so the scribble stands at 10 degrees. The
    // call is refused with a beep and leaves no scribble waiting.
    pageView->resumePencil(scribble);
    EXPECT_EQ(beeps, 1);
    EXPECT_FALSE(pageView->resumePencil());
}

TEST_F(DrawingToolsTest, ChoosingAnotherToolForgetsAWaitingScribble)
{
    const auto scribble = addRectangle(QRectF(100, 100, 60, 40), Kolor(0, 0, 0, 100), kNoKolor);
    showFocused(page);
    pageView->resumePencil(scribble);
    choose(kRectangleTool);
    EXPECT_FALSE(pageView->resumePencil());
    dragInSteps(QPointF(300, 300), QPointF(350, 330));
    // The unchanged frame shows that the stroke went into a drawing of its own, the second on the
    // page, and not into the one that had been waiting.
    EXPECT_EQ(scribble->frame(), QRectF(100, 100, 60, 40));
    EXPECT_EQ(drawings().size(), 2u);
}

TEST_F(DrawingToolsTest, TheEraserSelectsOnlyDrawingsForOneDeletion)
{
    const auto box = addRectangle(QRectF(100, 100, 60, 40), Kolor(0, 0, 0, 100), kNoKolor);
    const auto line = addRectangle(QRectF(200, 120, 60, 40), Kolor(0, 0, 0, 100), kNoKolor);
    const auto outside = addRectangle(QRectF(400, 400, 60, 40), Kolor(0, 0, 0, 100), kNoKolor);
    // This note lies within the swept area from (90, 90) to (300, 200) like the first two, but it
    // is no drawing, so the eraser must pass it by.
    const auto text = addNote(page, QRectF(150, 110, 80, 30));
    showFocused(page);
    choose(kEraserTool);
    dragInSteps(QPointF(90, 90), QPointF(300, 200));
    // Two drawings are hit, but the owner is asked to delete just once, with both of them
    // selected.
    EXPECT_EQ(owner.deletions, 1);
    EXPECT_TRUE(box->isSelected());
    EXPECT_TRUE(line->isSelected());
    EXPECT_FALSE(outside->isSelected());
    EXPECT_FALSE(text->isSelected());
}

TEST_F(DrawingToolsTest, TheRotateToolTurnsADrawingInFreeOrConstrainedSteps)
{
    // A square of 100 centred at (150, 150): its half diagonal is the
    // radius at which the pointer's angle is the drawing's.
    const auto square = addRectangle(QRectF(100, 100, 100, 100), Kolor(0, 0, 0, 100), Kolor(0, 0, 0, 100));
    const QPointF centre(150, 150);
    // Half the diagonal of a 100 × 100 square, about 70.7.
    const double radius = std::hypot(50.0, 50.0);
    showFocused(page);
    choose(kRotateTool);

    // The press is inside the square, which selects it and starts the turn; the angle is set by
    // the moves that follow.
    sendMouse(QEvent::MouseButtonPress, QPointF(190, 150));
    EXPECT_TRUE(pageView->rotating());
    EXPECT_TRUE(square->isSelected());
    sendHeld(AtAngle(centre, 0, radius));
    sendHeld(AtAngle(centre, 90, radius));
    // The pointer went from 0 to 90 degrees around the centre, and the stored value is in units of
    // 1/12700 degree.
    EXPECT_EQ(square->rotation(), 90 * 12700);
    // While it turns the page shows its angle.
    pageView->repaint();
    EXPECT_EQ(pageView->overlay()->label(), QStringLiteral(" 90.00\u00B0 "));
    // Held Shift shows 45° steps while the free angle goes on.
    const double freeAngle = pageView->effectiveRotation();
    // The frame may differ after a turn, so the radius is worked out again from its present size.
    sendHeld(AtAngle(centre, 100, std::hypot(square->frame().width(), square->frame().height()) / 2),
             Qt::ShiftModifier);
    // At 100 degrees with Shift, the free angle has moved past its former value while the drawing
    // stays at the nearest step, 90.
    EXPECT_GT(pageView->effectiveRotation(), freeAngle);
    EXPECT_EQ(square->rotation(), 90 * 12700);
    sendHeld(AtAngle(centre, 120, std::hypot(square->frame().width(), square->frame().height()) / 2));
    // With Shift let go, the drawing jumps from its step to the free angle that was tracked all
    // along, cut to whole units.
    EXPECT_EQ(square->rotation(), int32_t(pageView->effectiveRotation() * 12700));
    EXPECT_GT(square->rotation(), 100 * 12700);
    sendMouse(QEvent::MouseButtonRelease, AtAngle(centre, 120, radius));
    EXPECT_FALSE(pageView->rotating());
    pageView->repaint();
    // Once the turn is over, the next repaint takes the angle label away.
    EXPECT_TRUE(pageView->overlay()->label().isEmpty());
    EXPECT_TRUE(storage.saved.contains(square->guid()));
    EXPECT_EQ(beeps, 0);

    // A click beside every drawing beeps and turns nothing.
    choose(kRotateTool);
    const int32_t turned = square->rotation();
    // The drag begins at (400, 400), far from the square, so there is nothing to turn. No beep had
    // been counted before, so the one beep is from here.
    drag(QPointF(400, 400), QPointF(450, 450));
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(square->rotation(), turned);
}

TEST_F(DrawingToolsTest, PaletteValuesMakeOneStepPerKindAndKeepLineOrFill)
{
    const auto first = addRectangle(QRectF(100, 100, 60, 40), Kolor(0, 0, 0, 100), kNoKolor);
    const auto second = addRectangle(QRectF(200, 100, 60, 40), Kolor(0, 0, 0, 100), kNoKolor);
    const auto text = addNote(page, QRectF(300, 300, 80, 30));
    showFocused(page);
    // The text note is selected too, to show that a mixed selection is accepted. The casts give
    // the list a single pointer type.
    for (NBNote *note : {static_cast<NBNote *>(first.get()), static_cast<NBNote *>(second.get()), text.get()})
        note->setSelected(true);
    BWUndoManager &undo = *notebook->undoManager();
    const uint32_t steps = undo.inUseCount();
    const BWColor red{1, 0, 0, 1};
    const BWColor clear{0, 0, 0, 0};

    pageView->setDrawingValue(red, NBPageView::kDrawingValueLineColor);
    // Clearing right after setting red is the same kind of change, so both go into one undo step.
    pageView->setDrawingValue(clear, NBPageView::kDrawingValueLineColor);
    EXPECT_EQ(undo.inUseCount(), steps + 1);
    for (const auto &drawing : {first, second}) {
        // No line and no fill: the fill turns white.
        EXPECT_EQ(drawing->lineKolor(), kNoKolor);
        EXPECT_EQ(drawing->fillKolor(), Kolor(0x64FFFFFFu));
    }
    pageView->setDrawingValue(clear, NBPageView::kDrawingValueFillColor);
    EXPECT_EQ(undo.inUseCount(), steps + 2);
    for (const auto &drawing : {first, second}) {
        EXPECT_EQ(drawing->fillKolor(), kNoKolor);
        // The counterpart of the rule above: with the fill cleared while there is no line, the
        // line comes back, so the drawing never becomes invisible.
        EXPECT_EQ(drawing->lineKolor(), Kolor(0x64000000u));
    }
    pageView->setDrawingValue(2.5, NBPageView::kDrawingValueLineWidth);
    // Line colour, fill colour and line width make three kinds, and so three steps for two
    // drawings.
    EXPECT_EQ(undo.inUseCount(), steps + 3);
    EXPECT_EQ(first->lineWidth(), 2.5);

    // Undo takes back one kind of change at a time.
    ASSERT_TRUE(UndoEdit(*notebook));
    // The first undo took back the width and this one the cleared fill, which leaves the state
    // after the line colour step: a white fill and no line.
    ASSERT_TRUE(UndoEdit(*notebook));
    EXPECT_EQ(first->fillKolor(), Kolor(0x64FFFFFFu));
    EXPECT_EQ(first->lineKolor(), kNoKolor);

    LogCapture log;
    // A number that stands for none of the kinds is reported by an assertion in the log, which
    // LogCapture collects.
    pageView->setDrawingValue(red, 20);
    EXPECT_TRUE(log.hasAssertion(QStringLiteral("Unknown drawing modification")));
}

TEST_F(DrawingToolsTest, AnUnknownToolActsAsNone)
{
    showFocused(page);
    // A valid tool is chosen first, so that ending with no tool is a change and not just the
    // starting state.
    choose(kOvalTool);
    LogCapture log;
    // The count is one past the last valid tool number, the smallest value that is out of range.
    choose(kDrawingToolCount);
    EXPECT_TRUE(log.hasAssertion(QStringLiteral("Unknown drawing tool")));
    EXPECT_EQ(pageView->drawingTool(), kNoTool);
}

TEST_F(DrawingToolsTest, NothingIsDrawnOnALockedPage)
{
    // Locked before it is shown, so the view has a locked page from the outset; the whole gesture
    // must then leave no drawing.
    page->setLocked(true);
    showFocused(page);
    choose(kRectangleTool);
    dragInSteps(QPointF(100, 100), QPointF(200, 150));
    EXPECT_TRUE(drawings().empty());
}

} // namespace test_NBPageViewDrawingToolsTests
