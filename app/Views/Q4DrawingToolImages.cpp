#include "Views/Q4DrawingToolImages.h"

#include <QPainter>
#include <QPainterPath>

#include <array>

namespace {

// Inks: the dark one of the plain pictures, the light one of their variants
// for the dark appearance, and the colours of the shapes and tools, which
// read on both.
const QColor kDarkInk(40, 40, 40);
const QColor kLightInk(235, 235, 235);
const QColor kShapeFill(150, 190, 240);
const QColor kShapeLine(30, 80, 160);

QPen Ink(const QColor &color, double width = 2)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void Shape(QPainter &painter, const QPainterPath &path)
{
    painter.setPen(Ink(kShapeLine, 1.5));
    painter.setBrush(kShapeFill);
    painter.drawPath(path);
}

QPainterPath Polygon(std::initializer_list<QPointF> corners)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(corners));
    path.closeSubpath();
    return path;
}

void ArrowHead(QPainter &painter, const QColor &ink, QPointF tip, QPointF back1, QPointF back2)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawPath(Polygon({tip, back1, back2}));
}

void Select(QPainter &painter, const QColor &ink)
{
    painter.setPen(Ink(ink, 1.5));
    painter.setBrush(ink == kLightInk ? QColor(Qt::black) : QColor(Qt::white));
    painter.drawPath(Polygon({{10, 4}, {10, 25}, {15, 20.5}, {18.5, 28}, {22, 26.5}, {18.5, 19}, {25, 19}}));
}

void Eraser(QPainter &painter, const QColor &)
{
    painter.setPen(Ink(QColor(120, 60, 70), 1.5));
    painter.setBrush(QColor(240, 150, 165));
    painter.drawPath(Polygon({{4, 20}, {16, 8}, {28, 20}, {20, 28}, {12, 28}}));
    painter.setBrush(QColor(90, 120, 200));
    painter.drawPath(Polygon({{16, 8}, {22, 2}, {30, 10}, {24, 16}}));
}

void Rotate(QPainter &painter, const QColor &ink)
{
    painter.setPen(Ink(ink, 2.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawArc(QRectF(6, 6, 20, 20), 120 * 16, 270 * 16);
    ArrowHead(painter, ink, {7, 6}, {15, 9}, {8, 14});
}

void Pencil(QPainter &painter, const QColor &)
{
    painter.setPen(Ink(QColor(110, 80, 20), 1.2));
    painter.setBrush(QColor(245, 200, 60));
    painter.drawPath(Polygon({{9, 27}, {27, 9}, {23, 5}, {5, 23}}));
    painter.setBrush(QColor(240, 215, 170));
    painter.drawPath(Polygon({{9, 27}, {5, 23}, {3, 29}}));
    painter.setBrush(kDarkInk);
    painter.drawPath(Polygon({{3, 29}, {4.3, 25}, {7, 27.7}}));
}

void StraightLine(QPainter &painter, const QColor &ink)
{
    painter.setPen(Ink(ink, 2));
    painter.drawLine(QPointF(5, 27), QPointF(23, 9));
    ArrowHead(painter, ink, {28, 4}, {19, 8}, {24, 13});
}

void CornerLine(QPainter &painter, const QColor &ink)
{
    painter.setPen(Ink(ink, 2));
    painter.setBrush(Qt::NoBrush);
    QPainterPath path;
    path.moveTo(6, 4);
    path.lineTo(6, 25);
    path.lineTo(22, 25);
    painter.drawPath(path);
    ArrowHead(painter, ink, {29, 25}, {21, 20.5}, {21, 29.5});
}

void Rectangle(QPainter &painter, const QColor &)
{
    QPainterPath path;
    path.addRect(QRectF(4, 8, 24, 16));
    Shape(painter, path);
}

void RoundRectangle(QPainter &painter, const QColor &)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(4, 8, 24, 16), 5, 5);
    Shape(painter, path);
}

void Ellipse(QPainter &painter, const QColor &)
{
    QPainterPath path;
    path.addEllipse(QRectF(4, 8, 24, 16));
    Shape(painter, path);
}

void Rhomboid(QPainter &painter, const QColor &)
{
    Shape(painter, Polygon({{9, 8}, {29, 8}, {23, 24}, {3, 24}}));
}

void Triangle(QPainter &painter, const QColor &)
{
    Shape(painter, Polygon({{16, 5}, {29, 27}, {3, 27}}));
}

void Diamond(QPainter &painter, const QColor &)
{
    Shape(painter, Polygon({{16, 3}, {29, 16}, {16, 29}, {3, 16}}));
}

struct ToolImage
{
    void (*draw)(QPainter &, const QColor &);
    const QColor &ink;
};

const std::array<ToolImage, kToolImageCount> kToolImages = {{
    {Select, kDarkInk},
    {Eraser, kDarkInk},
    {Rotate, kDarkInk},
    {Pencil, kDarkInk},
    {StraightLine, kDarkInk},
    {CornerLine, kDarkInk},
    {Rectangle, kDarkInk},
    {RoundRectangle, kDarkInk},
    {Ellipse, kDarkInk},
    {Rhomboid, kDarkInk},
    {Triangle, kDarkInk},
    {Diamond, kDarkInk},
    {CornerLine, kLightInk},
    {Rotate, kLightInk},
    {Select, kLightInk},
    {StraightLine, kLightInk},
}};

} // namespace

int32_t LightToolImage(int32_t tool)
{
    switch (tool) {
    case 0:
        return 14;
    case 2:
        return 13;
    case 4:
        return 15;
    case 5:
        return 12;
    default:
        return tool;
    }
}

void DrawToolImage(QPainter &painter, int32_t row, const QRectF &rect)
{
    if (row < 0 || row >= kToolImageCount)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.topLeft());
    painter.scale(rect.width() / kToolImageSide, rect.height() / kToolImageSide);
    const ToolImage &image = kToolImages[size_t(row)];
    image.draw(painter, image.ink);
    painter.restore();
}
