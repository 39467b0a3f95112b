#pragma once

#include <QPointF>
#include <QRectF>

#include <cstdint>
#include <vector>

// The drawing tools, by the codes the palette, the toolbar and the page share.
enum NBDrawingTool : int32_t {
    kNoTool = 0,  // selection: ordinary tracking of zidir
    kEraserTool = 1,
    kRotateTool = 2,
    kPencilTool = 3,
    kStraightLineTool = 4,
    kCornerLineTool = 5,
    kRectangleTool = 6,
    kRoundRectTool = 7,
    kOvalTool = 8,
    kParallelogramTool = 9,
    kTriangleTool = 10,
    kDiamondTool = 11,
    kDrawingToolCount = 12,
};

// Rotations are stored in 1/12,700 of a degree.
inline constexpr double kRotationUnitsPerDegree = 12700;

// The drawing type a tool makes (NBDrawingType); -1 for the tools that make
// none (selection, eraser, rotate) and for codes out of range.
int32_t DrawingTypeForTool(int32_t tool);

// The geometry of a shape dragged from start to pointer with one of the
// tools 4 to 11: its points in page points, indexed as the drawing stores
// them, and the frame that holds them. constrained is Shift (squares,
// circles, 45° lines, equal-sided triangles and diamonds); lineWidth keeps a
// flat shape from collapsing. All comparisons run in single precision, as
// stored drawings were made.
struct NBShapeStep
{
    std::vector<QPointF> points;
    QRectF frame;
};
NBShapeStep ShapeForDrag(int32_t tool, QPointF start, QPointF pointer, bool constrained, double lineWidth);

// A whole-degree angle rounded to the nearest multiple of 45 (a remainder up
// to 22 rounds down), modulo 360.
int32_t RoundToEighthTurn(int32_t degrees);

// Shift on a straight line: the pointer projected onto the nearest of the
// eight 45° directions from the start.
QPointF ConstrainLine(QPointF start, QPointF pointer);

// The whole degrees (0 to 359, clockwise) one rotate step turns a drawing
// whose frame is given, from the last pointer position to the new one;
// moving far from the centre turns faster. 0 for no move or an unusable arc.
uint32_t RotationIncrement(QPointF last, QPointF pointer, const QRectF &frame);
