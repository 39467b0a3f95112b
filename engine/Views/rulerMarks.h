#pragma once

#include <QRectF>

#include <cstdint>

class QFont;
class QPainter;
class QPainterPath;

// The pieces of the text ruler, drawn into the ruler's painter in its own
// coordinates (y grows downward). Only colours are kept between calls.

// What a ruler mark shows. A tab stop's kind is kMarkLeftTab + its alignment
// (0 left ... 4 bar); kinds above kMarkBarTab draw nothing.
enum RulerMarkKind : int32_t {
    kMarkLeftIndent = 1,
    kMarkFirstIndent = 2,
    kMarkRightIndent = 3,
    kMarkDefaultTab = 4,
    kMarkColumn = 9,  // a column boundary, and the right edge of an autofit table
    kMarkTableLeft = 10,
    kMarkLeftTab = 11,
    kMarkCentreTab = 12,
    kMarkRightTab = 13,
    kMarkDecimalTab = 14,
    kMarkBarTab = 15,
};

// The classic look: black shapes (grey 0xC0 in dark mode, grey 0x80 when
// disabled) in the mark's rectangle. The path is emptied and reused.
void DrawRulerMark(QPainter *painter, int32_t kind, QPainterPath *path, bool disabled, const QRectF &r);

// The blue look: translucent blue shapes with a blue outline; tab stops carry
// a sign above their triangle.
void DrawBlueRulerMark(QPainter *painter, int32_t kind, QPainterPath *path, bool disabled, const QRectF &r);

// Whether the scale shows a number: never 0, and with an interval other than
// 1 only its multiples.
bool ScaleNumberShown(int32_t number, int32_t interval);

// Draws a number of the scale with the top left of its text at (x, y), when
// ScaleNumberShown allows it.
void _DrawScaleNumber(QPainter *painter, int32_t number, int32_t interval, const QFont &font, double x, double y);

// The ruler's background: the window's white in light mode, a dark colour of
// the look in dark mode.
void DrawBaseRulerBackground(QPainter *painter, bool blue, const QRectF &rect);
