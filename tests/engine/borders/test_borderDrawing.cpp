/*
 * Checks the border renderer by the widths it reports, the pixels it paints and the outlines it
 * builds for double lines. Stroke makes a spec, Paint runs a drawing callback on a white image,
 * and the test then probes single pixels or reduces the image to a number with CountNonWhite or
 * DarkRuns. Exact coordinates can be asserted because antialiasing is off. The test of the double
 * forms paints nothing and measures the returned path and background against the edges.
 */
#include "borders/borderDrawing.h"
#include "borders/borderRenderer.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <functional>

namespace BorderDrawingTests {

namespace {

constexpr Kolor kBlack{0x64000000u};
// Red sits in the low byte: a background painted with this value is expected to read back as
// Qt::red.
constexpr Kolor kRed{0x640000FFu};

BorderSpec Stroke(int32_t type, float lineWidth = 1.0f, Kolor line = kBlack, Kolor back = kNoKolor)
{
    // The empty braces give the fields not assigned below a defined value, so a test sets just the
    // ones it varies, such as offset or thickness.
    BorderSpec stroke{};
    stroke.borderType = type;
    stroke.lineWidth = lineWidth;
    stroke.lineKolor = line;
    stroke.innerKolor = kNoKolor;
    stroke.backKolor = back;
    return stroke;
}

QImage Paint(int width, int height, const std::function<void(QPainter &)> &draw)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Without smoothing a pixel takes the full line colour or stays white, which the exact colour
    // comparisons depend on.
    painter.setRenderHint(QPainter::Antialiasing, false);
    draw(painter);
    return image;
}

int CountNonWhite(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += QColor(image.pixel(x, y)) != QColor(Qt::white);
    }
    return count;
}

// Runs of dark pixels along a row.
int DarkRuns(const QImage &image, int y)
{
    int runs = 0;
    bool inside = false;
    for (int x = 0; x < image.width(); ++x) {
        const bool dark = qGray(image.pixel(x, y)) < 128;
        // A run is counted at its first dark pixel, where the one before was light or the row
        // begins. Light, dark, dark, light, dark gives 2.
        runs += dark && !inside;
        inside = dark;
    }
    return runs;
}

}  // namespace

TEST(BorderDrawingTest, WidthByType)
{
    struct Case
    {
        int32_t type;
        float lineWidth;
        Kolor line;
        double expected;
    };
    // With offset 2 and thickness 4 throughout, what exceeds 2 is the type's own share: three line
    // widths for a double line (two lines and the gap), line plus thickness for scallops,
    // thickness alone for a gradient. Without a line colour the 2-point line adds nothing.
    const Case cases[] = {
        {kBorderSpecSingle, 0.2f, kBlack, 3.0},  // offset 2, a line counts as 1 point
        {kBorderSpecSingle, 2.0f, kNoKolor, 2.0},
        {kBorderSpecDouble, 1.0f, kBlack, 5.0},
        {kBorderSpecScalloped, 1.0f, kBlack, 2.0 + 1.0 + 4.0},
        {kBorderSpecGradient, 1.0f, kBlack, 2.0 + 4.0},
        {kBorderSpecNoneGiven, 1.0f, kBlack, 2.0},
    };
    for (const Case &c : cases) {
        BorderSpec stroke = Stroke(c.type, c.lineWidth, c.line);
        stroke.offset = 2.0f;
        stroke.thickness = 4.0f;
        EXPECT_DOUBLE_EQ(BorderWidth(stroke), c.expected) << "type " << c.type;
    }
}

TEST(BorderDrawingTest, TypesZeroAndOnePaintNoLine)
{
    const QImage nothing = Paint(60, 60, [](QPainter &p) {
        DrawBorderCore(&p, Stroke(kBorderSpecNoneGiven, 1, kBlack, kRed), 15, 15, QRectF(10, 10, 30, 30));
    });
    EXPECT_EQ(CountNonWhite(nothing), 0);
    // The same red background that the first type ignored is now filled. A count of exactly 900
    // pixels shows that it stops at the rectangle and that no black line is added around it.
    const QImage background = Paint(60, 60, [](QPainter &p) {
        DrawBorderCore(&p, Stroke(kBorderSpecNone, 1, kBlack, kRed), 15, 15, QRectF(10, 10, 30, 30));
    });
    EXPECT_EQ(CountNonWhite(background), 30 * 30);
    EXPECT_EQ(QColor(background.pixel(10, 10)), QColor(Qt::red));
}

TEST(BorderDrawingTest, FourSidesAreOneRectangleHalfALineOutside)
{
    // A 2-point line around 10..40: pixels 8 and 9 on every side, corners closed.
    const QImage image = Paint(60, 60, [](QPainter &p) {
        DrawBorderCore(&p, Stroke(kBorderSpecSingle, 2.0f), 15, 0, QRectF(10, 10, 30, 30));
    });
    for (const QPoint at : {QPoint(8, 20), QPoint(9, 20), QPoint(40, 20), QPoint(41, 20), QPoint(20, 8),
                            QPoint(20, 41), QPoint(8, 8), QPoint(41, 41)})
        EXPECT_EQ(QColor(image.pixel(at)), QColor(Qt::black)) << at.x() << "," << at.y();
    // The white neighbours on both sides of the line fix its width at two pixels and keep it out
    // of the rectangle, whose own pixels run from 10 to 39.
    for (const QPoint at : {QPoint(7, 20), QPoint(10, 20), QPoint(39, 20), QPoint(42, 20), QPoint(20, 10)})
        EXPECT_EQ(QColor(image.pixel(at)), QColor(Qt::white)) << at.x() << "," << at.y();
}

TEST(BorderDrawingTest, SidesAndOffsets)
{
    struct Case
    {
        uint32_t sides;
        uint32_t offsetSides;
        QPoint dark;
        QPoint light;
    };
    const Case cases[] = {
        {kBorderSideTop, 0, QPoint(20, 9), QPoint(9, 20)},
        {kBorderSideLeft, 0, QPoint(9, 20), QPoint(20, 9)},
        {kBorderSideLeft, kBorderSideLeft, QPoint(5, 20), QPoint(9, 20)},  // offset 4
        {kBorderSideBottom | kBorderSideRight, 0, QPoint(40, 20), QPoint(9, 20)},
    };
    for (const Case &c : cases) {
        BorderSpec stroke = Stroke(kBorderSpecSingle);
        // The offset is set in all the cases but moves just the sides named in offsetSides. The
        // left line normally covers pixel 9; moved out by 4 it covers pixel 5, and pixel 9 turns
        // white.
        stroke.offset = 4.0f;
        const QImage image = Paint(60, 60, [&](QPainter &p) { DrawBorderCore(&p, stroke, c.sides, c.offsetSides, QRectF(10, 10, 30, 30)); });
        EXPECT_EQ(QColor(image.pixel(c.dark)), QColor(Qt::black)) << "sides " << c.sides;
        EXPECT_EQ(QColor(image.pixel(c.light)), QColor(Qt::white)) << "sides " << c.sides;
    }
}

TEST(BorderDrawingTest, ScallopsAndSerrationsCountByThickness)
{
    struct Case
    {
        int32_t type;
        float side;
        float thickness;
        int expected;
    };
    // A 300-point side with thickness 40: 7 scallops of 42.86 points.
    const Case cases[] = {
        {kBorderSpecScalloped, 300, 40, 7},
        {kBorderSpecScalloped, 100, 60, 1},  // one when fewer than two fit
        {kBorderSpecSerrated, 300, 40, 7},
    };
    for (const Case &c : cases) {
        BorderSpec stroke = Stroke(c.type, 1.0f);
        stroke.thickness = c.thickness;
        // The 10-pixel margins left and right and the 150 rows above the side leave room for the
        // largest shape, the single scallop on a side of 100, which reaches 50 points up.
        const QImage image = Paint(static_cast<int>(c.side) + 20, 200, [&](QPainter &p) {
            DrawBorderCore(&p, stroke, kBorderSideTop, 0, QRectF(10, 150, c.side, 20));
        });
        // Halfway out, each scallop or tooth crosses the row twice.
        const double reach = c.type == kBorderSpecScalloped ? c.side / c.expected / 2 : c.thickness;
        // A scallop reaches out half its own width, a tooth the full thickness. For 300 points and
        // 7 scallops that is 21.4, so row 139 is read and 14 dark runs are expected; for teeth it
        // is 40, so row 130 is read.
        EXPECT_EQ(DarkRuns(image, static_cast<int>(150 - reach / 2)), 2 * c.expected) << c.type << " " << c.side;
    }
}

TEST(BorderDrawingTest, EveryDoubleFormReachesOutOnItsOuterEdges)
{
    // The sides along which each form's outer line runs (forms 1 to 37).
    const char *const outer[] = {"L", "R", "T", "B", "LT", "TR", "LB", "RB", "LT", "LT", "LTR", "LT", "LTR",
                                 "LTB", "LTB", "LTRB", "TR", "LB", "LT", "LTR", "LTRB", "LTB", "TRB", "LTRB", "TB",
                                 "LTB", "LTR", "LRB", "LTRB", "LR", "LTR", "LTR", "LRB", "TRB", "LTRB", "LTRB", "LTB"};
    const QRectF edges(100, 100, 100, 50);
    const double w = 2.0;
    // The table above has 37 strings and is read at form - 1, so raising kDoubleBorderFormCount
    // beyond 38 needs a new string for each added form.
    for (uint32_t form = 1; form < kDoubleBorderFormCount; ++form) {
        QPainterPath path;
        QRectF background;
        DoubleBorderFormPath(form, edges, w, &path, &background);
        const QString sides = QString::fromLatin1(outer[form - 1]);
        // The bounding rectangle covers the path's geometry without any pen width, so the reach is
        // that of the outline itself.
        const QRectF bounds = path.boundingRect();
        const struct
        {
            QChar side;
            double reach;      // how far the lines go out
            double backReach;  // how far the background goes out
        } reaches[] = {
            {u'L', edges.left() - bounds.left(), edges.left() - background.left()},
            {u'T', edges.top() - bounds.top(), edges.top() - background.top()},
            {u'R', bounds.right() - edges.right(), background.right() - edges.right()},
            {u'B', bounds.bottom() - edges.bottom(), background.bottom() - edges.bottom()},
        };
        for (const auto &r : reaches) {
            if (sides.contains(r.side)) {
                // Inner line, gap and outer line take one width each, so the outer line has its
                // centre 2.5 widths out and its far edge 3 widths out. With w = 2 the reach must
                // lie between 5 and 6 points, while the background goes out the full 6.
                EXPECT_GE(r.reach, 2.5 * w) << "form " << form << " side " << r.side.toLatin1();
                EXPECT_LE(r.reach, 3.0 * w) << "form " << form << " side " << r.side.toLatin1();
                EXPECT_DOUBLE_EQ(r.backReach, 3.0 * w) << "form " << form << " side " << r.side.toLatin1();
            } else {
                // A side without an outer line has at most the inner one, whose centre is half a
                // width out, and the background must not grow there.
                EXPECT_LE(r.reach, 0.5 * w) << "form " << form << " side " << r.side.toLatin1();
                EXPECT_DOUBLE_EQ(r.backReach, 0.0) << "form " << form << " side " << r.side.toLatin1();
            }
        }
    }
    QPainterPath none;
    QRectF background;
    // 0 and 38 are the nearest numbers outside the valid forms. Neither may add to the path, and
    // for 0 the background comes back as the plain edges.
    DoubleBorderFormPath(0, edges, w, &none, &background);
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(background, edges);
    DoubleBorderFormPath(38, edges, w, &none, &background);
    EXPECT_TRUE(none.isEmpty());
}

TEST(BorderDrawingTest, BoxDoubleFormDrawsTwoLinesAGapApart)
{
    BorderSpec stroke = Stroke(kBorderSpecDouble, 1.0f);
    // Form 21 has its outer line on all four sides and is the form DoubleBorderForm gives for a
    // box of one row and one column.
    stroke.doubleBorderForm = 21;
    const QImage image = Paint(60, 60, [&](QPainter &p) { DrawBorderCore(&p, stroke, 15, 0, QRectF(10, 10, 30, 30)); });
    // Left edge at 10: inner line over pixel 9, gap at 8, outer at 7.
    EXPECT_EQ(QColor(image.pixel(9, 20)), QColor(Qt::black));
    EXPECT_EQ(QColor(image.pixel(8, 20)), QColor(Qt::white));
    EXPECT_EQ(QColor(image.pixel(7, 20)), QColor(Qt::black));
    EXPECT_EQ(QColor(image.pixel(6, 20)), QColor(Qt::white));
}

} // namespace BorderDrawingTests
