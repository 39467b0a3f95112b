#include "bwGeometryText.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

// Points, sizes and rectangles written as "{x, y}", "{w, h}" and
// "{{x, y}, {w, h}}", and read back by taking the numbers in order whatever
// stands between them: in records a number that is missing reads as NaN, in
// preferences the text must hold exactly as many as the form.

namespace bwGeometryTextTests {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Equal, NaN to NaN included.
bool Same(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

} // namespace

TEST(GeometryText, RecordRectanglesReadTheirNumbersInOrder)
{
    struct Case {
        const char *text;
        std::vector<double> numbers;  // x, y, width, height
    };
    const Case cases[] = {
        {"{{45, 20}, {400, 60}}", {45, 20, 400, 60}},
        {"{{-12.5, +3}, {.25, 7.}}", {-12.5, 3, 0.25, 7}},
        {"{{1e3, 2.5E-2}, {-4e+1, 0}}", {1000, 0.025, -40, 0}},
        // The writer's forms of values that are no number keep their sign.
        {"{{nan, inf}, {-inf, +inf}}", {kNaN, kInf, -kInf, kInf}},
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

TEST(GeometryText, WrittenGeometryReadsBackTheSame)
{
    const QRectF rect(45.25, -20, 400, 1e-3);
    EXPECT_EQ(RectFromText(RectText(rect)), rect);
    EXPECT_EQ(PointFromText(PointText(rect.topLeft())), rect.topLeft());
    EXPECT_EQ(SizeFromText(SizeText(rect.size())), rect.size());
    EXPECT_EQ(ExactRectFromText(RectText(rect)), rect);
}

TEST(GeometryText, PreferenceFormsReadExactlyTheirNumbers)
{
    struct Case {
        const char *text;
        std::optional<QRectF> rect;    // four numbers
        std::optional<QPointF> point;  // two numbers
    };
    const Case cases[] = {
        {"{{0, 0}, {595.5, 842}}", QRectF(0, 0, 595.5, 842), std::nullopt},
        {"{1.5, -2}", std::nullopt, QPointF(1.5, -2)},
        {"{.5, +3e2}", std::nullopt, QPointF(0.5, 300)},
        // An exponent without digits is not part of its number.
        {"{1e, 2E-1}", std::nullopt, QPointF(1, 0.2)},
        // A sign without a number is skipped; a second point starts a number.
        {"--5 and 1.2.3 4", QRectF(-5, 1.2, 0.3, 4), std::nullopt},
        {"{1, 2, 3}", std::nullopt, std::nullopt},
        {"{x, y}", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        // Words are no numbers here.
        {"{nan, 1}", std::nullopt, std::nullopt},
        // Longer than a short buffer, and past the range of doubles.
        {"{0.000000000000000000000000000000000000000000000000000000000000000000000000000001, 1e999}", std::nullopt,
         QPointF(1e-78, std::numeric_limits<double>::infinity())},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        // Compared number by number: QPointF's fuzzy equality fails on infinities.
        const std::optional<QPointF> point = ExactPointFromText(text);
        ASSERT_EQ(point.has_value(), c.point.has_value()) << c.text;
        if (point) {
            EXPECT_EQ(point->x(), c.point->x()) << c.text;
            EXPECT_EQ(point->y(), c.point->y()) << c.text;
        }
        EXPECT_EQ(ExactSizeFromText(text).has_value(), c.point.has_value()) << c.text;
        EXPECT_EQ(ExactRectFromText(text), c.rect) << c.text;
    }

    // The rule is that of this pattern's matches, taken left to right.
    const QRegularExpression number(QStringLiteral("[-+]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][-+]?\\d+)?"));
    std::mt19937 random(3);
    const QString alphabet = QStringLiteral("0123456789.+-eE, {}x");
    for (int i = 0; i < 3000; ++i) {
        QString text;
        for (int length = int(random() % 12); length > 0; --length)
            text += alphabet[qsizetype(random() % alphabet.size())];
        std::vector<double> expected;
        for (QRegularExpressionMatchIterator it = number.globalMatch(text); it.hasNext();)
            expected.push_back(it.next().captured().toDouble());
        const std::optional<QPointF> point = ExactPointFromText(text);
        ASSERT_EQ(point.has_value(), expected.size() == 2) << text.toStdString();
        if (point) {
            // Exactly: a number past the range of doubles reads as infinite.
            ASSERT_EQ(point->x(), expected[0]) << text.toStdString();
            ASSERT_EQ(point->y(), expected[1]) << text.toStdString();
        }
    }
}

} // namespace bwGeometryTextTests
