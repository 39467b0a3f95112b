/*
 * Sends key presses to the view and checks the text, caret, undo steps and host commands that
 * result. Most single keys are rows of KeyCase tables, which Check() runs against one of two key
 * sets chosen by service.standardKeys: the engine's own or the platform's. The remaining tests
 * cover what a table row can't hold, such as runs of keys, a locked document and keys pressed
 * while the mouse button is down.
 */
#include "DraftViewTest.h"

#include "LBDocument.h"

#include <QTest>


// A key with its modifiers on a text with the caret at an offset: the text
// and caret it leaves.
struct KeyCase
{
    const char *name;
    std::u16string body;
    // Carets are offsets into the body in UTF-16 units, so a paragraph mark or U+2028 counts as
    // one.
    int32_t caret;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::u16string after;
    int32_t caretAfter;
};

class LBDraftViewKeysTest : public DraftViewTest
{
protected:
    // Taking the array by reference lets N be deduced, so a row can be added without changing a
    // count. Every row shows its own body, so the edits of one don't reach the next.
    template <size_t N>
    void Check(const KeyCase (&cases)[N], bool standardKeys)
    {
        for (const KeyCase &c : cases) {
            SCOPED_TRACE(c.name);
            Show(c.body);
            service.standardKeys = standardKeys;
            Select(c.caret, c.caret);
            QTest::keyClick(view.get(), c.key, c.modifiers);
            EXPECT_EQ(Body(), c.after);
            // Equal ends mean that the key must leave a caret, not a selection.
            EXPECT_EQ(Selection(), std::make_pair(c.caretAfter, c.caretAfter));
        }
    }
};

TEST_F(LBDraftViewKeysTest, TypedTextReachesTheDocumentAsOneUndoStep)
{
    Show(u"\n");
    QTest::keyClicks(view.get(), QStringLiteral("abc"));
    EXPECT_EQ(Body(), u"abc\n");
    EXPECT_EQ(Selection(), std::make_pair(3, 3));
    // Three keystrokes join into one step, so a single undo empties the paragraph.
    EXPECT_EQ(UndoSteps(), 1u);
    viewHost.manager.undo();
    EXPECT_EQ(Body(), u"\n");
}

TEST_F(LBDraftViewKeysTest, EngineKeysEditAndMove)
{
    // Rows give name, body, caret, key, modifiers, then the body and caret expected. Alt-Backspace
    // from 5 in "one two" removes "one t" and leaves "wo" with the caret at 0; Ctrl-Backspace from
    // 7 removes just "two" and leaves the caret at 4.
    const KeyCase cases[] = {
        {"Return", u"ab\n", 1, Qt::Key_Return, Qt::NoModifier, u"a\nb\n", 2},
        {"Alt-Return", u"ab\n", 1, Qt::Key_Return, Qt::AltModifier, u"a\u2028b\n", 2},
        {"Enter", u"ab\n", 1, Qt::Key_Enter, Qt::KeypadModifier, u"a\nb\n", 2},
        {"Backspace", u"abc\n", 2, Qt::Key_Backspace, Qt::NoModifier, u"ac\n", 1},
        {"Delete", u"abc\n", 1, Qt::Key_Delete, Qt::NoModifier, u"ac\n", 1},
        {"Ctrl-Backspace", u"one two\n", 7, Qt::Key_Backspace, Qt::ControlModifier, u"one \n", 4},
        {"Ctrl-Delete", u"one two\n", 0, Qt::Key_Delete, Qt::ControlModifier, u" two\n", 0},
        {"Meta-Backspace deletes forward", u"abc\n", 1, Qt::Key_Backspace, Qt::MetaModifier, u"ac\n", 1},
        {"Alt-Backspace to line start", u"one two\n", 5, Qt::Key_Backspace, Qt::AltModifier, u"wo\n", 0},
        {"Alt-Delete to line end", u"one two\n", 2, Qt::Key_Delete, Qt::AltModifier, u"on\n", 2},
        {"Left", u"abc\n", 2, Qt::Key_Left, Qt::NoModifier, u"abc\n", 1},
        {"Right", u"abc\n", 2, Qt::Key_Right, Qt::NoModifier, u"abc\n", 3},
        {"Ctrl-Left by word", u"one two\n", 6, Qt::Key_Left, Qt::ControlModifier, u"one two\n", 4},
        {"Home to the line start", u"one two\n", 5, Qt::Key_Home, Qt::NoModifier, u"one two\n", 0},
        {"End to the line end", u"one two\n", 2, Qt::Key_End, Qt::NoModifier, u"one two\n", 7},
        {"Ctrl-Home to the start", u"ab\ncd\n", 4, Qt::Key_Home, Qt::ControlModifier, u"ab\ncd\n", 0},
        {"Ctrl-End to the end", u"ab\ncd\n", 1, Qt::Key_End, Qt::ControlModifier, u"ab\ncd\n", 5},
        {"Meta makes no text", u"ab\n", 1, Qt::Key_A, Qt::MetaModifier, u"ab\n", 1},
    };
    Check(cases, false);
}

TEST_F(LBDraftViewKeysTest, StandardKeysFollowThePlatformBindings)
{
    // This set differs from the engine's in places: the line separator U+2028 comes from
    // Shift-Return rather than Alt-Return. Ctrl-Right from 0 stops at 3, the end of "one", not at
    // 4 where the next word starts.
    const KeyCase cases[] = {
        {"Return", u"ab\n", 1, Qt::Key_Return, Qt::NoModifier, u"a\nb\n", 2},
        {"Shift-Return", u"ab\n", 1, Qt::Key_Return, Qt::ShiftModifier, u"a\u2028b\n", 2},
        {"Ctrl-Backspace", u"one two\n", 7, Qt::Key_Backspace, Qt::ControlModifier, u"one \n", 4},
        {"Ctrl-Delete", u"one two\n", 0, Qt::Key_Delete, Qt::ControlModifier, u" two\n", 0},
        {"Ctrl-Right to the word's end", u"one two\n", 0, Qt::Key_Right, Qt::ControlModifier, u"one two\n", 3},
        {"Ctrl-End", u"ab\ncd\n", 1, Qt::Key_End, Qt::ControlModifier, u"ab\ncd\n", 5},
    };
    Check(cases, true);
}

TEST_F(LBDraftViewKeysTest, ControlCharactersAreDropped)
{
    Show(u"ab\n");
    Select(1, 1);
    // The event's text is given apart from its key: the key is a bracket, but the character is the
    // control code U+001B, which must not enter the body.
    QTest::sendKeyEvent(QTest::Click, view.get(), Qt::Key_BracketLeft, QChar(0x1B), Qt::NoModifier);
    EXPECT_EQ(Body(), u"ab\n");
}

TEST_F(LBDraftViewKeysTest, ShiftExtendsTheSelection)
{
    Show(u"one two\n");
    Select(0, 0);
    QTest::keyClick(view.get(), Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(view.get(), Qt::Key_Right, Qt::ShiftModifier);
    // The anchor stays at 0 while the other end moves, and Shift-End then carries that end to 7,
    // before the paragraph mark.
    EXPECT_EQ(Selection(), std::make_pair(0, 2));
    QTest::keyClick(view.get(), Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(Selection(), std::make_pair(0, 7));
}

TEST_F(LBDraftViewKeysTest, CommandsOfTheHostAndTabs)
{
    Show(u"ab\n");
    QTest::keyClick(view.get(), Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(service.plains, 1);
    EXPECT_EQ(Body(), u"ab\n") << "the plain style key types nothing";
    QTest::keyClick(view.get(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(service.selectAlls, 0) << "command keys belong to the menus in the engine's set";
    // The same view answers the same key differently once the flag changes, so the key set is
    // chosen at the time of the press.
    service.standardKeys = true;
    QTest::keyClick(view.get(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(service.selectAlls, 1);
    // The caret is set anew so that the tab lands between the two letters.
    Select(1, 1);
    QTest::keyClick(view.get(), Qt::Key_Tab);
    EXPECT_EQ(Body(), u"a\tb\n");
}

TEST_F(LBDraftViewKeysTest, LockedDocumentTakesNoTypingOrEditingKeys)
{
    Show(u"ab\n");
    document->setLocked(true);
    Select(1, 1);
    // If all three keys worked, Return and Backspace would cancel out, but the "x" would remain
    // and show in the body.
    QTest::keyClicks(view.get(), QStringLiteral("x"));
    QTest::keyClick(view.get(), Qt::Key_Return);
    QTest::keyClick(view.get(), Qt::Key_Backspace);
    EXPECT_EQ(Body(), u"ab\n");
}

TEST_F(LBDraftViewKeysTest, KeysDuringAPressAreIgnoredButEscape)
{
    Show(u"ab cd\n");
    // The button stays down until the release below, so the selection is still in progress when
    // the first "x" arrives.
    QTest::mousePress(view.get(), Qt::LeftButton, Qt::NoModifier, PointAt(1).toPoint());
    ASSERT_TRUE(view->selectionInProgress());
    QTest::keyClicks(view.get(), QStringLiteral("x"));
    EXPECT_EQ(Body(), u"ab cd\n");
    QTest::keyClick(view.get(), Qt::Key_Escape);
    QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::NoModifier, PointAt(1).toPoint());
    EXPECT_FALSE(view->selectionInProgress());
    QTest::keyClicks(view.get(), QStringLiteral("x"));
    // Typing works again after the press has ended, and the "x" lands at offset 1, where the mouse
    // was pressed.
    EXPECT_EQ(Body(), u"axb cd\n");
}
