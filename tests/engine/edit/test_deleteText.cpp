/*
 * Checks what DeleteText removes for an insertion point, a range and a table column, and that one
 * undo restores it. Each test makes a document, sets the selection and calls DeleteText, which
 * reads what to delete from the pane's selection. The two flags after the pane choose forward
 * deletion and deletion by word. The undo manager lives on across the cases of a test, so cases
 * that undo clear it first.
 */
#include "TableDocuments.h"
#include "UndoEditTest.h"
#include "edit/deleteText.h"
#include "host/engineState.h"
#include "panes/display.h"
#include "host/lumaretConfig.h"
#include "edit/undoRecord.h"

using DeleteTextTest = UndoEditTest;

TEST_F(DeleteTextTest, NothingToDeleteChangesNothing)
{
    struct Case {
        const char *name;
        std::u16string body;
        int32_t at;
        bool forward;
    };
    const Case cases[] = {
        {"Backspace at the first visible position", u"ab\n", 0, false},
        {"forward Delete at the end of the text", u"ab\n", 2, true},
        {"forward Delete in an empty document", u"\n", 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MakeDocument(c.body);
        Select(kBodyStart + c.at, kBodyStart + c.at);
        const DocumentState before = StateOf(document.get());
        // A refused deletion returns false and leaves no trace: same state, no undo step and no
        // change report. The newline that ends the text cannot be deleted from in front of it.
        EXPECT_FALSE(DeleteText(document.get(), CurrentPane(document.get()), c.forward, false,
                                c.forward ? kUndoNameDeleteForward : kUndoNameDeleteBackward));
        EXPECT_TRUE(StateOf(document.get()) == before);
        EXPECT_FALSE(undoHost.manager.isUndoAvailable());
        EXPECT_TRUE(undoHost.changeReports.empty());
    }
}

TEST_F(DeleteTextTest, InsertionPointsDeleteOneVisibleUnit)
{
    struct Case {
        const char *name;
        std::u16string body;
        int32_t at;
        bool forward;
        std::u16string expected;
        int32_t caret;
    };
    // The emoji takes offsets 1 and 2, so Backspace at 3 removes both units and puts the caret at
    // 1. In the last case nothing follows the empty paragraph, so the paragraph itself goes and
    // the caret moves back to 2, the end of "ab". A lone empty paragraph, as in the test above,
    // has no earlier one to fall back to and stays.
    const Case cases[] = {
        {"backward", u"abc\n", 2, false, u"ac\n", 1},
        {"forward", u"abc\n", 1, true, u"ac\n", 1},
        {"forward joins paragraphs", u"ab\ncd\n", 2, true, u"abcd\n", 2},
        {"backward joins paragraphs", u"ab\ncd\n", 3, false, u"abcd\n", 2},
        {"a surrogate pair as a whole", u"a\U0001F600b\n", 3, false, u"ab\n", 1},
        {"forward from an empty last paragraph", u"ab\n\n", 3, true, u"ab\n", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MakeDocument(c.body);
        Select(kBodyStart + c.at, kBodyStart + c.at);
        EXPECT_TRUE(DeleteText(document.get(), CurrentPane(document.get()), c.forward, false,
                               c.forward ? kUndoNameDeleteForward : kUndoNameDeleteBackward));
        EXPECT_EQ(Body(), c.expected);
        const SelectState &selection = CurrentPane(document.get())->selectState;
        EXPECT_EQ(selection.firstCp, kBodyStart + c.caret);
        EXPECT_EQ(selection.limitCp, kBodyStart + c.caret);
        EXPECT_EQ(selection.caretPosition, -1.0f);
        EXPECT_TRUE(DocumentIsConsistent(document.get()));
    }
}

TEST_F(DeleteTextTest, DeletingAWordTakesTheSpaceBeforeItBeforeClosingCharacters)
{
    struct Case {
        const char *name;
        std::u16string body;
        int32_t first;
        int32_t limit;
        bool smartCopyPaste;
        int32_t units;
        std::u16string expected;
    };
    // In the first case "hello" is 4 to 8 and a comma follows, so the space at 3 goes too and
    // "say, friend" is left. In the fourth the range already includes the space after the word and
    // a letter follows, so the space at 3 stays. With smartCopyPaste off, or units at 0, exactly
    // the selected range is removed.
    const Case cases[] = {
        {"before a comma", u"say hello, friend\n", 4, 9, true, 5, u"say, friend\n"},
        {"before a full stop", u"say hello.\n", 4, 9, true, 5, u"say.\n"},
        {"at the end of a sentence", u"say hello\n", 4, 9, true, 5, u"say\n"},
        {"before a letter", u"say hello friend\n", 4, 10, true, 5, u"say friend\n"},
        {"smart off", u"say hello, friend\n", 4, 9, false, 5, u"say , friend\n"},
        {"selection by characters", u"say hello, friend\n", 4, 9, true, 0, u"say , friend\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The setting is global, so every case sets it rather than inheriting the value of the
        // case before.
        g_lumaretConfig.smartCopyPaste = c.smartCopyPaste;
        undoHost.manager.clearUndo();
        MakeDocument(c.body);
        Select(kBodyStart + c.first, kBodyStart + c.limit, c.units);
        const DocumentState before = StateOf(document.get());
        ASSERT_TRUE(DeleteText(document.get(), CurrentPane(document.get()), false, false, kUndoNameDelete));
        EXPECT_EQ(Body(), c.expected);
        // One undo has to bring back the word and the extra space together.
        undoHost.manager.undo();
        EXPECT_TRUE(StateOf(document.get()) == before);
    }
}

TEST_F(DeleteTextTest, ByWordTheRangeWidensToWholeWords)
{
    struct Case {
        const char *name;
        int32_t at;
        bool forward;
        std::u16string expected;
    };
    // "world" is 6 to 10. From 9, inside the word, the part after the caret goes as well, which
    // gives the same result as from its end at 11. The space between the words stays in all three
    // cases.
    const Case cases[] = {
        {"backward from a word's end", 11, false, u"Hello \n"},
        {"backward inside a word", 9, false, u"Hello \n"},
        {"forward from a word's start", 0, true, u" world\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        undoHost.manager.clearUndo();
        MakeDocument(u"Hello world\n");
        Select(kBodyStart + c.at, kBodyStart + c.at);
        const DocumentState before = StateOf(document.get());
        ASSERT_TRUE(DeleteText(document.get(), CurrentPane(document.get()), c.forward, true,
                               c.forward ? kUndoNameDeleteForward : kUndoNameDeleteBackward));
        EXPECT_EQ(Body(), c.expected);
        undoHost.manager.undo();
        EXPECT_TRUE(StateOf(document.get()) == before);
    }
}

TEST_F(DeleteTextTest, AColumnSelectionEmptiesItsCellsAsOneStep)
{
    int32_t tableOffset = 0;
    document = TableBody().text(u"x\n").table({{u"a1", u"b1"}, {u"a2", u"b2"}}, &tableOffset).text(u"y\n")
                   .document(kDocNote);
    // This document does not come from MakeDocument, so the test attaches the window and the
    // context itself.
    document->window = &window;
    document->bridgeContext = 1;
    const std::u16string text = DocumentText(document.get());
    // The text starts at cp 0, so an index into it serves directly as a cp.
    const int32_t b1 = int32_t(text.find(u"b1"));
    const int32_t b2 = int32_t(text.find(u"b2"));
    // The limit lies after "b2" and its newline. Counted in cps the range also spans "a2", which
    // lies between the two cells; the column indexes below, 1 up to but not including 2, keep the
    // deletion to the second column.
    Select(b1, b2 + 3, 1);
    SelectState &selection = CurrentPane(document.get())->selectState;
    selection.firstColumnIndex = 1;
    selection.limitColumnIndex = 2;
    const DocumentState before = StateOf(document.get());

    ASSERT_TRUE(DeleteText(document.get(), CurrentPane(document.get()), false, false, kUndoNameDelete));
    const std::u16string after = DocumentText(document.get());
    EXPECT_EQ(after.find(u"b1"), std::u16string::npos);
    EXPECT_EQ(after.find(u"b2"), std::u16string::npos);
    EXPECT_NE(after.find(u"a1"), std::u16string::npos);
    EXPECT_NE(after.find(u"a2"), std::u16string::npos);
    // Only the two letters and two digits go; the cells keep their newlines and the table its
    // kinks.
    EXPECT_EQ(after.size(), text.size() - 4);
    EXPECT_TRUE(DocumentIsConsistent(document.get()));
    // Two cells are emptied, yet a single undo step covers both.
    EXPECT_EQ(undoHost.manager.inUseCount(), 1u);
    undoHost.manager.undo();
    EXPECT_TRUE(StateOf(document.get()) == before);
}
