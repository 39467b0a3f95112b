/*
 * Runs editing commands through the view's doCommand and compares the body text and selection left
 * behind with a table of expected results. Select all is checked apart, through a counter on the
 * test's service, because its effect is looked for there and not in the text.
 */
#include "DraftViewTest.h"

#include "LBDocument.h"

#include <QTest>

class LBDraftViewCommandsTest : public DraftViewTest
{
};

// The standard text commands on a text with a selection (body offsets): the
// text and selection each leaves.
struct CommandCase
{
    LBDraftCommand command;
    std::u16string body;
    // Start and end offsets; equal values mean a bare caret.
    std::pair<int32_t, int32_t> selection;
    std::u16string after;
    std::pair<int32_t, int32_t> selectionAfter;
};

TEST_F(LBDraftViewCommandsTest, CommandsRunTheirEngineOperations)
{
    using C = LBDraftCommand;
    const std::u16string text = u"one two\nthree four\n";
    // In this text the first newline is at 7, "three" starts at 8 and the last newline is at 18.
    // The end of a paragraph is therefore 8, past its newline, while the end of a line is 7,
    // before it. Deleting to the paragraph's end from 9 still keeps the newline.
    const CommandCase cases[] = {
        {C::moveToBeginningOfParagraph, text, {11, 11}, text, {8, 8}},
        {C::moveToEndOfParagraph, text, {1, 1}, text, {8, 8}},
        {C::moveToEndOfParagraphAndModifySelection, text, {1, 1}, text, {1, 8}},
        {C::moveToBeginningOfDocument, text, {11, 11}, text, {0, 0}},
        {C::moveToEndOfDocumentAndModifySelection, text, {11, 11}, text, {11, 18}},
        {C::moveWordRight, text, {0, 0}, text, {3, 3}},
        {C::moveToEndOfLine, text, {1, 1}, text, {7, 7}},
        {C::deleteToEndOfParagraph, text, {9, 9}, u"one two\nt\n", {9, 9}},
        {C::deleteToBeginningOfParagraph, text, {12, 12}, u"one two\ne four\n", {8, 8}},
        {C::deleteWordBackward, text, {7, 7}, u"one \nthree four\n", {4, 4}},
        {C::insertLineBreak, u"ab\n", {1, 1}, u"a\u2028b\n", {2, 2}},
        {C::insertTabIgnoringFieldEditor, u"ab\n", {1, 1}, u"a\tb\n", {2, 2}},
        {C::changeCaseOfLetter, u"word\n", {0, 4}, u"WORD\n", {0, 4}},
    };
    for (const CommandCase &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.command));
        Show(c.body);
        Select(c.selection.first, c.selection.second);
        view->doCommand(c.command);
        EXPECT_EQ(Body(), c.after);
        EXPECT_EQ(Selection(), c.selectionAfter);
    }
}

TEST_F(LBDraftViewCommandsTest, SelectAllIsTheHostsAndALockedDocumentTakesNone)
{
    Show(u"ab\n");
    view->doCommand(LBDraftCommand::selectAll);
    EXPECT_EQ(service.selectAlls, 1);
    document->setLocked(true);
    view->doCommand(LBDraftCommand::selectAll);
    // The counter runs on through the test, so staying at 1 shows that the second command never
    // reached the service.
    EXPECT_EQ(service.selectAlls, 1) << "a locked document takes no commands";
}
