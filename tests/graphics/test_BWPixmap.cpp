#include "BWImage.h"
#include "BWPixmap.h"
#include "LogCapture.h"

#include <QImage>

#include <gtest/gtest.h>

TEST(BWPixmapTest, EmptySizesGiveNoPixmap)
{
    EXPECT_FALSE(BWPixmap::initWithSize(QSizeF(10, 0)));
    EXPECT_FALSE(BWPixmap::initWithSize(QSizeF(0.9, 10)));
    const std::unique_ptr<BWPixmap> pixmap = BWPixmap::initWithSize(QSizeF(3.7, 2.2));
    ASSERT_TRUE(pixmap);
    EXPECT_EQ(pixmap->size(), QSize(3, 2));
}

TEST(BWPixmapTest, ColoursGoInPremultipliedAndComeOutUnpremultiplied)
{
    const struct {
        uint32_t kolor;
        uint32_t pixel;
        uint32_t readBack;
    } cases[] = {
        {0x64FF0000, 0x0000FFFF, 0x64FF0000},  // opaque blue
        {0x32FF0000, 0x00007F7F, 0x31FF0000},  // blue at 50 %: alpha 127, blue 127; reads 49 %
        {0x64102030, 0x302010FF, 0x64102030},
        {0x01FFFFFF, 0x02020202, 0x00FFFFFF},  // 1 %: alpha 2 reads back as 0 percent
        {0x00FFFFFF, 0x00000000, 0xFFFFFFFF},  // no colour
        {0x65000000, 0x00000000, 0xFFFFFFFF},
    };
    const std::unique_ptr<BWPixmap> pixmap = BWPixmap::initWithSize(QSizeF(2, 2));
    for (const auto &c : cases) {
        EXPECT_EQ(PixelFromKolor(Kolor(c.kolor)), c.pixel) << std::hex << c.kolor;
        pixmap->setColor(Kolor(c.kolor), QPointF(1.9, 0.5));
        uint32_t pixel = 1;
        EXPECT_TRUE(pixmap->getPixelColor(pixel, 1, 0));
        EXPECT_EQ(pixel, c.pixel) << std::hex << c.kolor;
        EXPECT_EQ(pixmap->kolorAtPoint(QPointF(1, 0)).value(), c.readBack) << std::hex << c.kolor;
    }
    // Alpha 128 is 50 %, 254 is 99 %.
    pixmap->bitmap().setPixelAt(0, 1, 0x80000080);
    EXPECT_EQ(pixmap->kolorAtPoint(QPointF(0, 1)), Kolor(255, 0, 0, 50));
    pixmap->bitmap().setPixelAt(0, 1, 0xFE0000FE);
    EXPECT_EQ(pixmap->kolorAtPoint(QPointF(0, 1)), Kolor(255, 0, 0, 99));
}

TEST(BWPixmapTest, OutsideReadsNothingAndWritesNothing)
{
    const std::unique_ptr<BWPixmap> pixmap = BWPixmap::initWithSize(QSizeF(2, 2));
    for (const QPointF point : {QPointF(-1, 0), QPointF(2, 0), QPointF(0, 2), QPointF(0, -1)}) {
        pixmap->setColor(Kolor(0x64FFFFFFu), point);
        uint32_t pixel = 7;
        EXPECT_FALSE(pixmap->getPixelColor(pixel, int32_t(point.x()), int32_t(point.y())));
        EXPECT_EQ(pixel, 0u);
        EXPECT_EQ(pixmap->kolorAtPoint(point), kNoKolor);
    }
    pixmap->hasAlpha();
    EXPECT_EQ(pixmap->pixelCount(), 0);
}

TEST(BWPixmapTest, MaskModeShowsTransparencyWhiteAndOpacityBlack)
{
    const std::unique_ptr<BWPixmap> pixmap = BWPixmap::initWithSize(QSizeF(3, 1));
    pixmap->setColor(Kolor(0x64FF0000u), QPointF(1, 0));
    pixmap->setColor(Kolor(0x320000FFu), QPointF(2, 0));
    pixmap->setPixmapMode(BWPixmap::kPixmapMask);
    EXPECT_EQ(pixmap->kolorAtPoint(QPointF(0, 0)), Kolor(0x64FFFFFFu));
    EXPECT_EQ(pixmap->kolorAtPoint(QPointF(1, 0)), Kolor(0x64000000u));
    EXPECT_EQ(pixmap->kolorAtPoint(QPointF(2, 0)), Kolor(128, 128, 128, 100));
    pixmap->setPixmapMode(BWPixmap::kPixmapNormal);
    EXPECT_EQ(pixmap->kolorAtPoint(QPointF(0, 0)), kNoKolor);
}

TEST(BWPixmapTest, TransparencyIsWorkedOutOnceAndDroppedByACopy)
{
    const std::unique_ptr<BWPixmap> pixmap = BWPixmap::initWithSize(QSizeF(2, 2));
    EXPECT_TRUE(pixmap->hasAlpha());
    for (int x = 0; x < 2; ++x) {
        for (int y = 0; y < 2; ++y)
            pixmap->setColor(Kolor(0x64000000u), QPointF(x, y));
    }
    EXPECT_TRUE(pixmap->hasAlpha());  // still the cached answer
    EXPECT_EQ(pixmap->pixelCount(), 4);

    const std::unique_ptr<BWPixmap> copy = pixmap->copy();
    EXPECT_FALSE(copy->hasAlpha());
    pixmap->copyPixelsFromBitmap(copy->bitmap());
    EXPECT_FALSE(pixmap->hasAlpha());
    // Without transparency every pixel counts.
    EXPECT_EQ(pixmap->pixelCount(), 4);

    LogCapture log;
    const std::unique_ptr<BWPixmap> other = BWPixmap::initWithSize(QSizeF(5, 2));
    pixmap->copyPixelsFromBitmap(other->bitmap());
    EXPECT_FALSE(pixmap->hasAlpha());
    ASSERT_EQ(log.records().size(), 1);
    EXPECT_TRUE(log.records()[0].endsWith(QStringLiteral("Bitmaps not same size")));
}

TEST(BWPixmapTest, CentreOfMassOfTheVisiblePixels)
{
    const std::unique_ptr<BWPixmap> pixmap = BWPixmap::initWithSize(QSizeF(8, 4));
    EXPECT_EQ(pixmap->centerOfMass(), QPoint(4, 2));  // transparency not yet known: the middle
    ASSERT_TRUE(pixmap->hasAlpha());
    EXPECT_EQ(pixmap->centerOfMass(), QPoint(0, 0));  // nothing visible
    pixmap->setColor(Kolor(0x64000000u), QPointF(2, 0));
    pixmap->setColor(Kolor(0x0A000000u), QPointF(5, 0));
    EXPECT_EQ(pixmap->centerOfMass(), QPoint(3, 0));
    EXPECT_EQ(pixmap->pixelCount(), 2);
    pixmap->setColor(Kolor(0x64000000u), QPointF(0, 3));
    EXPECT_EQ(pixmap->centerOfMass(), QPoint(2, 1));  // columns (1 + 3 + 6) / 3 - 1, rows (1 + 1 + 4) / 3 - 1
}

TEST(BWPixmapTest, ImagesInAndOut)
{
    QImage pixels(3, 2, QImage::Format_ARGB32);
    pixels.fill(Qt::transparent);
    pixels.setPixel(0, 0, qRgb(255, 0, 0));
    pixels.setPixel(2, 1, qRgba(0, 0, 255, 255));
    const std::unique_ptr<BWPixmap> fromPixels = BWPixmap::initWithQuartzImage(pixels);
    ASSERT_TRUE(fromPixels);
    EXPECT_EQ(fromPixels->kolorAtPoint(QPointF(0, 0)), Kolor(255, 0, 0, 100));
    EXPECT_EQ(fromPixels->kolorAtPoint(QPointF(2, 1)), Kolor(0, 0, 255, 100));
    EXPECT_EQ(fromPixels->kolorAtPoint(QPointF(1, 0)), kNoKolor);

    const std::unique_ptr<BWImage> image = fromPixels->createImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSizeF(3, 2));
    EXPECT_EQ(image->bitmap().pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(qAlpha(image->bitmap().pixel(1, 0)), 0);

    // Through an image the top row stays on top.
    const std::unique_ptr<BWPixmap> fromImage = BWPixmap::initWithImage(*image);
    ASSERT_TRUE(fromImage);
    EXPECT_EQ(fromImage->size(), QSize(3, 2));
    EXPECT_EQ(fromImage->kolorAtPoint(QPointF(0, 0)), Kolor(255, 0, 0, 100));
    EXPECT_EQ(fromImage->kolorAtPoint(QPointF(2, 1)), Kolor(0, 0, 255, 100));
}
