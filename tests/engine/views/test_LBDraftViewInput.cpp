/*
 * Drives the view's input method support by sending it composition and commit events, then checks
 * the body text, marked range, selection and undo steps. Preedit() replaces the open composition
 * and Commit() ends it with final text; both events are handled before the helper returns, so
 * results can be checked at once. The last test asks the view the questions an input method asks
 * about the caret and its paragraph.
 */
#include "DraftViewTest.h"

#include "LBDocument.h"
#include "layout/locator.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>

class LBDraftViewInputTest : public DraftViewTest
{
protected:
    void Preedit(const QString &text)
    {
        // The event carries no commit string, so it changes the composition alone.
        QInputMethodEvent event(text, {});
        QApplication::sendEvent(view.get(), &event);
    }
    void Commit(const QString &text, int replacementStart = 0, int replacementLength = 0)
    {
        QInputMethodEvent event;
        // The replacement start counts from the cursor, so a negative value reaches text before
        // it.
        event.setCommitString(text, replacementStart, replacementLength);
        QApplication::sendEvent(view.get(), &event);
    }
};

TEST_F(LBDraftViewInputTest, CompositionShowsSelectedAndCommitsAsOneTypingStep)
{
    Show(u"ab\n");
    Select(1, 1);
    Preedit(QStringLiteral("k"));
    EXPECT_EQ(Body(), u"akb\n");
    Preedit(QStringLiteral("ka"));
    EXPECT_EQ(Body(), u"akab\n");
    EXPECT_TRUE(view->hasMarkedText());
    // The marked range is a document position and a length, while Selection() gives start and end
    // as body offsets: (1, 3) covers the same two characters.
    EXPECT_EQ(view->markedRange(), std::make_pair(kBodyStart + 1, 2));
    EXPECT_EQ(Selection(), std::make_pair(1, 3)) << "the composition shows as the selection";
    EXPECT_EQ(UndoSteps(), 0u) << "the composition records no undo";

    Commit(QString(QChar(0x304B)));
    EXPECT_EQ(Body(), u"a\u304Bb\n");
    EXPECT_FALSE(view->hasMarkedText());
    EXPECT_EQ(Selection(), std::make_pair(2, 2));
    EXPECT_EQ(UndoSteps(), 1u);
    // One undo goes straight back to "ab", with no stop at "k" or "ka".
    viewHost.manager.undo();
    EXPECT_EQ(Body(), u"ab\n");
}

TEST_F(LBDraftViewInputTest, EveryUpdateReplacesTheCompositionFromItsAnchor)
{
    Show(u"xy\n");
    Select(2, 2);
    // The last text is shorter than the one before it: going from "nihon" to "ni" must also remove
    // "hon".
    for (const char *text : {"n", "ni", "nih", "nihon", "ni"}) {
        SCOPED_TRACE(text);
        Preedit(QString::fromLatin1(text));
        EXPECT_EQ(Body(), u"xy" + QString::fromLatin1(text).toStdU16String() + u"\n");
        EXPECT_EQ(view->markedRange().first, kBodyStart + 2);
    }
    Commit(QStringLiteral("日本"));
    EXPECT_EQ(Body(), u"xy日本\n");
}

TEST_F(LBDraftViewInputTest, EmptyPreeditChangesNothingAndEndsAnOpenComposition)
{
    Show(u"ab\n");
    Select(1, 1);
    // No composition is open here, so the empty text must leave the caret and body alone.
    Preedit(QString());
    EXPECT_EQ(Body(), u"ab\n");
    EXPECT_FALSE(view->hasMarkedText());
    EXPECT_EQ(Selection(), std::make_pair(1, 1));

    Preedit(QStringLiteral("ka"));
    Preedit(QString());
    EXPECT_EQ(Body(), u"ab\n") << "the input method took its composition back";
    EXPECT_FALSE(view->hasMarkedText());
    EXPECT_EQ(Selection(), std::make_pair(1, 1));
    EXPECT_EQ(UndoSteps(), 0u);
}

TEST_F(LBDraftViewInputTest, CompositionOverASelectionDeletesItUndoably)
{
    Show(u"one two\n");
    Select(4, 7);
    Preedit(QStringLiteral("k"));
    EXPECT_EQ(Body(), u"one k\n");
    Commit(QStringLiteral("x"));
    EXPECT_EQ(Body(), u"one x\n");
    // The first undo takes back the typing and leaves "one "; the second restores "two".
    EXPECT_EQ(UndoSteps(), 2u) << "the deleted selection, and the typing";
    viewHost.manager.undo();
    EXPECT_EQ(Body(), u"one \n");
    viewHost.manager.undo();
    EXPECT_EQ(Body(), u"one two\n");
}

TEST_F(LBDraftViewInputTest, ReplacementRangeOfACommitTypesOverTheTextBeforeTheCursor)
{
    Show(u"abc\n");
    Select(3, 3);
    // From the cursor at 3, a start of -2 and a length of 2 cover offsets 1 to 3, so "bc" gives
    // way to "X".
    Commit(QStringLiteral("X"), -2, 2);
    EXPECT_EQ(Body(), u"aX\n");
}

TEST_F(LBDraftViewInputTest, EscapeEndsTheCompositionAndTakesItsText)
{
    Show(u"ab\n");
    Select(1, 1);
    Preedit(QStringLiteral("ka"));
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_FALSE(view->hasMarkedText());
    EXPECT_EQ(Body(), u"ab\n");
}

TEST_F(LBDraftViewInputTest, QueriesAnswerTheCaretAndTheSurroundingParagraph)
{
    Show(u"first\nsecond line\n");
    // "first" and its mark take offsets 0 to 5, so the second paragraph starts at 6 and the caret
    // at 9 is position 3 within it.
    Select(9, 9);
    PointLocator locator;
    locator.doc = doc();
    locator.pane = pane();
    locator.cp = kBodyStart + 9;
    QRectF caret;
    ASSERT_TRUE(GetRectContainingCp(&locator, false, &caret));
    // The caret has no width of its own, so the located rectangle keeps just its left edge and
    // height.
    caret.setWidth(0.0);
    caret = view->toPixels(caret);  // the input method gets view pixels
    EXPECT_EQ(view->inputMethodQuery(Qt::ImCursorRectangle).toRectF(), caret);
    EXPECT_EQ(view->inputMethodQuery(Qt::ImSurroundingText).toString(), QStringLiteral("second line"));
    EXPECT_EQ(view->inputMethodQuery(Qt::ImCursorPosition).toInt(), 3);
    EXPECT_EQ(view->inputMethodQuery(Qt::ImAnchorPosition).toInt(), 3);
    EXPECT_TRUE(view->inputMethodQuery(Qt::ImEnabled).toBool());

    Select(6, 12);
    EXPECT_EQ(view->inputMethodQuery(Qt::ImCurrentSelection).toString(), QStringLiteral("second"));
    EXPECT_EQ(view->inputMethodQuery(Qt::ImAnchorPosition).toInt(), 0);
    EXPECT_EQ(view->inputMethodQuery(Qt::ImCursorPosition).toInt(), 6);

    Select(9, 9);
    Preedit(QStringLiteral("ka"));
    EXPECT_EQ(view->inputMethodQuery(Qt::ImSurroundingText).toString(), QStringLiteral("second line"))
        << "the composition is not part of the surrounding text";
    // The rectangle is still that of offset 9, where the composition began, not of the place after
    // "ka".
    EXPECT_EQ(view->inputMethodQuery(Qt::ImCursorRectangle).toRectF(), caret);
}
