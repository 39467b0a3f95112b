/*
 * Tests carets and highlights where an offset alone doesn't settle the place on screen. At a wrap,
 * the end of one line and the start of the next are the same offset, so the tests check the
 * caret's rectangle as well as the selection. LineStarts() reads the wrap points from the pane's
 * laid-out lines, and must be called after the text is shown. The last tests compare the caret as
 * drawn with the one the view reports, and measure the highlight of a paragraph mark in pixels.
 */
#include "DraftViewTest.h"

#include "BWArrayCP.h"
#include "LBDocument.h"
#include "LayoutDocuments.h"
#include "layout/formatLine.h"
#include "panes/paneRecords.h"
#include "panes/selectionShow.h"

#include <QTest>

#include <vector>

// Keys and clicks at the edges of display lines: a paragraph that wraps onto
// several lines in the 300-pixel view, and one short paragraph after it.
class LBDraftViewLinesTest : public DraftViewTest
{
protected:
    static constexpr char16_t kWrapped[] =
        u"The quick brown fox jumps over the lazy dog and keeps on running far away "
        u"through the fields and the woods until the evening comes at last\n";

    void ShowWrapped() { Show(std::u16string(kWrapped) + u"end\n"); }

    // The body offsets at which the laid-out lines start, with the body's end.
    std::vector<int32_t> LineStarts() const
    {
        std::vector<int32_t> starts;
        const DisplayLines lines = pane()->displayLines;
        // The loop runs one past the last line to get the closing boundary, so n lines give n + 1
        // entries; that boundary is clamped to the end of the user's text.
        for (uint64_t i = 0; i <= lines->count(); ++i)
            starts.push_back(std::min(lines->cpAtIndex(i), doc()->userLength) - kBodyStart);
        return starts;
    }

    std::pair<int32_t, int32_t> Caret(int32_t offset) const { return {offset, offset}; }
};

TEST_F(LBDraftViewLinesTest, HomeAndEndStayOnTheLineOfTheCaret)
{
    ShowWrapped();
    const std::vector<int32_t> starts = LineStarts();
    // Three wrapped lines, the line "end" and the closing boundary make five entries.
    ASSERT_GE(starts.size(), 5u) << "the paragraph wraps onto three lines at least";
    // The literal ends in its paragraph mark, so one less than its size is the offset of that
    // mark, the last caret place in the paragraph.
    const int32_t paragraphEnd = int32_t(std::u16string_view(kWrapped).size()) - 1;
    for (size_t line = 0; line + 1 < starts.size() && starts[line] < paragraphEnd; ++line) {
        SCOPED_TRACE(line);
        const int32_t start = starts[line];
        // On a wrapped line the end is the next line's start; on the paragraph's last line it is
        // the place before the mark.
        const int32_t end = std::min(starts[line + 1], paragraphEnd);
        // A character well inside the line serves as the reference for the line's height on
        // screen.
        const QRectF inside = view->textRect(kBodyStart + start + 2, kBodyStart + start + 3, false);
        Select(start + 2, start + 2);
        // After the first End the caret's offset also starts the next line. A lookup by offset
        // alone would move down a line on the second press, so the key is repeated.
        for (int press = 0; press < 3; ++press) {
            QTest::keyClick(view.get(), Qt::Key_End);
            EXPECT_EQ(Selection(), Caret(end)) << "press " << press;
            const QRectF caret = view->caretRect();
            EXPECT_EQ(caret.top(), inside.top()) << "the caret shows on its line, press " << press;
            EXPECT_GT(caret.left(), inside.right());
        }
        for (int press = 0; press < 3; ++press) {
            QTest::keyClick(view.get(), Qt::Key_Home);
            EXPECT_EQ(Selection(), Caret(start)) << "press " << press;
            EXPECT_EQ(view->caretRect().top(), inside.top());
        }
        QTest::keyClick(view.get(), Qt::Key_End, Qt::ShiftModifier);
        QTest::keyClick(view.get(), Qt::Key_End, Qt::ShiftModifier);
        EXPECT_EQ(Selection().first, start);
        // The bound is the next line's start, which on the paragraph's last line leaves room for
        // its mark.
        EXPECT_LE(Selection().second, starts[line + 1]) << "a second Shift+End stays on the line";
    }
}

TEST_F(LBDraftViewLinesTest, EndThenReturnSplitsAtTheEndOfTheCaretsLine)
{
    ShowWrapped();
    const std::vector<int32_t> starts = LineStarts();
    ASSERT_GE(starts.size(), 4u);
    Select(starts[1] + 1, starts[1] + 1);
    QTest::keyClick(view.get(), Qt::Key_End);
    QTest::keyClick(view.get(), Qt::Key_End);
    QTest::keyClick(view.get(), Qt::Key_Return);
    std::u16string expected = std::u16string(kWrapped) + u"end\n";
    // The new mark goes in at the wrap point, the end of the second line, and the caret follows it
    // at one more.
    expected.insert(size_t(starts[2]), u"\n");
    EXPECT_EQ(Body(), expected);
    EXPECT_EQ(Selection(), Caret(starts[2] + 1));
}

TEST_F(LBDraftViewLinesTest, ClickBelowTheLastLineGoesToTheEndOfTheText)
{
    Show(u"one\ntwo three\n");
    // "one" and its mark take offsets 0 to 3, so offset 4 is the first character of the last line.
    const QRectF lastLine = view->textRect(kBodyStart + 4, kBodyStart + 5, false);
    const struct
    {
        const char *name;
        QPointF point;
    } clicks[] = {
        {"below the last line, at its start", {lastLine.left() + 1, lastLine.bottom() + 40}},
        {"below the last line, far right", {280, lastLine.bottom() + 40}},
        {"right of the last line", {280, lastLine.center().y()}},
    };
    for (const auto &click : clicks) {
        SCOPED_TRACE(click.name);
        // The caret goes back to the start, so a click that did nothing can't pass on the previous
        // result.
        Select(0, 0);
        QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, click.point.toPoint());
        // The last line starts at 4 and "two three" has 9 characters, which puts its end at 13,
        // before the mark.
        EXPECT_EQ(Selection(), Caret(13));
        const QRectF caret = view->caretRect();
        EXPECT_EQ(caret.top(), lastLine.top());
        EXPECT_GT(caret.left(), view->textRect(kBodyStart + 12, kBodyStart + 13, false).left());
    }
}

TEST_F(LBDraftViewLinesTest, CtrlEndDrawsTheCaretOnlyAtTheEnd)
{
    std::u16string body;
    for (int i = 0; i < 40; ++i)
        body += u"a line of its own\n";
    Show(body);
    document->setActive(true);
    Select(3, 3);
    // The caret must be showing before the key is pressed, so that there is an old drawn place to
    // compare with the new one.
    TurnOnSel(doc(), CurrentPane(doc()));
    const float before = pane()->selectState.caretPosition;
    ASSERT_GE(before, 0.0f);
    QTest::keyClick(view.get(), Qt::Key_End, Qt::ControlModifier);
    // Each line has 17 characters and a mark, 720 in all, so the end is 719, before the last mark.
    const int32_t end = int32_t(body.size()) - 1;
    EXPECT_EQ(Selection(), Caret(end));
    const SelectState &selection = pane()->selectState;
    ASSERT_TRUE(selection.on) << "the caret shows";
    // Where it is drawn is where the view says it is, not where it was.
    EXPECT_NEAR(selection.caretPosition * view->pointScale(), view->caretRect().left() - view->pointScale(), 0.5);
    EXPECT_NE(selection.caretPosition, before);
}

TEST_F(LBDraftViewLinesTest, ASelectedParagraphMarkShowsAfterTheTextWhereverItStands)
{
    // The mark's highlight follows the text's logical end: its right in a
    // left-to-right paragraph, its left in a right-to-left one.
    const struct
    {
        const char *name;
        std::u16string text;
        int32_t alignment;
        bool markAtLeft;
    } cases[] = {
        {"left", u"abc", 0, false},
        {"centred", u"abc", 1, false},
        {"right, the mark in the end indent", u"abc", 3, false},
        {"right to left", u"\u05D0\u05D1\u05D2", 0, true},
        {"right to left, centred", u"\u05D0\u05D1\u05D2", 1, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Show(c.text + u"\n");
        document->setActive(true);
        EditParagraph(doc(), kBodyStart, [&c](ParaProperties &p) {
            p.horzAlign = c.alignment;
            p.rightIndent = Emu(24);
        });
        // The display is thrown away after the paragraph's properties change, so that the
        // measurements below don't rest on the earlier layout.
        document->trashDisplay(view->pane());
        const int row = int(LineFrame(0).top()) + 1;
        const int32_t length = int32_t(c.text.size());
        // The text is measured first without its mark and then with it on the same pixel row, so
        // the difference is the mark's own highlight. A single span each time means the two join
        // without a gap.
        Select(0, length);
        const Spans text = HighlightedRow(row);
        ASSERT_EQ(text.size(), 1u);
        Select(0, length + 1);
        const Spans withMark = HighlightedRow(row);
        ASSERT_EQ(withMark.size(), 1u);
        const double mark = kEndMarkWidth * view->pointScale();
        // With text from 100 to 130 and a mark 6 wide, left-to-right text gives 100 to 136 and
        // right-to-left text gives 94 to 130.
        EXPECT_NEAR(withMark[0].first, c.markAtLeft ? text[0].first - mark : text[0].first, 1.0);
        EXPECT_NEAR(withMark[0].second, c.markAtLeft ? text[0].second : text[0].second + mark, 1.0);
    }
}
