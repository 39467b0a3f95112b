/*
 * Exercises the scroll container between the engine and its scroll bars. Reports from the engine
 * go in through setScrollPosition as position, maximum and visible extent, and set the knobs; bar,
 * wheel and auto-scroll input comes out as scrollDraft calls, which a recording view collects. A
 * report that moves the position also produces such a call, so tests clear the recorded requests
 * after setting a position and before the input they examine. Wheel settings and the appearance
 * are shared by the whole program and are put back afterwards.
 */
#include "BWNotifyingScrollView.h"
#include "BWScroller.h"
#include "EngineTest.h"
#include "LBDocument.h"
#include "LBDraftScrollView.h"
#include "LBScrollClient.h"
#include "LogCapture.h"
#include "NotificationCenter.h"
#include "bwAppearance.h"
#include "layout/draftScroll.h"

#include <QApplication>
#include <QImage>
#include <QFontMetricsF>
#include <QWheelEvent>

#include <memory>
#include <vector>

namespace {

// A stand-in for the text view: it records the scroll requests.
class RecordingTextView : public QWidget, public LBScrollClient
{
public:
    // The unit decides how the position is read: with kScrollToCp it is the place to go to, with
    // kScrollLines or kScrollPages a signed count, negative towards the start.
    struct Request {
        int32_t position;
        int32_t unit;
        bool vertical;
        bool operator==(const Request &) const = default;
    };

    // Nothing is scrolled and no report goes back, so a knob that moves in a test was moved by the
    // container or by the test's own report.
    void scrollDraft(int32_t position, int32_t unit, bool vertical) override
    {
        requests.push_back({position, unit, vertical});
    }
    std::vector<Request> requests;
};

// A scroll view with both scroll bars around a recording view, on a document.
class LBDraftScrollViewTest : public StartedEngineTest
{
protected:
    void SetUp() override
    {
        StartedEngineTest::SetUp();
        document = LBDocument::create();
        ASSERT_TRUE(document);
        scrollView.resize(300, 200);
        // True asks for both bars; with false the horizontal one is not made and its scroller
        // stays null.
        scrollView.setup(true);
        textView = new RecordingTextView;
        scrollView.setDocumentView(textView);
        scrollView.setDocument(document.get());
    }

    void TearDown() override
    {
        // The painting test ends in the dark appearance, which would otherwise carry over to later
        // tests.
        ApplyAppearance(false);
        StartedEngineTest::TearDown();
    }

    BWScroller *scroller(bool vertical) const { return scrollView.state(vertical).scroller; }

    void Wheel(QPoint angleDelta, QWidget *receiver = nullptr, QPoint pixelDelta = QPoint())
    {
        // The angle is in eighths of a degree, 120 for a usual wheel notch. sendEvent delivers at
        // once, so the requests can be checked right after the call.
        QWheelEvent event(QPointF(2, 2), QPointF(2, 2), pixelDelta, angleDelta, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(receiver ? receiver : &scrollView, &event);
    }

    // Declared before the scroll view and so destroyed after it, unless a test resets it earlier.
    std::unique_ptr<LBDocument> document;
    LBDraftScrollView scrollView;
    RecordingTextView *textView = nullptr;
};

using Request = RecordingTextView::Request;

} // namespace

TEST_F(LBDraftScrollViewTest, WholeTextVisibleDisablesTheVerticalBar)
{
    // Vertically the maximum is the farthest first position, where the
    // text's end rests at the bottom: the knob shows the share of it and
    // what shows from there.
    scrollView.setScrollPosition(40, 900, 100, true);
    ASSERT_TRUE(scroller(true)->isEnabled());
    // The share is the visible extent over maximum plus visible extent: 100 / (900 + 100) = 0.1.
    // The knob's value is position over maximum, 40 / 900.
    EXPECT_NEAR(scroller(true)->knobProportion(), 0.1, 1e-6);
    EXPECT_NEAR(scroller(true)->doubleValue(), 40.0 / 900, 1e-6);
    scrollView.setScrollPosition(900, 900, 100, true);
    EXPECT_NEAR(scroller(true)->doubleValue(), 1.0, 1e-6) << "at the end the knob is at the bottom";
    scrollView.setScrollPosition(0, 80, 300, true);
    EXPECT_TRUE(scroller(true)->isEnabled()) << "more shows on the first screen than lies beyond it";
    EXPECT_NEAR(scroller(true)->knobProportion(), 300.0 / 380, 1e-6);

    // A maximum of 0 leaves nowhere to scroll to.
    scrollView.setScrollPosition(0, 0, 100, true);
    EXPECT_FALSE(scroller(true)->isEnabled());
    EXPECT_EQ(scroller(true)->knobProportion(), 0.0);
    EXPECT_EQ(scrollView.state(true).knobFraction, 0.0);
    EXPECT_EQ(scrollView.currentPosition(true), 0.0);
}

TEST_F(LBDraftScrollViewTest, KnobKeepsItsSizeWhileTheMaximumChangesByLessThanTenPercent)
{
    // The extent compared is maximum plus the visible 100. From 1000, 1090 is within ten percent
    // and keeps the knob, while 1200 does not. Shrinking to 1130 enlarges the knob but leaves 1200
    // as the extent that growth is measured from: 1300 is 8 percent over it and is kept, 1400 is
    // 17 percent over and is taken fresh.
    struct Case {
        double maximum;
        double knob;
    };
    // Each report follows the one before it, 100 visible each time.
    const Case cases[] = {
        {900, 0.1},
        {990, 0.1},           // grew by 9 %: the knob does not shrink
        {1100, 100.0 / 1200}, // grew by 20 % over the knob's extent: taken fresh
        {1030, 100.0 / 1130}, // shrank: a larger share shows
        {1200, 100.0 / 1130}, // within 10 % of the knob's extent, 1200: kept
        {1300, 100.0 / 1400},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.maximum);
        scrollView.setScrollPosition(0, c.maximum, 100, true);
        EXPECT_NEAR(scroller(true)->knobProportion(), c.knob, 1e-6);
    }
    scrollView.resetKnobs();
    scrollView.setScrollPosition(0, 1250, 100, true);
    EXPECT_NEAR(scroller(true)->knobProportion(), 100.0 / 1350, 1e-6);
}

TEST_F(LBDraftScrollViewTest, ReportsThatMoveThePositionScrollThePaneThere)
{
    int announced = 0;
    platform::NotificationCenter::defaultCenter().addObserver(
        this, QLatin1String(kVerticalScrollNotification), textView,
        [&](const platform::Notification &) { ++announced; });
    scrollView.setScrollPosition(40, 1000, 100, true);
    scrollView.setScrollPosition(40, 1000, 100, true);  // nothing new
    scrollView.setScrollPosition(50, 1000, 0, true);    // no visible extent: ignored
    scrollView.setScrollPosition(2000, 1000, 100, true);  // past the end: held at the maximum
    // The observer writes to a local variable by reference, so it must be gone before the test
    // returns.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    // Four reports give two requests: the move to 40, and 2000 held at 1000. The repeated report
    // and the one with no visible extent add none.
    EXPECT_EQ(textView->requests, (std::vector<Request>{{40, kScrollToCp, true}, {1000, kScrollToCp, true}}));
    EXPECT_EQ(announced, 2);
    EXPECT_EQ(scrollView.currentPosition(true), 1000.0);

    // The horizontal axis ends where the last visible extent begins.
    scrollView.setScrollPosition(500, 400, 100, false);
    // 500 is past the end, which is 400 - 100 = 300. The vertical maximum above is not reduced in
    // this way.
    EXPECT_EQ(scrollView.currentPosition(false), 300.0);
}

TEST_F(LBDraftScrollViewTest, InconsistentMaximaAreLoggedAndKept)
{
    LogCapture log;
    scrollView.setScrollPosition(10, -5, 100, true);
    EXPECT_TRUE(log.hasAssertion(QStringLiteral("Bad scroll parameters")));
    // A negative maximum is logged but stored unchanged, not raised to 0.
    EXPECT_EQ(scrollView.state(true).maxPosition, -5.0);
}

TEST_F(LBDraftScrollViewTest, WheelScrollsTheDesktopsLinesPerNotchAndTouchpadPixelsByLineHeight)
{
    scrollView.setScrollPosition(0, 1000, 100, true);
    // The setting belongs to the whole application, so it is saved here and put back after the
    // cases.
    const int wheelLines = QApplication::wheelScrollLines();
    const double lineHeight = QFontMetricsF(scrollView.font()).lineSpacing();
    struct Case {
        const char *name;
        int wheelLines;
        std::vector<QPoint> angles;
        std::vector<QPoint> pixels;
        size_t steps;
        int32_t direction;
    };
    // Lines are angle / 120 times the lines per notch, and fractions are carried over: two half
    // notches at three lines are 1.5 + 1.5 = 3, an eighth is 0.375 and sends nothing, and twenty
    // notches would be 60 but stop at 40. In the last case the angles alone would make 0.6 of a
    // line, so two steps show that the pixels were counted.
    const Case cases[] = {
        {"a notch down, three lines", 3, {{0, -120}}, {}, 3, 1},
        {"a notch up, the desktop's five", 5, {{0, 120}}, {}, 5, -1},
        {"half notches add up", 3, {{0, -60}, {0, -60}}, {}, 3, 1},
        {"a high-resolution wheel's eighth of a notch waits", 3, {{0, -15}}, {}, 0, 1},
        {"many notches at once stop at forty lines", 3, {{0, -120 * 20}}, {}, 40, 1},
        {"pixels of two and a half lines", 3, {{0, -12}, {0, -12}},
         {{0, -int(lineHeight)}, {0, -int(std::ceil(1.5 * lineHeight))}}, 2, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QApplication::setWheelScrollLines(c.wheelLines);
        // A fresh container holds no part of a line from the case before.
        LBDraftScrollView fresh;
        fresh.setup(false);
        auto *recording = new RecordingTextView;
        fresh.setDocumentView(recording);
        fresh.setDocument(document.get());
        fresh.setScrollPosition(0, 1000, 100, true);
        recording->requests.clear();
        for (size_t i = 0; i < c.angles.size(); ++i)
            Wheel(c.angles[i], &fresh, i < c.pixels.size() ? c.pixels[i] : QPoint());
        // Each line is a request of its own with the position 1 or -1, not one request with a
        // larger count.
        EXPECT_EQ(recording->requests, std::vector<Request>(c.steps, {c.direction, kScrollLines, true}));
    }
    QApplication::setWheelScrollLines(wheelLines);
    // Over a scroll bar the wheel scrolls the text all the same, the bar's
    // knob only by the engine's report.
    QApplication::setWheelScrollLines(2);
    textView->requests.clear();
    const int knob = scroller(true)->value();
    Wheel(QPoint(0, -120), scroller(true));
    EXPECT_EQ(textView->requests, std::vector<Request>(2, {1, kScrollLines, true}));
    EXPECT_EQ(scroller(true)->value(), knob);
    QApplication::setWheelScrollLines(wheelLines);
}

TEST_F(LBDraftScrollViewTest, SidewaysWheelScrollsOneHorizontalLine)
{
    scrollView.setScrollPosition(100, 1000, 200, false);
    textView->requests.clear();
    Wheel(QPoint(-120, 0));
    Wheel(QPoint(120, 0));
    // A notch moves 32 points: 100 to 132, then back. The second step starts from 132 although no
    // report came between, so the container moves its own horizontal position.
    EXPECT_EQ(textView->requests, (std::vector<Request>{{132, kScrollToCp, false}, {100, kScrollToCp, false}}));
}

TEST_F(LBDraftScrollViewTest, ScrollBarPartsBecomeEngineRequests)
{
    scrollView.setScrollPosition(0, 900, 100, true);
    struct Case {
        ScrollerPart part;
        Request request;
    };
    const Case cases[] = {
        {ScrollerPart::DecrementPage, {-1, kScrollPages, true}},
        {ScrollerPart::IncrementPage, {1, kScrollPages, true}},
        {ScrollerPart::DecrementLine, {-1, kScrollLines, true}},
        {ScrollerPart::IncrementLine, {1, kScrollLines, true}},
    };
    for (const Case &c : cases) {
        textView->requests.clear();
        scrollView.handleVerticalScroll(c.part);
        EXPECT_EQ(textView->requests, std::vector<Request>{c.request});
    }
    // The knob dragged to a quarter of its travel.
    textView->requests.clear();
    scroller(true)->triggerAction(QAbstractSlider::SliderToMaximum);
    // The maximum is 900, so a quarter of the knob's travel asks for position 225. Going to the
    // bottom first adds the request for 900.
    scroller(true)->setSliderPosition(scroller(true)->maximum() / 4);
    EXPECT_EQ(textView->requests, (std::vector<Request>{{900, kScrollToCp, true}, {225, kScrollToCp, true}}));

    // Auto-scrolling: parts 0 and 2 go down a line, 1 and 3 up, 4 and 5 by pages; others nothing.
    textView->requests.clear();
    for (int32_t part : {0, 1, 2, 3, 4, 5, 6, -1})
        scrollView.autoScroll(part, true);
    // The units stand here as plain numbers, 0 for the line parts and 1 for the page parts. Eight
    // calls give six requests, since 6 and -1 send nothing.
    EXPECT_EQ(textView->requests, (std::vector<Request>{{1, 0, true}, {-1, 0, true}, {1, 0, true},
                                                        {-1, 0, true}, {1, 1, true}, {-1, 1, true}}));
}

TEST_F(LBDraftScrollViewTest, HorizontalKnobAtTheEndScrollsToTheLastVisibleExtent)
{
    scrollView.setScrollPosition(0, 1000, 200, false);
    textView->requests.clear();
    scroller(false)->triggerAction(QAbstractSlider::SliderToMaximum);
    // The farthest horizontal position is 1000 - 200 = 800, where the last visible extent begins.
    EXPECT_EQ(textView->requests, (std::vector<Request>{{800, kScrollToCp, false}}));
    EXPECT_EQ(scrollView.currentPosition(false), 800.0);
    // A page is the view's width in whole multiples of 32 points.
    textView->requests.clear();
    scrollView.handleHorizontalScroll(ScrollerPart::DecrementPage);
    // Integer division rounds down: a view 284 wide gives 284 / 32 = 8, so a page of 256 and a
    // request for 544.
    const int page = textView->width() / 32 * 32;
    EXPECT_EQ(textView->requests, (std::vector<Request>{{800 - page, kScrollToCp, false}}));
}

TEST_F(LBDraftScrollViewTest, ScrollBarsDoNothingDisabledOrWithoutADocument)
{
    scrollView.setScrollPosition(0, 0, 100, true);  // all visible: disabled
    textView->requests.clear();
    scrollView.handleVerticalScroll(ScrollerPart::IncrementLine);
    EXPECT_TRUE(textView->requests.empty());

    // Enables the bar again, so that the silence that follows is due to the null document and not
    // to a disabled bar.
    scrollView.setScrollPosition(0, 1000, 100, true);
    textView->requests.clear();
    scrollView.setDocument(nullptr);
    scrollView.handleVerticalScroll(ScrollerPart::IncrementLine);
    scrollView.setScrollPosition(10, 1000, 100, true);
    EXPECT_TRUE(textView->requests.empty());
    // Without a document the report of position 10 is ignored, and the position reads as -1.
    EXPECT_EQ(scrollView.currentPosition(true), -1.0);
}

TEST_F(LBDraftScrollViewTest, ScrollDoneIsPostedOnceWhenIdle)
{
    scrollView.setScrollPosition(0, 1000, 100, true);
    int posted = 0;
    platform::NotificationCenter::defaultCenter().addObserver(
        this, kScrollDoneNotification, textView, [&](const platform::Notification &) { ++posted; });
    scrollView.handleVerticalScroll(ScrollerPart::IncrementLine);
    scrollView.handleVerticalScroll(ScrollerPart::IncrementLine);
    // Both scrolls have been handled, but the notification waits for the event loop; processEvents
    // then delivers a single one for the two.
    EXPECT_EQ(posted, 0);
    QApplication::processEvents();
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    EXPECT_EQ(posted, 1);
}

TEST_F(LBDraftScrollViewTest, ClosingDocumentCutsTheViewLoose)
{
    // Destroying the document must clear the container's pointers to it and to the text view. The
    // text view itself has to live on, as its requests are read below.
    document.reset();
    EXPECT_EQ(scrollView.document(), nullptr);
    EXPECT_EQ(scrollView.documentView(), nullptr);
    scrollView.setScrollPosition(10, 1000, 100, true);
    EXPECT_TRUE(textView->requests.empty());
}

TEST_F(LBDraftScrollViewTest, LaysOutTheTextBesideItsScrollBars)
{
    const int s = LBDraftScrollView::scrollBarSize();
    EXPECT_EQ(textView->geometry(), QRect(0, 0, 300 - s, 200 - s));
    EXPECT_EQ(scroller(true)->geometry(), QRect(300 - s, 0, s, 200 - s));
    EXPECT_EQ(scroller(false)->geometry(), QRect(0, 200 - s, 300 - s, s));
    EXPECT_EQ(scrollView.cornerRect(), QRect(300 - s, 200 - s, s, s));
    scrollView.setDrawLineAbove(true);
    // The line takes the top pixel row, so the text starts at y = 1 and is one pixel shorter; the
    // vertical bar moves down with it.
    EXPECT_EQ(textView->geometry(), QRect(0, 1, 300 - s, 199 - s));
    scrollView.show();  // a hidden widget learns of its new size only when shown
    scrollView.resize(400, 300);
    EXPECT_EQ(scroller(true)->geometry(), QRect(400 - s, 1, s, 299 - s));

    LBDraftScrollView plain;
    plain.resize(300, 200);
    plain.setup(false);
    EXPECT_EQ(plain.state(false).scroller, nullptr);
    // With no horizontal bar there is no corner to leave free, and the vertical bar takes the full
    // height.
    EXPECT_EQ(plain.state(true).scroller->geometry(), QRect(300 - s, 0, s, 200));
}

TEST_F(LBDraftScrollViewTest, PaintsTheCornerAndTheLineAbove)
{
    struct Case {
        bool dark;
        bool enabled;
        QRgb corner;
        QRgb edge;
        QRgb line;
    };
    const Case cases[] = {
        {false, true, qRgb(255, 255, 255), qRgb(224, 224, 224), qRgb(192, 192, 192)},
        {true, true, qRgb(31, 31, 31), qRgb(56, 56, 56), qRgb(64, 64, 64)},
        {true, false, qRgb(47, 47, 47), qRgb(56, 56, 56), qRgb(64, 64, 64)},
    };
    scrollView.setDrawLineAbove(true);
    const QRect corner = scrollView.cornerRect();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dark);
        ApplyAppearance(c.dark);
        // A maximum of 0 disables both bars, which in the dark appearance changes the corner's
        // fill from 31 to 47 but not its edges.
        const double maximum = c.enabled ? 1000 : 0;
        scrollView.setScrollPosition(0, maximum, 100, true);
        scrollView.setScrollPosition(0, maximum, 100, false);
        QImage image(scrollView.size(), QImage::Format_RGB32);
        // Magenta is none of the expected colours, so a spot left unpainted fails the comparison.
        image.fill(Qt::magenta);
        // The flags leave out DrawChildren, so the image holds the container's own painting
        // without the bars and the text view.
        scrollView.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        EXPECT_EQ(image.pixel(corner.center()), c.corner);
        EXPECT_EQ(image.pixel(corner.left(), corner.center().y()), c.edge);
        EXPECT_EQ(image.pixel(corner.center().x(), corner.top()), c.edge);
        EXPECT_EQ(image.pixel(100, 0), c.line);
    }
}
