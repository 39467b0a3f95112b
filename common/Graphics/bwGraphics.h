#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

class QPainter;

// Geometry in points (doubles) and angles in degrees, as pictures and shapes
// are fitted, turned and drawn.

// Fits the rectangle into the frame, keeping its proportions (it is shrunk,
// never enlarged) and centres it there; origin and size are then each made
// single precision and rounded down. An empty frame or rectangle is logged
// ("Empty frame", "Empty rect") and worked with as it is.
void CenterRectangle(QRectF &rect, const QRectF &frame);

// The point turned about the centre by the angle: counter-clockwise with y
// upward, so clockwise on the screen, where y grows downward. Computed in
// single precision; a result that is not finite is logged ("Invalid rotated
// point") and answered all the same.
QPointF RotatePoint(const QPointF &point, const QPointF &center, double angle);

// The extent of a size's corners turned about its origin.
QSizeF SizeForRotatedImage(const QSizeF &size, double angle);

// Where to draw the unturned image so that, turned by the angle about the
// frame's centre, it is as large as fits the frame; center receives the
// frame's centre.
QRectF FrameForRotatedImage(const QSizeF &imageSize, double angle, const QRectF &frame,
                            QPointF *center = nullptr);

// Turns the painter's coordinates upside down within the rectangle.
void FlipContextCore(QPainter &context, const QRectF &rect);

// The painter of the calling thread's current graphics context: the image
// locked for drawing last (LockImageFocus), or null.
QPainter *CurrentQuartzContext();
