#include "bwQuickdrawPicture.h"

#include "bwFonts.h"
#include "bwGraphics.h"
#include "bwTextDrawing.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <bit>
#include <cmath>

namespace {


// The opcode's low bits: which pattern and colour it paints with.
enum How { kFrame = 0, kPaint = 1, kErase = 2, kInvert = 3, kFill = 4 };

// The colour painted with a pattern of that density: a pattern over white
// paints grey, any other colour is lightened towards white.
QColor PatternColor(double density, Kolor kolor)
{
    double red = kolor.red / 255.0;
    double green = kolor.green / 255.0;
    double blue = kolor.blue / 255.0;
    if (density != 1.0) {
        if (kolor == kOpaqueWhite) {
            red = green = blue = 1.0 - density;
        } else {
            const auto lighten = [density](double c) { return std::min(1.0, c + (1.0 - c) * (1.0 - density)); };
            red = lighten(red);
            green = lighten(green);
            blue = lighten(blue);
        }
    }
    return QColor::fromRgbF(float(red), float(green), float(blue));
}

QColor ShapeColor(const PictureStatus &status, int how)
{
    switch (how) {
    case kErase: return PatternColor(status.bkPatDensity, status.backColor);
    case kFill: return PatternColor(status.fillPatDensity, status.foreColor);
    default: return PatternColor(status.penPatDensity, status.foreColor);
    }
}

// Sets the painter to outline in the colour (pen width given) or to fill.
void UseColor(QPainter &painter, const QColor &color, int how, double penWidth)
{
    if (how == kFrame) {
        QPen pen(color, penWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
    }
}

// A frame's outline lies inside the shape: the path runs half a pen inside.
QRectF OutlineRect(const PictureStatus &status, const QRectF &rect, int how)
{
    const double half = how == kFrame ? status.penSize / 2 : 0;
    return rect.adjusted(half, half, -half, -half);
}

// The wedge of the oval in rect that an arc covers: from the centre out along
// the start direction, round through the arc in turns of at most 90 degrees
// (a single far point per half turn would fold a whole turn to nothing), and
// back. Angles turn clockwise from straight up, as on the screen.
QPainterPath ArcWedge(const QRectF &rect, int startAngle, int arcAngle)
{
    const QPointF centre = rect.center();
    const QPointF up(centre.x(), rect.top() - 1000000.0);
    const int steps = std::max(1, int(std::ceil(std::abs(arcAngle) / 90.0)));
    QPainterPath wedge(centre);
    for (int step = 0; step <= steps; ++step)
        wedge.lineTo(RotatePoint(up, centre, startAngle + double(arcAngle) * step / steps));
    wedge.closeSubpath();
    return wedge;
}

void DrawShapePath(PictureStatus &status, ShapeKind kind, const QRectF &rect)
{
    QPainter &painter = *status.painter;
    switch (kind) {
    case ShapeKind::kRect: painter.drawRect(rect); break;
    case ShapeKind::kRoundRect: painter.drawRoundedRect(rect, status.ovalSize, status.ovalSize); break;
    case ShapeKind::kOval:
    case ShapeKind::kArc: painter.drawEllipse(rect); break;
    }
}

} // namespace

double PatternDensity(const PictureStatus &status, int64_t offset)
{
    int bits = 0;
    for (int index = 0; index < 8; ++index)
        bits += std::popcount(status.byteAt(offset + index));
    return bits / 64.0;
}

Kolor KolorFromNaiveColorCode(int32_t code)
{
    switch (code) {
    case 30: return Kolor(255, 255, 255, 100);
    case 69: return Kolor(255, 255, 0, 100);
    case 137: return Kolor(255, 0, 255, 100);
    case 205: return Kolor(255, 0, 0, 100);
    case 273: return Kolor(0, 255, 255, 100);
    case 341: return Kolor(0, 255, 0, 100);
    case 409: return Kolor(0, 0, 255, 100);
    default: return Kolor(0, 0, 0, 100);
    }
}

void DrawPictureShape(PictureStatus &status, ShapeKind kind, int how, const QRectF &rect, int startAngle,
                      int arcAngle)
{
    if (how == kInvert || !(rect.width() > 0 && rect.height() > 0))
        return;
    if (how == kFrame && status.penSize == 0)
        return;
    // Corners larger than the shape leave it square.
    if (kind == ShapeKind::kRoundRect &&
        !(status.ovalSize > 0 && status.ovalSize <= rect.width() / 2 && status.ovalSize <= rect.height() / 2))
        kind = ShapeKind::kRect;
    QPainter &painter = *status.painter;
    painter.save();
    UseColor(painter, ShapeColor(status, how), how, status.penSize);
    // A whole turn or more, or none, is the whole oval.
    if (kind == ShapeKind::kArc && arcAngle != 0 && std::abs(arcAngle) < 360)
        painter.setClipPath(ArcWedge(rect, startAngle, arcAngle), Qt::IntersectClip);
    DrawShapePath(status, kind, OutlineRect(status, rect, how));
    painter.restore();
    status.drewSomething = true;
}

void DrawPicturePolygon(PictureStatus &status, int how, int64_t dataOffset)
{
    const int64_t size = status.s16At(dataOffset);
    const int64_t count = (size - 10) / 4;
    if (count < 1)
        return;
    QPolygonF points;
    points.reserve(count);
    for (int64_t index = 0; index < count; ++index)
        points << status.pointAt(dataOffset + 10 + 4 * index);
    QPainter &painter = *status.painter;
    painter.save();
    const QColor color = ShapeColor(status, how);
    if (how == kFrame || points.front() != points.back()) {
        // A pen of 0 strokes the thinnest line the page can show.
        painter.setPen(QPen(color, status.penSize, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(points);
    } else {
        UseColor(painter, color, how, status.penSize);
        painter.drawPolygon(points);
    }
    painter.restore();
    status.drewSomething = true;
}

void DrawPictureLine(PictureStatus &status, QPointF from, QPointF to)
{
    status.penLocation = to;
    if (status.penSize == 0 || (from.x() < 0 && to.x() < 0) || (from.y() < 0 && to.y() < 0))
        return;
    QPainter &painter = *status.painter;
    painter.save();
    painter.setPen(QPen(PatternColor(status.penPatDensity, status.foreColor), status.penSize, Qt::SolidLine,
                        Qt::FlatCap, Qt::MiterJoin));
    painter.drawLine(from, to);
    painter.restore();
    status.drewSomething = true;
}

void DrawPictureText(PictureStatus &status, const QString &text)
{
    status.textLocation = status.penLocation;
    if (text.isEmpty())
        return;
    if (!status.font) {
        double size = std::floor(2 * status.textSize * status.textRatio) / 2;
        // A size of 0 is the default size, as is a ratio divided by 0; no
        // letter is larger than the largest page.
        if (!std::isfinite(size) || size <= 0)
            size = 12;
        size = std::min(size, kLargestTextSize);
        std::optional<QFont> font = FontExists(status.fontName) ? InstalledFont(status.fontName, size) : std::nullopt;
        if (!font)
            font = DefaultUserFontOfSize(size);
        font->setBold(status.bold);
        font->setItalic(status.italic);
        if (status.expanded)
            font->setStretch(QFont::Expanded);
        else if (status.condensed)
            font->setStretch(QFont::Condensed);
        status.font = font;
    }
    const double x = DrawTextWithCT(*status.painter, text, *status.font, status.textColor, status.underline,
                                    status.outline, status.shadow, status.penLocation.x(),
                                    status.penLocation.y(), status.charExtra);
    status.penLocation.setX(x);
    status.drewSomething = true;
}
