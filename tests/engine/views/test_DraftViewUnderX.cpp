/*
 * Shows a body of text in a window, works out screen points from the rectangles the view reports,
 * and has xdotool press and click there. Checks then read the engine's state directly: the
 * selection, the caret rectangle and the pane's display lines. Show must come before the other
 * helpers, because they reach the document and pane through the window it creates. Each xdotool
 * call is followed by a wait, so the checks see the state after the events were handled.
 */
#include "DraftViewWindow.h"
#include "EngineTest.h"
#include "ExternalTool.h"
#include "LayoutDocuments.h"
#include "Screenshots.h"

#include "BWArrayCP.h"
#include "BWScroller.h"
#include "LBDocument.h"
#include "LBDraftScrollView.h"
#include "LBDraftView.h"
#include "layout/locator.h"
#include "panes/display.h"
#include "panes/paneRecords.h"
#include "panes/select.h"

#include <QApplication>
#include <QStandardPaths>
#include <QStyle>
#include <QTest>

#include <optional>

// The text view in a real window on an X server, driven by the key presses
// and clicks xdotool sends through the server as a user's would come. The
// test command runs these under xvfb-run (LumaretViewsUnderXvfb); without a
// window system they are skipped.
class DraftViewUnderXTest : public StartedEngineTest
{
protected:
    void SetUp() override
    {
        // A skip here ends SetUp before the engine is started. TearDown still runs, and resetting
        // the empty optional then does nothing.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server: run under xvfb-run as LumaretViewsUnderXvfb";
        xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        ASSERT_FALSE(xdotool.isEmpty()) << "xdotool comes with scripts/install-deps.sh";
        StartedEngineTest::SetUp();
    }
    void TearDown() override { window.reset(); }

    // Shows the body (DejaVu Sans 12 pt) in a window of the size, focused.
    void Show(const std::u16string &body, QSize size = QSize(320, 200))
    {
        window.emplace();
        ASSERT_TRUE(window->show(LayoutDocument(body), size));
        // A caret that blinks would make a screenshot depend on the moment it is taken.
        window->setBlinking(false);
        QWidget *shown = window->scrollView();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));
        // xdotool sends keys to whatever window has the focus, so the window must be active and
        // the view focused before a test types.
        shown->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(shown));
        ASSERT_TRUE(window->view()->hasFocus());
    }

    LumaretDoc *doc() const { return window->document()->lumaretDoc(); }
    Pane *pane() const { return CurrentPane(doc()); }
    // Offsets count from the start of the body, so 0 is before its first character. A caret gives
    // the same number twice.
    std::pair<int32_t, int32_t> Selection() const
    {
        return {pane()->selectState.firstCp - kBodyStart, pane()->selectState.limitCp - kBodyStart};
    }

    // Runs xdotool and lets the window take what the server sends.
    void Xdo(const QStringList &arguments)
    {
        ASSERT_TRUE(RunTool(xdotool, arguments).has_value()) << arguments.join(' ').toStdString();
        // xdotool can finish before Qt has handled the events. The wait runs the event loop;
        // without it the checks would read the state from before the input.
        QTest::qWait(150);
    }
    void Click(const QPoint &global)
    {
        // Move and click are chained in one xdotool run, with button 1 the left one. The
        // coordinates are global, so callers map view points with Global first.
        Xdo({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()),
             QStringLiteral("click"), QStringLiteral("1")});
    }
    void Keys(const QStringList &keys) { Xdo(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("30")} + keys); }

    // The global point of a point (view pixels) of the text view.
    QPoint Global(const QPointF &local) const { return window->view()->mapToGlobal(local.toPoint()); }

    // Empty until Show fills it, so that the window is created after the engine has started.
    std::optional<DraftViewWindow> window;
    QString xdotool;
};

TEST_F(DraftViewUnderXTest, HomeEndAndClicksBelowTheTextAsTheUserMeetsThem)
{
    Show(u"The quick brown fox jumps over the lazy dog and keeps on running far away through "
         u"the fields\nend\n");
    LBDraftView *view = window->view();
    const DisplayLines lines = pane()->displayLines;
    ASSERT_GE(lines->count(), 3u);
    const int32_t secondLine = lines->cpAtIndex(1) - kBodyStart;
    const int32_t thirdLine = lines->cpAtIndex(2) - kBodyStart;
    const QRectF second = view->textRect(kBodyStart + secondLine, kBodyStart + secondLine + 1, false);
    Click(Global(second.center()));
    Keys({QStringLiteral("End"), QStringLiteral("End"), QStringLiteral("End")});
    // The end of a wrapped line and the start of the next are the same offset. Repeated End must
    // not walk on to the line after.
    EXPECT_EQ(Selection(), std::make_pair(thirdLine, thirdLine)) << "End stays at the end of the line";
    // The offset alone can't tell the two places apart; the caret's top shows that it is drawn on
    // the second line.
    EXPECT_EQ(view->caretRect().top(), second.top());
    // The caret's offset is also the start of the third line, yet Home has to go to the start of
    // the second, and a second Home has to stay there.
    Keys({QStringLiteral("Home"), QStringLiteral("Home")});
    EXPECT_EQ(Selection(), std::make_pair(secondLine, secondLine));

    // Below the last line: the end of the text.
    const QRectF end = view->textRect(doc()->userLength - 2, doc()->userLength - 1, false);
    // The rectangle is that of the "d" of "end". The point is 10 pixels left of it and 30 below,
    // so choosing a character of the last line by the horizontal place would not give the expected
    // offset.
    Click(Global(QPointF(end.left() - 10, end.bottom() + 30)));
    // userLength counts the closing paragraph mark, so the end of the text is one before it, right
    // after the "d".
    const int32_t textEnd = doc()->userLength - 1 - kBodyStart;
    EXPECT_EQ(Selection(), std::make_pair(textEnd, textEnd));
}

TEST_F(DraftViewUnderXTest, ShiftLeftInMixedTextHighlightsWhatTypingReplaces)
{
    // Offsets: "abc " is 0 to 3, the single Hebrew letter 4, a space 5, the six equal letters 6 to
    // 11, a space 12 and "def" 13 to 15, which makes 16 in all.
    const std::u16string text = u"abc \u05D0 \u05E9\u05E9\u05E9\u05E9\u05E9\u05E9 def";
    Show(text + u"\n");
    LBDraftView *view = window->view();
    const QRectF last = view->textRect(kBodyStart + int32_t(text.size()) - 1, kBodyStart + int32_t(text.size()), false);
    Click(Global(QPointF(last.right() + 20, last.center().y())));
    EXPECT_EQ(Selection(), std::make_pair(int32_t(text.size()), int32_t(text.size())));
    Xdo({QStringLiteral("key"), QStringLiteral("--repeat"), QStringLiteral("10"), QStringLiteral("--delay"),
         QStringLiteral("30"), QStringLiteral("shift+Left")});
    // Ten presses from 16 give 6, so the six letters, the space and "def" are selected. On screen
    // the six letters stand left of the single one, so the highlight has a gap where the
    // unselected letter shows.
    EXPECT_EQ(Selection(), std::make_pair(int32_t(text.size()) - 10, int32_t(text.size())));
    ExpectLikeReference(SettledScreenshot(*window->scrollView()),
                        QStringLiteral(QUILO_FIXTURES_DIR "/ui/draft-view-x-bidi-selection.png"),
                        QStringLiteral(QUILO_TEST_OUTPUT_DIR "/draft-view-x-bidi-selection.png"));
}

TEST_F(DraftViewUnderXTest, ScrollBarDraggedToTheBottomShowsTheLastLineAtTheBottom)
{
    std::u16string body;
    for (int i = 0; i < 80; ++i)
        body += u"line of the note\n";
    Show(body);
    BWScroller *bar = window->scrollView()->state(true).scroller;
    ASSERT_TRUE(bar->isEnabled());
    // The knob starts at the top of the groove, below the arrow where the style draws one.
    const int extent = bar->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, bar);
    const QPoint top = bar->mapToGlobal(QPoint(bar->width() / 2, extent + 2));
    // The target lies 40 pixels past the bar's lower end, so the knob reaches the bottom wherever
    // within it the drag began.
    const QPoint bottom = bar->mapToGlobal(QPoint(bar->width() / 2, bar->height() + 40));
    // Press, move and release are separate calls, so that the window handles each one before the
    // next arrives.
    Xdo({QStringLiteral("mousemove"), QString::number(top.x()), QString::number(top.y()),
         QStringLiteral("mousedown"), QStringLiteral("1")});
    Xdo({QStringLiteral("mousemove"), QString::number(bottom.x()), QString::number(bottom.y())});
    Xdo({QStringLiteral("mouseup"), QStringLiteral("1")});
    const DisplayLines lines = pane()->displayLines;
    ASSERT_GT(lines->count(), 0u);
    // The index one past the last line gives the position where the displayed text ends.
    EXPECT_GE(lines->cpAtIndex(lines->count()), doc()->userLength) << "the text's last line shows";
    const DisplayLine last = lines.valueAt(lines->count() - 1);
    const double viewBottom = window->view()->pointRect().bottom();
    EXPECT_LE(last.frame[1] + last.frame[3], viewBottom);
    // Together with the check above, the last line's bottom must lie within one line height of the
    // view's bottom. With the bottom at 190 and a line of 20, anything above 170 up to 190 passes.
    EXPECT_GT(last.frame[1] + last.frame[3], viewBottom - last.frame[3]) << "no empty band below it";
}
