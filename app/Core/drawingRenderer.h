#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <array>
#include <memory>
#include <optional>

class BWImage;
class NBDrawingNote;
class QPainter;

// Drawing notes turned into paths and painted. The path is rebuilt on every
// paint and hit test; nothing is cached. A stored drawing is outside input:
// one whose sizes have a zero side or whose numbers are not finite gives no
// path and paints nothing, and its frame is kept.

// Where the arrow heads of a line sit: 0 the tip of the start arrow, 1 the
// point it comes from, 2 the point the end arrow comes from, 3 its tip.
using DrawingArrows = std::array<QPointF, 4>;

// Where stored point index is drawn within the rectangle, held halfWidth in
// from its sides so that the stroke stays inside.
QPointF AdjustedPoint(const NBDrawingNote &note, uint64_t index, double halfWidth, const QRectF &rect);

// The note's path within the rectangle; none with fewer than 2 points, an
// unknown type (asserted) or unusable stored values. closed tells whether
// the path is closed (and to be filled): always asked for a hit test, else
// when the fill colour is visible. A hit test of an open line answers a band
// 3 points wide on each side of it instead of the line.
std::optional<QPainterPath> GetDrawingBezier(const NBDrawingNote &note, bool hitTest, bool *closed,
                                             DrawingArrows *arrows, const QRectF &rect);

// Paints the note into the rectangle: fill, shadow, arrows, dashes, stroke.
void RenderDrawing(QPainter &painter, const NBDrawingNote &note, const QRectF &rect);

// The note's picture at its frame size, grown by its shadow's offset on
// every side when it has a shadow; none when no bitmap can be made.
std::unique_ptr<BWImage> ImageOfDrawing(const NBDrawingNote &note);

// Recomputes the note's rotatedRect for its rotation and answers the frame
// the note should take; with unusable stored sizes the frame is answered
// unchanged.
QRectF ApplyRotation(NBDrawingNote &note, const QRectF &frame);
