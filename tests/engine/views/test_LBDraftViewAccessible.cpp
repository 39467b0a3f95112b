/*
 * Queries the view through Qt's accessibility interfaces and compares the answers with the view's
 * own selection, in both directions. Interface offsets count from the document's first visible
 * position while the fixture's Select and Selection count from the body, so start is added or
 * subtracted to convert between them.
 */
#include "DraftViewTest.h"

#include "LBDocument.h"
#include "document/document.h"

#include <QAccessible>

class LBDraftViewAccessibleTest : public DraftViewTest
{
protected:
    // Offsets count from the document's first visible cp.
    int32_t FirstVisibleOffset() const { return FirstVisibleCp(doc(), CurrentPane(doc())); }
};

TEST_F(LBDraftViewAccessibleTest, ReadsTheTextCaretAndSelection)
{
    Show(u"one two\nthree\n");
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(view.get());
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::EditableText);
    EXPECT_TRUE(accessible->state().editable);
    QAccessibleTextInterface *text = accessible->textInterface();
    ASSERT_NE(text, nullptr);
    const int start = kBodyStart - FirstVisibleOffset();
    EXPECT_EQ(text->text(start, start + 7), QStringLiteral("one two"));
    // "one two" and "three", each with its paragraph mark, make 8 + 6 = 14.
    EXPECT_EQ(text->characterCount() - start, 14);

    Select(4, 7);
    EXPECT_EQ(text->selectionCount(), 1);
    int first = -1;
    int limit = -1;
    text->selection(0, &first, &limit);
    EXPECT_EQ(std::make_pair(first - start, limit - start), std::make_pair(4, 7));
    // The cursor is the selection's limit.
    EXPECT_EQ(text->cursorPosition() - start, 7);

    text->setCursorPosition(start + 9);
    EXPECT_EQ(Selection(), std::make_pair(9, 9));
    EXPECT_EQ(text->selectionCount(), 0);
    // The ends are passed in reverse order and come back sorted as 0 and 2.
    text->setSelection(0, start + 2, start);
    EXPECT_EQ(Selection(), std::make_pair(0, 2));

    const QRect character = text->characterRect(start + 1);
    ASSERT_FALSE(character.isEmpty());
    // The centre of a character's rectangle has to lead back to the same offset.
    EXPECT_EQ(text->offsetAtPoint(character.center()), start + 1);

    document->setLocked(true);
    EXPECT_FALSE(accessible->state().editable);
}
