#pragma once

#include "bwKolor.h"

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>

class QPainter;
class QTextLine;

// Measuring and drawing short texts for views and dialogs, and the shadow
// that shadowed text casts.

// The system's text colour; black without a GUI application.
QColor SystemTextColor();

// The size of the text set in the font alone; no text measures as "".
QSizeF SizeOfTextInFont(const QString &text, const QFont &font);

// Draws the text centred in rect, in the colour (the system's text colour when
// none is given), wrapped at words or, without wrap, cut with an ellipsis at
// its end; the block of text is centred by whole points (rounded down).
void DrawCenteredString(QPainter &painter, const QString &text, const QRectF &rect, const QFont &font,
                        std::optional<QColor> colour, bool wrap);

// The largest text size the picture importers draw, in points: no letter is
// larger than the largest page.
inline constexpr double kLargestTextSize = 32767;

// Draws one line of text with its baseline at (x, y) and answers the x after
// it: in the font and colour, with kern points added after each character,
// stroked only when outline is set (3 % of the size), underlined when asked,
// over its shadow when asked. The picture importers draw their text runs
// with it.
double DrawTextWithCT(QPainter &painter, const QString &text, const QFont &font, Kolor kolor, bool underline,
                      bool outline, bool shadow, double x, double y, double kern);

// The shadow that letters cast: in black at a third of their opacity, 4 points
// down and to the right, blurred by 1 point. drawLetters draws them in the
// painter it is given, which is transformed as painter is; letters bounds them.
void DrawTextShadow(QPainter &painter, const QRectF &letters, const std::function<void(QPainter &)> &drawLetters);

// The shadow that a shape casts: in black at the opacity, moved by offset and
// blurred by blur (in the painter's units). drawShape draws the shape in the
// painter it is given, which is transformed as painter is; shape bounds it.
void DrawShadow(QPainter &painter, const QRectF &shape, QPointF offset, double blur, double opacity,
                const std::function<void(QPainter &)> &drawShape);

// The shadow of a typeset line drawn at origin.
void DrawTextLineShadow(QPainter &painter, const QTextLine &line, const QPointF &origin);
