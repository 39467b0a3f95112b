/*
 * Drives a draft view with synthetic mouse events and checks the selection they leave, counted in
 * offsets from the start of the body. A typical test shows a text, sets a selection, then sends a
 * press, a drag move and a release through the fixture's helpers, which turn an offset into a
 * point with PointAt. The later tests check a click while the host is busy, while a composition is
 * open and on a picture in the text.
 */
#include "DraftViewTest.h"

#include "LBDocument.h"
#include "host/engineState.h"
#include "host/lumaretConfig.h"
#include "knots/picture.h"
#include "LayoutDocuments.h"

#include <QInputMethodEvent>
#include <QTest>

class LBDraftViewMouseTest : public DraftViewTest
{
protected:
    void Press(int32_t offset, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mousePress(view.get(), Qt::LeftButton, modifiers, PointAt(offset).toPoint());
    }
    void MoveTo(int32_t offset)
    {
        // A move names no button as its cause; the held left button goes into the buttons state
        // instead, which marks the event as part of a drag.
        QMouseEvent move(QEvent::MouseMove, PointAt(offset), view->mapToGlobal(PointAt(offset)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.get(), &move);
    }
    void Release(int32_t offset)
    {
        QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::NoModifier, PointAt(offset).toPoint());
    }
};

TEST_F(LBDraftViewMouseTest, PressAndMoveSelectsAndReleaseEndsTheSelection)
{
    Show(u"one two three\n");
    Press(1);
    EXPECT_TRUE(view->selectionInProgress());
    EXPECT_TRUE(service.blinkBlocked);
    MoveTo(9);
    Release(9);
    EXPECT_FALSE(view->selectionInProgress());
    EXPECT_FALSE(service.blinkBlocked);
    EXPECT_EQ(Selection(), std::make_pair(1, 9));
}

TEST_F(LBDraftViewMouseTest, ShiftClickExtendsAndDoubleClickSelectsAWord)
{
    Show(u"one two three\n");
    Select(1, 1);
    // The caret at 1 is the anchor the Shift press extends from, so the selection runs from 1 to
    // 6.
    Press(6, Qt::ShiftModifier);
    Release(6);
    EXPECT_EQ(Selection(), std::make_pair(1, 6));
    // Offset 9 lies inside "three", which covers 8 to 13 without the line's mark.
    QTest::mouseDClick(view.get(), Qt::LeftButton, Qt::NoModifier, PointAt(9).toPoint());
    EXPECT_EQ(Selection(), std::make_pair(8, 13));
}

TEST_F(LBDraftViewMouseTest, TripleClickSelectsASentenceOrTheLine)
{
    for (const bool line : {false, true}) {
        SCOPED_TRACE(line ? "line" : "sentence");
        Show(u"One here. Two there.\n");
        g_lumaretConfig.click3SelectLine = line ? 1 : 0;
        QTest::mouseDClick(view.get(), Qt::LeftButton, Qt::NoModifier, PointAt(12).toPoint());
        // A press at the same point right after the double click counts as the third click. Offset
        // 12 lies in the second sentence, 10 to 20.
        Press(12);
        Release(12);
        EXPECT_EQ(Selection(), line ? std::make_pair(0, 21) : std::make_pair(10, 20)) << "a line ends after its mark";
    }
}

TEST_F(LBDraftViewMouseTest, PressInASelectionAndMoveAtOnceSelectsFromTheNewPoint)
{
    Show(u"one two three\n");
    Select(4, 7);
    Press(5);
    EXPECT_EQ(Selection(), std::make_pair(4, 7)) << "the press waits for a drag";
    MoveTo(10);
    Release(10);
    EXPECT_EQ(Selection(), std::make_pair(10, 10)) << "the selection starts where the mouse moved";
}

TEST_F(LBDraftViewMouseTest, BusyHostIgnoresThePress)
{
    Show(u"one two\n");
    Select(1, 1);
    service.responding = false;
    Press(5);
    EXPECT_FALSE(view->selectionInProgress());
    Release(5);
    EXPECT_EQ(Selection(), std::make_pair(1, 1));
}

TEST_F(LBDraftViewMouseTest, ClickCommitsAnOpenComposition)
{
    Show(u"ab cd\n");
    Select(1, 1);
    QInputMethodEvent preedit(QStringLiteral("ka"), {});
    QApplication::sendEvent(view.get(), &preedit);
    Press(5);
    Release(5);
    EXPECT_FALSE(view->hasMarkedText());
    // The caret stood at 1, so "ka" lands between "a" and "b".
    EXPECT_EQ(Body(), u"akab cd\n");
    EXPECT_EQ(UndoSteps(), 1u) << "the composed text is one typing step";
}

TEST_F(LBDraftViewMouseTest, AClickOnAPictureSelectsItAndShowsItSelected)
{
    Show(u"ab\n");
    document->setActive(true);
    Select(1, 1);
    const uint32_t index = AddPicture(doc(), QSize(20, 20), Qt::gray);
    ASSERT_TRUE(InsertPictureWithIndex(doc(), CurrentPane(doc()), index, 0));
    SetKinkData(doc(), 1, index, 0);  // at its own size
    document->trashDisplay(view->pane());
    Select(0, 0);
    const QImage before = Picture();  // drawing lays the lines out
    // The picture went in at the caret at 1, so it covers offsets 1 to 2.
    const QRectF picture = view->textRect(kBodyStart + 1, kBodyStart + 2, true);
    // A picture not laid out at its size would make the centre pixel below meaningless, so the
    // test stops here.
    ASSERT_GT(picture.width(), 10.0);
    const QPoint centre = picture.center().toPoint();
    // Sampled with the caret at 0, outside the picture, to serve as the untinted colour for both
    // comparisons below.
    const QRgb unselected = before.pixel(centre);

    QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, centre);
    EXPECT_EQ(Selection(), std::make_pair(1, 2));
    EXPECT_NE(Picture().pixel(centre), unselected) << "the selected picture is tinted";

    // A click beside the picture puts the caret there, on the picture's line.
    QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(int(picture.right()) + 2, centre.y()));
    EXPECT_EQ(Selection(), std::make_pair(2, 2));
    EXPECT_NEAR(view->caretRect().left(), picture.right(), 1.0);
    EXPECT_EQ(Picture().pixel(centre), unselected);
}
