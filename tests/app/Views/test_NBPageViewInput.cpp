/*
 * Drives the page view with mouse, key and native gesture events and checks what they do to
 * selection, insertion point, zoom, scrolling and stored records. Points are given in page
 * coordinates and turned into widget positions on the way; the events then go through Qt to the
 * view or to the child under the pointer. What the view passes on to its surroundings is read from
 * the counters and lists of the fixture's owner and storage. Preferences, the section's lock and
 * the undo stack outlast a single case, so tests that touch them put them back or clear them.
 */
#include "PageViewFixture.h"

#include "ElementRecords.h"
#include "Model/NBDrawingNote.h"
#include "Views/NBPageOverlayView.h"

#include <QApplication>
#include <QCursor>
#include <QNativeGestureEvent>
#include <QPointingDevice>

namespace {

// A picture's view that records what gestures ask of it.
class GestureNoteView : public BoxNoteView
{
public:
    using BoxNoteView::BoxNoteView;
    // Neither override calls the base class, so a gesture is recorded but leaves the picture as it
    // was. The drawing in the rotation test therefore stays at 350 degrees until its gesture
    // arrives.
    void magnifyBy(double factor) override { magnifications.append(factor); }
    void setRotation(int32_t rotation) override { rotations.append(rotation); }
    QList<double> magnifications;
    QList<int32_t> rotations;
};

} // namespace

class PageInputTest : public FocusedPageViewTest
{
protected:
    // A picture that can be neither moved nor resized: its whole margin
    // passes clicks on to the page below.
    std::shared_ptr<NBNote> fixedPicture(const QRectF &frame)
    {
        // With both abilities off, a press in the margin starts a marquee on the page instead of
        // moving or resizing the picture.
        const auto note = addNote(page, frame, kNoteTypeImage);
        note->setMoveable(false);
        note->setResizeable(false);
        return note;
    }
    // A gesture at a page point, sent as the window sends it: to the widget
    // under it, which may pass it on.
    void sendGesture(Qt::NativeGestureType type, QPointF pagePoint, double value)
    {
        // Page points times the zoom give the view's own coordinates, which childAt and mapFrom
        // expect.
        const QPointF local = pagePoint * pageView->zoomValue();
        QWidget *under = pageView->childAt(local.toPoint());
        // childAt gives null where no child lies under the point; the page view then takes the
        // gesture itself.
        if (!under)
            under = pageView;
        const QPointF there = under->mapFrom(pageView, local);
        QNativeGestureEvent event(type, QPointingDevice::primaryPointingDevice(), 2, there, there,
                                  pageView->mapToGlobal(local), value, QPointF());
        // sendEvent delivers before it returns, so callers can check the records straight away.
        QApplication::sendEvent(under, &event);
    }
};

TEST_F(PageInputTest, AMarqueeStartsOnlyMoreThanThreePointsFromThePress)
{
    struct Case {
        const char *what;
        QPointF move;
        bool selects;
    };
    const Case cases[] = {
        {"3.0 points across", QPointF(3, 0), false},
        {"3.0 points down", QPointF(0, 3), false},
        // A 3-4-5 triangle 3.1 points long.
        {"3.1 points", QPointF(1.86, 2.48), true},
    };
    // The press at x 99 falls one point left of the picture, within its margin. The 3.1 point move
    // ends at x 100.86, just over the picture's edge, so a marquee drawn there selects it.
    const auto picture = fixedPicture({100, 100, 60, 40});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        showFocused(page);
        picture->setSelected(false);
        const QPointF press(99, 110);
        drag(press, press + c.move);
        EXPECT_EQ(picture->isSelected(), c.selects);
        // The marquee's highlight must be gone after the release, whether or not one was drawn.
        EXPECT_TRUE(pageView->overlay()->highlight().isNull());
        // A press that drew no marquee places the insertion point where it
        // was released.
        if (c.selects)
            EXPECT_TRUE(pageView->insertionRect().isEmpty());
        else
            EXPECT_EQ(pageView->insertionRect(), QRectF(QPointF(99, 97) + c.move, QSizeF(1, 16)));
    }
}

TEST_F(PageInputTest, ACtrlMarqueeTogglesWhatItCoversFromTheSelectionAtThePress)
{
    // All three stay put under a press, so drags that begin in the first one's margin at (90, 90)
    // reach the page.
    const auto left = fixedPicture({100, 100, 60, 40});
    const auto right = fixedPicture({200, 100, 60, 40});
    const auto below = fixedPicture({100, 300, 60, 40});
    showFocused(page);
    left->setSelected(true);
    below->setSelected(true);
    // The marquee covers the left picture's width but the right one only up to x 250 of 260, and
    // that is enough to toggle it. The left one goes from selected to not selected, and the one at
    // y 300 is out of reach and keeps its selection.
    drag({90, 90}, {250, 120}, Qt::ControlModifier);
    EXPECT_FALSE(left->isSelected());
    EXPECT_TRUE(right->isSelected());
    EXPECT_TRUE(below->isSelected());
    // Without Ctrl the press deselects everything first.
    drag({90, 90}, {120, 120});
    EXPECT_TRUE(left->isSelected());
    EXPECT_FALSE(right->isSelected());
    EXPECT_FALSE(below->isSelected());
}

TEST_F(PageInputTest, ClicksOnZidirSelectThemAsTheirZoneSays)
{
    struct Case {
        const char *what;
        QPointF click;
        Qt::KeyboardModifiers modifiers;
        bool clickToSelect;
        bool selected;
        bool insertionPoint;
    };
    // A picture at (100, 100, 60, 40): its move strip is y 88 to 99.
    const Case cases[] = {
        {"the move strip selects", {130, 90}, Qt::NoModifier, true, true, false},
        {"Ctrl on the move strip of a selected note deselects", {130, 90}, Qt::ControlModifier, true, false, false},
        {"inside, click to select", {130, 120}, Qt::NoModifier, true, true, false},
        {"inside without click to select places the caret", {130, 120}, Qt::NoModifier, false, false, true},
    };
    const auto picture = addNote(page, {100, 100, 60, 40}, kNoteTypeImage);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TestPreferences().setClickToSelect(c.clickToSelect);
        showFocused(page);
        // Only the Ctrl case starts out selected, so its deselection comes from the click, and the
        // other cases do not inherit a selection from the one before.
        picture->setSelected(c.modifiers.testFlag(Qt::ControlModifier));
        QTest::mouseClick(pageView, Qt::LeftButton, c.modifiers, pixel(c.click));
        EXPECT_EQ(picture->isSelected(), c.selected);
        EXPECT_EQ(!pageView->insertionRect().isEmpty(), c.insertionPoint);
    }
    // The preference outlives the test, so the value the last case turned off is set back.
    TestPreferences().setClickToSelect(true);
}

TEST_F(PageInputTest, DeleteRemovesTheInsertionPointBeforeAnyNoteAndEscapeReachesTheNavigator)
{
    const auto note = addNote(page, {100, 100, 60, 40});
    showFocused(page);
    // A selected note and an insertion point exist together here, which is what puts their order
    // to the test: the first key takes the insertion point, and the next one asks the owner to
    // delete.
    note->setSelected(true);
    pageView->startInsertionPoint({300, 300});
    QTest::keyClick(pageView, Qt::Key_Backspace);
    EXPECT_TRUE(pageView->insertionRect().isEmpty());
    EXPECT_EQ(owner.deletions, 0);
    QTest::keyClick(pageView, Qt::Key_Delete);
    EXPECT_EQ(owner.deletions, 1);

    pageView->startInsertionPoint({300, 300});
    // A single Escape does both: it removes the insertion point and still reaches the navigator.
    QTest::keyClick(pageView, Qt::Key_Escape);
    EXPECT_TRUE(pageView->insertionRect().isEmpty());
    EXPECT_EQ(owner.navigatorCancels, 1);
    // Ctrl combinations that no menu takes go on, untouched.
    note->setSelected(true);
    QTest::keyClick(pageView, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(note->frame(), QRectF(100, 100, 60, 40));
}

TEST_F(PageInputTest, PinchesScaleThePictureOrZoomThePageAndRotationsTurnIt)
{
    showFocused(page);
    const auto drawing = std::static_pointer_cast<NBDrawingNote>(addNote(page, {100, 100, 60, 40}, kNoteTypeDrawing));
    // Rotation is stored as degrees times 12700.
    drawing->setRotation(350 * 12700);
    auto *view = new GestureNoteView(drawing);
    // The recording view has to be in place before the first gesture, since sendGesture picks its
    // target from the widgets under the point.
    pageView->installNote(view);
    // Starting without a selection shows at the end that a gesture selects the drawing.
    drawing->setSelected(false);

    sendGesture(Qt::BeginNativeGesture, {130, 120}, 0);
    sendGesture(Qt::ZoomNativeGesture, {130, 120}, 0.5);
    sendGesture(Qt::EndNativeGesture, {130, 120}, 0);
    // A gesture value is a change, so 0.5 arrives as the factor 1 + 0.5.
    EXPECT_EQ(view->magnifications, QList<double>{1.5});

    // Begun over empty page, a pinch zooms the page even over the picture.
    sendGesture(Qt::BeginNativeGesture, {400, 400}, 0);
    sendGesture(Qt::ZoomNativeGesture, {400, 400}, 0.25);
    sendGesture(Qt::ZoomNativeGesture, {130, 120}, 0.25);
    sendGesture(Qt::EndNativeGesture, {130, 120}, 0);
    // Each step is passed on by itself as 1 + 0.25, not summed up to 1.5. Both -1 entries come
    // before the page's first factor, and ending the pinch adds nothing after the last one.
    EXPECT_EQ(owner.zoomFactors, (QList<double>{-1, -1, 1.25, 1.25}));
    EXPECT_EQ(view->magnifications.size(), 1);

    // 37.8 degrees on a drawing at 350 degrees turn it to 27.
    sendGesture(Qt::BeginNativeGesture, {130, 120}, 0);
    sendGesture(Qt::RotateNativeGesture, {130, 120}, 37.8);
    sendGesture(Qt::EndNativeGesture, {130, 120}, 0);
    // 350 + 37.8 = 387.8, less a full turn 27.8, and the fraction is dropped.
    EXPECT_EQ(view->rotations, QList<int32_t>{27 * 12700});
    EXPECT_EQ(pageView->singleSelectedNote(), drawing);
}

// Whatever the user does with keys and mouse on an empty page, a locked page
// or a page of a locked section, every record of the notebook stays as it
// was and nothing is written.
TEST_F(PageInputTest, KeysAndMouseChangeNothingOnEmptyOrLockedPages)
{
    enum class Kind { kEmpty, kLockedPage, kLockedSection };
    struct Case {
        const char *what;
        Kind kind;
    };
    const Case cases[] = {
        {"an empty page", Kind::kEmpty},
        {"a locked page", Kind::kLockedPage},
        {"a page of a locked section", Kind::kLockedSection},
    };
    // Where the view was scrolled to is the view's, not the page's.
    TestPreferences().setScrollOnReturn(false);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh page with its own identifier for each case keeps one case's contents out of the
        // next.
        const auto shown = addPage(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), QSizeF(600, 1600));
        if (c.kind != Kind::kEmpty) {
            addNote(shown, {100, 100, 200, 60});
            addNote(shown, {100, 300, 60, 40}, kNoteTypeImage);
            addNote(shown, {0, 500, 60, 40}, kNoteTypeDrawing);
        }
        shown->setLocked(c.kind == Kind::kLockedPage);
        section->setUserLocked(c.kind == Kind::kLockedSection);
        showFocused(shown);
        // Taken after the page is shown, because showing can itself change it, for instance by
        // growing it around its casings.
        const std::map<QString, QString> before = NotebookRecords(*notebook);
        storage.saved.clear();

        // With notes present, these clicks land inside the text note, on its move strip and, with
        // Ctrl, inside the picture. On the empty page the same points hit bare page.
        QTest::mouseClick(pageView, Qt::LeftButton, Qt::NoModifier, pixel({150, 120}));
        QTest::mouseClick(pageView, Qt::LeftButton, Qt::NoModifier, pixel({130, 90}));
        QTest::mouseClick(pageView, Qt::LeftButton, Qt::ControlModifier, pixel({130, 320}));
        // A drag across the empty area, one from the text note's move strip and one from 5 points
        // past its right edge at 300, the places where a selection, a move and a resize would
        // begin.
        drag({50, 50}, {400, 700});
        drag({150, 90}, {250, 190});
        drag({305, 130}, {400, 200});
        for (Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Up, Qt::Key_Left,
                        Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_End, Qt::Key_Home, Qt::Key_Return, Qt::Key_A,
                        Qt::Key_Delete, Qt::Key_Escape}) {
            QTest::keyClick(pageView, key);
            // A key may hand the focus elsewhere, so it is taken back to keep the next key coming
            // to the page.
            pageView->setFocus(Qt::OtherFocusReason);
        }
        QTest::keyClicks(pageView, QStringLiteral("typed"));
        // Lets posted events run first, so that a late change would still show in the comparison.
        QApplication::processEvents();

        EXPECT_EQ(NotebookRecords(*notebook), before);
        EXPECT_TRUE(storage.saved.isEmpty()) << storage.saved.join(' ').toStdString();
        // Even a change that ended where it began would be caught here if it had registered an
        // undo.
        EXPECT_FALSE(notebook->undoManager()->isUndoAvailable());
        pageView->setPage(nullptr);
    }
    // The last case locked the section that the cases share.
    section->setUserLocked(false);
    TestPreferences().setScrollOnReturn(true);
}

// Held still outside the visible area, the pointer scrolls the page at each
// tick of the page timer while a note is moved or space is opened.
TEST_F(PageInputTest, ThePageTimerScrollsTowardsAPointerHeldOutsideTheView)
{
    enum class Gesture { kNone, kMovingNote, kOpeningSpace };
    struct Case {
        const char *what;
        Gesture gesture;
        QPointF press;
        QPointF pointer;
        bool scrolls;
    };
    // The visible area is 700 by 500 points; the note's move strip is at y 88 to 99.
    const Case cases[] = {
        {"moving a note, the pointer below", Gesture::kMovingNote, {150, 92}, {150, 700}, true},
        {"opening space, the pointer below", Gesture::kOpeningSpace, {300, 120}, {300, 700}, true},
        {"moving a note, the pointer inside", Gesture::kMovingNote, {150, 92}, {150, 300}, false},
        {"nothing under way", Gesture::kNone, {}, {150, 700}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // At 3000 points the page is far taller than the view, so there is room to scroll down.
        const auto shown = addPage(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), QSizeF(600, 3000));
        addNote(shown, {100, 100, 100, 50}, kNoteTypeImage);
        showFocused(shown);
        pageView->scrollToPoint({0, 0});
        if (c.gesture == Gesture::kOpeningSpace)
            pageView->insertSpace();
        if (c.gesture != Gesture::kNone)
            sendMouse(QEvent::MouseButtonPress, c.press);
        // The real pointer is moved and no move event is sent. At y 700 it lies 200 points below
        // the visible 500.
        QCursor::setPos(pageView->mapToGlobal(pixel(c.pointer)));
        // Called directly, so the test does not wait for the timer.
        pageView->pageTimerFired();
        EXPECT_EQ(scrollView.verticalScrollBar()->value() > 0, c.scrolls);
        // Ends the gesture before the next case shows another page.
        if (c.gesture != Gesture::kNone)
            sendMouse(QEvent::MouseButtonRelease, c.pointer);
        // The undo manager belongs to the notebook, so a move or opened space must not leave
        // entries for the next case.
        notebook->undoManager()->clearUndo();
    }
}

TEST_F(PageInputTest, ReleasingTheTimersStopsAHeldPressFromBecomingADragOut)
{
    addNote(page, {100, 100, 100, 50}, kNoteTypeImage);
    showFocused(page);
    // Both conditions are asserted first, since the checks after releaseTimers would prove nothing
    // had neither been set.
    ASSERT_TRUE(pageView->pageTimerRunning());
    // The press lands on the move strip, at y 88 to 99, and stays held while the timers are
    // released.
    sendMouse(QEvent::MouseButtonPress, {150, 92});
    ASSERT_TRUE(pageView->dragStartPending());
    pageView->releaseTimers();
    EXPECT_FALSE(pageView->dragStartPending());
    EXPECT_FALSE(pageView->pageTimerRunning());
    sendMouse(QEvent::MouseButtonRelease, {150, 92});
}

// Shift, Alt and Meta make the arrows commands of text: a selected note
// stays, and nothing scrolls.
TEST_F(PageInputTest, ArrowsWithOtherModifiersMoveNothing)
{
    const auto note = addNote(page, {100, 100, 60, 40});
    // Larger than the view and scrolled to (100, 100), the page leaves room to scroll in all four
    // directions.
    page->setSize({2000, 3000});
    showFocused(page);
    pageView->scrollToPoint({100, 100});
    for (Qt::KeyboardModifier modifier : {Qt::ShiftModifier, Qt::AltModifier, Qt::MetaModifier}) {
        // Both states are tried because a selected note could move, while without a selection the
        // page could scroll.
        for (bool selected : {true, false}) {
            SCOPED_TRACE(testing::Message() << "modifier " << modifier << (selected ? ", selected" : ""));
            note->setSelected(selected);
            for (Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down})
                QTest::keyClick(pageView, key, modifier);
            EXPECT_EQ(note->frame(), QRectF(100, 100, 60, 40));
            EXPECT_EQ(pageView->visibleArea().topLeft(), QPointF(100, 100));
        }
    }
    EXPECT_FALSE(notebook->undoManager()->isUndoAvailable());
}
