#include "Model/NBRecordSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

// Points, sizes and rectangles written into records as "{x, y}", "{w, h}"
// and "{{x, y}, {w, h}}", and read back by taking the numbers in order
// whatever stands between them; a number that is missing reads as NaN.

namespace NBRecordSupportTests {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Equal, NaN to NaN included.
bool Same(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

} // namespace

TEST(NBRecordSupport, RectanglesReadTheirNumbersInOrder)
{
    struct Case {
        const char *text;
        std::vector<double> numbers;  // x, y, width, height
    };
    const Case cases[] = {
        {"{{45, 20}, {400, 60}}", {45, 20, 400, 60}},
        {"{{-12.5, +3}, {.25, 7.}}", {-12.5, 3, 0.25, 7}},
        {"{{1e3, 2.5E-2}, {-4e+1, 0}}", {1000, 0.025, -40, 0}},
        {"{{nan, inf}, {-inf, 1}}", {kNaN, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(), 1}},
        {"{{3, 4}}", {3, 4, kNaN, kNaN}},
        {"{{-, .}, {e5, 6}}", {5, 6, kNaN, kNaN}},
        {"1 2 3 4 5", {1, 2, 3, 4}},
        {"", {kNaN, kNaN, kNaN, kNaN}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.text);
        const QRectF rect = RectFromText(QString::fromLatin1(test.text));
        const double read[] = {rect.x(), rect.y(), rect.width(), rect.height()};
        for (size_t index = 0; index < 4; ++index)
            EXPECT_TRUE(Same(read[index], test.numbers[index])) << index << ": " << read[index];
    }
}

TEST(NBRecordSupport, WrittenGeometryReadsBackTheSame)
{
    const QRectF rect(45.25, -20, 400, 1e-3);
    EXPECT_EQ(RectFromText(RectText(rect)), rect);
    EXPECT_EQ(PointFromText(PointText(rect.topLeft())), rect.topLeft());
    EXPECT_EQ(SizeFromText(SizeText(rect.size())), rect.size());
}

} // namespace NBRecordSupportTests
