/*
 * Checks how a draft view scrolls once it sits in a scroll view: by wheel, touchpad, scroll bar,
 * key and a drag held below its edge. A test shows a text through the base fixture, hands the view
 * over with Contain or ContainAndReport, sends input to the contained view or the bar, and reads
 * the result from the pane's displayStart and display lines. ContainAndReport also connects the
 * host and puts the window on screen, which the scroll bar and drag tests build on.
 */
#include "DraftViewTest.h"

#include "LBDocument.h"
#include "BWArrayCP.h"
#include "BWScroller.h"
#include "LBDraftScrollView.h"
#include "layout/draftLayout.h"
#include "layout/draftScroll.h"
#include "panes/paneRecords.h"
#include "panes/select.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QTest>
#include <QWheelEvent>

#include <cmath>
#include <memory>

class LBDraftViewScrollingTest : public DraftViewTest
{
protected:
    // The scroll view owns the draft view after Contain, so both are destroyed here, before the
    // base fixture takes down what it holds.
    void TearDown() override
    {
        scrollView.reset();
        DraftViewTest::TearDown();
    }

    // Puts the shown view into a scroll view that owns it from then on.
    void Contain()
    {
        scrollView = std::make_unique<LBDraftScrollView>();
        scrollView->resize(320, 200);
        scrollView->setup(false);
        scrollView->setDocument(document.get());
        // release() leaves the base fixture's view pointer empty, so from here on the view is
        // reached through contained and is not deleted twice.
        contained = view.release();
        scrollView->setDocumentView(contained);
    }

    void Wheel(int angle, QPoint pixels = QPoint())
    {
        // The angle is in eighths of a degree: 120 is one notch of a common wheel, negative toward
        // the user. A null pixel delta leaves the angle as the sole measure.
        QWheelEvent event(QPointF(10, 10), contained->mapToGlobal(QPointF(10, 10)), pixels, QPoint(0, angle),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(contained, &event);
    }

    // The container shown with the view, the host reporting to it.
    void ContainAndReport()
    {
        Contain();
        viewHost.view = contained;
        viewHost.scrollView = scrollView.get();
        scrollView->show();
        // A failed ASSERT returns from this helper but not from the test that called it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(scrollView.get()));
        // Lines laid out before the view was contained are dropped, so the repaint lays them out
        // for its new size.
        document->trashDisplay(contained->pane());
        contained->repaint();
    }

    // Sixty one-line paragraphs, ten cps each.
    static std::u16string Paragraphs()
    {
        std::u16string body;
        for (int i = 0; i < 60; ++i)
            body += u"paragraph\n";
        return body;
    }

    // The frame (points) of the last laid-out line and whether it is the text's last.
    std::pair<QRectF, bool> LastLine() const
    {
        const DisplayLines lines = pane()->displayLines;
        // After a scroll the array can be empty until the next paint; without this, count() - 1
        // would be -1.
        if (lines->count() == 0)
            CalculateLines(doc(), pane(), nullptr);  // as the next paint does
        const DisplayLine line = lines.valueAt(lines->count() - 1);
        // The index one past the last line gives the cp where a next line would start; at or past
        // userLength, no text is left to show.
        return {QRectF(line.frame[0], line.frame[1], line.frame[2], line.frame[3]),
                lines->cpAtIndex(lines->count()) >= doc()->userLength};
    }

    std::unique_ptr<LBDraftScrollView> scrollView;
    LBDraftView *contained = nullptr;
};

TEST_F(LBDraftViewScrollingTest, WheelOverTheViewScrollsItsPaneThroughTheContainer)
{
    std::u16string body;
    for (int i = 0; i < 60; ++i)
        body += u"paragraph\n";
    Show(body);
    Contain();
    ASSERT_EQ(pane()->displayStart, kBodyStart);
    scrollView->setScrollPosition(kBodyStart, doc()->userLength, 200, true);
    Wheel(-120);
    const int32_t scrolled = pane()->displayStart;
    EXPECT_GT(scrolled, kBodyStart) << "a wheel step down scrolls toward the end";
    Wheel(120);
    EXPECT_LT(pane()->displayStart, scrolled);
}

TEST_F(LBDraftViewScrollingTest, ScrollBarAtTheBottomRestsTheLastLineAtTheViewsBottom)
{
    Show(Paragraphs());
    ContainAndReport();
    BWScroller *bar = scrollView->state(true).scroller;
    ASSERT_TRUE(bar->isEnabled());
    // The first action reaches the end; the page step and the single step then start from there
    // and must not move beyond it.
    for (const auto action : {QAbstractSlider::SliderToMaximum, QAbstractSlider::SliderPageStepAdd,
                              QAbstractSlider::SliderSingleStepAdd}) {
        SCOPED_TRACE(action);
        bar->triggerAction(action);
        const auto [last, textEnd] = LastLine();
        EXPECT_TRUE(textEnd) << "the text's last line shows";
        const double bottom = contained->pointRect().bottom();
        EXPECT_LE(last.bottom(), bottom);
        // Together with the check above, this keeps the gap under the last line at zero or more
        // but below one line's height.
        EXPECT_GT(last.bottom(), bottom - last.height()) << "no empty band below it";
        EXPECT_NEAR(bar->doubleValue(), 1.0, 1e-9) << "the knob is at the bottom";
    }
    // Ctrl+End shows the end the same way, and the wheel goes no farther.
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    QTest::keyClick(contained, Qt::Key_End, Qt::ControlModifier);
    const int32_t end = pane()->displayStart;
    Wheel(-120);
    EXPECT_EQ(pane()->displayStart, end);
    EXPECT_TRUE(LastLine().second);
    EXPECT_LE(LastLine().first.bottom(), contained->pointRect().bottom());
}

TEST_F(LBDraftViewScrollingTest, WheelFollowsTheDesktopsLinesAndTouchpadPixels)
{
    // The setting belongs to the whole application, so it is saved here and put back after the
    // loop.
    const int wheelLines = QApplication::wheelScrollLines();
    Show(Paragraphs());
    Contain();
    scrollView->setScrollPosition(kBodyStart, 400, 200, true);
    const double lineHeight = QFontMetricsF(scrollView->font()).lineSpacing();
    const struct
    {
        const char *name;
        int desktopLines;
        int angle;
        // When set, the pixels win over the angle: -12 is a tenth of a notch and would give 0.3
        // lines at three a notch. Rounding up makes sure two lines are reached: at 14.2 points a
        // line, 28.4 becomes 29.
        QPoint pixels;
        int32_t lines;
    } cases[] = {
        {"a notch, three lines", 3, -120, {}, 3},
        {"a notch, the desktop's five", 5, -120, {}, 5},
        {"a notch back", 3, 120, {}, -3},
        {"touchpad pixels of two lines", 3, -12, {0, -int(std::ceil(2 * lineHeight))}, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QApplication::setWheelScrollLines(c.desktopLines);
        SelectCpsCore(doc(), CurrentPane(doc()), kBodyStart, kBodyStart, false, false);
        // A scroll back needs text above it; 200 cps is twenty lines down, more than the three
        // expected.
        if (c.lines < 0)
            contained->scrollDraft(kBodyStart + 200, kScrollToCp, true);
        const int32_t before = pane()->displayStart;
        Wheel(c.angle, c.pixels);
        // A paragraph is one line of ten cps, so three lines move the start by 30.
        EXPECT_EQ(pane()->displayStart - before, 10 * c.lines);
    }
    QApplication::setWheelScrollLines(wheelLines);
}

TEST_F(LBDraftViewScrollingTest, DragHeldStillBelowTheViewKeepsScrollingAndSelecting)
{
    Show(Paragraphs());
    ContainAndReport();
    const QPoint start = PointAt(2).toPoint();
    QTest::mousePress(contained, Qt::LeftButton, Qt::NoModifier, start);
    // Twenty points under the view's bottom edge, so the move asks for scrolling as well as
    // selecting.
    const QPointF below(40, contained->height() + 20);
    QMouseEvent move(QEvent::MouseMove, below, contained->mapToGlobal(below), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(contained, &move);
    const int32_t first = pane()->displayStart;
    const int32_t limit = Selection().second;
    // No more moves: the timer goes on.
    EXPECT_TRUE(QTest::qWaitFor([&] { return pane()->displayStart > first + 20; }, 3000));
    EXPECT_GE(Selection().second, limit);
    // The press point stays the anchor while the far end follows the scrolling text.
    EXPECT_EQ(Selection().first, 2);
    QTest::mouseRelease(contained, Qt::LeftButton, Qt::NoModifier, below.toPoint());
    const int32_t released = pane()->displayStart;
    // Long enough for a timer still running to scroll again and be noticed.
    QTest::qWait(200);
    EXPECT_EQ(pane()->displayStart, released) << "the release stops it";
}
