#include "BWBitmapContext.h"
#include "LogCapture.h"
#include "bwGraphics.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Single-precision arithmetic leaves a few units in the last place of a float.
constexpr double kFloatTolerance = 1e-4;

} // namespace

TEST(CenterRectangle, FitsKeepingProportionsAndRoundsDown)
{
    const QRectF frame(0, 0, 100, 100);
    const struct {
        QRectF rect;
        QRectF frame;
        QRectF expected;
    } cases[] = {
        {QRectF(0, 0, 50, 20), frame, QRectF(25, 40, 50, 20)},     // fits: never enlarged
        {QRectF(0, 0, 200, 100), frame, QRectF(0, 25, 100, 50)},   // too wide
        {QRectF(0, 0, 100, 300), frame, QRectF(33, 0, 33, 100)},   // too tall: 33.3 rounded down
        {QRectF(7, 9, 10, 10), QRectF(10, 20, 31, 31), QRectF(20, 30, 10, 10)},  // 20.5, 30.5 rounded down
        {QRectF(0, 0, 100, 100), frame, frame},
    };
    for (const auto &c : cases) {
        QRectF rect = c.rect;
        CenterRectangle(rect, c.frame);
        EXPECT_EQ(rect, c.expected) << c.rect.width() << "x" << c.rect.height();
    }
}

TEST(CenterRectangle, LogsEmptyFramesAndRectangles)
{
    LogCapture log;
    QRectF rect(0, 0, 10, 10);
    CenterRectangle(rect, QRectF(0, 0, 0, 50));
    QRectF empty(0, 0, 0, 10);
    CenterRectangle(empty, QRectF(0, 0, 50, 50));
    ASSERT_EQ(log.records().size(), 2);
    EXPECT_TRUE(log.records()[0].endsWith(QStringLiteral("Empty frame")));
    EXPECT_TRUE(log.records()[1].endsWith(QStringLiteral("Empty rect")));
}

TEST(RotatePoint, TurnsCounterClockwiseWithYUpward)
{
    const struct {
        QPointF point;
        QPointF center;
        double angle;
        QPointF expected;
    } cases[] = {
        {QPointF(10, 0), QPointF(0, 0), 90, QPointF(0, 10)},
        {QPointF(10, 0), QPointF(0, 0), 180, QPointF(-10, 0)},
        {QPointF(10, 0), QPointF(0, 0), -90, QPointF(0, -10)},
        {QPointF(0, 10), QPointF(0, 0), 90, QPointF(-10, 0)},
        {QPointF(-3, -4), QPointF(0, 0), 90, QPointF(4, -3)},   // third quadrant
        {QPointF(15, 20), QPointF(5, 20), 270, QPointF(5, 10)}, // about another centre
        {QPointF(10, 10), QPointF(0, 0), 45, QPointF(0, std::sqrt(200.0))},
        {QPointF(10, 0), QPointF(0, 0), 450, QPointF(0, 10)},
    };
    for (const auto &c : cases) {
        const QPointF turned = RotatePoint(c.point, c.center, c.angle);
        EXPECT_NEAR(turned.x(), c.expected.x(), kFloatTolerance) << c.angle;
        EXPECT_NEAR(turned.y(), c.expected.y(), kFloatTolerance) << c.angle;
    }
    // No turn and the centre itself come back exactly.
    EXPECT_EQ(RotatePoint(QPointF(10.3, 0.1), QPointF(0, 0), 0), QPointF(10.3, 0.1));
    EXPECT_EQ(RotatePoint(QPointF(2, 3), QPointF(2, 3), 33), QPointF(2, 3));
}

TEST(RotatePoint, LogsAResultThatIsNotFinite)
{
    LogCapture log;
    const QPointF turned = RotatePoint(QPointF(1e39, 0), QPointF(0, 0), 90);
    EXPECT_FALSE(std::isfinite(turned.x()) && std::isfinite(turned.y()));
    ASSERT_EQ(log.records().size(), 1);
    EXPECT_TRUE(log.records()[0].endsWith(QStringLiteral("Invalid rotated point")));
}

TEST(SizeForRotatedImage, ExtentOfTheTurnedCorners)
{
    const struct {
        QSizeF size;
        double angle;
        QSizeF expected;
    } cases[] = {
        {QSizeF(100, 50), 0, QSizeF(100, 50)},
        {QSizeF(100, 50), 90, QSizeF(50, 100)},
        {QSizeF(100, 50), 180, QSizeF(100, 50)},
        {QSizeF(100, 50), 45, QSizeF(106.066, 106.066)},
        {QSizeF(100, 50), 30, QSizeF(111.603, 93.301)},
    };
    for (const auto &c : cases) {
        const QSizeF turned = SizeForRotatedImage(c.size, c.angle);
        EXPECT_NEAR(turned.width(), c.expected.width(), 1e-3) << c.angle;
        EXPECT_NEAR(turned.height(), c.expected.height(), 1e-3) << c.angle;
    }
}

TEST(FrameForRotatedImage, TheLargestTurnedImageThatFitsTheFrame)
{
    QPointF center;
    const QRectF frame(10, 20, 200, 100);
    EXPECT_EQ(FrameForRotatedImage(QSizeF(40, 30), 0, frame, &center), frame);
    EXPECT_EQ(center, QPointF(110, 70));

    const struct {
        QSizeF image;
        double angle;
        QSizeF expected;
    } cases[] = {
        // Turned a quarter, 40 x 20 stands 20 x 40: enlarged to 50 x 100 to fill the height.
        {QSizeF(40, 20), 90, QSizeF(100, 50)},
        // 400 x 100 turned a quarter is 100 x 400: shrunk to 25 x 100.
        {QSizeF(400, 100), 90, QSizeF(100, 25)},
        // A square turned 45 degrees: its diagonal fills the frame's height.
        {QSizeF(10, 10), 45, QSizeF(100 / std::sqrt(2.0), 100 / std::sqrt(2.0))},
    };
    for (const auto &c : cases) {
        const QRectF drawn = FrameForRotatedImage(c.image, c.angle, frame);
        // Rounding down in single precision may take a point off the fitted box.
        EXPECT_NEAR(drawn.width(), c.expected.width(), c.expected.width() * 0.05) << c.angle;
        EXPECT_NEAR(drawn.height(), c.expected.height(), c.expected.height() * 0.05) << c.angle;
        EXPECT_NEAR(drawn.center().x(), 110, 1e-9);
        EXPECT_NEAR(drawn.center().y(), 70, 1e-9);
        const QSizeF turned = SizeForRotatedImage(drawn.size(), c.angle);
        EXPECT_LE(turned.width(), frame.width() + 1e-3);
        EXPECT_LE(turned.height(), frame.height() + 1e-3);
    }
}

TEST(FlipContextCore, TurnsTheRectangleUpsideDown)
{
    QImage image(4, 10, QImage::Format_ARGB32);
    QPainter painter(&image);
    FlipContextCore(painter, QRectF(0, 2, 4, 6));
    EXPECT_EQ(painter.transform().map(QPointF(1, 2)), QPointF(1, 8));
    EXPECT_EQ(painter.transform().map(QPointF(1, 8)), QPointF(1, 2));
    EXPECT_EQ(painter.transform().map(QPointF(3, 5)), QPointF(3, 5));
}

TEST(CreateQuartzBitmap, RowsOfSixteenBytesAlphaFirst)
{
    const struct {
        int width;
        int rowBytes;
    } cases[] = {{1, 16}, {3, 16}, {4, 16}, {5, 32}, {8, 32}, {9, 48}};
    for (const auto &c : cases) {
        const std::unique_ptr<BWBitmapContext> bitmap = CreateQuartzBitmap(c.width, 2);
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(bitmap->rowBytes(), c.rowBytes) << c.width;
    }
    EXPECT_FALSE(CreateQuartzBitmap(0, 5));
    EXPECT_FALSE(CreateQuartzBitmap(32768, 1));
    EXPECT_FALSE(CreateQuartzBitmap(20000, 20000));

    // Opaque red drawn by the toolkit lies in memory as alpha, blue, green, red.
    const std::unique_ptr<BWBitmapContext> bitmap = CreateQuartzBitmap(2, 2);
    bitmap->paint([](QPainter &painter) { painter.fillRect(QRect(1, 0, 1, 1), QColor(255, 0, 0)); });
    const uint8_t *pixel = bitmap->pixels() + 4;
    EXPECT_EQ((std::vector<int>{pixel[0], pixel[1], pixel[2], pixel[3]}), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(bitmap->pixelAt(1, 0), 0xFF0000FFu);
    EXPECT_EQ(bitmap->image().pixel(1, 0), qRgb(255, 0, 0));
}
