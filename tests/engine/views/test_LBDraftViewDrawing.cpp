#include "DraftViewTest.h"

#include "bwAppearance.h"
#include "host/engineState.h"
#include "host/lumaretConfig.h"

#include <QDir>
#include <QImage>
#include <QPalette>

#include <cmath>
#include <limits>

class LBDraftViewDrawingTest : public DraftViewTest
{
protected:
    void TearDown() override
    {
        ApplyAppearance(false);
        DraftViewTest::TearDown();
    }

    QImage Picture()
    {
        QImage image = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const auto *test = ::testing::UnitTest::GetInstance()->current_test_info();
        image.save(QDir::temp().filePath(QStringLiteral("draft-view-%1.png").arg(QString::fromLatin1(test->name()))));
        return image;
    }

    // Pixels of the band that differ from the colour.
    static int CountOtherThan(const QImage &image, const QRect &band, QRgb colour)
    {
        int count = 0;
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
    view->setRulePosition(QPointF(100.0, std::numeric_limits<double>::quiet_NaN()));
    const QImage guided = Picture();
    EXPECT_NE(guided.pixel(100, 150), background);
    EXPECT_EQ(guided.pixel(110, 150), background);
    view->setRulePosition(QPointF(std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(Picture().pixel(100, 150), background);
}
