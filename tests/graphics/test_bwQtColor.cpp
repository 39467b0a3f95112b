#include "bwKolor.h"
#include "bwQtColor.h"

#include <gtest/gtest.h>

#include <limits>

TEST(QColorFromColor, DrawsEveryKolorByteExactly)
{
    for (int byte = 0; byte <= 255; ++byte) {
        const auto b = static_cast<uint8_t>(byte);
        const QColor color = QColorFromColor(ColorFromKolor(Kolor(b, 255 - b, b, 100)));
        EXPECT_EQ(color.red(), byte);
        EXPECT_EQ(color.green(), 255 - byte);
        EXPECT_EQ(color.blue(), byte);
        EXPECT_EQ(color.alpha(), 255);
    }
    EXPECT_EQ(QColorFromColor(ColorFromKolor(Kolor(0x32000000u))).rgba64().alpha(), 32768);
    EXPECT_EQ(QColorFromColor(BWColor::clearColor()), QColor(0, 0, 0, 0));
}

TEST(QColorFromColor, ClampsComponentsOutsideTheRange)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const QRgba64 rgba = QColorFromColor(BWColor{1.5, -0.25, nan, 2.0}).rgba64();
    EXPECT_EQ(rgba.red(), 65535);
    EXPECT_EQ(rgba.green(), 0);
    EXPECT_EQ(rgba.blue(), 0);
    EXPECT_EQ(rgba.alpha(), 65535);
}

TEST(ColorFromQColor, KeepsEveryByteOfAToolkitColour)
{
    for (int byte = 0; byte <= 255; ++byte) {
        const auto b = static_cast<uint8_t>(byte);
        EXPECT_EQ(KolorFromColorCore(ColorFromQColor(QColor(byte, 0, 255 - byte))), Kolor(b, 0, 255 - b, 100));
        EXPECT_EQ(ColorFromQColor(QColor(byte, byte, byte))->red, byte / 255.0);
    }
    // Other colour models are read in sRGB.
    EXPECT_EQ(KolorFromColorCore(ColorFromQColor(QColor::fromHsv(0, 255, 255))), Kolor(255, 0, 0, 100));
    EXPECT_EQ(KolorFromColorCore(ColorFromQColor(QColor(255, 0, 0, 0))), Kolor(255, 0, 0, 0));
    EXPECT_FALSE(ColorFromQColor(QColor()).has_value());
    EXPECT_EQ(KolorFromColorCore(ColorFromQColor(QColor())), kNoKolor);
}
