#include "BWLevelIndicator.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// A meter of 14 cells of 10 pixels: 141 pixels wide in all, from x = 0.
constexpr int kWidth = 141;
constexpr int kHeight = 12;
constexpr int kCell = 10;

QImage Meter(double level, int width = kWidth)
{
    BWLevelIndicator meter;
    meter.resize(width, kHeight);
    meter.updateValue(level);
    QImage image(meter.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    meter.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

QRgb Rgb(int red, int green, int blue)
{
    return qRgb(red, green, blue);
}

// The tick colour, grey 192, on a background no darker than 230 near the top.
bool IsTick(const QImage &image, int x)
{
    return qGray(image.pixel(x, 2)) < 215;
}

} // namespace

TEST(BWLevelIndicator, TheLevelChoosesTheFillColour)
{
    struct Case {
        double level;
        QRgb colour;
    };
    const Case cases[] = {
        {14.0, Rgb(191, 43, 31)}, {13.0, Rgb(191, 43, 31)}, {12.9, Rgb(247, 236, 62)},
        {10.0, Rgb(247, 236, 62)}, {9.9, Rgb(40, 199, 50)},  {1.0, Rgb(40, 199, 50)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.level);
        const QImage image = Meter(c.level);
        // Inside the first cell, clear of outline and ticks.
        EXPECT_EQ(image.pixel(5, kHeight / 2), c.colour);
        EXPECT_EQ(image.pixel(5, 2), c.colour);
    }
}

TEST(BWLevelIndicator, TicksMarkTheBoundariesOfTheEmptyCellsOnly)
{
    const QImage empty = Meter(0.0);
    for (int boundary = 0; boundary < 14; ++boundary)
        EXPECT_TRUE(IsTick(empty, boundary * kCell)) << boundary;
    for (int inside = 1; inside < 14 * kCell; inside += kCell)
        EXPECT_FALSE(IsTick(empty, inside + 4)) << inside;

    const QImage full = Meter(14.0);
    for (int boundary = 1; boundary < 14; ++boundary)
        EXPECT_EQ(full.pixel(boundary * kCell, kHeight / 2), Rgb(191, 43, 31)) << boundary;

    // Three cells and a bit: the fourth is filled in part, no tick inside the
    // filled part; the boundaries from the fifth cell on are marked.
    const QImage part = Meter(3.5);
    EXPECT_EQ(part.pixel(3 * kCell, kHeight / 2), Rgb(40, 199, 50));
    EXPECT_EQ(part.pixel(3 * kCell, 2), Rgb(40, 199, 50));
    for (int boundary = 4; boundary < 14; ++boundary)
        EXPECT_TRUE(IsTick(part, boundary * kCell)) << boundary;
}

TEST(BWLevelIndicator, AMeterWiderThanItsCellsIsCentred)
{
    // 150 - 1 = 149 pixels: 14 cells of 10 with 9 to spare, 4 of them on the left.
    const QImage image = Meter(0.0, 150);
    EXPECT_EQ(image.pixel(1, kHeight / 2), qRgb(255, 255, 255));
    for (int boundary = 0; boundary < 14; ++boundary)
        EXPECT_TRUE(IsTick(image, 4 + boundary * kCell)) << boundary;
    EXPECT_EQ(image.pixel(148, kHeight / 2), qRgb(255, 255, 255));
}

TEST(BWLevelIndicator, LevelsOffTheScaleDrawAsItsEnds)
{
    struct Case {
        double level;
        double drawnAs;
    };
    const Case cases[] = {
        {-std::numeric_limits<double>::infinity(), 0.0},
        {-3.0, 0.0},
        {std::numeric_limits<double>::quiet_NaN(), 0.0},
        {20.0, 14.0},
        {std::numeric_limits<double>::infinity(), 14.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(Meter(c.level), Meter(c.drawnAs));
    }
}
