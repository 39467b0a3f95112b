/*
 * Turns path, line, curve, shape and gradient records into drawings handed to _PdfDelegate.
 * Figures gather in state.currentPath, and state.newFigure makes the next one start a fresh path.
 * Inside a path bracket figures are only added; a later fill or stroke record passes the whole
 * path on. Outside it many figures are drawn as soon as they are read. Three points are tracked
 * apart: position, where the next figure starts, lastPoint, where the path's last segment ended,
 * and figureStart, where closing a figure returns to. Counts are checked against the record before
 * its arrays are read.
 */
#include "bwEmfOpenRecords.h"

#include <cmath>

namespace {

enum : uint32_t {
    kPolyBezier = 2,
    kPolygon = 3,
    kPolyline = 4,
    kPolyBezierTo = 5,
    kPolyLineTo = 6,
    kPolyPolyline = 7,
    kPolyPolygon = 8,
    kMoveToEx = 27,
    kAngleArc = 41,
    kEllipse = 42,
    kRectangle = 43,
    kRoundRect = 44,
    kLineTo = 54,
    kArcTo = 55,
    kPolyDraw = 56,
    kBeginPath = 59,
    kEndPath = 60,
    kCloseFigure = 61,
    kFillPath = 62,
    kStrokeAndFillPath = 63,
    kStrokePath = 64,
    kAbortPath = 68,
    // From this value on the records hold 16-bit points. HandlePathRecord tells the two widths
    // apart by comparing with it, so a new record type must fall on the proper side.
    kPolyBezier16 = 85,
    kPolygon16 = 86,
    kPolyline16 = 87,
    kPolyBezierTo16 = 88,
    kPolyLineTo16 = 89,
    kPolyPolyline16 = 90,
    kPolyPolygon16 = 91,
    kPolyDraw16 = 92,
};

// The point arrays of the polyline, polygon and Bézier records follow their
// bounds and count.
constexpr int64_t kPointCount = 24;
constexpr int64_t kPoints = 28;

// The point array of count points at offset, each transformed as it is read;
// the array lies inside its record.
struct PointArray
{
    // The record and the state are held by reference, so an array must not outlive the handling of
    // its record.
    const EmfRecord &record;
    int64_t offset;
    int64_t count;
    bool wide;
    const EmfImportState &state;

    QPointF operator[](int64_t index) const
    {
        return state.transformed(record.point(offset + index * EmfRecord::pointBytes(wide), wide));
    }
    // The caller makes sure that at least first points are there; DrawPolyline and DrawPolyBezier
    // return on an empty array before they call this.
    PointArray from(int64_t first) const
    {
        return {record, offset + first * EmfRecord::pointBytes(wide), count - first, wide, state};
    }
};

// The array, or nothing after "Bad count" when it runs past its record.
std::optional<PointArray> PointsAt(EmfImportState &state, const EmfRecord &record, int64_t offset, int64_t count,
                                   bool wide, const char *procedure)
{
    // Counts come from unsigned 32-bit fields widened to 64 bits, so the product with the point
    // size does not overflow before it is checked.
    if (count < 0 || !record.has(offset, count * EmfRecord::pointBytes(wide))) {
        state.note("Bad count", procedure);
        return std::nullopt;
    }
    return PointArray{record, offset, count, wide, state};
}

// Replaces the path with an empty one and gives it a new serial, by which _PassBezierToDelegate
// knows it from the path it passed last. Moving to a starting point is left to the caller.
void NewPath(EmfImportState &state)
{
    state.currentPath = QPainterPath();
    ++state.pathSerial;
    state.pathEndsClosed = false;
}

// Needs a current path, so callers run _EnsureBezierExists first. It moves lastPoint but not
// position, which the record handlers set themselves once the figure is done.
void LineTo(EmfImportState &state, const QPointF &point)
{
    state.currentPath->lineTo(point);
    state.lastPoint = point;
    state.pathEndsClosed = false;
}

void CloseFigure(EmfImportState &state)
{
    state.currentPath->closeSubpath();
    // Remembered so that FillPath does not close the figure a second time; the next line or curve
    // clears it.
    state.pathEndsClosed = true;
}

// Makes sure there is a path to add to. A fresh one starts at position when the last figure was
// finished or no path exists; otherwise the figure continues the present path, without a move.
// Callers therefore set position and newFigure before the call, not after.
void _EnsureBezierExists(EmfImportState &state)
{
    if (state.newFigure || !state.currentPath) {
        state.newFigure = false;
        NewPath(state);
        state.figureStart = state.position;
        state.currentPath->moveTo(state.position);
    }
    // Set in both cases, because _AddCurve compares a curve's end with it.
    state.lastPoint = state.position;
}

void _PassBezierToDelegate(EmfImportState &state, EmfRecordAction action)
{
    // The same path with the same action is passed once: a second stroke record in a row draws
    // nothing. A fill followed by a stroke passes the path twice, as the actions differ. Only the
    // latest action is remembered.
    if (!state.currentPath || (state.lastPassedPath == state.pathSerial && state.lastPassedAction == action))
        return;
    EmfDrawing drawing;
    drawing.action = action;
    drawing.shape = EmfRecordShape::kPath;
    // Points into the state's own path rather than at a copy, so the path must stay in place while
    // the drawing is handed over.
    drawing.path = &*state.currentPath;
    drawing.rect = state.currentPath->boundingRect();
    // A path off the page returns before it is recorded as passed, so it is looked at again if it
    // grows and another record draws it.
    if (!ReachesPage(drawing.rect))
        return;
    _PdfDelegate(drawing, state.drawState, state.target);
    state.lastPassedPath = state.pathSerial;
    state.lastPassedAction = action;
}

// Outside a path bracket a figure drawn at once starts a path of its own.
bool DrawsAtOnce(const EmfImportState &state, bool drawNow)
{
    return drawNow && !state.inPathBracket;
}

void _AddCurve(EmfImportState &state, const QPointF &control1, const QPointF &control2, const QPointF &end)
{
    // A curve that ends where the last segment ended is left out, and lastPoint and the closed
    // mark stay as they are.
    if (end == state.lastPoint)
        return;
    state.currentPath->cubicTo(control1, control2, end);
    state.lastPoint = end;
    state.pathEndsClosed = false;
}

void _DrawCurveBezier(EmfImportState &state, const PointArray &points, bool drawNow)
{
    // Set ahead of _EnsureBezierExists, which acts on it and clears it, so that this figure does
    // not join the one before.
    if (DrawsAtOnce(state, drawNow))
        state.newFigure = true;
    _EnsureBezierExists(state);
    // Takes the points in threes, two controls and an end. With 7 points the curves start at 0 and
    // 3; the point at 6 has no partners and is left out.
    for (int64_t index = 0; index + 2 < points.count; index += 3)
        _AddCurve(state, points[index], points[index + 1], points[index + 2]);
    if (DrawsAtOnce(state, drawNow))
        _PassBezierToDelegate(state, EmfRecordAction::kStroke);
}

// A polygon: closed, filled and stroked.
void _DrawAngleBezier(EmfImportState &state, const PointArray &points)
{
    if (points.count < 1)
        return;
    if (!state.inPathBracket)
        state.newFigure = true;
    // Must come before _EnsureBezierExists, which starts a fresh path at position.
    state.position = points[0];
    _EnsureBezierExists(state);
    // Within a bracket the path usually exists already and the call above adds no move, so without
    // this one the polygon would be joined to the figure before it.
    if (state.inPathBracket)
        state.currentPath->moveTo(state.position);
    for (int64_t index = 1; index < points.count; ++index)
        LineTo(state, points[index]);
    CloseFigure(state);
    if (!state.inPathBracket)
        _PassBezierToDelegate(state, EmfRecordAction::kFillAndStroke);
}

// Draws lines from position through all the points, so it serves the "to" records directly and
// DrawPolyline once that has moved position to the first point. It leaves position alone, as the
// caller knows whether the record should move it.
void _DrawAnglePolyline(EmfImportState &state, const PointArray &points, bool drawNow)
{
    if (DrawsAtOnce(state, drawNow))
        state.newFigure = true;
    _EnsureBezierExists(state);
    for (int64_t index = 0; index < points.count; ++index)
        LineTo(state, points[index]);
    if (DrawsAtOnce(state, drawNow))
        _PassBezierToDelegate(state, EmfRecordAction::kStroke);
}

// A polyline from its own first point.
void DrawPolyline(EmfImportState &state, const PointArray &points, bool drawNow)
{
    if (points.count < 1)
        return;
    state.position = points[0];
    if (state.inPathBracket && state.currentPath)
        state.currentPath->moveTo(state.position);
    // The first point is already the start of the path, so lines are drawn to the remaining ones.
    _DrawAnglePolyline(state, points.from(1), drawNow);
}

void DrawPolyBezier(EmfImportState &state, const PointArray &points)
{
    if (points.count < 1)
        return;
    state.position = state.lastPoint = points[0];
    if (state.inPathBracket && state.currentPath) {
        // At most one element means that nothing but the opening move has been added, so the
        // figure really begins here, and a later close figure record must bring position back to
        // this point.
        if (state.currentPath->elementCount() <= 1)
            state.figureStart = state.position;
        state.currentPath->moveTo(state.position);
    }
    _DrawCurveBezier(state, points.from(1), true);
}

// The polylines or polygons of a poly-poly record, each as its one-figure
// record draws it; the counts must add up within the points the record holds.
void DrawPolyPoly(EmfImportState &state, const EmfRecord &record, bool wide, bool polygons)
{
    // Two figures with 4 and 3 points have figures = 2 and total = 7; their counts lie at 32 and
    // 36, and the points begin at 32 + 4 * 2 = 40.
    const int64_t figures = record.u32(24);
    const int64_t total = record.u32(28);
    constexpr int64_t kCounts = 32;
    const char *procedure = polygons ? "_DrawAngleBezier" : "_DrawMultiAnglePolyline";
    if (!record.has(kCounts, 4 * figures)) {
        state.note("Bad count", procedure);
        return;
    }
    std::optional<PointArray> all = PointsAt(state, record, kCounts + 4 * figures, total, wide, procedure);
    if (!all)
        return;
    int64_t used = 0;
    // The sum is kept in 64 bits so that large counts cannot wrap round and pass the test below.
    // Checking it here lets the loop further down build each array without a check of its own.
    for (int64_t figure = 0; figure < figures; ++figure)
        used += record.u32(kCounts + 4 * figure);
    // A sum below the total is accepted; the surplus points are not used.
    if (used > total) {
        state.note("Bad count", procedure);
        return;
    }
    if (!polygons)
        state.note("Untested code", procedure);
    int64_t first = 0;
    for (int64_t figure = 0; figure < figures; ++figure) {
        const int64_t count = record.u32(kCounts + 4 * figure);
        const PointArray one{record, all->offset + first * EmfRecord::pointBytes(wide), count, wide, state};
        if (polygons) {
            _DrawAngleBezier(state, one);
        } else {
            DrawPolyline(state, one, wide);
            // Drawing the polyline has cleared the mark, so it is set again to keep whatever
            // follows from being added to this line's path.
            if (DrawsAtOnce(state, wide))
                state.newFigure = true;
        }
        first += count;
    }
}

void PolyDraw(EmfImportState &state, const EmfRecord &record, bool wide)
{
    state.note("Untested code", "_AddPointsToBezier");
    const int64_t count = record.u32(kPointCount);
    const std::optional<PointArray> points = PointsAt(state, record, kPoints, count, wide, "_AddPointsToBezier");
    // The types follow the points, one byte for each.
    const int64_t types = kPoints + count * EmfRecord::pointBytes(wide);
    if (!points || !record.has(types, count)) {
        state.note("Bad count", "_AddPointsToBezier");
        return;
    }
    _EnsureBezierExists(state);
    // The point types.
    constexpr uint8_t kClosesFigure = 0x01;
    constexpr uint8_t kPointLineTo = 0x02;
    constexpr uint8_t kPointBezierTo = 0x04;
    constexpr uint8_t kPointMoveTo = 0x06;
    int64_t index = 0;
    while (index < count) {
        const uint8_t type = record.u8(types + index);
        int64_t consumed = 1;
        // The close flag is taken off and the rest compared as a whole, since the move type (6)
        // holds the bits of both line (2) and Bézier (4). Type 3 is thus a line that also closes
        // its figure.
        switch (type & ~kClosesFigure) {
        case kPointMoveTo:
            state.currentPath->moveTo((*points)[index]);
            state.lastPoint = (*points)[index];
            break;
        case kPointLineTo: LineTo(state, (*points)[index]); break;
        case kPointBezierTo:
            // A curve takes this point and the next two. If they are not there, reading stops and
            // the path keeps what was added so far.
            if (index + 2 >= count) {
                state.note("Bad count", "_AddPointsToBezier");
                return;
            }
            _AddCurve(state, (*points)[index], (*points)[index + 1], (*points)[index + 2]);
            consumed = 3;
            break;
        default: state.note("Unknown flag", "_AddPointsToBezier"); break;
        }
        index += consumed;
        // Looks at the last point consumed: for a curve at index 4, index is now 7 and the flag is
        // read from point 6, the curve's end.
        if (record.u8(types + index - 1) & kClosesFigure)
            CloseFigure(state);
    }
}

void AngleArc(EmfImportState &state, const EmfRecord &record)
{
    state.note("Untested code", "_DrawAngleArc");
    const double radius = record.u32(16);
    const double start = record.f32(20);
    const double sweep = record.f32(24);
    // A NaN or infinite angle would otherwise put unusable coordinates into the path.
    if (!std::isfinite(start) || !std::isfinite(sweep)) {
        state.note("Bad angle", "_DrawAngleArc");
        return;
    }
    if (!state.inPathBracket)
        state.newFigure = true;
    _EnsureBezierExists(state);
    // Angles turn counter-clockwise as the page shows them, from the start
    // through the sweep; the path runs on from where it stood to the arc.
    const QPointF centre = state.transformed(QPointF(record.s32(8), record.s32(12)));
    const QRectF circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    // Only the start is reduced, 450 becoming 90, as the sweep's full size says how far to turn.
    // Qt joins the path's present end to the start of the arc with a line.
    state.currentPath->arcTo(circle, std::fmod(start, 360.0), sweep);
    state.pathEndsClosed = false;
    if (!state.inPathBracket) {
        _PassBezierToDelegate(state, EmfRecordAction::kStroke);
        // The arc has been drawn, so a line that follows must begin a path of its own.
        state.newFigure = true;
    }
}

// An ellipse, rectangle or rounded rectangle from its box.
void DrawBoxShape(EmfImportState &state, const EmfRecord &record)
{
    // Widened to 64 bits so that right - left cannot overflow when the corners lie at opposite
    // ends of the 32-bit range.
    const int64_t left = record.s32(8);
    const int64_t top = record.s32(12);
    const int64_t right = record.s32(16);
    const int64_t bottom = record.s32(20);
    QRectF rect(state.transformed(QPointF(left, top)), QSizeF(right - left, bottom - top));
    if (!ReachesPage(rect))
        return;
    const EmfPen &pen = state.drawState.pen;
    // A rectangle with no visible outline is drawn one unit smaller on each side: 10 to 20 becomes
    // 11 to 19.
    if (record.type == kRectangle && !StrokeVisible(pen))
        rect.adjust(1, 1, -1, -1);
    QSizeF radii;
    if (record.type == kRoundRect) {
        // The corner size is the corners' ellipse: its linear part is
        // transformed, and the radii are half of it.
        const QPointF corner = state.transformed(QPointF(record.s32(24), record.s32(28))) - state.transformed(QPointF());
        radii = QSizeF(std::abs(corner.x()) / 2, std::abs(corner.y()) / 2);
    }
    // Outside a bracket the box goes to the delegate as a shape, without touching the current
    // path. The mark set afterwards makes the next figure start a fresh path.
    if (!state.inPathBracket) {
        EmfDrawing drawing;
        drawing.action = EmfRecordAction::kFillAndStroke;
        drawing.shape = record.type == kEllipse    ? EmfRecordShape::kEllipse
                        : record.type == kRectangle ? EmfRecordShape::kRect
                                                    : EmfRecordShape::kRoundRect;
        drawing.rect = rect;
        drawing.radii = radii;
        _PdfDelegate(drawing, state.drawState, state.target);
        state.newFigure = true;
        return;
    }
    _EnsureBezierExists(state);
    if (StrokeVisible(pen)) {
        // A stroke lies half on each side of its path, so the box is drawn in by half the pen
        // width to keep the outline within it. With width 4, a side from 0 to 100 becomes 2 to 98,
        // and its stroke covers 0 to 100 again.
        const double half = pen.lineWidth / 2;
        rect.adjust(half, half, -half, -half);
    }
    switch (record.type) {
    case kEllipse: state.currentPath->addEllipse(rect); break;
    case kRectangle: state.currentPath->addRect(rect); break;
    default: state.currentPath->addRoundedRect(rect, radii.width(), radii.height()); break;
    }
    // All three shapes are closed figures, so FillPath has nothing to add.
    state.pathEndsClosed = true;
}

void FillPath(EmfImportState &state)
{
    // An open figure is closed before filling, unless the path has no segment yet or ends in a
    // bare move, where there is no figure to close. The count is tested first, so the last element
    // exists when it is read.
    if (state.currentPath && state.currentPath->elementCount() > 1 && !state.pathEndsClosed &&
        !state.currentPath->elementAt(state.currentPath->elementCount() - 1).isMoveTo())
        CloseFigure(state);
    _PassBezierToDelegate(state, EmfRecordAction::kFill);
}

// A gradient vertex: its point transformed and its colour from the high
// bytes of its 16-bit components, alpha 0 opaque.
struct GradientVertex
{
    QPointF point;
    Kolor kolor;
};

GradientVertex VertexAt(const EmfImportState &state, const EmfRecord &record, int64_t offset)
{
    // Alpha is turned round into a percentage: 0 gives 100, 65535 gives 0, and 32768 gives 50. The
    // product stays below 7 million and fits 32 bits.
    const uint32_t alpha = record.u16(offset + 14);
    const Kolor kolor(uint8_t(record.u16(offset + 8) >> 8), uint8_t(record.u16(offset + 10) >> 8),
                      uint8_t(record.u16(offset + 12) >> 8), uint8_t(100 - alpha * 100 / 65535));
    return {state.transformed(QPointF(record.s32(offset), record.s32(offset + 4))), kolor};
}

BWGradient GradientBetween(Kolor first, Kolor second)
{
    BWGradient gradient;
    gradient.setKolor(first, 0);
    gradient.setKolor(second, 1);
    return gradient;
}

// Colours, pen and gradient are taken from state.drawState as it stands, so callers set those
// before they draw.
void Draw(EmfImportState &state, EmfRecordAction action, EmfRecordShape shape, const QRectF &rect,
          const QPainterPath *path = nullptr)
{
    EmfDrawing drawing;
    drawing.action = action;
    drawing.shape = shape;
    drawing.rect = rect;
    drawing.path = path;
    _PdfDelegate(drawing, state.drawState, state.target);
}

// A figure without area: a line of width 1 in the colour.
void StrokeThinLine(EmfImportState &state, const QPainterPath &path, Kolor kolor)
{
    // Overwrites the pen and both fills without putting them back; HandleGradientRecord saves the
    // draw state and restores it after the last shape.
    state.drawState.pen = EmfPen();
    state.drawState.pen.strokeColor = kolor;
    state.drawState.fillColor = kNoKolor;
    state.drawState.fillGradient.reset();
    Draw(state, EmfRecordAction::kStroke, EmfRecordShape::kPath, path.boundingRect(), &path);
}

void DrawGradientTriangle(EmfImportState &state, GradientVertex v1, GradientVertex v2, const GradientVertex &v3)
{
    // The gradient has two colours for three corners, so the third corner's colour is used only in
    // place of a missing one. The first corner has precedence, and one colour at most is replaced.
    // The two vertices are taken by value because of this change.
    if (!KolorIsValid(v1.kolor))
        v1.kolor = v3.kolor;
    else if (!KolorIsValid(v2.kolor))
        v2.kolor = v3.kolor;
    QPainterPath path(v1.point);
    path.lineTo(v2.point);
    path.lineTo(v3.point);
    path.closeSubpath();
    const QRectF rect = path.boundingRect();
    if (!ReachesPage(rect))
        return;
    // Written as a negated test so that a NaN width or height also counts as no area.
    if (!(rect.width() > 0 && rect.height() > 0)) {
        StrokeThinLine(state, path, v1.kolor);
        return;
    }
    if (v1.kolor == v2.kolor) {
        // A gradient left by the triangle before would still be in the draw state, so it is
        // removed for the plain colour to stand alone.
        state.drawState.fillGradient.reset();
        state.drawState.fillColor = v1.kolor;
    } else {
        BWGradient gradient = GradientBetween(v1.kolor, v2.kolor);
        gradient.setRadial(true);
        state.drawState.fillGradient = gradient;
    }
    Draw(state, EmfRecordAction::kFill, EmfRecordShape::kPath, rect, &path);
}

void DrawGradientRect(EmfImportState &state, const GradientVertex &v1, const GradientVertex &v2, bool horizontal)
{
    // The two vertices may be any pair of opposite corners. From (10, 10) and (0, 0) the rectangle
    // would have a negative size, and normalizing gives 0 to 10 on both axes.
    const QRectF rect = QRectF(v1.point, v2.point).normalized();
    if (!ReachesPage(rect))
        return;
    if (!(rect.width() > 0 && rect.height() > 0)) {
        // The line runs between the original points, as the empty rectangle has lost its
        // direction.
        QPainterPath line(v1.point);
        line.lineTo(v2.point);
        StrokeThinLine(state, line, KolorIsValid(v1.kolor) ? v1.kolor : v2.kolor);
        return;
    }
    // The first colour at the left of a horizontal gradient, at the top of a
    // vertical one.
    BWGradient gradient = GradientBetween(v1.kolor, v2.kolor);
    gradient.setLinearAngle(horizontal ? 270 * kGradientUnit : 0);
    state.drawState.fillGradient = gradient;
    Draw(state, EmfRecordAction::kFill, EmfRecordShape::kRect, rect);
}

} // namespace

void HandlePathRecord(EmfImportState &state, const EmfRecord &record)
{
    const bool wide = record.type < kPolyBezier16;
    // Fits the records that keep their count at 24 and their points at 28; the poly-poly records
    // have another layout and read their own.
    const auto points = [&](const char *procedure) {
        return PointsAt(state, record, kPoints, record.u32(kPointCount), wide, procedure);
    };
    switch (record.type) {
    case kMoveToEx: {
        const QPointF point = state.transformed(record.point(8, true));
        state.position = state.lastPoint = state.figureStart = point;
        // Without a path the move is not lost: _EnsureBezierExists starts the next one at
        // position.
        if (state.currentPath)
            state.currentPath->moveTo(point);
        break;
    }
    case kLineTo: {
        // Comes before position changes, since a fresh path must start at the old position. A line
        // to the point where it already stands adds no segment.
        _EnsureBezierExists(state);
        const QPointF point = state.transformed(record.point(8, true));
        if (point != state.position) {
            LineTo(state, point);
            state.position = point;
        }
        break;
    }
    case kPolyline:
    case kPolyline16:
        // The width doubles as drawNow: outside a bracket the 32-bit record is stroked at once,
        // while the 16-bit one is added to the path and waits for a record that draws it.
        if (const auto array = points("_DrawAnglePolyline"))
            DrawPolyline(state, *array, wide);
        break;
    case kPolyLineTo:
    case kPolyLineTo16:
        if (const auto array = points("_DrawAnglePolyline")) {
            _DrawAnglePolyline(state, *array, wide);
            // Follows the drawing, which starts from the old position; an empty array leaves it
            // unchanged.
            if (array->count > 0)
                state.position = (*array)[array->count - 1];
        }
        break;
    case kPolyBezier:
    case kPolyBezier16:
        if (const auto array = points("_DrawCurveBezier"))
            DrawPolyBezier(state, *array);
        break;
    case kPolyBezierTo:
    case kPolyBezierTo16:
        if (const auto array = points("_DrawCurveBezier")) {
            _DrawCurveBezier(state, *array, wide);
            if (array->count > 0)
                state.position = (*array)[array->count - 1];
        }
        break;
    case kPolygon:
    case kPolygon16:
        if (const auto array = points("_DrawAngleBezier"))
            _DrawAngleBezier(state, *array);
        break;
    case kPolyPolyline: DrawPolyPoly(state, record, true, false); break;
    case kPolyPolyline16: DrawPolyPoly(state, record, false, false); break;
    case kPolyPolygon: DrawPolyPoly(state, record, true, true); break;
    case kPolyPolygon16: DrawPolyPoly(state, record, false, true); break;
    case kPolyDraw: PolyDraw(state, record, true); break;
    case kPolyDraw16: PolyDraw(state, record, false); break;
    case kAngleArc: AngleArc(state, record); break;
    case kArcTo:
        state.note("Unimplemented code", "_DrawArc");
        state.position = state.transformed(record.point(32, true));
        break;
    case kEllipse:
    case kRectangle:
    case kRoundRect: DrawBoxShape(state, record); break;
    // Starts the path at once instead of waiting for the first figure, so figures in the bracket
    // find one to add to. The end of the bracket keeps the path, for the fill and stroke records
    // that follow it.
    case kBeginPath:
        NewPath(state);
        state.figureStart = state.position;
        state.currentPath->moveTo(state.position);
        state.inPathBracket = true;
        break;
    case kEndPath: state.inPathBracket = false; break;
    case kCloseFigure:
        if (state.currentPath)
            CloseFigure(state);
        // The next line starts where the closed figure began, even when there was no path to
        // close.
        state.position = state.figureStart;
        if (!state.inPathBracket) {
            _PassBezierToDelegate(state, EmfRecordAction::kFill);
            state.newFigure = true;
        }
        break;
    case kFillPath: FillPath(state); break;
    case kStrokeAndFillPath: _PassBezierToDelegate(state, EmfRecordAction::kFillAndStroke); break;
    case kStrokePath: _PassBezierToDelegate(state, EmfRecordAction::kStroke); break;
    // With no path left, fill and stroke records do nothing until a figure or a new bracket
    // creates one.
    case kAbortPath: state.currentPath.reset(); break;
    default: break;
    }
}

// Draws a mesh of rectangles or triangles whose corners are indexes into a shared vertex list, so
// that neighbouring shapes can use the same vertex. Every count and index is checked before the
// first shape is drawn, so a bad record leaves no partial drawing.
void HandleGradientRecord(EmfImportState &state, const EmfRecord &record)
{
    const int64_t vertexCount = record.u32(24);
    const int64_t meshCount = record.u32(28);
    const uint32_t mode = record.u32(32);
    constexpr int64_t kVertices = 36;
    constexpr int64_t kVertexBytes = 16;
    constexpr uint32_t kTriangles = 2;
    if (vertexCount == 0 || meshCount == 0 || mode > kTriangles)
        return;
    const int64_t indexes = mode == kTriangles ? 3 : 2;
    // The mesh follows the vertices: with 4 of them it starts at 36 + 4 * 16 = 100. A triangle
    // takes three 32-bit indexes, a rectangle two.
    const int64_t mesh = kVertices + vertexCount * kVertexBytes;
    if (!record.has(kVertices, vertexCount * kVertexBytes) || !record.has(mesh, meshCount * indexes * 4)) {
        state.note("Bad count", "_DrawGradientShapes");
        return;
    }
    // A mesh that names a vertex the record does not hold draws nothing.
    for (int64_t entry = 0; entry < meshCount * indexes; ++entry) {
        if (record.u32(mesh + 4 * entry) >= vertexCount) {
            state.note("Bad count", "_DrawGradientShapes");
            return;
        }
    }
    // Reads without checks of its own and relies on the loop above having tested every index.
    const auto vertex = [&](int64_t entry) {
        return VertexAt(state, record, kVertices + kVertexBytes * record.u32(mesh + 4 * entry));
    };
    // The shapes are drawn by changing fill, gradient and sometimes the pen in the shared draw
    // state, so the caller's values are kept here and put back at the end.
    const EmfDrawState saved = state.drawState;
    if (mode == kTriangles) {
        for (int64_t triangle = 0; triangle < meshCount; ++triangle)
            DrawGradientTriangle(state, vertex(3 * triangle), vertex(3 * triangle + 1), vertex(3 * triangle + 2));
    } else {
        state.note("Untested code", "_DrawGradientShapes");
        state.drawState.fillColor = kNoKolor;
        // Rectangle r uses mesh entries 2r and 2r + 1. Mode 0 runs the colours horizontally, mode
        // 1 vertically.
        for (int64_t rect = 0; rect < meshCount; ++rect)
            DrawGradientRect(state, vertex(2 * rect), vertex(2 * rect + 1), mode == 0);
    }
    state.drawState = saved;
}
