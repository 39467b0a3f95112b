/*
 * Turns each drawing of the metafile into either a larger measured area or paint on the page. With
 * no painter in the target, the drawing's rectangle is rounded outward and united with the bounds
 * gathered so far; with one, the drawing is painted by its action. Shapes become two paths, one to
 * fill and one to stroke.
 */
#include "bwEmfOpenRecords.h"

#include "bwLog.h"
#include "bwFonts.h"
#include "bwTextDrawing.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

bool Strokes(EmfRecordAction action)
{
    return action == EmfRecordAction::kStroke || action == EmfRecordAction::kFillAndStroke;
}

bool Fills(EmfRecordAction action)
{
    return action == EmfRecordAction::kFill || action == EmfRecordAction::kFillAndStroke;
}

bool IsFinite(const QRectF &rect)
{
    return std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width()) &&
           std::isfinite(rect.height());
}

// Counts the drawing's rectangle (grown by the line width it is stroked
// with) toward the page, in whole units.
void Measure(const EmfDrawing &drawing, const EmfDrawState &drawState, PdfTarget &target)
{
    QRectF rect = drawing.rect;
    if (Strokes(drawing.action) && StrokeVisible(drawState.pen)) {
        const double width = drawState.pen.lineWidth;
        // The whole line width is added on each side, not half: a 5 by 5 rectangle at (10, 10)
        // with a width of 2 counts from 8 to 17 both ways.
        rect.adjust(-width, -width, width, width);
    }
    // One infinite or NaN edge would spoil the united bounds for the drawings after it.
    if (!IsFinite(rect))
        return;
    // A horizontal or vertical line has no height or width of its own; at least 1 each way lets it
    // count and keeps the bounds' size above 0.
    rect.setWidth(std::max(rect.width(), 1.0));
    rect.setHeight(std::max(rect.height(), 1.0));
    const QRectF integral(QPointF(std::floor(rect.left()), std::floor(rect.top())),
                          QPointF(std::ceil(rect.right()), std::ceil(rect.bottom())));
    QRectF &bounds = target.measuredBounds;
    // Bounds without size are still the starting value, so the first rectangle replaces them.
    bounds = bounds.width() > 0 && bounds.height() > 0 ? bounds.united(integral) : integral;
}

QColor OpaqueColor(Kolor kolor)
{
    return QColor(kolor.red, kolor.green, kolor.blue);
}

// The pen of the drawing state; dashes are absolute lengths, which the
// toolkit counts in line widths.
QPen PenOf(const EmfPen &pen)
{
    QPen qtPen(OpaqueColor(pen.strokeColor), pen.lineWidth, Qt::SolidLine, pen.lineCap, pen.lineJoin);
    // The page's miter limit is at least 1.
    qtPen.setMiterLimit(std::max(pen.miterLimit, 1.0));
    const bool drawable = std::all_of(pen.dashLengths.begin(), pen.dashLengths.end(),
                                      [](double length) { return length > 0; });
    // One length of 0 or less leaves the whole line solid. Dashes of 6 and 3 at a line width of 2
    // become 3 and 1.5; the caller's StrokeVisible check keeps the divisor from being 0.
    if (!pen.dashLengths.empty() && drawable) {
        QList<qreal> pattern;
        for (double length : pen.dashLengths)
            pattern.append(length / pen.lineWidth);
        // An odd pattern repeats with dashes and gaps swapped.
        if (pattern.size() % 2)
            pattern += pattern;
        qtPen.setDashPattern(pattern);
    }
    return qtPen;
}

void _DrawShapeForPdf(QPainter &painter, const EmfDrawing &drawing, const EmfDrawState &drawState)
{
    const bool fill = Fills(drawing.action) && (drawState.fillGradient || KolorIsValid(drawState.fillColor));
    const bool stroke = Strokes(drawing.action) && StrokeVisible(drawState.pen);
    if (!fill && !stroke)
        return;
    // The area filled and the line stroked: for an ellipse or a rectangle the
    // line runs half its width inside the shape.
    QPainterPath area;
    QPainterPath outline;
    const double half = drawState.pen.lineWidth / 2;
    switch (drawing.shape) {
    case EmfRecordShape::kEllipse:
        area.addEllipse(drawing.rect);
        outline.addEllipse(drawing.rect.adjusted(half, half, -half, -half));
        break;
    case EmfRecordShape::kRect:
        area.addRect(drawing.rect);
        outline.addRect(drawing.rect.adjusted(half, half, -half, -half));
        break;
    case EmfRecordShape::kRoundRect:
        area.addRoundedRect(drawing.rect, drawing.radii.width(), drawing.radii.height());
        outline = area;
        break;
    case EmfRecordShape::kPath:
        if (drawing.path)
            area = outline = *drawing.path;
        area.setFillRule(drawState.evenOdd ? Qt::OddEvenFill : Qt::WindingFill);
        break;
    case EmfRecordShape::kNone:
        LogString("Unknown record shape");
        return;
    }
    // The fill comes first, or it would cover the inner half of the line.
    if (fill) {
        if (drawState.fillGradient)
            drawState.fillGradient->drawInBezier(painter, area, false);
        else
            painter.fillPath(area, OpaqueColor(drawState.fillColor));
    }
    if (stroke)
        painter.strokePath(outline, PenOf(drawState.pen));
}

} // namespace

void _PdfDelegate(const EmfDrawing &drawing, const EmfDrawState &drawState, PdfTarget &target)
{
    if (!target.context) {
        Measure(drawing, drawState, target);
        return;
    }
    QPainter &painter = *target.context;
    switch (drawing.action) {
    case EmfRecordAction::kFill:
    case EmfRecordAction::kStroke:
    case EmfRecordAction::kFillAndStroke:
        // Painter settings changed while the shape is drawn must not reach the next drawing.
        painter.save();
        _DrawShapeForPdf(painter, drawing, drawState);
        painter.restore();
        break;
    case EmfRecordAction::kImage:
        if (drawing.image)
            painter.drawImage(drawing.rect, *drawing.image);
        break;
    case EmfRecordAction::kText:
        if (drawState.font) {
            // The ascent leads from the rectangle's top to the baseline. For baseline-aligned text
            // _DrawText subtracted the same ascent: y 100 with an ascent of 9 gives a top of 91
            // and is drawn at 100 again.
            const double ascent = QFontMetricsF(*drawState.font, TypesettingDevice()).ascent();
            DrawTextWithCT(painter, drawing.text, *drawState.font, drawState.pen.strokeColor, drawState.underline,
                           false, false, drawing.rect.left(), drawing.rect.top() + ascent, 0);
        }
        break;
    }
}
