#include "BWDisclosureCell.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <vector>

namespace {

// The triangle drawn in a 20 x 20 frame on white.
QImage Triangle(double progress)
{
    QImage image(20, 20, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    BWDisclosureCell cell;
    cell.setFloatValue(progress);
    cell.drawInteriorWithFrame(painter, QRectF(0, 0, 20, 20));
    return image;
}

bool Inked(const QImage &image, int x, int y)
{
    return qGray(image.pixel(x, y)) < 200;
}

} // namespace

TEST(BWDisclosureCell, PointsRightWhenClosedAndDownWhenOpen)
{
    EXPECT_EQ(BWDisclosureCell::bestSize(), QSizeF(10, 10));
    // The tip lies r = 10 from the centre (10, 10), the base r / 2 behind it.
    const QImage closed = Triangle(0.0);
    EXPECT_TRUE(Inked(closed, 17, 10));
    EXPECT_FALSE(Inked(closed, 10, 17));
    EXPECT_FALSE(Inked(closed, 3, 10));
    const QImage open = Triangle(1.0);
    EXPECT_TRUE(Inked(open, 10, 17));
    EXPECT_FALSE(Inked(open, 17, 10));
    EXPECT_FALSE(Inked(open, 10, 3));
    // Half way it points down and to the right.
    const QImage half = Triangle(0.5);
    EXPECT_TRUE(Inked(half, 14, 14));
    EXPECT_FALSE(Inked(half, 3, 3));
}

TEST(BWDisclosureAnimation, HandsEachStepToItsDelegateEndingOpen)
{
    struct Recorder : BWDisclosureAnimationDelegate {
        void setDisclosurePosition(double progress) override { steps.push_back(progress); }
        std::vector<double> steps;
    } recorder;
    BWDisclosureAnimation animation(0.05, QEasingCurve::Linear, &recorder);
    animation.startAnimation();
    ASSERT_FALSE(recorder.steps.empty());
    EXPECT_EQ(recorder.steps.back(), 1.0);
    EXPECT_TRUE(std::is_sorted(recorder.steps.begin(), recorder.steps.end()));
    EXPECT_FALSE(animation.isAnimating());
}
