/*
 * Turns a drawing note's stored points into a QPainterPath fitted to a rectangle and paints it
 * with fill, stroke, arrow heads and shadow. GetDrawingBezier first rejects values that cannot be
 * scaled, then builds the path for the note's type from points mapped by AdjustedPoint;
 * RenderDrawing paints that path, and ImageOfDrawing runs the same painting into a bitmap. A
 * shadow is made in a separate layer and blurred pixel by pixel. ApplyRotation changes the note
 * itself: it stores the rotated bounds that later calls scale from, so a changed rotation needs it
 * before the next paint.
 */
#include "Core/drawingRenderer.h"

#include "Model/NBDrawingNote.h"
#include "BWImage.h"
#include "bwGraphics.h"
#include "bwImageFocus.h"
#include "bwKolor.h"
#include "bwLog.h"
#include "bwQtColor.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Rotation is stored as degrees times this.
constexpr double kRotationUnit = 12700.0;
// How near a line's ends must come for a filled scribble to close, and how
// far from a line a click still hits it.
constexpr float kCloseDistance = 3.0f;
constexpr double kHitSlop = 3.0;

// The division is in floating point, so fractions of a degree survive: a stored 571500 gives 45.
double RotationDegrees(const NBDrawingNote &note)
{
    return note.rotation() / kRotationUnit;
}

// An exact comparison is enough, since a stored 0 divides to exactly 0. A stored full turn still
// counts as rotated and takes the rotated branches.
bool IsRotated(const NBDrawingNote &note)
{
    return RotationDegrees(note) != 0.0;
}

// NaN already fails the comparisons with 0, but infinity would pass them, hence the finite tests.
bool HasArea(const QSizeF &size)
{
    return std::isfinite(size.width()) && std::isfinite(size.height()) && size.width() > 0 && size.height() > 0;
}

// The size the points are scaled from; a zero side would make every point
// infinite, so such a drawing is not drawn at all.
QSizeF BaseSize(const NBDrawingNote &note)
{
    return IsRotated(note) ? note.rotatedRect().size() : note.nativeSize();
}

// The gate before any path is built: past it, the scaling in AdjustedPoint and OvalPath can divide
// by the stored sizes without giving infinite points.
bool IsDrawable(const NBDrawingNote &note, const QRectF &rect)
{
    if (!std::isfinite(note.lineWidth()) || note.lineWidth() < 0 || !std::isfinite(rect.x())
        || !std::isfinite(rect.y()) || !std::isfinite(rect.width()) || !std::isfinite(rect.height()))
        return false;
    // A note under construction is not scaled by AdjustedPoint, so its base size may still be
    // empty.
    if (!note.underConstruction() && !HasArea(BaseSize(note)))
        return false;
    // Rotation turns about the centre of the native size and then subtracts the rotated
    // rectangle's corner, so both must be usable even when the base size was not checked above.
    if (IsRotated(note) && (!HasArea(note.nativeSize()) || !std::isfinite(note.rotatedRect().x())
                            || !std::isfinite(note.rotatedRect().y())))
        return false;
    // One bad point would spoil the bounding box of the whole path, and with it the size of the
    // shadow layer.
    for (uint64_t index = 0; index < note.pointCount(); ++index) {
        const QPointF point = note.pointAtIndex(index);
        if (!std::isfinite(point.x()) || !std::isfinite(point.y()))
            return false;
    }
    return true;
}

QPointF NativeCentre(const NBDrawingNote &note)
{
    return QPointF(note.nativeSize().width() / 2, note.nativeSize().height() / 2);
}

QPainterPath OvalOrRoundRect(int32_t type, const QRectF &box, double radius)
{
    QPainterPath path;
    if (type == kDrawingOval)
        path.addEllipse(box);
    else
        path.addRoundedRect(box, radius, radius);
    return path;
}

// A fifth of the side, held between 1 and 12: a side of 40 gives 8, a side of 100 gives 12 and a
// side of 3 gives 1.
double CornerRadius(double side)
{
    return std::clamp(side / 5, 1.0, 12.0);
}

// Unrotated, the shape fills the box between points 0 and 2, which are taken as opposite corners;
// rotated, it is built round the origin, transformed and then moved into place. The caller must
// have checked that there are at least 3 points.
QPainterPath OvalPath(const NBDrawingNote &note, const QRectF &rect)
{
    const double w = note.lineWidth();
    const double h = w / 2;
    const float m = std::max(float(note.nativeSize().width()), float(note.nativeSize().height()));
    // m is a divisor below and, being a float, can round to 0 for a tiny size; the unrotated way
    // needs no division. Normalizing the box lets the corners come in either order.
    if (!IsRotated(note) || m == 0) {
        const QRectF box = QRectF(AdjustedPoint(note, 0, h, rect), AdjustedPoint(note, 2, h, rect)).normalized();
        return OvalOrRoundRect(note.drawingType(), box, CornerRadius(std::min(box.width(), box.height())));
    }
    // Starts from a square with the longer native side, centred on the origin so that the rotation
    // turns it about its middle.
    QPainterPath path = OvalOrRoundRect(note.drawingType(), QRectF(-m / 2.0, -m / 2.0, m, m), CornerRadius(m));
    const QSizeF turned = note.rotatedRect().size();
    // Qt applies the leftmost factor first, so both scalings act along the shape's own axes and
    // the rotation comes last. A native size of 100 x 50 gives m = 100 and factors 1 and 0.5,
    // which squash the square to 100 x 50. The line width is taken off the rectangle to leave room
    // for the stroke.
    const QTransform transform = QTransform::fromScale((rect.width() - w) / turned.width(),
                                                       (rect.height() - w) / turned.height())
                                 * QTransform::fromScale(note.nativeSize().width() / m, note.nativeSize().height() / m)
                                 * QTransform().rotate(RotationDegrees(note));
    path = transform.map(path);
    QRectF box = path.boundingRect();
    // The transformed path still lies round the origin. Its bounding box is placed in the
    // rectangle inset by half the line width, and the path then follows by the distance the box's
    // corner moved.
    CenterRectangle(box, QRectF(rect.x() + h, rect.y() + h, rect.width() - w, rect.height() - w));
    path.translate(box.topLeft() - path.boundingRect().topLeft());
    return path;
}

// The band around an open line that a click must fall in.
QPainterPath HitBand(const NBDrawingNote &note, const QRectF &rect)
{
    const double h = note.lineWidth() / 2;
    const QPointF slop(kHitSlop, kHitSlop);
    const uint64_t count = note.pointCount();
    QPainterPath band;
    band.moveTo(AdjustedPoint(note, 0, h, rect) - slop);
    for (uint64_t index = 1; index < count; ++index)
        band.lineTo(AdjustedPoint(note, index, h, rect) - slop);
    band.moveTo(AdjustedPoint(note, count - 1, h, rect) + slop);
    // The index is unsigned, so it is tested before it is lowered: the body sees count - 2 down to
    // 0 and the loop ends without wrapping round. This relies on the caller's check for at least 2
    // points.
    for (uint64_t index = count - 1; index-- > 0;)
        band.lineTo(AdjustedPoint(note, index, h, rect) + slop);
    band.lineTo(AdjustedPoint(note, 0, h, rect) - slop);
    return band;
}

// On entry closed says whether closing is wanted, on return whether the line did close. The arrow
// points are filled in only when the line itself is returned; the hit band leaves them untouched.
QPainterPath LinePath(const NBDrawingNote &note, bool hitTest, bool *closed, DrawingArrows &arrows,
                      const QRectF &rect)
{
    const double h = note.lineWidth() / 2;
    const uint64_t count = note.pointCount();
    const QPointF first = AdjustedPoint(note, 0, h, rect);
    const QPointF last = AdjustedPoint(note, count - 1, h, rect);
    const float dx = float(first.x() - last.x());
    const float dy = float(first.y() - last.y());
    // Fewer than 5 points stay open however near the ends are. Ends at (10,10) and (12,12) are
    // about 2.8 apart and close; ends at (10,10) and (13,11) are about 3.2 apart and do not.
    const bool isClosed = *closed && count >= 5 && std::sqrt(dx * dx + dy * dy) <= kCloseDistance;
    *closed = isClosed;
    if (!isClosed && hitTest)
        return HitBand(note, rect);

    QPainterPath path;
    path.moveTo(first);
    arrows[0] = first;
    // The curve is built from its two ends alone; the stored middle point serves only as a
    // direction for the arrow heads. From (0,0) to (100,100) the corner is (0,100), the middle
    // (50,50) and q (25,75), so the line leaves vertically, passes q and arrives horizontally.
    if (count == 3 && note.isCurved()) {
        const QPointF p0 = first;
        const QPointF p1 = AdjustedPoint(note, 1, h, rect);
        const QPointF p2 = last;
        const QPointF corner(p0.x(), p2.y());
        const QPointF middle = (p0 + p2) / 2;
        const QPointF q = (corner + middle) / 2;
        const QPointF firstControl(p0.x(), middle.y());
        const QPointF secondControl(middle.x(), p2.y());
        // Repeating an end point as its own control point makes the curve set out towards, or
        // arrive from, the other control point.
        path.cubicTo(p0, firstControl, q);
        path.cubicTo(secondControl, p2, p2);
        // Both distances must reach 40: a long but flat piece does not count as far.
        const auto far = [](const QPointF &a, const QPointF &b) {
            return std::fabs(a.x() - b.x()) >= 40 && std::fabs(a.y() - b.y()) >= 40;
        };
        arrows[3] = p2;
        // On a short piece the direction is taken from the second curve's own halfway point, which
        // is (q + 3 * secondControl + 3 * p2 + p2) / 8. In the example above q and p2 are only 25
        // apart in y, so the arrow comes from about (71.9, 96.9).
        arrows[2] = far(q, p2) ? p1 : (q + 3 * secondControl + 4 * p2) / 8;
        arrows[1] = far(p0, q) ? p1 : (4 * p0 + 3 * q + firstControl) / 8;
    } else {
        for (uint64_t index = 1; index < count; ++index)
            path.lineTo(AdjustedPoint(note, index, h, rect));
        // Each head points along its outermost segment. With 2 points both indexes name the
        // opposite end of the same segment.
        arrows[1] = AdjustedPoint(note, 1, h, rect);
        arrows[2] = AdjustedPoint(note, count - 2, h, rect);
        arrows[3] = last;
    }
    if (isClosed)
        path.closeSubpath();
    return path;
}

// A shadow as the drawing sets it: what is painted while it is on is also
// painted, blurred and in its colour, at its offset.
struct DrawingShadow
{
    QPointF offset;
    double blur = 0;
    QColor color;
};

// Adding 270 turns a clockwise angle from north into one from the x axis: 0 gives (0, -d),
// straight up, and 90 gives (d, 0), to the right.
DrawingShadow _SetShadow(const NBDrawingNote &note)
{
    const float d = float(note.shadowOffset());
    const float a = float((note.shadowAngle() + 270) % 360) * std::numbers::pi_v<float> / 180.0f;
    // The offset's y grows downward here, so the shadow falls towards the
    // angle measured clockwise from north.
    return DrawingShadow{QPointF(d * std::cos(a), d * std::sin(a)), note.shadowBlur(),
                         QColorFromColor(ColorFromKolor(note.shadowKolor()))};
}

// Three box blurs, near enough to a gaussian, over every channel of a
// premultiplied bitmap.
void BlurBitmap(QImage &bitmap, double radius)
{
    // A radius below 1 rounds to a box of 0 and leaves the bitmap as it is. A radius of 10 gives a
    // box of 5, thus an average over 11 pixels.
    const int box = int(std::lround(radius / 2));
    if (box <= 0)
        return;
    const int width = bitmap.width();
    const int height = bitmap.height();
    std::vector<uint32_t> line;
    // Blurs count lanes of length pixels in place; pixel(lane, i) must answer a reference into the
    // bitmap.
    const auto pass = [&](int count, int length, auto &&pixel) {
        line.resize(size_t(length));
        for (int lane = 0; lane < count; ++lane) {
            // The lane is copied first, because the averages are written back over the pixels that
            // later sums still need.
            for (int i = 0; i < length; ++i)
                line[size_t(i)] = pixel(lane, i);
            for (int i = 0; i < length; ++i) {
                uint32_t sums[4] = {};
                for (int k = std::max(0, i - box); k <= std::min(length - 1, i + box); ++k)
                    for (int c = 0; c < 4; ++c)
                        sums[c] += (line[size_t(k)] >> (8 * c)) & 0xFF;
                // Pixels beyond the edge count as clear.
                const int span = 2 * box + 1;
                uint32_t value = 0;
                // A sum holds at most span values of up to 255, so each quotient fits its byte and
                // cannot spill into the next channel. Dividing by the full span near an edge also
                // makes the blur fade out there.
                for (int c = 0; c < 4; ++c)
                    value |= (sums[c] / uint32_t(span)) << (8 * c);
                pixel(lane, i) = value;
            }
        }
    };
    // Reads each pixel as 32 bits, so the bitmap must have a 32-bit format, as the layer in
    // PaintShadowed has.
    const auto at = [&](int x, int y) -> uint32_t & { return reinterpret_cast<uint32_t *>(bitmap.scanLine(y))[x]; };
    for (int round = 0; round < 3; ++round) {
        // Here the lane is the row and the position is x, so the arguments are swapped; in the
        // column pass below they already stand in the order that at expects.
        pass(height, width, [&](int y, int x) -> uint32_t & { return at(x, y); });
        pass(width, height, at);
    }
}

// Paints with the shadow on: the painting, which stays within the area, once
// into a layer in the shadow's colour, blurred and offset, then itself on top.
template <typename Paint>
void PaintShadowed(QPainter &painter, const DrawingShadow *shadow, const QRectF &area, Paint &&paint)
{
    // With a shadow, paint is called twice, on different painters, so it must draw the same thing
    // each time and use only the painter it is given.
    if (shadow && shadow->color.alpha() > 0) {
        const double ratio = painter.device()->devicePixelRatioF();
        // Leaves room for the blur to spread: at a ratio of 1, a blur of 10 runs three boxes of 5
        // and reaches 15 pixels, within the 20 added here.
        const QRectF room = area.adjusted(-2 * shadow->blur, -2 * shadow->blur, 2 * shadow->blur, 2 * shadow->blur);
        const QRect whole = room.toAlignedRect();
        QImage layer(whole.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
        {
            // The inner scope ends this painter before the blur writes to the layer's pixels
            // directly.
            QPainter layerPainter(&layer);
            layerPainter.setRenderHints(painter.renderHints());
            layerPainter.scale(ratio, ratio);
            layerPainter.translate(-whole.topLeft());
            paint(layerPainter);
            // SourceIn keeps the coverage of what was painted and replaces its colours by the
            // shadow's, so a half-transparent painting casts a weaker shadow.
            layerPainter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            // The layer's rectangle is in pixels, so the scale and shift must be off before it is
            // filled.
            layerPainter.resetTransform();
            layerPainter.fillRect(layer.rect(), shadow->color);
        }
        BlurBitmap(layer, shadow->blur * ratio);
        // Set only after the blur, which works in pixels; it makes the layer draw at its size in
        // points again.
        layer.setDevicePixelRatio(ratio);
        painter.drawImage(QPointF(whole.topLeft()) + shadow->offset, layer);
    }
    paint(painter);
}

// The direction from one point to the other with length 1. Equal points answer (1, 0), so the
// division is not reached with a length of 0.
QPointF Unit(const QPointF &from, const QPointF &tip)
{
    const QPointF delta = tip - from;
    if (delta.y() == 0)
        return QPointF(delta.x() < 0 ? -1 : 1, 0);
    if (delta.x() == 0)
        return QPointF(0, delta.y() < 0 ? -1 : 1);
    const double length = std::hypot(delta.x(), delta.y());
    return delta / length;
}

void _DrawArrow(QPainter &painter, const QColor &color, const QPointF &from, const QPointF &tip, double width)
{
    // Half the height of the head, at least 3.5 so that thin lines still show one. For a width of
    // 4, h is 6, the base lies 8 behind the tip and the point reaches 13 from the base, thus 5
    // beyond the tip.
    const float h = std::max(1.5f * float(width), 3.5f);
    const double back = 2.0 * h - width;
    const QPointF base = tip - back * Unit(from, tip);
    std::array<QPointF, 3> head{QPointF(base.x(), base.y() - h), QPointF(base.x() + 2.0 * h + 1, base.y()),
                                QPointF(base.x(), base.y() + h)};
    // The head is laid out pointing right, so a line that already runs right, or has no length,
    // needs no turning.
    if (!(from.y() == tip.y() && from.x() <= tip.x())) {
        const QPointF delta = tip - from;
        // The angle is cut to whole degrees and brought into 0 to 359: a tip straight above gives
        // -90 and becomes 270.
        int degrees = int(std::atan2(delta.y(), delta.x()) * 180.0 / std::numbers::pi);
        degrees = ((degrees % 360) + 360) % 360;
        for (QPointF &corner : head)
            corner = RotatePoint(corner, base, degrees);
    }
    QPainterPath path;
    path.addPolygon(QPolygonF({head[0], head[1], head[2]}));
    path.closeSubpath();
    painter.fillPath(path, color);
}

// The stroke's colour; none when the shape gets no stroke.
std::optional<QColor> StrokeColor(const NBDrawingNote &note, bool closed)
{
    const Kolor line = note.lineKolor();
    if (note.drawingType() == kDrawingLine) {
        // Tested before the colour's validity, so a line with arrows gets a stroke in any case;
        // RenderDrawing relies on that. Full opacity keeps the overlap of line and head from
        // showing darker.
        if (note.arrowOnStart() || note.arrowOnEnd()) {
            Kolor opaque = line;
            opaque.alphaPercent = 100;
            return QColorFromColor(ColorFromKolor(opaque));
        }
        if (KolorIsValid(line))
            return QColorFromColor(ColorFromKolor(line));
        // A filled scribble may go without an outline, but an open line would be invisible, so it
        // falls back to black.
        if (closed && note.pointCount() > 3)
            return std::nullopt;
        return QColor(Qt::black);
    }
    if (KolorIsValid(line))
        return QColorFromColor(ColorFromKolor(line));
    return std::nullopt;
}

QPen StrokePen(const NBDrawingNote &note, const QColor &color, bool solid)
{
    const double w = note.lineWidth();
    QPen pen(color, w, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    if (!solid && note.lineStyle() != 0) {
        // Dashes grow with the width but not below a unit of 1. A width of 0.5 with style 1 gives
        // 5 / 0.5 = 10 and a gap of 2 / 0.5 = 4 pen widths, which is 5 and 2 points.
        const float u = std::max(float(w), 1.0f);
        // The pen measures its dashes in line widths.
        const double unit = w > 0 ? w : 1.0;
        const double dash = note.lineStyle() == 1 ? 5.0 * u : u;
        pen.setDashPattern({dash / unit, 2.0 * u / unit});
        pen.setDashOffset(0);
    }
    return pen;
}

}  // namespace

// Maps in a fixed order: rotate about the native centre, shift to the rotated bounds, scale to the
// rectangle, then clamp. The base size must have no zero side unless the note is under
// construction; GetDrawingBezier checks this, another caller must do so itself.
QPointF AdjustedPoint(const NBDrawingNote &note, uint64_t index, double halfWidth, const QRectF &rect)
{
    QPointF point = note.pointAtIndex(index);
    if (note.underConstruction())
        point -= rect.topLeft();
    QSizeF base = note.nativeSize();
    if (IsRotated(note)) {
        point = RotatePoint(point, NativeCentre(note), RotationDegrees(note)) - note.rotatedRect().topLeft();
        base = note.rotatedRect().size();
    }
    // With a base width of 200 and a rectangle 100 wide, a point at x = 50 lands at 25.
    if (!note.underConstruction()) {
        if (rect.width() != base.width())
            point.setX(point.x() * rect.width() / base.width());
        if (rect.height() != base.height())
            point.setY(point.y() * rect.height() / base.height());
    }
    const float h = float(halfWidth);
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow: a width of 4 with a half width of 3 would give 1 and is raised to 3.
    point.setX(std::clamp(float(point.x()), h, std::max(h, float(rect.width() - halfWidth))));
    point.setY(std::clamp(float(point.y()), h, std::max(h, float(rect.height() - halfWidth))));
    // Under construction the result is relative to the rectangle's own corner, otherwise it is in
    // the rectangle's coordinates.
    return note.underConstruction() ? point : rect.topLeft() + point;
}

std::optional<QPainterPath> GetDrawingBezier(const NBDrawingNote &note, bool hitTest, bool *closed,
                                             DrawingArrows *arrows, const QRectF &rect)
{
    if (note.pointCount() < 2 || !IsDrawable(note, rect))
        return std::nullopt;
    // For shapes other than lines this only decides about the fill, since their outlines are
    // closed anyway; LinePath may still turn it off.
    bool isClosed = hitTest || KolorIsValid(note.fillKolor());
    DrawingArrows unusedArrows;
    DrawingArrows &arrowPoints = arrows ? *arrows : unusedArrows;
    const double h = note.lineWidth() / 2;
    QPainterPath path;
    switch (note.drawingType()) {
    case kDrawingDiamond:
    case kDrawingRectangle:
    case kDrawingRhomboid:
    case kDrawingTriangle:
        path.moveTo(AdjustedPoint(note, 0, h, rect));
        for (uint64_t index = 1; index < note.pointCount(); ++index)
            path.lineTo(AdjustedPoint(note, index, h, rect));
        path.closeSubpath();
        break;
    case kDrawingOval:
    case kDrawingRoundRect:
        // OvalPath reads the point at index 2.
        if (note.pointCount() < 3)
            return std::nullopt;
        path = OvalPath(note, rect);
        break;
    case kDrawingLine:
        path = LinePath(note, hitTest, &isClosed, arrowPoints, rect);
        break;
    default:
        BW_ASSERT_FAILED("Unknown drawing type");
        return std::nullopt;
    }
    // With the winding rule a scribble that goes round twice in the same direction stays filled
    // where it overlaps; the odd-even rule would leave a hole.
    path.setFillRule(Qt::WindingFill);
    // Written only on success, so a caller that ignores a missing path should set its own variable
    // first.
    if (closed)
        *closed = isClosed;
    return path;
}

void RenderDrawing(QPainter &painter, const NBDrawingNote &note, const QRectF &rect)
{
    bool closed = false;
    DrawingArrows arrows;
    const std::optional<QPainterPath> path = GetDrawingBezier(note, false, &closed, &arrows, rect);
    if (!path)
        return;
    painter.save();
    const bool isLine = note.drawingType() == kDrawingLine;
    const bool hasArrows = isLine && (note.arrowOnStart() || note.arrowOnEnd());
    const DrawingShadow shadow = _SetShadow(note);
    bool shadowOn = KolorIsValid(note.shadowKolor());
    // What is painted stays within the path's box grown by the stroke and
    // the arrow heads, which reach a width and a head beyond their tips.
    const double w = note.lineWidth();
    const double reach = w + 2 * std::max(1.5 * w, 3.5) + 2;
    const QRectF area = path->boundingRect().adjusted(-reach, -reach, reach, reach);
    if (closed) {
        const QColor fill = QColorFromColor(ColorFromKolor(note.fillKolor()));
        PaintShadowed(painter, shadowOn ? &shadow : nullptr, area, [&](QPainter &p) { p.fillPath(*path, fill); });
        // The fill has cast the shadow; the stroke would cast a second one on top of the fill.
        shadowOn = false;
    }
    const std::optional<QColor> stroke = StrokeColor(note, closed);
    const auto paintArrows = [&](QPainter &p) {
        if (!isLine || !stroke)
            return;
        if (note.arrowOnStart())
            _DrawArrow(p, *stroke, arrows[1], arrows[0], w);
        if (note.arrowOnEnd())
            _DrawArrow(p, *stroke, arrows[2], arrows[3], w);
    };
    // The stroke is dereferenced without a test because StrokeColor answers a colour for each line
    // that has arrows.
    if (shadowOn && hasArrows) {
        // The solid line and its heads cast the shadow; the dashes are then
        // drawn over the solid line without one.
        PaintShadowed(painter, &shadow, area, [&](QPainter &p) {
            p.strokePath(*path, StrokePen(note, *stroke, true));
            paintArrows(p);
        });
        shadowOn = false;
    } else {
        paintArrows(painter);
    }
    if (stroke) {
        PaintShadowed(painter, shadowOn ? &shadow : nullptr, area,
                      [&](QPainter &p) { p.strokePath(*path, StrokePen(note, *stroke, false)); });
    }
    painter.restore();
}

// A shadow offset of 5 on a 100 x 50 frame gives a 110 x 60 picture with the drawing at (5, 5), so
// the shadow has room whichever way it falls.
std::unique_ptr<BWImage> ImageOfDrawing(const NBDrawingNote &note)
{
    QSizeF size = note.frame().size();
    QRectF rect(QPointF(0, 0), size);
    if (KolorIsValid(note.shadowKolor())) {
        const double offset = note.shadowOffset();
        size += QSizeF(2 * offset, 2 * offset);
        rect = QRectF(QPointF(offset, offset), note.frame().size());
    }
    std::unique_ptr<BWImage> image = BWImage::initWithSize(size);
    if (!image || !LockImageFocus(*image))
        return nullptr;
    // The current context belongs to the image only between locking and unlocking the focus.
    RenderDrawing(*CurrentQuartzContext(), note, rect);
    UnlockImageFocus(*image);
    return image;
}

// The bounds are those of the stored points turned about the native centre, or the native size
// when the note is not rotated. The note's new rotation must already be set.
QRectF ApplyRotation(NBDrawingNote &note, const QRectF &frame)
{
    QRectF extent(QPointF(0, 0), note.nativeSize());
    if (IsRotated(note) && note.pointCount() > 0) {
        const QPointF centre = NativeCentre(note);
        QPointF low = RotatePoint(note.pointAtIndex(0), centre, RotationDegrees(note));
        QPointF high = low;
        for (uint64_t index = 1; index < note.pointCount(); ++index) {
            const QPointF point = RotatePoint(note.pointAtIndex(index), centre, RotationDegrees(note));
            low = QPointF(std::min(low.x(), point.x()), std::min(low.y(), point.y()));
            high = QPointF(std::max(high.x(), point.x()), std::max(high.y(), point.y()));
        }
        extent = QRectF(low, high);
        if (note.arrowOnStart() || note.arrowOnEnd())
            extent.adjust(-kArrowRoom, -kArrowRoom, kArrowRoom, kArrowRoom);
    }
    // Copied before setRotatedRect replaces it, since the frame is scaled by new size over old.
    const QRectF old = note.rotatedRect();
    const float left = std::floor(float(extent.left()));
    const float top = std::floor(float(extent.top()));
    // Rounds outward to whole numbers, with sides of at least 1: from -20.5 to 120.2 the left
    // becomes -21 and the width 142.
    const QRectF turned(left, top, std::ceil(std::max(float(extent.right()) - left, 1.0f)),
                        std::ceil(std::max(float(extent.bottom()) - top, 1.0f)));
    if (!HasArea(turned.size()) || !std::isfinite(turned.x()) || !std::isfinite(turned.y()))
        return frame;
    note.setRotatedRect(turned);
    // A stored rectangle without area gives no scale: the frame stays.
    if (!HasArea(old.size()))
        return frame;
    // The top left corner stays where it was. A frame 200 wide whose old bounds were 100 and new
    // ones 142 becomes 284 wide.
    return QRectF(frame.topLeft(), QSizeF(std::max(frame.width() * turned.width() / old.width(), 1.0),
                                          std::max(frame.height() * turned.height() / old.height(), 1.0)));
}
