#pragma once

#include <QRectF>

#include <cstdint>

class QPainter;

// The pictures of the drawing-tool palette, drawn as paths so that they are
// sharp at every device pixel ratio. Each is designed on 32 × 32 points.
// Rows 0 to 11 are the tools by code; rows 12 to 15 are light inks of the
// corner line, rotate, selection and straight line for the dark appearance.
inline constexpr int32_t kToolImageCount = 16;
inline constexpr double kToolImageSide = 32;

// The row of the light picture of a tool, or the tool's own row when it has
// no light picture.
int32_t LightToolImage(int32_t tool);

// Draws the picture of the row into the rectangle (32 × 32 scaled to it).
void DrawToolImage(QPainter &painter, int32_t row, const QRectF &rect);
