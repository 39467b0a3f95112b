/*
 * Builds drawing notes in memory, paints them on white pictures and measures the pixels, or asks
 * for the outline path and examines that. Helpers make a note whose native size, turned rectangle
 * and frame agree, so that one unit is one pixel and expected positions can be worked out by hand.
 * Tests then change single properties such as colour, dash, arrow, shadow or rotation. Rotation
 * takes two steps: the angle is set on the note, then applied, which updates the turned rectangle
 * and returns the new frame. The last test compares whole sheets with stored pictures.
 */
#include "Core/drawingRenderer.h"

#include "BWImage.h"
#include "ImageCompare.h"
#include "LogCapture.h"
#include "Model/NBDrawingNote.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace drawingRendererTests {

// The fourth part is opacity in hundredths: 100 paints the plain colour, and the 50 used further
// down is half clear.
constexpr Kolor kRed{255, 0, 0, 100};
constexpr Kolor kBlue{0, 0, 255, 100};
constexpr Kolor kGrey{128, 128, 128, 100};
constexpr QRgb kWhite = 0xFFFFFFFF;

// Native size, turned rectangle and frame all start out equal, which means no rotation and a scale
// of 1. Tests that need another state change it afterwards, and setting an arrow alters the
// geometry again.
std::unique_ptr<NBDrawingNote> Drawing(int32_t type, const QList<QPointF> &points, const QSizeF &nativeSize)
{
    auto note = std::make_unique<NBDrawingNote>(QStringLiteral("0D0D0D0D-0000-0000-0000-000000000001"));
    note->setDrawingType(type);
    for (int index = 0; index < points.size(); ++index)
        note->setPoint(points[index], uint64_t(index));
    note->setNativeSize(nativeSize);
    note->setRotatedRect(QRectF(QPointF(0, 0), nativeSize));
    note->setFrame(QRectF(QPointF(0, 0), nativeSize));
    return note;
}

std::unique_ptr<NBDrawingNote> Line(const QList<QPointF> &points, const QSizeF &nativeSize = QSizeF(100, 100))
{
    return Drawing(kDrawingLine, points, nativeSize);
}

// The note painted on white at its native size, pixel edges sharp unless
// asked otherwise.
QImage Painted(const NBDrawingNote &note, bool antialiased = false)
{
    QImage image(note.nativeSize().toSize(), QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so it has to be filled before anything is painted or
    // counted.
    image.fill(kWhite);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, antialiased);
    RenderDrawing(painter, note, QRectF(QPointF(0, 0), note.nativeSize()));
    painter.end();
    return image;
}

// The lengths of the alternating runs of the colour and of anything else
// along a row, from the first pixel of the colour.
QList<int> RunsAlongRow(const QImage &image, int y, QRgb color)
{
    // The last run is left out, because the edge of the picture may have cut it short: red, red,
    // white, red gives 2 and 1. A row without the colour gives an empty list. Even places hold
    // runs of the colour, odd ones the gaps.
    QList<int> runs;
    bool inColor = true;
    int length = 0;
    int x = 0;
    while (x < image.width() && image.pixel(x, y) != color)
        ++x;
    for (; x < image.width(); ++x) {
        if ((image.pixel(x, y) == color) != inColor) {
            runs.append(length);
            inColor = !inColor;
            length = 0;
        }
        ++length;
    }
    return runs;
}

int CountOf(const QImage &image, QRgb color)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == color;
    return count;
}

TEST(drawingRenderer, ScribbleClosesOnlyWithFiveFilledPointsEndingNearTheStart)
{
    // The last point lies sqrt(2^2 + 2^2) = 2.8 from the first, near enough to close the shape,
    // while the case with a distance of 4 stays open. A hit test closes the outline even without a
    // fill.
    const QList<QPointF> five{{10, 10}, {60, 10}, {60, 60}, {10, 60}, {12, 12}};
    struct Case
    {
        const char *name;
        QList<QPointF> points;
        Kolor fill;
        bool hitTest;
        bool closed;
    } cases[] = {
        {"five points, ends 2.8 apart, filled", five, kBlue, false, true},
        {"four points, filled", {{10, 10}, {60, 10}, {60, 60}, {12, 12}}, kBlue, false, false},
        {"ends 4 apart", {{10, 10}, {60, 10}, {60, 60}, {10, 60}, {10, 14}}, kBlue, false, false},
        {"no fill", five, kNoKolor, false, false},
        {"no fill, hit test", five, kNoKolor, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto note = Line(c.points);
        note->setFillKolor(c.fill);
        // Starts as the opposite of what is expected, so a call that leaves the flag alone fails
        // the check.
        bool closed = !c.closed;
        ASSERT_TRUE(GetDrawingBezier(*note, c.hitTest, &closed, nullptr, QRectF(0, 0, 100, 100)));
        EXPECT_EQ(closed, c.closed);
    }
    // The closed scribble without a line colour shows its fill alone; the
    // open one gets its black line and no fill.
    auto filled = Line(five);
    filled->setFillKolor(kBlue);
    const QImage closedPicture = Painted(*filled);
    // (50, 25) lies inside the outline and away from its lines, so it shows the fill or its
    // absence. (35, 10), used for the open scribble, lies on the top edge.
    EXPECT_EQ(closedPicture.pixel(50, 25), qRgb(0, 0, 255));
    EXPECT_EQ(CountOf(closedPicture, qRgb(0, 0, 0)), 0);
    auto open = Line({{10, 10}, {60, 10}, {60, 60}, {12, 12}});
    open->setFillKolor(kBlue);
    const QImage openPicture = Painted(*open);
    EXPECT_EQ(openPicture.pixel(50, 25), kWhite);
    EXPECT_EQ(openPicture.pixel(35, 10), qRgb(0, 0, 0));
}

TEST(drawingRenderer, StrokeColourFollowsTypeColourAndArrows)
{
    // A line without a colour falls back to black, but a shape without one gets no outline. An
    // arrow makes a half-clear line opaque.
    struct Case
    {
        const char *name;
        int32_t type;
        Kolor line;
        bool arrow;
        QRgb expected;  // at the middle of the top edge
    } cases[] = {
        {"line without colour or arrows", kDrawingLine, kNoKolor, false, qRgb(0, 0, 0)},
        {"line in red", kDrawingLine, kRed, false, qRgb(255, 0, 0)},
        {"half-clear red line with an arrow is opaque", kDrawingLine, Kolor(255, 0, 0, 50), true, qRgb(255, 0, 0)},
        {"rectangle without colour", kDrawingRectangle, kNoKolor, false, kWhite},
        {"rectangle in red", kDrawingRectangle, kRed, false, qRgb(255, 0, 0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto note = Drawing(c.type, {{10, 20}, {90, 20}, {90, 80}, {10, 80}}, QSizeF(100, 100));
        note->setLineKolor(c.line);
        note->setArrowOnEnd(c.arrow);
        EXPECT_EQ(Painted(*note).pixel(50, 20), c.expected);
    }
    // A shape with neither colour paints nothing, yet a click inside finds it.
    const auto bare = Drawing(kDrawingRectangle, {{10, 20}, {90, 20}, {90, 80}, {10, 80}}, QSizeF(100, 100));
    EXPECT_EQ(CountOf(Painted(*bare), kWhite), 100 * 100);
    const auto hitPath = GetDrawingBezier(*bare, true, nullptr, nullptr, QRectF(0, 0, 100, 100));
    ASSERT_TRUE(hitPath);
    EXPECT_TRUE(hitPath->contains(QPointF(50, 50)));
}

TEST(drawingRenderer, DashesScaleWithTheLineWidth)
{
    // Dash and gap are multiples of the line width. Style 1 has dashes of five widths and gaps of
    // two, so width 3 gives 15 and 6. Styles 2 and 3 begin with dashes of one width and gaps of
    // two.
    struct Case
    {
        int32_t style;
        double width;
        int dash;
        int gap;
    } cases[] = {
        {1, 2, 10, 4},
        {2, 2, 2, 4},
        {3, 2, 2, 4},
        {1, 1, 5, 2},
        {1, 3, 15, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << " width " << c.width);
        const auto note = Line({{0, 50}, {200, 50}}, QSizeF(200, 100));
        note->setLineKolor(kRed);
        note->setLineWidth(c.width);
        note->setLineStyle(c.style);
        const QList<int> runs = RunsAlongRow(Painted(*note), 50, qRgb(255, 0, 0));
        // Six complete runs, three dashes with their gaps, are needed before the loop may index
        // them.
        ASSERT_GE(runs.size(), 6);
        for (int index = 0; index < 6; ++index)
            EXPECT_EQ(runs[index], index % 2 ? c.gap : c.dash) << "run " << index;
    }
    const auto solid = Line({{0, 50}, {200, 50}}, QSizeF(200, 100));
    solid->setLineKolor(kRed);
    // Held half a width in from each side, the solid line covers 199 columns.
    EXPECT_EQ(ColumnsOfColor(Painted(*solid), 50, qRgb(255, 0, 0)).size(), 199);
}

TEST(drawingRenderer, ArrowHeadsGrowWithTheLine)
{
    // Half the head's width is 1.5 line widths but at least 3.5. Width 1 therefore gives 7 across
    // from the minimum, and width 4 gives 2 * 6 = 12.
    struct Case
    {
        double width;
        int across;
        int beyondLineEnd;  // the head's length less the part over the line
    } cases[] = {
        {1, 7, 8},
        {4, 12, 13},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << c.width);
        // A horizontal line, its end arrow pointing right (the arrow moves
        // the points 24 in): the head's rows give its width, its columns its
        // length.
        const auto note = Line({{20, 50}, {100, 50}}, QSizeF(200, 100));
        note->setLineKolor(kRed);
        note->setLineWidth(c.width);
        note->setArrowOnEnd(true);
        // Read back from the note, because the point is no longer where it was set once the arrow
        // is on.
        const QPointF tip = note->pointAtIndex(1);
        const QImage picture = Painted(*note);
        const QList<int> headColumns = ColumnsOfColor(picture, int(tip.y()), qRgb(255, 0, 0));
        // last() must not be called on an empty list, so a missing head ends the test here.
        ASSERT_FALSE(headColumns.isEmpty());
        const int apex = headColumns.last();
        // The head starts its full width less one line width behind the tip: 7 - 1 = 6 for width 1
        // and 12 - 4 = 8 for width 4. With the apex width + 1 beyond the tip, the lengths are 6 +
        // 2 = 8 and 8 + 5 = 13. The checks allow one pixel for rounding.
        const int base = int(tip.x()) - int(2 * std::max(1.5 * c.width, 3.5) - c.width);
        EXPECT_NEAR(RowsOfColor(picture, base, qRgb(255, 0, 0)).size(), c.across, 1);
        EXPECT_NEAR(apex + 1 - base, c.beyondLineEnd, 1);
        EXPECT_NEAR(apex + 1 - tip.x(), c.width + 1, 1) << "the apex lies width + 1 beyond the tip";
    }
}

TEST(drawingRenderer, ShadowFallsTowardsItsAngleFromNorth)
{
    // Angles run clockwise from the top. Picture rows count downwards, so a shadow to the north
    // has a negative y.
    struct Case
    {
        uint64_t angle;
        QPoint offset;
    } cases[] = {
        {0, {0, -6}},
        {90, {6, 0}},
        {180, {0, 6}},
        {270, {-6, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "angle " << c.angle);
        const auto note = Drawing(kDrawingRectangle, {{30, 30}, {70, 30}, {70, 70}, {30, 70}}, QSizeF(100, 100));
        note->setFillKolor(kBlue);
        note->setShadowKolor(kGrey);
        note->setShadowOffset(6);
        note->setShadowAngle(c.angle);
        const QImage picture = Painted(*note);
        // The shape's far corner on the shadow's side shows the shadow just
        // beyond it, and nothing on the other side.
        const QPoint centre(50, 50);
        // The shape reaches 20 from the centre and its shadow 26 on one side, so a sample at 23
        // hits the shadow alone. Dividing by 6 leaves just the direction: angle 90 samples (73,
        // 50) for the shadow and (27, 50) for white.
        const QPoint edge = centre + QPoint(c.offset.x() / 6 * 23, c.offset.y() / 6 * 23);
        const QPoint opposite = centre - QPoint(c.offset.x() / 6 * 23, c.offset.y() / 6 * 23);
        EXPECT_EQ(picture.pixel(edge), qRgb(128, 128, 128));
        EXPECT_EQ(picture.pixel(opposite), kWhite);
        // The shadow also covers the centre, so blue here means that the shape is painted over it.
        EXPECT_EQ(picture.pixel(centre), qRgb(0, 0, 255));
    }
}

TEST(drawingRenderer, RoundRectangleCornersAreAFifthOfTheShorterSideWithinOneAndTwelve)
{
    // The shorter side divided by five gives 8 and 2 in the first two cases. 200 / 5 = 40 is cut
    // to 12, and 3 / 5 = 0.6 is raised to 1.
    struct Case
    {
        QSizeF size;
        double radius;
    } cases[] = {
        {{100, 40}, 8},
        {{10, 10}, 2},
        {{200, 200}, 12},
        {{4, 3}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << " x " << c.size.height());
        const QSizeF native = c.size + QSizeF(20, 20);
        const QPointF a(10, 10);
        const QPointF b = a + QPointF(c.size.width(), c.size.height());
        const auto note = Drawing(kDrawingRoundRect, {a, {b.x(), a.y()}, b, {a.x(), b.y()}}, native);
        const auto path = GetDrawingBezier(*note, false, nullptr, nullptr, QRectF(QPointF(0, 0), native));
        ASSERT_TRUE(path);
        QPainterPath expected;
        expected.addRoundedRect(QRectF(a, b), c.radius, c.radius);
        // Comparing paths includes the fill rule, and a new QPainterPath starts with the odd-even
        // one, so equal corners alone would not be enough.
        expected.setFillRule(Qt::WindingFill);
        EXPECT_EQ(*path, expected);
    }
}

// A drawing read from a file may carry sizes with a zero side or numbers
// that are not numbers: it draws nothing and its frame stays.
TEST(drawingRenderer, UnusableStoredSizesDrawNothingAndKeepTheFrame)
{
    const QList<QPointF> square{{10, 10}, {40, 10}, {40, 40}, {10, 40}};
    struct Case
    {
        const char *name;
        std::function<void(NBDrawingNote &)> spoil;
    } cases[] = {
        {"native width 0", [](NBDrawingNote &n) { n.setNativeSize(QSizeF(0, 50)); }},
        {"native height 0", [](NBDrawingNote &n) { n.setNativeSize(QSizeF(50, 0)); }},
        {"rotated, turned rectangle without area", [](NBDrawingNote &n) {
             // Rotation is stored as degrees times 12700, so this is 30 degrees.
             n.setRotation(30 * 12700);
             n.setRotatedRect(QRectF(0, 0, 0, 0));
         }},
        {"rotated, native width 0", [](NBDrawingNote &n) {
             n.setRotation(30 * 12700);
             n.setNativeSize(QSizeF(0, 50));
         }},
        {"a point not a number", [](NBDrawingNote &n) { n.setPoint(QPointF(std::nan(""), 3), 1); }},
        {"width not a number", [](NBDrawingNote &n) { n.setLineWidth(std::nan("")); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (int32_t type : {kDrawingRectangle, kDrawingOval, kDrawingLine}) {
            auto note = Drawing(type, square, QSizeF(50, 50));
            note->setLineKolor(kRed);
            note->setFillKolor(kBlue);
            // Spoiling comes last, so that no later setter can replace the bad value with a usable
            // one.
            c.spoil(*note);
            // A hit test gives a path even for a shape without colours, so a missing path here is
            // due to the sizes or numbers alone.
            EXPECT_FALSE(GetDrawingBezier(*note, true, nullptr, nullptr, QRectF(0, 0, 50, 50)));
            QImage picture(50, 50, QImage::Format_RGB32);
            picture.fill(kWhite);
            QPainter painter(&picture);
            RenderDrawing(painter, *note, QRectF(0, 0, 50, 50));
            painter.end();
            EXPECT_EQ(CountOf(picture, kWhite), 50 * 50);
        }
    }
    // Turning a drawing whose stored turned rectangle has no area keeps the
    // frame and mends the rectangle, so that the next turn scales again.
    auto note = Drawing(kDrawingRectangle, square, QSizeF(50, 50));
    // A width of 0 can't serve as the old extent by which a frame is scaled, since the ratio to
    // the new extent would not be finite.
    note->setRotatedRect(QRectF(0, 0, 0, 50));
    note->setRotation(90 * 12700);
    const QRectF frame(5, 5, 50, 50);
    const QRectF kept = ApplyRotation(*note, frame);
    EXPECT_EQ(kept, frame);
    EXPECT_TRUE(std::isfinite(note->rotatedRect().width()) && note->rotatedRect().width() >= 1);
}

TEST(drawingRenderer, UnknownTypeIsAssertedAndNotDrawn)
{
    // The capture has to exist before the call, or the assertion would be logged unseen.
    LogCapture log;
    const auto note = Drawing(7, {{0, 0}, {10, 10}}, QSizeF(20, 20));
    EXPECT_FALSE(GetDrawingBezier(*note, false, nullptr, nullptr, QRectF(0, 0, 20, 20)));
    EXPECT_TRUE(log.hasAssertion(QStringLiteral("Unknown drawing type")));
}

TEST(drawingRenderer, RotationTurnsTheExtentAndScalesTheFrame)
{
    // A 100 x 40 rectangle turned a quarter: its extent is 40 x 100 about the
    // same centre (widened to whole points outward after single-precision
    // turning), and a frame at twice the native size follows.
    auto note = Drawing(kDrawingRectangle, {{0, 0}, {100, 0}, {100, 40}, {0, 40}}, QSizeF(100, 40));
    note->setRotation(90 * 12700);
    const QRectF frame = ApplyRotation(*note, QRectF(7, 9, 200, 80));
    const QRectF turned = note->rotatedRect();
    // About its centre (50, 20) the turned rectangle runs from 30 to 70 across and from -30 to 70
    // down. The hundredth taken off each side allows for single precision, and the upper limits of
    // 42 and 102 allow one point of widening per side.
    EXPECT_TRUE(turned.contains(QRectF(30.01, -29.99, 39.98, 99.98))) << turned.x() << " " << turned.y();
    EXPECT_LE(turned.width(), 42);
    EXPECT_LE(turned.height(), 102);
    // The frame keeps its corner and scales by new extent over old. With an extent of exactly 40 x
    // 100, 200 x 80 becomes 200 * 40 / 100 = 80 wide and 80 * 100 / 40 = 200 high.
    EXPECT_EQ(frame, QRectF(7, 9, 200 * turned.width() / 100, 80 * turned.height() / 40));
    // Arrows get room on every side; back at 0 the extent is the native size.
    auto line = Line({{0, 0}, {100, 0}}, QSizeF(100, 1));
    line->setArrowOnEnd(true);
    line->setRotation(90 * 12700);
    ApplyRotation(*line, line->frame());
    // The room is 24 on each side, hence 48 in both directions. The line's length of 100 and
    // thickness of 1 have changed places through the quarter turn.
    EXPECT_NEAR(line->rotatedRect().width(), 1 + 48, 1);
    EXPECT_NEAR(line->rotatedRect().height(), 100 + 48, 1);
    note->setRotation(0);
    ApplyRotation(*note, frame);
    EXPECT_EQ(note->rotatedRect(), QRectF(0, 0, 100, 40));
}

TEST(drawingRenderer, PictureGrowsByTheShadowOffset)
{
    auto note = Drawing(kDrawingOval, {{0, 0}, {60, 0}, {60, 40}, {0, 40}}, QSizeF(60, 40));
    note->setFillKolor(kBlue);
    std::unique_ptr<BWImage> plain = ImageOfDrawing(*note);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->size(), QSizeF(60, 40));
    EXPECT_EQ(plain->bitmap().pixelColor(30, 20), QColor(0, 0, 255));
    EXPECT_EQ(plain->bitmap().pixelColor(1, 1).alpha(), 0) << "outside the oval stays clear";
    note->setShadowKolor(kGrey);
    note->setShadowOffset(3);
    std::unique_ptr<BWImage> shadowed = ImageOfDrawing(*note);
    ASSERT_TRUE(shadowed);
    // The picture grows by the offset on all four sides, whatever the shadow's angle: 60 + 2 * 3 =
    // 66 and 40 + 2 * 3 = 46. The shape moves in by 3, so its centre goes from (30, 20) to (33,
    // 23).
    EXPECT_EQ(shadowed->size(), QSizeF(66, 46));
    EXPECT_EQ(shadowed->bitmap().pixelColor(33, 23), QColor(0, 0, 255));
}

// Every type with arrows, dashes and shadows, turned 0, 30 and 90 degrees,
// against pictures a person has looked at.
TEST(drawingRenderer, SevenTypesAtThreeAnglesLookAsTheirReferences)
{
    // As the drawing tools make them, the shapes span their native size.
    const QList<QPointF> box{{0, 0}, {80, 0}, {80, 60}, {0, 60}};
    struct Shape
    {
        int32_t type;
        QList<QPointF> points;
    } shapes[] = {
        {kDrawingDiamond, {{40, 0}, {80, 30}, {40, 60}, {0, 30}}},
        {kDrawingOval, box},
        {kDrawingLine, {{0, 0}, {0, 60}, {80, 60}}},  // a curved corner line
        {kDrawingRectangle, box},
        {kDrawingRhomboid, {{20, 0}, {80, 0}, {60, 60}, {0, 60}}},
        {kDrawingRoundRect, box},
        {kDrawingTriangle, {{40, 0}, {80, 60}, {0, 60}}},
    };
    for (int degrees : {0, 30, 90}) {
        SCOPED_TRACE(testing::Message() << degrees << " degrees");
        constexpr int kCell = 190;
        // One row of seven square cells, one for each type. There is one sheet per angle, so a
        // difference shows which angle it belongs to.
        QImage sheet(kCell * 7, kCell, QImage::Format_RGB32);
        sheet.fill(kWhite);
        QPainter painter(&sheet);
        painter.setRenderHint(QPainter::Antialiasing);
        for (int index = 0; index < 7; ++index) {
            const Shape &shape = shapes[index];
            auto note = Drawing(shape.type, shape.points, QSizeF(80, 60));
            note->setLineKolor(Kolor(20, 60, 160, 100));
            // Width and style depend on the place in the list: widths alternate between 3 and 2,
            // and styles go 0, 1, 2 and start again. Reordering the shapes would therefore change
            // the pictures, not just their places.
            note->setLineWidth(index % 2 ? 2 : 3);
            note->setLineStyle(index % 3);
            if (shape.type != kDrawingLine)
                note->setFillKolor(Kolor(250, 200, 60, 100));
            note->setCurved(true);
            note->setArrowOnStart(shape.type == kDrawingLine);
            note->setArrowOnEnd(shape.type == kDrawingLine);
            note->setRotatedRect(QRectF(QPointF(0, 0), note->nativeSize()));  // the arrows grew it
            note->setShadowKolor(Kolor(0, 0, 0, 40));
            note->setShadowOffset(4);
            note->setShadowBlur(3);
            note->setShadowAngle(135);
            note->setRotation(degrees * 12700);
            // The rectangle had to be reset before this call, because the frame is scaled from it.
            // The returned frame isn't stored by the call's result alone, so it is set on the note
            // before painting.
            const QRectF frame = ApplyRotation(*note, note->frame());
            note->setFrame(frame);
            RenderDrawing(painter, *note, QRectF(QPointF(index * kCell + 5, 5), frame.size()));
        }
        // Painting must be finished before the sheet is compared.
        painter.end();
        const QString name = QStringLiteral("drawings-%1.png").arg(degrees);
        // The stored picture and the one from this run share a file name but lie in different
        // folders, so the two can be laid side by side.
        ExpectLikeReference(sheet, QStringLiteral(QUILO_FIXTURES_DIR "/draw/") + name,
                            QStringLiteral(QUILO_TEST_OUTPUT_DIR "/") + name);
    }
}

}  // namespace drawingRendererTests
