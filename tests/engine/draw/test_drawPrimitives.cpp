#include "draw/drawPrimitives.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <functional>

namespace DrawPrimitivesTests {

namespace {

constexpr Kolor kBlack{0x64000000u};
constexpr Kolor kRed{0x640000FFu};

// A white canvas in device pixels, painted at a zoom without antialiasing.
QImage Paint(int width, int height, double zoom, const std::function<void(QPainter &)> &draw,
             QColor ground = Qt::white)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(ground);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.scale(zoom, zoom);
    draw(painter);
    return image;
}

bool Dark(const QImage &image, int x, int y)
{
    return qGray(image.pixel(x, y)) < 128;
}

// The runs of dark pixels along a row, as on/off lengths from the first dark pixel.
std::vector<int> DashRuns(const QImage &image, int y, int fromX, int toX)
{
    std::vector<int> runs;
    int x = fromX;
    while (x < toX && !Dark(image, x, y))
        ++x;
    bool on = true;
    int length = 0;
    for (; x < toX; ++x) {
        if (Dark(image, x, y) == on) {
            ++length;
        } else {
            runs.push_back(length);
            on = !on;
            length = 1;
        }
    }
    return runs;
}

}  // namespace

TEST(DrawPrimitivesTest, SnappingAtFractionalZoomOnly)
{
    struct Case
    {
        double v;
        double zoom;
        double origin;
        double extent;
    };
    const Case cases[] = {
        {10.2, 1.5, 10.0, 16.0 / 1.5},        // 15.3 px: origin 15, extent short -> 16
        {15.1, 1.5, 15.0 - 1.0 / 3, 23.0 / 1.5},  // 22.65 px rounds up: origin one less
        {10.4, 1.5, 10.0, 16.0 / 1.5},        // 15.6 px rounds to 16, not short
        {10.2, 1.0, 10.2, 10.2},
        {10.2, 2.0, 10.2, 10.2},
    };
    for (const Case &c : cases) {
        EXPECT_NEAR(SnapOrigin(c.v, c.zoom), c.origin, 1e-9) << c.v << " at " << c.zoom;
        EXPECT_NEAR(SnapExtent(c.v, c.zoom), c.extent, 1e-9) << c.v << " at " << c.zoom;
    }
}

TEST(DrawPrimitivesTest, SnappedLineFillsWholeDeviceRows)
{
    // A line at y 10.2 with height 15.1 at zoom 1.5 covers device rows 15 to 38.
    const double zoom = 1.5;
    const QImage image = Paint(20, 50, zoom, [&](QPainter &p) {
        p.fillRect(QRectF(0, SnapOrigin(10.2, zoom), 10, SnapExtent(15.1, zoom)), Qt::black);
    });
    for (int y = 0; y < 50; ++y)
        EXPECT_EQ(Dark(image, 5, y), y >= 15 && y < 38) << "row " << y;
}

TEST(DrawPrimitivesTest, IntegralRectangle)
{
    EXPECT_EQ(IntegralRect(QRectF(1.5, 2.25, 3.0, 0.5)), QRectF(1, 2, 4, 1));
    EXPECT_EQ(IntegralRect(QRectF(7, 8, 0, 5)), QRectF());
    EXPECT_EQ(IntegralRect(QRectF(7, 8, 5, -1)), QRectF());
}

TEST(DrawPrimitivesTest, LinesCoverOneSideOfTheirCoordinate)
{
    // Vertical: the column right of x = 10 only.
    const QImage vertical = Paint(30, 30, 1.0, [](QPainter &p) {
        _DrawLineCore(&p, kBlack, nullptr, 0, 10, 2, 10, 20, 1.0f);
    });
    for (int x = 0; x < 30; ++x)
        EXPECT_EQ(Dark(vertical, x, 10), x == 10) << "column " << x;
    // Horizontal: the row below y = 5.
    const QImage horizontal = Paint(30, 30, 1.0, [](QPainter &p) {
        _DrawLineCore(&p, kBlack, nullptr, 0, 2, 5, 20, 5, 1.0f);
    });
    for (int y = 0; y < 30; ++y)
        EXPECT_EQ(Dark(horizontal, 10, y), y == 5) << "row " << y;
    // Slanted: through its own points.
    const QImage slanted = Paint(30, 30, 1.0, [](QPainter &p) {
        _DrawLineCore(&p, kBlack, nullptr, 0, 0, 0, 20, 20, 1.0f);
    });
    EXPECT_TRUE(Dark(slanted, 10, 10));
    EXPECT_FALSE(Dark(slanted, 12, 8));
}

TEST(DrawPrimitivesTest, DashesAreInPoints)
{
    struct Case
    {
        double on;
        double off;
        float width;
        std::vector<int> expected;
    };
    // Dotted (t, 3t) and dashed (5t, 2t) underlines at t = 1 and t = 2.
    const Case cases[] = {
        {1, 3, 1.0f, {1, 3, 1, 3, 1, 3}},
        {5, 2, 1.0f, {5, 2, 5, 2, 5, 2}},
        {2, 6, 2.0f, {2, 6, 2, 6, 2, 6}},
    };
    for (const Case &c : cases) {
        const double dashes[2] = {c.on, c.off};
        const QImage image = Paint(60, 10, 1.0, [&](QPainter &p) {
            _DrawLineCore(&p, kBlack, dashes, 2, 0, 2, 40, 2, c.width);
        });
        std::vector<int> runs = DashRuns(image, 2, 0, 40);
        runs.resize(c.expected.size());
        EXPECT_EQ(runs, c.expected) << c.on << "/" << c.off;
        for (int y = 0; y < 10; ++y)
            EXPECT_EQ(Dark(image, 0, y), y >= 2 && y < 2 + c.width) << "row " << y;
    }
}

TEST(DrawPrimitivesTest, SpecialUnderlineAtZoomTwo)
{
    // Two device pixels thick, dashes three pixels on and two off.
    const QImage image = Paint(100, 20, 2.0, [](QPainter &p) {
        DrawSpecialUnderline(&p, kRed, 0, 40, 5, 2.0f);
    });
    std::vector<int> runs = DashRuns(image, 10, 0, 80);
    runs.resize(6);
    EXPECT_EQ(runs, (std::vector<int>{3, 2, 3, 2, 3, 2}));
    for (int y = 0; y < 20; ++y)
        EXPECT_EQ(Dark(image, 0, y), y == 10 || y == 11) << "row " << y;
    EXPECT_EQ(QColor(image.pixel(0, 10)), QColor(Qt::red));
}

TEST(DrawPrimitivesTest, InsertionPointHasInvertedEdges)
{
    struct Case
    {
        double zoom;
        QColor ground;
        QColor caret;
        QColor edges;
        int caretPixels;
    };
    const Case cases[] = {
        {1.0, Qt::white, Qt::black, Qt::white, 1},
        {1.0, Qt::blue, Qt::black, Qt::white, 1},
        {2.0, Qt::darkGray, Qt::black, Qt::white, 2},
    };
    for (const Case &c : cases) {
        const QImage image = Paint(40, 40, c.zoom, [&](QPainter &p) {
            DrawInsertionPoint(&p, kBlack, static_cast<float>(c.zoom), QRectF(5, 2, 1.0, 10));
        }, c.ground);
        const int x = static_cast<int>(5 * c.zoom);
        const int y = static_cast<int>(5 * c.zoom);
        EXPECT_EQ(QColor(image.pixel(x - 2, y)), c.ground);
        EXPECT_EQ(QColor(image.pixel(x - 1, y)), c.edges);
        for (int i = 0; i < c.caretPixels; ++i)
            EXPECT_EQ(QColor(image.pixel(x + i, y)), c.caret);
        EXPECT_EQ(QColor(image.pixel(x + c.caretPixels, y)), c.edges);
        EXPECT_EQ(QColor(image.pixel(x + c.caretPixels + 1, y)), c.ground);
    }
}

TEST(DrawPrimitivesTest, RectangleFillAndInnerFrame)
{
    struct Case
    {
        Kolor frame;
        Kolor fill;
        QColor inside;
        QColor edge;
    };
    const Case cases[] = {
        {kNoKolor, kNoKolor, Qt::white, Qt::white},
        {kBlack, kNoKolor, Qt::white, Qt::black},
        {kNoKolor, kRed, Qt::red, Qt::red},
        {kBlack, kRed, Qt::red, Qt::black},
    };
    for (const Case &c : cases) {
        const QImage image = Paint(30, 30, 1.0, [&](QPainter &p) {
            DrawRectangleCore(&p, c.frame, c.fill, true, 1.0f, QRectF(4.5, 4.5, 10, 10));
        });
        // Integral: pixels 4 to 14; the frame lies on the outermost pixels inside.
        EXPECT_EQ(QColor(image.pixel(3, 8)), QColor(Qt::white));
        EXPECT_EQ(QColor(image.pixel(4, 8)), c.edge);
        EXPECT_EQ(QColor(image.pixel(14, 8)), c.edge);
        EXPECT_EQ(QColor(image.pixel(8, 4)), c.edge);
        EXPECT_EQ(QColor(image.pixel(8, 8)), c.inside);
        EXPECT_EQ(QColor(image.pixel(15, 8)), QColor(Qt::white));
    }
}

TEST(DrawPrimitivesTest, OrnamentPaths)
{
    struct Case
    {
        double height;
        double half;
    };
    for (const Case &c : {Case{12, 3}, Case{15, 4}}) {
        QPainterPath path;
        QRectF bounds;
        _AddDiamondToPath(&path, &bounds, 100, 10, c.height);
        EXPECT_EQ(bounds, QRectF(100 - c.half, 10 + c.height / 2 - c.half, 2 * c.half, 2 * c.half));
        EXPECT_EQ(path.boundingRect(), bounds);
    }
    // A 30-point ornament in a 600-point column with the gap: 144 - 23 = 121.
    QPainterPath lines;
    _AddSideLines(&lines, true, QRectF(285, 10, 30, 12), 600);
    ASSERT_EQ(lines.elementCount(), 4);
    EXPECT_DOUBLE_EQ(lines.elementAt(0).x - lines.elementAt(1).x, 121.0);
    EXPECT_DOUBLE_EQ(lines.elementAt(3).x - lines.elementAt(2).x, 121.0);
    EXPECT_DOUBLE_EQ(lines.elementAt(0).y, 16.25);
    QPainterPath plain;
    _AddSideLines(&plain, false, QRectF(285, 10, 30, 12), 600);
    EXPECT_DOUBLE_EQ(plain.elementAt(0).x - plain.elementAt(1).x, 144.0);
}

} // namespace DrawPrimitivesTests
