/*
 * Checks the layer drawn over a page: arrows, highlight edges, guide line, label and dimming. The
 * fixture shows a page and takes the overlay from its page view; the tests change the overlay
 * through its setters, through the page view or by posting the dimming notice. Results are read as
 * geometry, as visibility, as a count of paint events, or as pixels of the overlay rendered alone
 * over white, where a pixel that is not white means something was drawn.
 */
#include "PageViewFixture.h"

#include "Views/NBPageOverlayView.h"

#include "LogCapture.h"

namespace {

// Counts the paint events a widget gets.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget &widget) { widget.installEventFilter(this); }
    int count = 0;

protected:
    // Returning false passes the event on, so the widget still paints while it is being counted.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

void PostDim(bool dim)
{
    platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("hfquilo.dimPage"), nullptr,
                                                                   {{QStringLiteral("dim"), dim}});
}

// The comparison includes alpha, which agrees because an RGB32 image reads back as opaque and
// QColor::rgb() gives full alpha too.
bool IsWhite(QRgb pixel)
{
    return pixel == QColor(Qt::white).rgb();
}

} // namespace

class PageOverlayTest : public FocusedPageViewTest
{
protected:
    void SetUp() override
    {
        FocusedPageViewTest::SetUp();
        showFocused(page);
        overlay = pageView->overlay();
    }
    // The overlay alone, drawn over white.
    QImage render()
    {
        QImage image(overlay->size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        // DrawChildren without DrawWindowBackground keeps the white fill; the default flags would
        // let the widget's background cover it.
        overlay->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }
    NBPageOverlayView *overlay = nullptr;
};

TEST_F(PageOverlayTest, ArrowsLieAlongTheirHighlightWithTheShaftHeldAtTheZoom)
{
    pageView->setZoomValue(2);
    // Stored with whole-point lengths: 200.6 × 150.2 becomes 201 × 150.
    overlay->setHighlight(QRectF(100.4, 100.7, 200.6, 150.2));
    // The origin loses its fraction even at 100.7, which rounding to the nearest would make 101.
    ASSERT_EQ(overlay->highlight(), QRectF(100, 100, 201, 150));
    struct Case {
        int32_t type;
        bool twoHeaded;
        QRectF bounds;  // empty: no arrow
    };
    // At zoom 2 the shaft's half width a is 18: the heads are 4a = 72 wide.
    const Case cases[] = {
        {kOverlaySpaceBelow, false, QRectF(164, 100, 72, 150)},
        {kOverlaySpaceInGap, false, QRectF(164, 100, 72, 150)},
        {kOverlayRightMargin, false, QRectF(100, 139, 201, 72)},
        {kOverlayLeftMargin, true, QRectF(100, 139, 201, 72)},
        {kOverlayGuideLine, false, QRectF()},
        {kOverlayMarquee, false, QRectF()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        overlay->setOverlayType(c.type);
        overlay->setTwoHeadedArrow(c.twoHeaded);
        const std::optional<QPainterPath> path = overlay->arrowPath(2);
        if (c.bounds.isEmpty()) {
            EXPECT_FALSE(path);
            continue;
        }
        ASSERT_TRUE(path);
        EXPECT_EQ(path->boundingRect(), c.bounds);
    }
    // Pointing down, the tip is at the bottom; up, at the top.
    overlay->setOverlayType(kOverlaySpaceBelow);
    overlay->setTwoHeadedArrow(false);
    EXPECT_TRUE(overlay->arrowPath(2)->contains(QPointF(200, 249)));
    // The shaft runs from 200 - 18 = 182 to 218, so x 170 lies beside it and can only be inside a
    // head. The same x tells the upward arrow below from a downward one, whose head would not
    // reach up to y 170.
    EXPECT_FALSE(overlay->arrowPath(2)->contains(QPointF(170, 102)));
    overlay->setOverlayType(kOverlaySpaceInGap);
    EXPECT_TRUE(overlay->arrowPath(2)->contains(QPointF(170, 170)));
    // Opened only now, so that the list holds just what the unknown type logs; comparing the whole
    // list also rules out a second message.
    LogCapture log;
    overlay->setOverlayType(kOverlayNothing);
    EXPECT_FALSE(overlay->arrowPath(2));
    EXPECT_EQ(log.assertions(), QStringList{QStringLiteral("Unknown arrow direction")});
}

TEST_F(PageOverlayTest, AtZoomTwoLinesAreOneScreenPixelWide)
{
    pageView->setZoomValue(2);
    // A tracking line: two highlight lines with the outline between them.
    overlay->setOverlayType(kOverlayGuideLine);
    // Page x 150 is pixel 300 at zoom 2. The three lines take columns 298 to 300, and the white at
    // 297 and 301 shows that none is wider than a pixel.
    overlay->setHighlight(QRectF(150, 50, 0, 100));
    QImage image = render();
    const QRgb highlight = image.pixel(298, 200);
    const QRgb outline = image.pixel(299, 200);
    EXPECT_TRUE(IsWhite(image.pixel(297, 200)));
    EXPECT_FALSE(IsWhite(highlight));
    EXPECT_LT(qRed(outline), qRed(highlight));
    EXPECT_EQ(image.pixel(300, 200), highlight);
    EXPECT_TRUE(IsWhite(image.pixel(301, 200)));

    // The edges an arrow runs between, away from the arrow.
    overlay->setOverlayType(kOverlaySpaceBelow);
    // In pixels the highlight's edges are at 200 and (100 + 140) * 2 = 480, and each line takes
    // the row just before its edge. Column 240 is clear of the arrow, whose head covers 400 - 72 =
    // 328 to 472.
    overlay->setHighlight(QRectF(100, 100, 200, 140));
    image = render();
    EXPECT_TRUE(IsWhite(image.pixel(240, 198)));
    EXPECT_FALSE(IsWhite(image.pixel(240, 199)));
    EXPECT_TRUE(IsWhite(image.pixel(240, 200)));
    EXPECT_TRUE(IsWhite(image.pixel(240, 478)));
    EXPECT_FALSE(IsWhite(image.pixel(240, 479)));
    EXPECT_TRUE(IsWhite(image.pixel(240, 480)));

    // The guide line without a highlight.
    overlay->clearHighlight();
    // The position is given in view pixels and kept in page points: 100 / 2 = 50. The -1 below
    // means no line and is not divided by the zoom.
    overlay->setRulePosition(100);
    EXPECT_EQ(overlay->rulePosition(), 50);
    image = render();
    EXPECT_FALSE(IsWhite(image.pixel(100, 300)));
    EXPECT_TRUE(IsWhite(image.pixel(98, 300)));
    EXPECT_TRUE(IsWhite(image.pixel(102, 300)));
    overlay->setRulePosition(-1);
    EXPECT_EQ(overlay->rulePosition(), -1);
}

TEST_F(PageOverlayTest, AnUnchangedDimValueRepaintsNothing)
{
    PaintCounter paints(*overlay);
    RunIdleNotices();
    // Paints still due from showing the page are run off first, so later changes of the count come
    // from the notices alone.
    const int settled = paints.count;
    PostDim(false);
    RunIdleNotices();
    EXPECT_EQ(paints.count, settled);
    EXPECT_FALSE(overlay->dimPage());

    PostDim(true);
    // Drawn at once, not at the next turn of the event loop.
    EXPECT_EQ(paints.count, settled + 1);
    EXPECT_TRUE(overlay->dimPage());
    PostDim(true);
    RunIdleNotices();
    EXPECT_EQ(paints.count, settled + 1);
    // A quarter of black over the page.
    const QRgb dimmed = render().pixel(10, 10);
    EXPECT_NEAR(qRed(dimmed), 191, 2);
    PostDim(false);
    EXPECT_TRUE(IsWhite(render().pixel(10, 10)));
}

TEST_F(PageOverlayTest, AnInactiveWindowShowsTheDimmingButNoHighlightOrLabel)
{
    overlay->setHighlight(QRectF(20, 20, 100, 60));
    overlay->setLabel(QStringLiteral("w: 100"), QRectF(20, 80, 100, 60));
    const QRect label = DeviceRectForPageRect(overlay->labelRect(), 1);
    // Both must show while the window is active, or the white found later would prove nothing.
    ASSERT_FALSE(IsWhite(render().pixel(50, 50)));
    ASSERT_FALSE(IsWhite(render().pixel(label.center())));
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_TRUE(IsWhite(render().pixel(50, 50)));
    EXPECT_TRUE(IsWhite(render().pixel(label.center())));
    PostDim(true);
    EXPECT_FALSE(IsWhite(render().pixel(50, 50)));
    PostDim(false);
}

TEST_F(PageOverlayTest, ShowsOnlyWhileItHasSomethingToDraw)
{
    struct Case {
        const char *what;
        std::function<void()> show;
        std::function<void()> hide;
    };
    // One overlay serves all the rows, so each hide step has to leave it hidden for the next. The
    // tracking line has width 0: QRectF::isEmpty() is true for it as for the null rectangle that
    // hides it, yet it must show.
    const Case cases[] = {
        {"the marquee", [&] { overlay->setHighlight(QRectF(20, 20, 100, 60)); }, [&] { overlay->clearHighlight(); }},
        {"a tracking line", [&] { overlay->setHighlight(QRectF(150, 50, 0, 100)); },
         [&] { overlay->setHighlight(QRectF()); }},
        {"the ruler's guide line", [&] { overlay->setRulePosition(100); }, [&] { overlay->setRulePosition(-1); }},
        {"a label", [&] { overlay->setLabel(QStringLiteral("w: 100"), QRectF(20, 80, 100, 60)); },
         [&] { overlay->setLabel(QString(), QRectF()); }},
        {"the dimming", [] { PostDim(true); }, [] { PostDim(false); }},
        {"the page's insertion point", [&] { pageView->startInsertionPoint({200, 300}); },
         [&] { pageView->turnOffInsertionPoint(); }},
        {"the drop frame", [&] { pageView->setExternalDragging(true); },
         [&] { pageView->setExternalDragging(false); }},
    };
    EXPECT_TRUE(overlay->isHidden());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.show();
        EXPECT_TRUE(overlay->isVisible());
        c.hide();
        EXPECT_TRUE(overlay->isHidden());
    }
}

TEST_F(PageOverlayTest, ALabelShownAfterAScrollLiesOverItsPlaceOnThePage)
{
    page->setSize({600, 2000});
    showFocused(page);
    // Scrolled while hidden, the overlay still follows the visible area.
    pageView->scrollToPoint({0, 600});
    ASSERT_TRUE(overlay->isHidden());
    overlay->setLabel(QStringLiteral("w: 100"), QRectF(100, 800, 100, 60));
    // The overlay reaches from the top of the page view to the bottom of the visible area: 600
    // scrolled plus 500 visible. After the scroll to 700 it is 1200 high.
    EXPECT_EQ(overlay->geometry(), QRect(0, 0, 700, 1100));
    const QRect label = DeviceRectForPageRect(overlay->labelRect(), 1).translated(0, -600);
    const QImage shown = picture();
    EXPECT_EQ(shown.pixel(label.center()), qRgb(255, 255, 198));
    // A whole label height below the centre is outside the label, where the page's white must show
    // again.
    EXPECT_TRUE(IsWhite(shown.pixel(label.center() + QPoint(0, label.height()))));
    // Its frame goes on following the scroll while it shows.
    pageView->scrollToPoint({0, 700});
    EXPECT_EQ(overlay->geometry(), QRect(0, 0, 700, 1200));
    // Scrolling 100 further moves the label up by 100 in the picture.
    EXPECT_EQ(picture().pixel(label.center() - QPoint(0, 100)), qRgb(255, 255, 198));
}
