/*
 * Shows notes on a page view, sends mouse events or direct calls to it, and compares the zones,
 * cursors, frames, selection and undo state that result. The tests share the fixture's page and
 * page view. A test adds notes, sets flags on them, and calls showFocused() before it asks for a
 * note's view or sends a mouse event. Table tests reuse one page, so each row starts by resetting
 * the note or ends by deleting it, and forces a reload where the page was already shown with other
 * content. The pointer coordinates are page points and are chosen against the casing strips worked
 * out below.
 */
#include "TrackedNoteViewFixture.h"

#include "Model/NBDrawingNote.h"
#include "Views/NBPageOverlayView.h"

#include <cmath>

// Hit zones of a note's casing, hover and cursors, and what dragging a note
// by its zones does to its frame and to the undo stack.

namespace {

// Every note of these tests has the frame (100, 100, 200, 100); its casing is
// (90, 88, 220, 122): the move strip is y 88 to 99, the side strips x 90 to 99
// and 301 to 310, the bottom strip y 201 to 210. A text note's casing is wider
// by the text margin of 12 on both sides, (78, 88, 244, 122): its side strips
// are x 78 to 87 and 313 to 322.
const QRectF kFrame(100, 100, 200, 100);

// False as soon as one component is NaN or infinite, which is what a division by a zero width or
// height would leave in a frame.
bool IsFinite(const QRectF &rect)
{
    return std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width()) &&
           std::isfinite(rect.height());
}

} // namespace

using PageTrackingTest = TrackedPageViewTest;

// Each row builds its own note of the wanted kind and asks for the zone of one point directly,
// without sending mouse events.
TEST_F(PageTrackingTest, TheZoneOfAPointFollowsTheCasingStrips)
{
    enum Kind { Plain, Text, FixedHeight, Still, Locked };
    struct Case {
        const char *what;
        Kind kind;
        QPointF point;
        int32_t zone;
    };
    // The points sit on the borders because the strips include their near edge and exclude their
    // far one. The casing's top is 88 and the move strip is 11 high, so y 98.9 is still the move
    // strip while y 99 already belongs to a side strip. In the same way x 310 = 90 + 220 is
    // outside the casing.
    const Case cases[] = {
        {"the top-left corner is the move strip", Plain, {90, 88}, kZoneMoveStrip},
        {"the move strip's last row", Plain, {95, 98.9}, kZoneMoveStrip},
        {"11 below the casing's top is the left strip", Plain, {95, 99}, kZoneLeft},
        {"11 below the casing's top is the right strip", Plain, {305, 99}, kZoneRight},
        {"bottom-left corner", Plain, {95, 205}, kZoneBottomLeft},
        {"bottom-right corner", Plain, {305, 205}, kZoneBottomRight},
        {"bottom strip", Plain, {200, 205}, kZoneBottom},
        {"inside the frame", Plain, {200, 150}, kZoneInside},
        {"the margin between strip and frame", Plain, {99.5, 150}, kZoneMargin},
        {"the margin below the frame", Plain, {200, 200.5}, kZoneMargin},
        {"the casing's right edge is outside", Plain, {310, 150}, kZoneNone},
        {"the casing's bottom edge is outside", Plain, {200, 210}, kZoneNone},
        {"inside a text note", Text, {200, 150}, kZoneTextClick},
        {"the margin of a text note", Text, {99.5, 150}, kZoneTextClick},
        {"the text margin is the margin of a text note", Text, {95, 150}, kZoneTextClick},
        {"the left strip of a text note lies outside its text margin", Text, {80, 150}, kZoneLeft},
        {"the bottom-right corner of a text note", Text, {315, 205}, kZoneBottomRight},
        {"a text note's bottom strip runs over its text margin", Text, {305, 205}, kZoneBottom},
        {"a text note's casing ends beyond its text margin", Text, {322, 150}, kZoneNone},
        {"fixed height: the left strip reaches the bottom", FixedHeight, {95, 205}, kZoneLeft},
        {"fixed height: the right strip reaches the bottom", FixedHeight, {305, 205}, kZoneRight},
        {"fixed height: no bottom strip", FixedHeight, {200, 205}, kZoneMargin},
        {"neither movable nor resizable: top strip is margin", Still, {95, 90}, kZoneMargin},
        {"neither movable nor resizable: sides are margin", Still, {95, 150}, kZoneMargin},
        {"neither movable nor resizable: inside", Still, {200, 150}, kZoneInside},
        {"a locked note has no zones", Locked, {200, 150}, kZoneNone},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto note = addNote(page, kFrame, c.kind == Text ? kNoteTypeText : kNoteTypeImage);
        note->setHeightFixed(c.kind == FixedHeight);
        note->setMoveable(c.kind != Still);
        note->setResizeable(c.kind != Still);
        note->setLocked(c.kind == Locked);
        // From the second row on, the page has already been shown, so its views must be made again
        // for the new note to get one.
        page->setForceReload(true);
        showFocused(page);
        EXPECT_EQ(pageView->noteZone(pageView->noteView(note.get()), c.point), c.zone);
        // Removes the note so that the next row does not stack another one on the same frame.
        page->deleteNote(note);
    }
}

// On an unlocked page these two points would give kZoneInside and kZoneMoveStrip; the lock of the
// page alone takes both away, as the note itself stays unlocked.
TEST_F(PageTrackingTest, ALockedPageHasNoZones)
{
    const auto note = addNote(page, kFrame, kNoteTypeImage);
    page->setLocked(true);
    showFocused(page);
    EXPECT_EQ(pageView->noteZone(pageView->noteView(note.get()), {200, 150}), kZoneNone);
    EXPECT_EQ(pageView->noteZone(pageView->noteView(note.get()), {95, 90}), kZoneNone);
}

TEST_F(PageTrackingTest, AClickInAPictureMarginGoesOnToTheNoteBelow)
{
    TestPreferences().setClickToSelect(true);
    // This frame spans x 60 to 460 and y 60 to 360, so the clicked point (99.5, 150) is inside it.
    // For the picture, added afterwards, the same point falls in the gap between its side strip,
    // which ends at x 99, and its frame, which starts at x 100.
    const auto below = addNote(page, {60, 60, 400, 300}, kNoteTypeImage);
    const auto picture = addNote(page, kFrame, kNoteTypeImage);
    showFocused(page);
    sendMouse(QEvent::MouseButtonPress, {99.5, 150});
    sendMouse(QEvent::MouseButtonRelease, {99.5, 150});
    EXPECT_TRUE(below->isSelected());
    EXPECT_FALSE(picture->isSelected());
    // Where nothing is below, the click acts on the empty page.
    page->deleteNote(below);
    page->setForceReload(true);
    showFocused(page);
    // Selected beforehand so that the click has a selection to clear; otherwise the check after
    // the release would hold without any click.
    picture->setSelected(true);
    sendMouse(QEvent::MouseButtonPress, {99.5, 150});
    sendMouse(QEvent::MouseButtonRelease, {99.5, 150});
    EXPECT_FALSE(picture->isSelected());
    EXPECT_FALSE(pageView->insertionRect().isEmpty());
}

TEST_F(PageTrackingTest, HoverAndCursorFollowTheZoneUnderThePointer)
{
    struct Case {
        const char *what;
        QPointF point;
        bool selected;
        std::optional<Qt::CursorShape> cursor;
        bool hovering;
    };
    const Case cases[] = {
        {"move strip", {200, 92}, false, Qt::OpenHandCursor, true},
        {"bottom-left", {95, 205}, false, Qt::SizeBDiagCursor, true},
        {"bottom", {200, 205}, false, Qt::SizeVerCursor, true},
        {"bottom-right", {305, 205}, false, Qt::SizeFDiagCursor, true},
        {"side", {95, 150}, false, Qt::SizeHorCursor, true},
        {"inside, unselected", {200, 150}, false, Qt::IBeamCursor, true},
        {"inside a selected note that drags within", {200, 150}, true, Qt::OpenHandCursor, false},
        {"empty page", {500, 400}, false, Qt::IBeamCursor, false},
    };
    const auto note = addNote(page, kFrame, kNoteTypeImage);
    showFocused(page);
    // Set once the view exists, and left on for all rows. It matters only for a selected note: the
    // unselected row at the same point (200, 150) still expects the text cursor and the hover.
    trackedView(note)->dragWithin = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        note->setSelected(c.selected);
        pageView->trackZidir(c.point);
        EXPECT_EQ(pageView->currentCursor(), c.cursor);
        EXPECT_EQ(pageView->hoverNote() == note.get(), c.hovering);
        EXPECT_EQ(trackedView(note)->hovering(), c.hovering);
        // Takes the pointer to an empty spot, so that no row can pass on a hover left by the row
        // before it.
        pageView->trackZidir({500, 400});
    }
}

// Each drag is checked twice: by the frame it leaves, and by a single undo that must bring back
// kFrame with nothing further to undo.
TEST_F(PageTrackingTest, AMoveAndAResizeAreOneUndoStepEach)
{
    struct Case {
        const char *what;
        QPointF press;
        QList<QPointF> steps;
        QRectF frame;
    };
    // A move keeps the press offset: (150, 94) is (50, -6) from the origin, so a release at (250,
    // 194) puts the origin at (200, 200). A release at (-100, -100) would give (-150, -94) and is
    // held at (9, 11). A resize adds the pointer's travel: 355 - 305 = 50 makes the width 250, and
    // from the left 45 - 95 = -50 moves x to 50 as well. Travelling from 305 to 10 would make the
    // width -95, so the minimum of 16 applies.
    const Case cases[] = {
        // The pointer keeps its offset from the note's origin.
        {"move by the strip", {150, 94}, {{160, 104}, {200, 150}, {250, 194}}, {200, 200, 200, 100}},
        {"a move stops at x 9 and y 11", {150, 94}, {{100, 50}, {-100, -100}}, {9, 11, 200, 100}},
        {"the right strip", {305, 150}, {{320, 150}, {355, 170}}, {100, 100, 250, 100}},
        {"the left strip keeps the right edge", {95, 150}, {{60, 150}, {45, 150}}, {50, 100, 250, 100}},
        {"the bottom strip", {200, 205}, {{200, 220}, {200, 245}}, {100, 100, 200, 140}},
        {"resizing stops at the minimum", {305, 150}, {{10, 150}}, {100, 100, 16, 100}},
    };
    const auto note = addNote(page, kFrame, kNoteTypeImage);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        note->setFrame(kFrame);
        page->setForceReload(true);
        showFocused(page);
        dragThrough(c.press, c.steps);
        EXPECT_EQ(note->frame(), c.frame);
        // This call also performs the undo, so it has to come after the check of the dragged frame
        // and before the check against kFrame.
        EXPECT_FALSE(undoLeavesMore());
        EXPECT_EQ(note->frame(), kFrame);
        // The note is stored once, at the release.
    }
}

TEST_F(PageTrackingTest, DraggingASelectedNoteMovesTheWholeSelection)
{
    const auto first = addNote(page, kFrame, kNoteTypeImage);
    const auto second = addNote(page, {400, 300, 50, 50}, kNoteTypeImage);
    const auto fixed = addNote(page, {20, 400, 50, 50}, kNoteTypeImage);
    // It stands at x 20, left of the others. If it stayed in the group, the group could go only 11
    // points to the left before reaching x 9, and the first note would end at x 89 instead of 9.
    fixed->setMoveable(false);
    showFocused(page);
    for (const auto &note : {first, second, fixed})
        note->setSelected(true);
    // The press alone, on the first note's move strip, already sets up the group; the checks that
    // follow run before any pointer movement.
    sendMouse(QEvent::MouseButtonPress, {150, 94});
    // The group hides its casings while it moves; a note that cannot move
    // leaves the selection.
    EXPECT_TRUE(trackedView(first)->suppressCasing());
    EXPECT_TRUE(trackedView(second)->suppressCasing());
    EXPECT_FALSE(fixed->isSelected());
    sendMouse(QEvent::MouseMove, {170, 124});
    sendMouse(QEvent::MouseMove, {190, 144});
    // The group's top-left corner stops at (9, 11).
    sendMouse(QEvent::MouseMove, {-300, -300});
    sendMouse(QEvent::MouseButtonRelease, {-300, -300});
    // The group's corner is the first note's origin (100, 100). The second note keeps its distance
    // of (300, 200) from it, which gives 9 + 300 = 309 and 11 + 200 = 211.
    EXPECT_EQ(first->frame(), QRectF(9, 11, 200, 100));
    EXPECT_EQ(second->frame(), QRectF(309, 211, 50, 50));
    EXPECT_FALSE(trackedView(first)->suppressCasing());
    // Both notes moved, yet one undo must return both and leave nothing on the stack.
    EXPECT_FALSE(undoLeavesMore());
    EXPECT_EQ(first->frame(), kFrame);
    EXPECT_EQ(second->frame(), QRectF(400, 300, 50, 50));
}

// The new size is t times a reference size, where t projects the pointer's distance from the
// opposite, fixed corner onto that size's diagonal. The 5 points between press and frame corner
// are taken off first: a pointer at (405, 305) counts as (400, 300), which is (300, 200) from the
// anchor (100, 100). With t = 3.2 on (100, 50) the frame becomes 320 × 160.
TEST_F(PageTrackingTest, CornerResizesKeepTheAspectOfTheNote)
{
    enum Kind { Picture, Drawing, RotatedDrawing };
    struct Case {
        const char *what;
        Kind kind;
        QPointF press;
        QPointF to;
        QRectF frame;
    };
    // The frame is (100, 100, 200, 200), its casing's corners (95, 305) and
    // (305, 305) are pressed 5 points from the frame's corners.
    const Case cases[] = {
        // The pointer's projection on the diagonal (100, 50) of the native
        // size: t = (300 * 100 + 200 * 50) / (100² + 50²) = 3.2.
        {"a drawing keeps its native aspect", Drawing, {305, 305}, {405, 305}, {100, 100, 320, 160}},
        // Turned, its current frame gives the aspect: t = 1.25 on (200, 200).
        {"a turned drawing keeps its frame's aspect", RotatedDrawing, {305, 305}, {405, 305}, {100, 100, 250, 250}},
        // On the natural size (400, 200): t = (200 * 400 + 100 * 200) / 200000 = 0.5.
        {"a picture keeps its natural aspect", Picture, {305, 305}, {305, 205}, {100, 100, 200, 100}},
        // From the left the right edge stays: t = 1.25 on (-200, 200).
        {"from the left", RotatedDrawing, {95, 305}, {45, 355}, {50, 100, 250, 250}},
        // Below the minimum width 80 the height follows: 80 × 40.
        {"never below the minimum", Picture, {305, 305}, {130, 140}, {100, 100, 80, 40}},
        // The pointer right on the anchor: t is 0, the minimum applies.
        {"the pointer on the anchor", Picture, {305, 305}, {105, 105}, {100, 100, 80, 40}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto note = addNote(page, {100, 100, 200, 200}, c.kind == Picture ? kNoteTypeImage : kNoteTypeDrawing);
        // The cast gives null for a picture, which has no native size or rotation to set. Both
        // kinds of drawing get the same native size, so the rotation alone decides which aspect is
        // used.
        if (auto *drawing = dynamic_cast<NBDrawingNote *>(note.get())) {
            drawing->setNativeSize({100, 50});
            drawing->setRotation(c.kind == RotatedDrawing ? 90 * 12700 : 0);
        }
        page->setForceReload(true);
        showFocused(page);
        // These belong to the view and not to the note, so they can be set only after
        // showFocused() and must be set again for each row's new view.
        trackedView(note)->best = QSizeF(400, 200);
        // In the picture rows, width 80 at the aspect 2:1 gives height 40, which is above the
        // minimum height of 30, so the width is the bound that decides. For the pointer at (130,
        // 140), t = (25 * 400 + 35 * 200) / 200000 = 0.085 would give only 34 × 17.
        trackedView(note)->minimum = QSizeF(80, 30);
        dragThrough(c.press, {c.to});
        EXPECT_EQ(note->frame(), c.frame);
        page->deleteNote(note);
    }
}

// A reference size of (0, 0) has a diagonal of length zero, and projecting on it would divide by
// zero. The rows put a missing width or height into the frame, the natural size or the native size
// in turn.
TEST_F(PageTrackingTest, ANoteWithoutAProperSizeKeepsItsSizeInACornerResize)
{
    struct Case {
        const char *what;
        int32_t type;
        QSizeF size;
        QSizeF best;
        QSizeF native;
    };
    const Case cases[] = {
        {"an empty text note", kNoteTypeText, {0, 0}, {0, 0}, {0, 0}},
        {"a text note without width", kNoteTypeText, {0, 60}, {0, 0}, {0, 0}},
        {"a text note without height", kNoteTypeText, {60, 0}, {0, 0}, {0, 0}},
        {"a picture whose natural size has no height", kNoteTypeImage, {80, 60}, {100, 0}, {0, 0}},
        {"a drawing drawn without height", kNoteTypeDrawing, {80, 60}, {16, 16}, {100, 0}},
        {"a drawing without size", kNoteTypeDrawing, {0, 0}, {16, 16}, {0, 0}},
    };
    // One pointer lies beyond the frame, one up and left of its origin, where the projection from
    // the top-left anchor turns negative, and one level with its top edge.
    const QPointF pointers[] = {{400, 400}, {0, 0}, {200, 100}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QRectF frame(QPointF(100, 100), c.size);
        const auto note = addNote(page, frame, c.type);
        if (auto *drawing = dynamic_cast<NBDrawingNote *>(note.get()))
            drawing->setNativeSize(c.native);
        page->setForceReload(true);
        showFocused(page);
        trackedView(note)->best = c.best;
        // With no minimum, nothing can lift a degenerate result to a usable size before it is
        // checked.
        trackedView(note)->minimum = QSizeF(0, 0);
        const QRectF casing = pageView->getNoteCasing(pageView->noteView(note.get()));
        // One point inside the bottom corners, because the casing's right and bottom edges
        // themselves no longer belong to it and a press there would start no resize.
        for (const QPointF &corner : {QPointF(casing.left() + 1, casing.bottom() - 1),
                                      QPointF(casing.right() - 1, casing.bottom() - 1)}) {
            for (const QPointF &to : pointers) {
                dragThrough(corner, {to});
                EXPECT_TRUE(IsFinite(note->frame()));
                // The corners were computed once from the original casing, so the frame must be
                // back before the next drag presses there.
                note->setFrame(frame);
                // A frame without width or height keeps its rectangle.
                for (const bool fromLeft : {false, true}) {
                    // True when the width or the height is zero, so the rows of 80 × 60 skip this
                    // check. The result must equal the frame even though a minimum of (16, 16) is
                    // passed: the minimum is not applied to such a frame.
                    if (c.size.isEmpty()) {
                        EXPECT_EQ(pageView->resizeProportionally(frame, to, fromLeft, {16, 16}), frame);
                    }
                }
            }
        }
        page->deleteNote(note);
    }
}

// The test's own shared pointer keeps the note alive after the page has dropped it, so its frame
// can still be read at the end.
TEST_F(PageTrackingTest, ARemovedNoteLeavesTheGestureAndIsNotSaved)
{
    const auto note = addNote(page, kFrame, kNoteTypeImage);
    showFocused(page);
    sendMouse(QEvent::MouseButtonPress, {305, 150});
    // Deleted between press and release, with a resize by the right strip under way. Had the
    // gesture kept the note, the move to x 350 would have made it 45 points wider.
    page->deleteNote(note);
    sendMouse(QEvent::MouseMove, {350, 150});
    EXPECT_EQ(pageView->trackingNote(), nullptr);
    sendMouse(QEvent::MouseButtonRelease, {350, 150});
    EXPECT_EQ(note->frame(), kFrame);
}

// A press on the move strip can turn into a drag out of the page or into a move. A single point of
// travel settles it as a move, and that point already counts: the note ends at (101, 101).
TEST_F(PageTrackingTest, AHeldMoveStripWaitsForTheDragOutUnlessThePointerMoves)
{
    const auto note = addNote(page, kFrame, kNoteTypeImage);
    showFocused(page);
    sendMouse(QEvent::MouseButtonPress, {150, 94});
    EXPECT_TRUE(pageView->dragStartPending());
    sendMouse(QEvent::MouseMove, {151, 95});
    EXPECT_FALSE(pageView->dragStartPending());
    sendMouse(QEvent::MouseButtonRelease, {151, 95});
    EXPECT_EQ(note->frame(), QRectF(101, 101, 200, 100));
}

TEST_F(PageTrackingTest, ADragOutThatCannotCopyLeavesTheZidirWhereTheyAre)
{
    QStringList asked;
    // The copier is static and captures a local by reference, so it must be reset before the test
    // ends; otherwise a later drag would write to a list that is gone.
    NBPageView::setZidirCopier([&asked](const QStringList &guids, QMimeData &) {
        asked = guids;
        return false;
    });
    const auto note = addNote(page, kFrame, kNoteTypeImage);
    showFocused(page);
    sendMouse(QEvent::MouseButtonPress, {150, 94});
    // Called directly instead of holding the button until the drag starts by itself. The refusing
    // copier gets the guid of the pressed note, which the test never selected.
    pageView->startExternalDrag();
    EXPECT_EQ(asked, QStringList{note->guid()});
    EXPECT_EQ(pageView->dragZone(), kZoneDraggedOut);
    // The same travel moves a note to (200, 200) in an ordinary move; after the drag out it must
    // change neither the frame nor the undo stack.
    sendMouse(QEvent::MouseMove, {250, 194});
    sendMouse(QEvent::MouseButtonRelease, {250, 194});
    EXPECT_EQ(note->frame(), kFrame);
    EXPECT_FALSE(notebook->undoManager()->isUndoAvailable());
    NBPageView::setZidirCopier(nullptr);
}

TEST_F(PageTrackingTest, TheDragImageShowsTheZidirAloneAtTheZoom)
{
    const auto left = addNote(page, {100, 100, 60, 40}, kNoteTypeImage);
    const auto right = addNote(page, {200, 150, 40, 30}, kNoteTypeImage);
    // Its guid is not asked for. Were it drawn too, the image would reach to (440, 430) and fail
    // the size check.
    addNote(page, {400, 400, 40, 30}, kNoteTypeImage);
    page->setZoomValue(2);
    showFocused(page);
    const QImage image = pageView->imageOfZidir({left->guid(), right->guid()});
    QDir().mkpath(QStringLiteral(QUILO_TEST_OUTPUT_DIR));
    image.save(QStringLiteral(QUILO_TEST_OUTPUT_DIR "/page-drag-image.png"));
    // The union of the two frames, (100, 100) to (240, 180), at zoom 2.
    ASSERT_EQ(image.size(), QSize(280, 160));
    // Dividing by the zoom and adding (100, 100) gives the page point: (10, 10) is (105, 105) in
    // the left note, and (230, 150) is (215, 175) in the right one. The transparent points are
    // (175, 160), between the two, and (230, 110), above the right one.
    EXPECT_EQ(image.pixelColor(10, 10), QColor(230, 230, 230));
    EXPECT_EQ(image.pixelColor(230, 150), QColor(230, 230, 230));
    // Between the zidir nothing is drawn, not even the page.
    EXPECT_EQ(image.pixelColor(150, 120).alpha(), 0);
    EXPECT_EQ(image.pixelColor(260, 20).alpha(), 0);
}
