#pragma once

#include "layout/formatLine.h"

#include <QRectF>

class QPainter;

// Divider kinds (the kink's value).
enum DividerKind : uint32_t {
    kDividerAsterisk = 0,
    kDividerTwoDiamonds = 1,
    kDividerDiamond = 2,
    kDividerDiamondLine = 3,
    kDividerSquare = 4,
    kDividerSquareLine = 5,
    kDividerCircle = 6,
    kDividerCircleLine = 7,
    kDividerPyramid = 8,
    kDividerPlainLine = 9,
    kDividerTheEnd = 10,
};

// Draws the ornament of a divider line (breakKind 2) in its character's text
// colour, highlighted when selected; a magic divider shows only with marks,
// when selected, or in print at either end of the laid-out range.
void _DrawDividerLine(QPainter *painter, const FormatLineState &state, const QRectF &lineRect);
