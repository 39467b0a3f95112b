/*
 * Checks how a drawing note's view finds clicks, sizes itself, paints, rotates, reverts, enables
 * menu items and follows the zoom. The first three tests use a note made by hand with Drawing, so
 * no notebook page or undo history takes part. The later ones use DrawingOnPageTest: a line is
 * added to a page, showFocused brings up its view, and only then can viewOf find it. A call on one
 * view may change other selected notes, so results are read from the notes, the undo manager and
 * the saved record.
 */
#include "Model/NBDrawingNote.h"
#include "Model/NBNotebookNotices.h"
#include "Model/NBUndo.h"
#include "Views/NBDrawingNoteView.h"

#include "BWUndoManager.h"
#include "PageViewFixture.h"

#include <QImage>

#include <gtest/gtest.h>

namespace test_NBDrawingNoteViewTests {

// Builds a note outside a page. Points are set by index in the order of the list. The frame starts
// at (20, 30) but the unrotated rectangle at (0, 0), so mixing up page points with the note's own
// shows as a wrong hit.
std::shared_ptr<NBDrawingNote> Drawing(int32_t type, const QList<QPointF> &points, const QSizeF &nativeSize)
{
    auto note = std::make_shared<NBDrawingNote>(QStringLiteral("0D0D0D0D-0000-0000-0000-000000000002"));
    note->setDrawingType(type);
    for (int index = 0; index < points.size(); ++index)
        note->setPoint(points[index], uint64_t(index));
    note->setNativeSize(nativeSize);
    note->setRotatedRect(QRectF(QPointF(0, 0), nativeSize));
    note->setFrame(QRectF(QPointF(20, 30), nativeSize));
    return note;
}

TEST(NBDrawingNoteView, ClicksFindTheStrokeNotTheBox)
{
    // For the line from (0, 0) to (100, 100) a click's distance is |x - y| / √2: (52, 48) gives
    // 2.8 and hits, (53, 47) gives 4.2 and misses, so the reach ends between them. The scribble's
    // (60, 40) is 30 from both segments and would hit only if the open shape were closed and
    // filled. The triangle's left edge is at x = 47.5 where y = 5, so (5, 5) is outside.
    struct Case
    {
        const char *name;
        int32_t type;
        QList<QPointF> points;
        QPointF click;
        bool hit;
    } cases[] = {
        {"on a thin diagonal line", kDrawingLine, {{0, 0}, {100, 100}}, {50, 50}, true},
        {"2.8 from it", kDrawingLine, {{0, 0}, {100, 100}}, {52, 48}, true},
        {"4.2 from it", kDrawingLine, {{0, 0}, {100, 100}}, {53, 47}, false},
        {"in the line's box, far from it", kDrawingLine, {{0, 0}, {100, 100}}, {90, 10}, false},
        {"near an open scribble", kDrawingLine, {{10, 10}, {90, 10}, {90, 90}}, {50, 12}, true},
        {"inside an open scribble's bend", kDrawingLine, {{10, 10}, {90, 10}, {90, 90}}, {60, 40}, false},
        {"inside a rectangle without colours", kDrawingRectangle, {{10, 10}, {90, 10}, {90, 90}, {10, 90}},
         {50, 50}, true},
        {"outside a triangle, inside its box", kDrawingTriangle, {{50, 0}, {100, 100}, {0, 100}}, {5, 5}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto note = Drawing(c.type, c.points, QSizeF(100, 100));
        NBDrawingNoteView view(note);
        view.drawingView()->resize(100, 100);
        // Clicks come in page points; the note lies at (20, 30).
        EXPECT_EQ(view.drawingView()->isPointInDrawing(c.click + QPointF(20, 30)), c.hit);
    }
}

TEST(NBDrawingNoteView, SizesComeFromTheNativeSize)
{
    // Each side of the minimum is 16 or the native side, whichever is smaller: 10 × 80 gives 10 ×
    // 16, and 120 × 4 gives 16 × 4.
    struct Case
    {
        QSizeF native;
        QSizeF minimum;
    } cases[] = {
        {{120, 80}, {16, 16}},
        {{10, 80}, {10, 16}},
        {{120, 4}, {16, 4}},
    };
    for (const Case &c : cases) {
        const auto note = Drawing(kDrawingOval, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, c.native);
        NBDrawingNoteView view(note);
        EXPECT_EQ(view.bestSize(), c.native);
        EXPECT_EQ(view.minimumSize(), c.minimum);
        EXPECT_TRUE(view.canDragWithin());
    }
}

// The drawing view sits inside the page: its oval's shadow follows the
// oval, not the view's box.
TEST(NBDrawingNoteView, PaintsTheDrawingAndItsShadowInsideTheShadowsRoom)
{
    const auto note = Drawing(kDrawingOval, {{0, 0}, {60, 0}, {60, 40}, {0, 40}}, QSizeF(60, 40));
    note->setFillKolor(Kolor(0, 0, 255, 100));
    note->setShadowKolor(Kolor(0, 0, 0, 100));
    note->setShadowOffset(5);
    note->setShadowAngle(90);
    QWidget page;
    page.resize(200, 200);
    NBDrawingNoteView view(note);
    view.drawingView()->setParent(&page);
    // The view is the 60 × 40 oval plus the shadow's offset of 5 on each side, 70 × 50. The oval
    // covers x from 5 to 65 and its shadow, moved right by 5, from 10 to 70: x = 67 meets the
    // shadow alone, x = 2 neither. At y = 46 a point is below both, which end at 45.
    view.drawingView()->setGeometry(50, 60, 70, 50);
    const QImage picture = page.grab().toImage();
    const QColor background = picture.pixelColor(2, 2);
    EXPECT_EQ(picture.pixelColor(50 + 35, 60 + 25), QColor(0, 0, 255));
    EXPECT_EQ(picture.pixelColor(50 + 2, 60 + 25), background) << "the shadow's room on the left stays empty";
    EXPECT_EQ(picture.pixelColor(50 + 67, 60 + 25), QColor(0, 0, 0)) << "the shadow falls to the right at 90 degrees";
    EXPECT_EQ(picture.pixelColor(50 + 68, 60 + 46), background) << "beyond the oval's corner there is no shadow";
}

// Drawing notes on a page shown in its window, each in its own view; the
// other zidir are grey boxes.
class DrawingOnPageTest : public FocusedPageViewTest
{
protected:
    void SetUp() override
    {
        FocusedPageViewTest::SetUp();
        // Chooses the view by note type, so that a text note can stand beside the drawings without
        // its real view.
        maker.custom = [](const std::shared_ptr<NBNote> &note) -> NBNoteView * {
            if (note->noteType() == kNoteTypeDrawing)
                return new NBDrawingNoteView(note);
            return new BoxNoteView(note);
        };
    }
    // A line through the points at (100, 100), drawn at its size.
    std::shared_ptr<NBDrawingNote> addLine(const QList<QPointF> &points, QSizeF nativeSize)
    {
        return addLineTo(page, points, nativeSize);
    }
    std::shared_ptr<NBDrawingNote> addLineTo(const std::shared_ptr<NBPage> &onPage, const QList<QPointF> &points,
                                             QSizeF nativeSize)
    {
        auto note = std::dynamic_pointer_cast<NBDrawingNote>(addNote(onPage, QRectF(QPointF(100, 100), nativeSize),
                                                                     kNoteTypeDrawing));
        note->setDrawingType(kDrawingLine);
        note->setLineKolor(Kolor(0, 0, 0, 100));
        for (int index = 0; index < points.size(); ++index)
            note->setPoint(points[index], uint64_t(index));
        note->setNativeSize(nativeSize);
        note->setRotatedRect(QRectF(QPointF(0, 0), nativeSize));
        return note;
    }
    NBDrawingNoteView *viewOf(const std::shared_ptr<NBDrawingNote> &note) const
    {
        // Null if the page has no view for the note or the view is of another class, so the page
        // must have been shown first.
        return qobject_cast<NBDrawingNoteView *>(pageView->noteView(note.get()));
    }
};

TEST_F(DrawingOnPageTest, RotatingTurnsTheSelectedDrawingsOnlyAsOneStep)
{
    // The three lines share one place and size, so selection alone decides which of them turn. The
    // text note is selected too, to show that a rotation passes over notes that aren't drawings.
    const auto turned = addLine({{0, 0}, {80, 30}}, QSizeF(80, 30));
    const auto alsoTurned = addLine({{0, 30}, {80, 0}}, QSizeF(80, 30));
    const auto unselected = addLine({{0, 0}, {80, 30}}, QSizeF(80, 30));
    const auto text = addNote(page, QRectF(300, 300, 120, 40));
    showFocused(page);
    for (NBNote *selected : {static_cast<NBNote *>(turned.get()), static_cast<NBNote *>(alsoTurned.get()), text.get()})
        selected->setSelected(true);
    BWUndoManager &undo = *notebook->undoManager();
    const uint32_t steps = undo.inUseCount();
    NoticeRecorder rotations(QStringLiteral("hfquilo.rotation"));

    // A slider's run of moves: one step for every selected note.
    viewOf(turned)->setRotation(45 * 12700);
    // Called on one view, yet alsoTurned follows because it is selected. The second move joins the
    // step the first one opened, so the count rises by one, not two.
    viewOf(turned)->setRotation(90 * 12700);
    EXPECT_EQ(undo.inUseCount(), steps + 1);
    int32_t action = 0;
    int32_t descriptor = 0;
    undo.dataForCurrentUndoAction(&action, &descriptor);
    EXPECT_EQ(action, kUndoWithParent);
    EXPECT_EQ(descriptor, kUndoNameRotation);
    for (const auto &drawing : {turned, alsoTurned}) {
        EXPECT_EQ(drawing->rotation(), 90 * 12700);
        // Turned on its side; its rotated bounds are rounded out to whole points.
        EXPECT_EQ(drawing->frame().topLeft(), QPointF(100, 100));
        EXPECT_NEAR(drawing->frame().width(), 30, 2);
        EXPECT_NEAR(drawing->frame().height(), 80, 2);
        EXPECT_TRUE(storage.saved.contains(drawing->guid()));
    }
    EXPECT_EQ(unselected->rotation(), 0);
    EXPECT_EQ(unselected->frame(), QRectF(100, 100, 80, 30));
    EXPECT_EQ(text->frame(), QRectF(300, 300, 120, 40));

    // The same angle again changes nothing but is still announced.
    storage.saved.clear();
    const QRectF onItsSide = turned->frame();
    viewOf(turned)->setRotation(90 * 12700);
    EXPECT_EQ(turned->frame(), onItsSide);
    EXPECT_TRUE(storage.saved.isEmpty());
    // One notice for each of the three calls so far, 45, 90 and 90 again, not one for each drawing
    // turned.
    ASSERT_EQ(rotations.notices.size(), 3);
    for (const platform::Notification &notice : rotations.notices) {
        EXPECT_EQ(notice.object, page.get());
        EXPECT_EQ(NotebookOfNotice(notice.userInfo), notebook.get());
    }

    // After another change a rotation opens a step of its own.
    notebook->setCurrentUndoID(notebook->currentUndoID() + 1);
    // The raised undo ID stands in for an edit elsewhere: the rotation can't join the earlier
    // step, so the count is now two above the start.
    viewOf(turned)->setRotation(30 * 12700);
    EXPECT_EQ(undo.inUseCount(), steps + 2);

    // Undoing the steps brings both drawings back, one step at a time.
    ASSERT_TRUE(UndoEdit(*notebook));
    EXPECT_EQ(turned->rotation(), 90 * 12700);
    ASSERT_TRUE(UndoEdit(*notebook));
    // The two steps are 0 to 90 and 90 to 30. The 45 in between has no step of its own, so the
    // second undo goes straight from 90 to 0.
    EXPECT_EQ(turned->rotation(), 0);
    EXPECT_EQ(alsoTurned->rotation(), 0);
    EXPECT_EQ(alsoTurned->frame(), QRectF(100, 100, 80, 30));
}

TEST_F(DrawingOnPageTest, RevertGivesTheNativeSizeWithRoomForTheShadow)
{
    const auto note = addLine({{0, 0}, {80, 30}}, QSizeF(80, 30));
    // The shadow needs its offset on each side: 80 + 2 × 3 = 86 wide and 30 + 2 × 3 = 36 high, the
    // size a revert must give.
    note->setShadowKolor(Kolor(0, 0, 0, 50));
    note->setShadowOffset(3);
    showFocused(page);
    note->setSelected(true);
    viewOf(note)->setRotation(30 * 12700);
    // The rotated frame must differ from the expected one first, or a revert that does nothing
    // could pass.
    ASSERT_NE(note->frame().size(), QSizeF(86, 36));
    BWUndoManager &undo = *notebook->undoManager();
    const uint32_t steps = undo.inUseCount();

    viewOf(note)->revert(true);
    EXPECT_EQ(note->rotation(), 0);
    EXPECT_EQ(note->frame(), QRectF(100, 100, 86, 36));
    EXPECT_EQ(note->rotatedRect(), QRectF(0, 0, 86, 36));
    EXPECT_EQ(undo.inUseCount(), steps + 1);

    // Without a sender nothing is recorded.
    viewOf(note)->revert(false);
    EXPECT_EQ(undo.inUseCount(), steps + 1);
}

TEST_F(DrawingOnPageTest, MenuItemsWaitForAnUnlockedUnrotatedScribble)
{
    // Either lock turns both items off. A rotation or too few points turns off only resumePencil:
    // five points are enough here, four are not.
    struct Case
    {
        const char *name;
        int pointCount;
        int32_t rotation;
        bool noteLocked;
        bool pageLocked;
        bool revert;
        bool resumePencil;
    } cases[] = {
        {"a scribble", 5, 0, false, false, true, true},
        {"a rotated scribble", 5, 30 * 12700, false, false, true, false},
        {"four points", 4, 0, false, false, true, false},
        {"a locked note", 5, 0, true, false, false, false},
        {"on a locked page", 5, 0, false, true, false, false},
    };
    int made = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh page per case keeps one case's locks out of the next. The counter completes the
        // GUID's last group, 000000000101 to 000000000105, so no two pages share one.
        const auto shown = addPage(QStringLiteral("9A6E0000-0000-4000-8000-00000000010%1").arg(++made), QSizeF(600, 800));
        QList<QPointF> points;
        for (int index = 0; index < c.pointCount; ++index)
            points.append(QPointF(index * 10, index % 2 * 10));
        const auto note = addLineTo(shown, points, QSizeF(50, 10));
        note->setRotation(c.rotation);
        note->setLocked(c.noteLocked);
        shown->setLocked(c.pageLocked);
        showFocused(shown);
        NBDrawingNoteView *view = viewOf(note);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->validateMenuItem(QStringLiteral("revert"), nullptr), c.revert);
        EXPECT_EQ(view->validateMenuItem(QStringLiteral("resumePencil"), nullptr), c.resumePencil);
    }
}

// The drawing is part of the page: at twice the size its lines are twice as
// wide, and a click is measured in page points.
TEST_F(DrawingOnPageTest, TheDrawingFollowsThePageZoom)
{
    const auto flat = addLine({{0, 10}, {100, 10}}, QSizeF(100, 20));
    flat->setLineWidth(2);
    const auto diagonal = addLine({{0, 0}, {100, 100}}, QSizeF(100, 100));
    diagonal->setFrame(QRectF(300, 100, 100, 100));
    showFocused(page);
    for (const double zoom : {1.0, 2.0}) {
        SCOPED_TRACE(zoom);
        pageView->setZoomValue(zoom);
        NBDrawingView *view = viewOf(flat)->drawingView();
        const QImage picture = view->grab().toImage();
        ASSERT_EQ(picture.height(), int(20 * zoom));
        // Counts the dark pixels down the middle column. The line is 2 points wide, so 2 of the 20
        // pixels are dark at zoom 1 and 4 of the 40 at zoom 2.
        int dark = 0;
        for (int y = 0; y < picture.height(); ++y)
            dark += qGray(picture.pixel(picture.width() / 2, y)) < 128 ? 1 : 0;
        EXPECT_EQ(dark, int(2 * zoom)) << "pixels across the line";
        const NBDrawingView *slanted = viewOf(diagonal)->drawingView();
        // Less the note's origin (300, 100) these points are (52, 48) and (53, 47), 2.8 and 4.2
        // from the line. The answers are the same at both zooms; measured in pixels, the first
        // would be 5.7 away at zoom 2 and miss.
        EXPECT_TRUE(slanted->isPointInDrawing(QPointF(352, 148)));
        EXPECT_FALSE(slanted->isPointInDrawing(QPointF(353, 147)));
    }
}

} // namespace test_NBDrawingNoteViewTests
