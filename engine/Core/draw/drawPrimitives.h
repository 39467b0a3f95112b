#pragma once

#include "bwKolor.h"

#include <QColor>
#include <QRectF>

class QPainter;
class QPainterPath;

// Small drawing procedures shared by line, table and ruler drawing. Coordinates
// are points; the painter carries the pane's zoom as its scale, and zoom here
// is that scale, used to size hairlines and snap edges to device pixels.

// The toolkit colour of a Kolor; the clear colour for no colour.
QColor QColorFromKolor(Kolor kolor);

// An origin on a device pixel at a fractional zoom: rint(v * zoom) / zoom, one
// pixel less when that lies beyond v. A whole zoom leaves v alone.
double SnapOrigin(double v, double zoom);
// An extent in whole device pixels at a fractional zoom, one pixel more when
// rounding falls short of e.
double SnapExtent(double e, double zoom);

// The smallest rectangle with whole-point edges that holds r; an empty or
// negative rectangle becomes the empty rectangle at the origin.
QRectF IntegralRect(const QRectF &r);

// Strokes a line so that it covers the pixels on one side of its coordinate:
// a vertical line to the right, a horizontal one below; a slanted line runs
// through its points. dashes (count entries, points) may be null.
void _DrawLineCore(QPainter *painter, Kolor kolor, const double *dashes, int count, float x0, float y0,
                   float x1, float y1, float lineWidth);

// The dashed two-pixel underline of misspelt words and suppressed links.
void DrawSpecialUnderline(QPainter *painter, Kolor kolor, float x0, float x1, float y, float zoom);

// The caret: the rectangle in the colour, flanked by one-pixel strips in the
// inverted colour so that it stays visible over any background.
void DrawInsertionPoint(QPainter *painter, Kolor kolor, float zoom, const QRectF &rect);

// The guide line of a ruler drag, centred on x + width / 2.
void DrawRulerScaleLine(QPainter *painter, double top, double height, float x, float width);

// Fills the rectangle (made integral first when asked) and frames it inside
// with a line one device pixel wide; invisible colours are skipped.
void DrawRectangleCore(QPainter *painter, Kolor frame, Kolor fill, bool integral, float zoom,
                       const QRectF &rect);

// Adds the divider ornament diamond centred on cx in a band of the height.
void _AddDiamondToPath(QPainterPath *path, QRectF *bounds, double cx, double top, double height);

// Adds the two horizontal lines either side of an ornament rectangle.
void _AddSideLines(QPainterPath *path, bool gap, const QRectF &rect, double columnWidth);
