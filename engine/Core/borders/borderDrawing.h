#pragma once

#include "borders/borderSpec.h"

#include <QRectF>

class QPainter;
class QPainterPath;

// Side mask bits of DrawBorderCore.
inline constexpr uint32_t kBorderSideLeft = 0x1;
inline constexpr uint32_t kBorderSideRight = 0x2;
inline constexpr uint32_t kBorderSideTop = 0x4;
inline constexpr uint32_t kBorderSideBottom = 0x8;
inline constexpr uint32_t kBorderSidesAll = 0xF;
inline constexpr uint32_t kBorderShortRight = 0x200;   // no right side: horizontals end at the edge
inline constexpr uint32_t kBorderShortBottom = 0x800;  // no bottom side: verticals end at the edge
inline constexpr uint32_t kDoubleBorderFormCount = 38;

// Draws the border around rect (made integral, then grown by the offset on
// offsetSides) on the given sides: background, then lines by border type.
void DrawBorderCore(QPainter *painter, const BorderSpec &stroke, uint32_t sides, uint32_t offsetSides, const QRectF &rect);

// The stroked lines and the background of a double-border form around the
// edges (L, T, R, B) for a line width w; form 0 and unknown forms have no lines.
void DoubleBorderFormPath(uint32_t form, const QRectF &edges, double w, QPainterPath *path, QRectF *background);

// Draws the sides of a paragraph, cell or picture border that the edge record
// gives around rect; the line drawing passes sameSides true.
void DrawBorder(QPainter *painter, const BorderInfo &border, bool sameSides, const BorderDisplay &display,
                const QRectF &rect);
