/*
 * Renders the draft view to an image and checks its pixels: text, dark background, ruler guide and
 * letter size. Where the layout matters too, the pane's line records, kept in points, are compared
 * with font metrics and with the caret's size in pixels.
 */
#include "DraftViewTest.h"

#include "BWArrayCP.h"
#include "bwAppearance.h"
#include "bwFonts.h"
#include "layout/fonts.h"
#include "panes/paneRecords.h"
#include "properties/propertyFetch.h"
#include "host/engineState.h"
#include "host/lumaretConfig.h"

#include <QDir>
#include <QFontMetricsF>
#include <QImage>
#include <QPalette>

#include <algorithm>
#include <cmath>
#include <limits>

class LBDraftViewDrawingTest : public DraftViewTest
{
protected:
    void TearDown() override
    {
        // The appearance is set by a free function, not held by the fixture, so it is put back to
        // light after every test, whether or not the test changed it.
        ApplyAppearance(false);
        DraftViewTest::TearDown();
    }

    QImage Picture()
    {
        // A fixed 32-bit format makes the pixel values directly comparable.
        QImage image = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const auto *test = ::testing::UnitTest::GetInstance()->current_test_info();
        // The file is named after the running test, so a test that takes several pictures leaves
        // only its last one.
        image.save(QDir::temp().filePath(QStringLiteral("draft-view-%1.png").arg(QString::fromLatin1(test->name()))));
        return image;
    }

    // Pixels of the band that differ from the colour.
    static int CountOtherThan(const QImage &image, const QRect &band, QRgb colour)
    {
        int count = 0;
        // QRect's bottom and right are the last row and column inside it, hence the inclusive
        // bounds. The band must lie within the image.
        for (int y = band.top(); y <= band.bottom(); ++y)
            for (int x = band.left(); x <= band.right(); ++x)
                count += image.pixel(x, y) != colour;
        return count;
    }
};

TEST_F(LBDraftViewDrawingTest, DrawsTheTextOfItsPane)
{
    Show(u"Hello world\nSecond paragraph\n");
    Select(0, 5);
    const QImage image = Picture();
    const QRgb background = image.pixel(image.width() - 2, image.height() - 2);
    EXPECT_GT(CountOtherThan(image, QRect(0, 0, 150, 40), background), 50) << "the text shows";
    EXPECT_EQ(CountOtherThan(image, QRect(0, 120, 300, 60), background), 0) << "nothing below the text";
}

TEST_F(LBDraftViewDrawingTest, DarkModeFillsAPlainNoteWithTheTextBackground)
{
    Show(u"ab\n");
    ApplyAppearance(true);
    g_lumaretConfig.allowDarkMode = 1;
    const QImage image = Picture();
    EXPECT_EQ(image.pixel(250, 150), view->palette().color(QPalette::Base).rgb());
}

TEST_F(LBDraftViewDrawingTest, RulerGuideIsDrawnOnlyAtAFinitePosition)
{
    Show(u"\n");
    const QRgb background = Picture().pixel(100, 100);
    // A NaN coordinate means no guide on that axis: with x at 100 and y NaN, the pixel at x 100
    // changes and the one at x 110 does not.
    view->setRulePosition(QPointF(100.0, std::numeric_limits<double>::quiet_NaN()));
    const QImage guided = Picture();
    EXPECT_NE(guided.pixel(100, 150), background);
    EXPECT_EQ(guided.pixel(110, 150), background);
    view->setRulePosition(QPointF(std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(Picture().pixel(100, 150), background);
}

TEST_F(LBDraftViewDrawingTest, PointsAreDrawnAtTheScreensResolution)
{
    Show(u"HHHH\n");
    // A point is 1/72 inch, so a 96-dpi screen would give 96 / 72 = 1.33 pixels to the point.
    const double scale = view->logicalDpiY() / 72.0;
    EXPECT_DOUBLE_EQ(view->pointScale(), scale) << "1 on a 72-dpi screen";
    EXPECT_FLOAT_EQ(pane()->zoomValue, float(scale)) << "the pane snaps to the screen's pixels";

    // The layout stays in points: the line is as high as the font's line.
    PropertyRecord record;
    FetchCharProps(doc(), kBodyStart, nullptr, &record);
    const QFontMetricsF metrics(FontForProperties(record.props.charProps), TypesettingDevice());
    const DisplayLine line = pane()->displayLines.valueAt(0);
    EXPECT_NEAR(line.frame[3], metrics.height(), 2.0);
    EXPECT_NEAR(view->caretRect().height(), line.frame[3] * scale, 1.0) << "the caret in pixels";

    // On screen 12 pt letters are as high in pixels as the screen makes 12 points.
    const QImage image = Picture();
    // The extremes start reversed so that the first dark pixel sets both. If none is found, the
    // height below comes out negative and the check fails.
    int top = image.height();
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 4; x < image.width() / 2; ++x) {
            if (qGray(image.pixel(x, y)) < 96) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    // Both rows count, hence the 1: rows 10 to 21 make 12. A capital H has no descender, so its
    // ink is as high as the font's capitals.
    EXPECT_NEAR(bottom - top + 1, metrics.capHeight() * scale, 1.5);
    ExpectLikeReference(QStringLiteral("draft-view-screen-resolution.png"));
}
