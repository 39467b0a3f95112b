/*
 * Turns drags on a page into drawing geometry: the points and frame of a new shape, the snapped
 * end of a line and the angle of a rotate step. Nothing here keeps state. ShapeForDrag converts
 * both points to single precision and passes them to the helper for the tool, which returns the
 * points with a frame of a minimum size. A constrained straight line first goes through
 * ConstrainLine, which picks its direction with RoundToEighthTurn. RotationIncrement stands apart
 * and works in double precision.
 */
#include "Views/NBDrawingGeometry.h"

#include "Model/NBDrawingNote.h"

#include "bwLog.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

// The parallelogram's top edge is this share of the drag's width (or, with
// Shift, of its height), its bottom edge shifted by a quarter of that.
constexpr float kParallelogramShare = 0.8f;
constexpr float kParallelogramShareConstrained = 1.0206f;
constexpr float kParallelogramSlant = 0.25f;
// tan 30°: half the base of an equal-sided triangle over its height.
constexpr float kHalfBaseOverHeight = 0.57735f;
// The length of a constrained line's direction; only its angle matters.
constexpr float kDirectionLength = 72;

struct FloatPoint
{
    float x;
    float y;
};

FloatPoint Float(QPointF point)
{
    return {float(point.x()), float(point.y())};
}

QPointF Point(float x, float y)
{
    return QPointF(double(x), double(y));
}

float Sign(float from, float to)
{
    return to < from ? -1.0f : 1.0f;
}

// The rectangle spanning the points, each side at least the minimum.
QRectF Span(std::initializer_list<FloatPoint> points, float minimum)
{
    float left = points.begin()->x;
    float top = points.begin()->y;
    float right = left;
    float bottom = top;
    for (const FloatPoint &point : points) {
        left = std::min(left, point.x);
        top = std::min(top, point.y);
        right = std::max(right, point.x);
        bottom = std::max(bottom, point.y);
    }
    return QRectF(left, top, std::max(right - left, minimum), std::max(bottom - top, minimum));
}

// Shift cuts the longer side to the shorter and keeps the drag's direction: from (10, 10) to (4,
// 25) the side is 6 and the pointer becomes (4, 16). A side below twice the line width is widened
// to the right or downwards.
NBShapeStep BoxShape(FloatPoint s, FloatPoint p, bool constrained, float width)
{
    if (constrained) {
        const float side = std::floor(std::min(std::fabs(p.x - s.x), std::fabs(p.y - s.y)));
        p = {s.x + Sign(s.x, p.x) * side, s.y + Sign(s.y, p.y) * side};
    }
    const float x = std::min(s.x, p.x);
    const float y = std::min(s.y, p.y);
    const float w = std::max(std::fabs(p.x - s.x), 2 * width);
    const float h = std::max(std::fabs(p.y - s.y), 2 * width);
    return {{Point(x, y), Point(x + w, y), Point(x + w, y + h), Point(x, y + h)}, QRectF(x, y, w, h)};
}

// The start is the apex, the pointer one base corner, and the other corner mirrors it about the
// apex. With Shift only the pointer's y counts: a height of 100 gives a half base of 57.7, so all
// three sides are about 115.5.
NBShapeStep TriangleShape(FloatPoint s, FloatPoint p, bool constrained, float width)
{
    FloatPoint right{2 * s.x - p.x, p.y};
    FloatPoint left = p;
    if (constrained) {
        const float halfBase = std::fabs(p.y - s.y) * kHalfBaseOverHeight;
        left = {s.x - halfBase, p.y};
        right = {s.x + halfBase, p.y};
    }
    return {{Point(s.x, s.y), Point(right.x, right.y), Point(left.x, left.y)}, Span({s, right, left}, width)};
}

// The start is one tip and the pointer a side corner; the other two are mirrored, so (50, 10) to
// (70, 40) adds (50, 70) and (30, 40). Shift puts the middle at y 30, as far from the start as the
// half width of 20.
NBShapeStep DiamondShape(FloatPoint s, FloatPoint p, bool constrained, float width)
{
    const float dx = std::fabs(p.x - s.x);
    float middle = p.y;
    if (constrained)
        middle = p.y < s.y ? s.y - dx : s.y + dx;
    const float dy = std::fabs(middle - s.y);
    const QRectF frame(s.x - dx, std::min(s.y, 2 * middle - s.y), std::max(2 * dx, 2 * width),
                       std::max(2 * dy, 2 * width));
    return {{Point(s.x, s.y), Point(p.x, middle), Point(s.x, 2 * middle - s.y), Point(2 * s.x - p.x, middle)},
            frame};
}

NBShapeStep ParallelogramShape(FloatPoint s, FloatPoint p, bool constrained, float width)
{
    // Since 0.8 times 1.25 is 1, the far bottom corner lands at the pointer's x, up to the floor:
    // from (0, 0) to (100, 40) the top edge runs from 0 to 80 and the bottom edge from 20 to 100.
    // With Shift the pointer's x gives only the direction.
    const float top = constrained ? std::floor(std::fabs(kParallelogramShareConstrained * (p.y - s.y)))
                                  : std::floor(std::fabs(kParallelogramShare * (p.x - s.x)));
    const float edge = Sign(s.x, p.x) * top;
    const FloatPoint farBottom{s.x + (1 + kParallelogramSlant) * edge, p.y};
    return {{Point(s.x, s.y), Point(s.x + edge, s.y), Point(farBottom.x, farBottom.y),
             Point(s.x + kParallelogramSlant * edge, p.y)},
            Span({s, farBottom}, 2 * width)};
}

} // namespace

int32_t DrawingTypeForTool(int32_t tool)
{
    static constexpr std::array<int32_t, kDrawingToolCount> kTypes = {
        -1, -1, -1, kDrawingLine, kDrawingLine, kDrawingLine, kDrawingRectangle, kDrawingRoundRect,
        kDrawingOval, kDrawingRhomboid, kDrawingTriangle, kDrawingDiamond,
    };
    // The range is tested before the cast, which would turn a negative code into a huge index.
    return tool >= 0 && tool < kDrawingToolCount ? kTypes[size_t(tool)] : -1;
}

NBShapeStep ShapeForDrag(int32_t tool, QPointF start, QPointF pointer, bool constrained, double lineWidth)
{
    const FloatPoint s = Float(start);
    const FloatPoint p = Float(pointer);
    const auto width = float(lineWidth);
    switch (tool) {
    case kStraightLineTool: {
        const FloatPoint end = Float(constrained ? ConstrainLine(start, pointer) : pointer);
        return {{start, Point(end.x, end.y)}, Span({s, end}, width)};
    }
    case kCornerLineTool:
        // The corner has the start's x, so the line runs vertically first and then horizontally.
        return {{start, Point(s.x, p.y), pointer}, Span({s, p}, width)};
    case kRectangleTool:
    case kRoundRectTool:
    case kOvalTool:
        return BoxShape(s, p, constrained, width);
    case kParallelogramTool:
        return ParallelogramShape(s, p, constrained, width);
    case kTriangleTool:
        return TriangleShape(s, p, constrained, width);
    case kDiamondTool:
        return DiamondShape(s, p, constrained, width);
    default:
        BW_ASSERT_FAILED("Unknown drawing tool");
        return {};
    }
}

int32_t RoundToEighthTurn(int32_t degrees)
{
    // 67 leaves 22 and gives 45, 68 leaves 23 and gives 90, and 340 goes up to 360, which the
    // modulo makes 0. A negative angle could stay negative, so ConstrainLine adds 360 before it
    // calls this.
    const int32_t remainder = degrees % 45;
    const int32_t rounded = remainder <= 22 ? degrees - remainder : degrees - remainder + 45;
    return rounded % 360;
}

QPointF ConstrainLine(QPointF start, QPointF pointer)
{
    const FloatPoint s = Float(start);
    const FloatPoint p = Float(pointer);
    // Page y runs downwards, so the angle turns clockwise from the x axis.
    auto degrees = int32_t(std::atan2(p.y - s.y, p.x - s.x) * 180.0f / std::numbers::pi_v<float>);
    if (degrees < 0)
        degrees += 360;
    if (degrees >= 360)
        degrees -= 360;
    FloatPoint direction{};
    switch (RoundToEighthTurn(degrees)) {
    case 0:
    case 180:
        direction = {kDirectionLength, 0};
        break;
    case 90:
    case 270:
        direction = {0, kDirectionLength};
        break;
    case 45:
    case 225:
        direction = {kDirectionLength, kDirectionLength};
        break;
    case 135:
    case 315:
        direction = {-kDirectionLength, kDirectionLength};
        break;
    default:
        BW_ASSERT_FAILED("Bad angle");
        return pointer;
    }
    // The factor is signed, which lets opposite angles share one direction. From (0, 0) to (100,
    // 60) the angle 30 rounds to 45, and 11520 / 10368 = 1.11 puts the end at (80, 80).
    const float along = ((p.x - s.x) * direction.x + (p.y - s.y) * direction.y) /
                        (direction.x * direction.x + direction.y * direction.y);
    return Point(s.x + along * direction.x, s.y + along * direction.y);
}

uint32_t RotationIncrement(QPointF last, QPointF pointer, const QRectF &frame)
{
    if (pointer == last)
        return 0;
    const QPointF centre = frame.center();
    const double radius = std::hypot(frame.width(), frame.height()) / 2;
    const QPointF a = last - centre;
    const QPointF b = pointer - centre;
    const double lengthA = std::hypot(a.x(), a.y());
    const double lengthB = std::hypot(b.x(), b.y());
    // The nearer point moves out along its ray to the farther one's circle.
    const double reach = std::max(lengthA, lengthB);
    const double ax = lengthA < reach ? a.x() * reach / lengthA : a.x();
    const double bx = lengthB < reach ? b.x() * reach / lengthB : b.x();
    const double toDegrees = 180 / std::numbers::pi;
    const double alphaA = std::asin(ax / reach) * toDegrees;
    const double alphaB = std::asin(bx / reach) * toDegrees;
    // The change of angle is scaled by the distance over half the frame's diagonal: with a half
    // diagonal of 100, a change of 30° counts 30 at distance 100 and 60 at distance 200.
    const double arc = std::rint(std::fabs(alphaB - alphaA) * reach / radius);
    // A point exactly on the centre or a frame without size divides by zero above and ends here as
    // NaN or infinity.
    if (!std::isfinite(arc) || arc == 360)
        return 0;
    // The arcsine can't tell above from below, so y picks the half: right is 0, below 90, left 180
    // and above 270. Straight right is caught first, as the upper formula would make it 360.
    const auto direction = [](double alpha, double y, double centreY) {
        if (alpha == 90)
            return 0.0;
        return centreY > y ? alpha + 270 : 90 - alpha;
    };
    // Adding 360 keeps the difference positive. From 270 to 300 it is 30, a clockwise turn; from
    // 300 to 270 it is 330, and more than 180 means counter-clockwise.
    const double turn = std::fmod(direction(alphaB, pointer.y(), centre.y()) -
                                      direction(alphaA, last.y(), centre.y()) + 360,
                                  360);
    const auto degrees = uint32_t(arc);
    return turn <= 180 ? degrees : (360 - degrees) % 360;
}
