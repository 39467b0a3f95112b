#include "bwSpecialtyDrawing.h"

#include "LogCapture.h"
#include "bwAppearance.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

TEST(FlashBubble, GrowsAndShrinksWithProgress)
{
    // dx 4 and dy 2 on a rectangle at whole points: no snapping at scale 1.
    const QRectF rect(10, 20, 100, 30);
    struct Case
    {
        float progress;
        double growth;
    };
    for (const Case &c : {Case{0.0f, 0.0}, Case{0.085f, 0.5}, Case{0.5f, 1.0}, Case{0.9f, 0.588}, Case{1.0f, 0.0}}) {
        const QRectF bubble = FlashBubbleRect(4, 2, 1, c.progress, rect);
        const QRectF expected = rect.adjusted(-4 * c.growth, -2 * c.growth, 4 * c.growth, 2 * c.growth);
        EXPECT_NEAR(bubble.left(), std::round(expected.left()), 1e-5) << c.progress;
        EXPECT_NEAR(bubble.top(), std::round(expected.top()), 1e-5) << c.progress;
        EXPECT_NEAR(bubble.right(), std::round(expected.right()), 1e-5) << c.progress;
        EXPECT_NEAR(bubble.bottom(), std::round(expected.bottom()), 1e-5) << c.progress;
    }
}

TEST(FlashBubble, CornersSnapToTheBackingScale)
{
    // 10.3 x 2 = 20.6, rounded 21, halved: 10.5; the far corner 30.55 gives 30.5.
    const QRectF bubble = FlashBubbleRect(0, 0, 2, 0, QRectF(10.3, 10.3, 20.25, 20.25));
    EXPECT_FLOAT_EQ(float(bubble.x()), 10.5f);
    EXPECT_FLOAT_EQ(float(bubble.y()), 10.5f);
    EXPECT_FLOAT_EQ(float(bubble.width()), 20.0f);
}

namespace {

QImage BottomBar(bool flip)
{
    QImage image(20, 40, QImage::Format_RGB32);
    image.fill(Qt::red);
    QPainter painter(&image);
    if (flip) {
        painter.translate(0, 40);
        painter.scale(1, -1);
    }
    DrawGradientBottomBar(painter, QRectF(0, 0, 20, 40));
    return image;
}

}  // namespace

TEST(BottomBar, DarkerAtTheBottomFlippedOrNot)
{
    for (bool dark : {false, true}) {
        g_darkMode = dark;
        const QImage upright = BottomBar(false);
        EXPECT_EQ(upright, BottomBar(true)) << dark;
        const int bottom = qGray(upright.pixel(10, 39));
        const int top = qGray(upright.pixel(10, 0));
        EXPECT_LT(bottom, top);
        EXPECT_NEAR(bottom, dark ? 32 : 161, 4);
        EXPECT_NEAR(top, dark ? 80 : 237, 4);
    }
    g_darkMode = false;
}

TEST(GrabDot, WhiteDotRingedAndCentredInTheCasingColour)
{
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::black);
    g_casingColor = QColor(0, 0, 255);
    {
        QPainter painter(&image);
        DrawGrabDot(painter, QRectF(0, 0, 20, 20));
    }
    EXPECT_EQ(image.pixelColor(10, 10), QColor(0, 0, 255));     // the centre
    EXPECT_GT(qGray(image.pixel(10, 1)), 200);                  // the white between ring and centre
    EXPECT_EQ(image.pixelColor(1, 1), QColor(0, 0, 0));         // outside the oval

    g_casingColor.reset();
    LogCapture log;
    QPainter painter(&image);
    DrawGrabDot(painter, QRectF(0, 0, 20, 20));
    EXPECT_TRUE(log.records().join(u'\n').contains(QStringLiteral("Call EnsureGrabDotColors first")));
}
