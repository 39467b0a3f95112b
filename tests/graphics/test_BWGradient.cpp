/*
 * Checks a gradient's list of colour stops, its angles, its equality, hash and copies, and what it
 * paints for linear and radial shapes. A new gradient, black to white, is the start of each test,
 * so a grey value read from a 100 x 100 image tells how far along the gradient a pixel lies.
 * Positions run from 0 to 12700 and angles are degrees times 12700. Wrong stop indexes are
 * reported as assertions in the log and leave the gradient unchanged.
 */
#include "BWGradient.h"
#include "LogCapture.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

namespace BWGradientTests {

namespace {

constexpr Kolor kBlack{0x64000000u};
constexpr Kolor kWhite{0x64FFFFFFu};
constexpr Kolor kRed{0x640000FFu};

// The path covers the whole image, which starts transparent, so a pixel that the gradient leaves
// out keeps an alpha of 0.
QImage Drawn(const BWGradient &gradient, bool shadowed = false)
{
    QImage image(100, 100, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QPainterPath path;
    path.addRect(0, 0, 100, 100);
    gradient.drawInBezier(painter, path, shadowed);
    return image;
}

// Alpha is left out of the value, so an unpainted transparent pixel reads 0, the same as black.
int Grey(const QImage &image, int x, int y)
{
    return qGray(image.pixel(x, y));
}

} // namespace

TEST(BWGradientTest, ANewGradientRunsBlackToWhiteAt270Degrees)
{
    const BWGradient gradient;
    ASSERT_EQ(gradient.stopCount(), 2u);
    EXPECT_EQ(gradient.positionOfStopIndex(0), 0);
    EXPECT_EQ(gradient.kolorAtStopIndex(0), kBlack);
    EXPECT_EQ(gradient.positionOfStopIndex(1), 12700);
    EXPECT_EQ(gradient.kolorAtStopIndex(1), kWhite);
    EXPECT_FALSE(gradient.isRadial());
    // 2286000 is 180 * 12700. The drawing angle is a quarter turn further, 180 + 90 = 270, and is
    // in plain degrees.
    EXPECT_EQ(gradient.linearAngle(), 2286000);
    EXPECT_EQ(gradient.linearDrawingAngle(), 270.0f);

    // Black at the bottom, white at the top, grey in the middle, the same across.
    const QImage image = Drawn(gradient);
    EXPECT_LT(Grey(image, 50, 99), 5);
    EXPECT_GT(Grey(image, 50, 0), 250);
    EXPECT_NEAR(Grey(image, 50, 50), 128, 4);
    EXPECT_EQ(image.pixel(3, 30), image.pixel(96, 30));
}

TEST(BWGradientTest, DrawingAnglesAndTheirDirections)
{
    const struct {
        // The drawing angle is this value / 12700 + 90, brought into the range from 0 up to but
        // not including 360. For -5080000 that is -400 + 90 = -310, and one full turn more gives
        // 50.
        int32_t linearAngle;
        float drawingAngle;
        QPoint darkest;  // where black, the first stop, is drawn
        QPoint lightest;
    } cases[] = {
        {-90 * 12700, 0.0f, QPoint(0, 50), QPoint(99, 50)},
        {0, 90.0f, QPoint(50, 0), QPoint(50, 99)},
        {90 * 12700, 180.0f, QPoint(99, 50), QPoint(0, 50)},
        {-5080000, 50.0f, QPoint(0, 0), QPoint(99, 99)},        // -400 degrees
        {270 * 12700, 0.0f, QPoint(0, 50), QPoint(99, 50)},      // 360 becomes 0
    };
    for (const auto &c : cases) {
        BWGradient gradient;
        gradient.setLinearAngle(c.linearAngle);
        // In the image, 0 draws from left to right, 90 from top to bottom and 180 from right to
        // left, so the angle turns clockwise as seen on screen.
        EXPECT_FLOAT_EQ(gradient.linearDrawingAngle(), c.drawingAngle) << c.linearAngle;
        const QImage image = Drawn(gradient);
        EXPECT_LT(Grey(image, c.darkest.x(), c.darkest.y()), 20) << c.linearAngle;
        EXPECT_GT(Grey(image, c.lightest.x(), c.lightest.y()), 235) << c.linearAngle;
    }
}

TEST(BWGradientTest, StopsAreInsertedRemovedAndChecked)
{
    LogCapture log;
    BWGradient gradient;
    // With two stops only index 1 is free for a new one: a stop is inserted between two others,
    // never before the first or behind the last.
    gradient.insertStopAtIndex(0);
    gradient.insertStopAtIndex(2);
    EXPECT_EQ(log.assertions(), QStringList(2, QStringLiteral("Bad color stop index")));
    gradient.removeStopAtIndex(1);
    EXPECT_TRUE(log.hasAssertion(QStringLiteral("Too few color stops")));
    EXPECT_EQ(gradient.stopCount(), 2u);

    gradient.insertStopAtIndex(1);
    ASSERT_EQ(gradient.stopCount(), 3u);
    // The new stop lies halfway between its neighbours, (0 + 12700) / 2 = 6350. Its colour is
    // plain black, not the mix of black and white at that point.
    EXPECT_EQ(gradient.positionOfStopIndex(1), 6350);
    EXPECT_EQ(gradient.kolorAtStopIndex(1), kBlack);

    // The three assertions from above are cleared so that the seven calls that follow, five
    // changes and two reads, can be counted exactly.
    log.clear();
    gradient.removeStopAtIndex(0);
    gradient.removeStopAtIndex(2);
    // The first and last stops can be neither moved nor removed, which keeps the ends at 0 and
    // 12700. Reading past the end gives kNoKolor or 0.
    gradient.setPosition(5, 0);
    gradient.setPosition(5, 2);
    gradient.setKolor(kRed, 3);
    EXPECT_EQ(gradient.kolorAtStopIndex(3), kNoKolor);
    EXPECT_EQ(gradient.positionOfStopIndex(3), 0);
    EXPECT_EQ(log.assertions(), QStringList(7, QStringLiteral("Bad color stop index")));
    EXPECT_EQ(gradient.stopCount(), 3u);
    EXPECT_EQ(gradient.positionOfStopIndex(0), 0);
    EXPECT_EQ(gradient.positionOfStopIndex(2), 12700);

    gradient.setPosition(9000, 1);
    // The neighbours are now at 0 and 9000, so the new stop gets 4500 and the old one moves to
    // index 2, where the next call removes it.
    gradient.insertStopAtIndex(1);
    EXPECT_EQ(gradient.positionOfStopIndex(1), 4500);
    gradient.removeStopAtIndex(2);
    EXPECT_EQ(gradient.stopCount(), 3u);
    EXPECT_EQ(gradient.positionOfStopIndex(1), 4500);
}

TEST(BWGradientTest, FlippingReversesTheColoursNotThePositions)
{
    BWGradient gradient;
    gradient.insertStopAtIndex(1);
    gradient.setKolor(kRed, 1);
    gradient.flipColors();
    EXPECT_EQ(gradient.kolorAtStopIndex(0), kWhite);
    EXPECT_EQ(gradient.kolorAtStopIndex(1), kRed);
    EXPECT_EQ(gradient.kolorAtStopIndex(2), kBlack);
    EXPECT_EQ(gradient.positionOfStopIndex(1), 6350);
    gradient.insertStopAtIndex(1);  // four stops: both pairs exchange
    // The colours are now white, black, red, black, and flipping gives black, red, black, white.
    // The inserted stop keeps its position, (0 + 6350) / 2 = 3175, under its new colour.
    gradient.setKolor(kBlack, 1);
    gradient.flipColors();
    EXPECT_EQ(gradient.kolorAtStopIndex(0), kBlack);
    EXPECT_EQ(gradient.kolorAtStopIndex(1), kRed);
    EXPECT_EQ(gradient.kolorAtStopIndex(2), kBlack);
    EXPECT_EQ(gradient.kolorAtStopIndex(3), kWhite);
    EXPECT_EQ(gradient.positionOfStopIndex(1), 3175);
}

TEST(BWGradientTest, EqualityHashAndCopies)
{
    BWGradient linear;
    BWGradient other;
    EXPECT_TRUE(linear == other);
    EXPECT_EQ(linear.hash(), other.hash());
    other.setLinearAngle(0);
    EXPECT_FALSE(linear == other);

    // Radial gradients ignore the angle, linear ones the centre.
    linear.setRadial(true);
    // The angles still differ, 2286000 against 0, but both gradients are radial now. The hash must
    // leave out the same fields as the comparison, or equal gradients would hash differently.
    other.setRadial(true);
    EXPECT_TRUE(linear == other);
    EXPECT_EQ(linear.hash(), other.hash());
    other.setRadialCenter({100, -200});
    EXPECT_FALSE(linear == other);
    EXPECT_NE(linear.hash(), other.hash());

    // The hash of a new gradient: (2 | 2286000), then each stop folded in.
    const BWGradient fresh;
    // 2286000 is a multiple of 4, so the OR gives 2286002. Each stop is then folded in as position
    // ^ (colour ^ h), and a change to this formula fails here.
    uint64_t h = 2 | 2286000;
    h = 0 ^ (0x64000000u ^ h);
    h = 12700 ^ (0x64FFFFFFu ^ h);
    EXPECT_EQ(fresh.hash(), h);

    // A copy of a radial gradient keeps a new gradient's angle.
    BWGradient radial;
    // The angle of 77 is lost in the copy, yet the two compare equal, because the angle does not
    // count for radial gradients.
    radial.setLinearAngle(77);
    radial.setRadial(true);
    radial.setRadialCenter({5, 6});
    radial.insertStopAtIndex(1);
    const BWGradient copy(radial);
    EXPECT_TRUE(copy == radial);
    EXPECT_EQ(copy.linearAngle(), 2286000);
    EXPECT_EQ(copy.radialCenter(), (GradientCenter{5, 6}));
    EXPECT_EQ(copy.stopCount(), 3u);
    // The copy has its own stops, so recolouring the source must not reach it.
    radial.setKolor(kRed, 1);
    EXPECT_FALSE(copy == radial);
}

TEST(BWGradientTest, RadialGradientsAroundTheirCentre)
{
    BWGradient gradient;
    gradient.setRadial(true);
    // The centre is given from the middle of the shape: x -12700 is the left edge and y 12700 the
    // bottom one, so y grows downwards.
    gradient.setRadialCenter({-12700, 12700});  // the bottom left corner
    QImage image = Drawn(gradient);
    EXPECT_LT(Grey(image, 0, 99), 10);
    EXPECT_GT(Grey(image, 99, 0), 245);
    EXPECT_LT(Grey(image, 20, 80), Grey(image, 80, 20));

    // With a radius only the circle is painted; shadowed, the rest is white.
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        QPainterPath path;
        path.addRect(0, 0, 100, 100);
        gradient.drawInBezier(painter, path, true, QPointF(50, 50), 20);
    }
    EXPECT_LT(Grey(image, 50, 50), 10);
    // The point lies 18 from the centre with a radius of 20, which is 90 percent of the way to
    // white, a grey of about 230.
    EXPECT_GT(Grey(image, 50, 68), 200);
    EXPECT_EQ(image.pixel(5, 5), qRgb(255, 255, 255));
    EXPECT_EQ(qAlpha(Drawn(BWGradient()).pixel(5, 5)), 255);
}

} // namespace BWGradientTests
