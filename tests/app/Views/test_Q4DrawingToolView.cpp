#include "Views/Q4DrawingToolView.h"

#include "LogCapture.h"
#include "NoticeRecorder.h"
#include "PageViewFixture.h"

#include "bwAppearance.h"

#include <QTest>

#include <gtest/gtest.h>

namespace test_Q4DrawingToolViewTests {

// A palette of 32-point cells in the window of a page view.
class DrawingPaletteTest : public PageViewTest
{
protected:
    void SetUp() override
    {
        PageViewTest::SetUp();
        palette = new Q4DrawingToolView(&scrollView);
        palette->setGeometry(0, 0, 143, 110);
        palette->show();
    }
    void TearDown() override
    {
        ApplyAppearance(false);
        PageViewTest::TearDown();
    }
    // How many pixels of the tool's cell have the colour, give or take 12 a channel.
    int pixelsOf(const QImage &picture, int32_t tool, QColor color) const
    {
        const QRect cell = palette->rectForTool(tool).toRect();
        int count = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y) {
            for (int x = cell.left(); x <= cell.right(); ++x) {
                const QColor pixel = picture.pixelColor(x, y);
                if (std::abs(pixel.red() - color.red()) <= 12 && std::abs(pixel.green() - color.green()) <= 12 &&
                    std::abs(pixel.blue() - color.blue()) <= 12)
                    ++count;
            }
        }
        return count;
    }

    Q4DrawingToolView *palette = nullptr;
};

// Clicks choose the tool of the cell that holds them inside its edges;
// margins, edges and gaps choose nothing.
TEST_F(DrawingPaletteTest, ClicksChooseTheCellUnderThem)
{
    ASSERT_EQ(palette->cellSize(), 32);
    EXPECT_EQ(palette->rectForTool(5), QRectF(39, 39, 32, 32));
    struct Case
    {
        QPointF point;
        int32_t tool;
    } cases[] = {
        {{6, 20}, Q4DrawingToolView::kNoToolCell},     // the first cell's left edge
        {{20, 6}, Q4DrawingToolView::kNoToolCell},     // its top edge
        {{6.5, 6.5}, 0},
        {{37.5, 20}, 0},                               // the last point of the first cell
        {{38.5, 20}, Q4DrawingToolView::kNoToolCell},  // the gap after it
        {{39.5, 20}, 1},
        {{136.5, 20}, 3},
        {{137.5, 20}, Q4DrawingToolView::kNoToolCell}, // right of the fourth column
        {{20, 70.5}, 4},
        {{137, 104}, Q4DrawingToolView::kNoToolCell},
        {{136.5, 103.5}, 11},
        {{20, 104.5}, Q4DrawingToolView::kNoToolCell}, // below the third row
    };
    for (const Case &c : cases)
        EXPECT_EQ(palette->toolForPoint(c.point), c.tool) << c.point.x() << ", " << c.point.y();
    EXPECT_EQ(Q4DrawingToolView::toolTipForTool(9), QStringLiteral("Parallogram"));
    EXPECT_EQ(Q4DrawingToolView::toolTipForTool(12), QString());
}

TEST_F(DrawingPaletteTest, AClickInACellAnnouncesItsToolForTheWindow)
{
    NoticeRecorder tools(QStringLiteral("hfquilo.setDrawingTool"));
    QTest::mouseClick(palette, Qt::LeftButton, Qt::NoModifier, QPoint(6, 30));
    QTest::mouseClick(palette, Qt::LeftButton, Qt::NoModifier, QPoint(30, 6));
    EXPECT_TRUE(tools.notices.isEmpty());
    QTest::mouseClick(palette, Qt::LeftButton, Qt::NoModifier, QPoint(60, 80));
    ASSERT_EQ(tools.notices.size(), 1);
    EXPECT_EQ(tools.notices[0].userInfo.value(QStringLiteral("tool")).toInt(), 9);
    EXPECT_EQ(tools.notices[0].object, static_cast<NBNotebookWindow *>(&owner));
}

TEST_F(DrawingPaletteTest, APaletteOfAnotherWidthSaysSo)
{
    LogCapture log;
    palette->resize(144, 110);
    EXPECT_TRUE(log.hasAssertion(QStringLiteral("View size incorrect")));
    EXPECT_EQ(palette->cellSize(), 32.25);
}

// The tool in use is highlighted and keeps its own picture; on the dark
// appearance the other line pictures are drawn in the light ink.
TEST_F(DrawingPaletteTest, TheDarkAppearanceShowsLightPicturesBesideTheChosenCell)
{
    const QColor darkInk(40, 40, 40);
    const QColor lightInk(235, 235, 235);
    pageView->setDrawingTool(4);
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark);
        ApplyAppearance(dark);
        const QImage picture = palette->grab().toImage();
        const QPointF corner = palette->rectForTool(4).topLeft() + QPointF(1, 1);
        EXPECT_NE(picture.pixelColor(corner.toPoint()), picture.pixelColor(2, 2)) << "the chosen cell is highlighted";
        EXPECT_GT(pixelsOf(picture, 4, darkInk), 10) << "the chosen straight line";
        EXPECT_EQ(pixelsOf(picture, 4, lightInk), 0);
        for (const int32_t tool : {0, 2, 5}) {
            SCOPED_TRACE(tool);
            EXPECT_GT(pixelsOf(picture, tool, dark ? lightInk : darkInk), 10);
        }
        if (dark)
            EXPECT_EQ(pixelsOf(picture, 2, darkInk), 0) << "no dark ink on the dark background";
        if (qEnvironmentVariableIsSet("QUILO_SAVE_PALETTE"))
            picture.save(QStringLiteral("/tmp/palette-%1.png").arg(dark));
    }
}

} // namespace test_Q4DrawingToolViewTests
