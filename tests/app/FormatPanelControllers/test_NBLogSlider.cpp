#include "FormatPanelControllers/NBLogSlider.h"

#include <gtest/gtest.h>

namespace test_NBLogSliderTests {

struct LogSliderCase
{
    double slider;
    measure percent;  // 12,700 per percent
};

constexpr LogSliderCase kCases[] = {
    {0.0, 1 * kEmuPerPoint},
    {0.5, 51 * kEmuPerPoint},
    {1.0, 100 * kEmuPerPoint},
    {2.0, 1600 * kEmuPerPoint},
};

TEST(LogSlider, SliderValuesAndPercentagesMapBothWays)
{
    for (const LogSliderCase &c : kCases) {
        SCOPED_TRACE(c.slider);
        EXPECT_EQ(ConvertFromLogSlider(c.slider), c.percent);
        EXPECT_NEAR(LogSliderValue(c.percent), c.slider, 1e-6);
    }
}

// Above 100 % every slider position has a percentage of its own.
TEST(LogSlider, TheUpperHalfComesBackToItself)
{
    for (int step = 100; step <= 200; ++step) {
        const double value = step / 100.0;
        SCOPED_TRACE(value);
        // The percentage is rounded to a tenth of a point.
        EXPECT_NEAR(LogSliderValue(ConvertFromLogSlider(value)), value, 1e-3);
    }
}

} // namespace test_NBLogSliderTests
