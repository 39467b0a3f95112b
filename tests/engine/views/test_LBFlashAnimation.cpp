/*
 * Checks the flash shown over a selection: the rectangle it covers, the larger area to redraw
 * around it, and the progress its animation reports. The rectangle functions are compared with
 * fixed values, while the animation runs to its end against a client that records its steps.
 */
#include "LBFlashAnimation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST(LBFlashAnimation, RectForSelection)
{
    struct Case {
        QRectF dragImage;
        bool insertionPoint;
        // Empty when there is nothing to flash, as for a zero height, or a zero width that is not
        // an insertion point.
        std::optional<QRectF> flash;
    };
    const Case cases[] = {
        // An insertion point: 16 points wide, from 8 left of the caret.
        {QRectF(50, 10, 0, 14), true, QRectF(42, 10, 16, 14)},
        {QRectF(10, 10, 30, 14), false, QRectF(10, 10, 30, 14)},
        {QRectF(10, 10, 30, 0), false, std::nullopt},
        {QRectF(50, 10, 0, 0), true, std::nullopt},
        {QRectF(50, 10, 0, 14), false, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.insertionPoint);
        EXPECT_EQ(FlashRectForSelection(c.dragImage, c.insertionPoint), c.flash);
    }
}

TEST(LBFlashAnimation, RedrawRectHoldsTheBubbleOnDevicePixels)
{
    const QRectF flash(42, 10, 16, 14);
    // The margin is 20 points at the sides and 6 above and below: 42 - 20 = 22, 16 + 40 = 56, 10 -
    // 6 = 4, 14 + 12 = 26. With the flag set it is 20 on all four sides.
    EXPECT_EQ(FlashRedrawRect(flash, false, 1.0), QRectF(22, 4, 56, 26));
    EXPECT_EQ(FlashRedrawRect(flash, true, 1.0), QRectF(22, -10, 56, 54));
    // At a zoom of 1.5 the corners land on whole device pixels: 42.3 - 20 is
    // 22.3 points, 33.45 pixels, rounded to 33.
    const QRectF zoomed = FlashRedrawRect(QRectF(42.3, 10, 16, 14), false, 1.5);
    EXPECT_DOUBLE_EQ(zoomed.left(), 22.0);
    for (double edge : {zoomed.left(), zoomed.top(), zoomed.right(), zoomed.bottom()})
        EXPECT_DOUBLE_EQ(edge * 1.5, std::round(edge * 1.5));
}

namespace {

struct RecordingFlashClient : LBFlashClient {
    void flashProgress(double progress) override { steps.push_back(progress); }
    std::vector<double> steps;
};

} // namespace

TEST(LBFlashAnimation, RunsTwoTenthsOfASecondFromNoneToFullProgress)
{
    RecordingFlashClient client;
    LBFlashAnimation animation(&client);
    EXPECT_EQ(animation.duration(), 200);
    EXPECT_EQ(animation.easingCurve().type(), QEasingCurve::InOutQuad);
    // Drops steps reported before the run, so that front() below is the run's own first step.
    client.steps.clear();
    animation.runBlocking();
    EXPECT_EQ(animation.state(), QAbstractAnimation::Stopped);
    ASSERT_GE(client.steps.size(), 2u);
    EXPECT_EQ(client.steps.front(), 0.0);
    EXPECT_EQ(client.steps.back(), 1.0);
    // The easing curve rises steadily, so a step may repeat a value but not fall back.
    for (size_t i = 1; i < client.steps.size(); ++i)
        EXPECT_GE(client.steps[i], client.steps[i - 1]);
}
