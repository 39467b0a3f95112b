#pragma once

#include "properties/propertyRecords.h"

#include <QMarginsF>

#include <cstdint>

// Which sides of one bordered paragraph line or table cell carry a line.
//
// Side codes from the grid position (SetBorderDisplay): 2 outer edge, 3 inner
// edge, 4 the edge between rows 0 and 1, 5 the edge between columns 0 and 1,
// 6 (kind 14 only) the outer left or right edge below row 0. After the border
// kind is applied (ModifyBorderDisplayForKind): 0 nothing, 1 no line but the
// border's offset as space, 2 outer line, 3 dividing line, 6 outer line below
// the first row (left and right only).
struct BorderDisplay
{
    uint32_t topBorderSide;
    uint32_t bottomBorderSide;
    uint32_t leftBorderSide;
    uint32_t rightBorderSide;
    uint32_t row;
    uint32_t rowCount;
    uint32_t column;
    uint32_t columnCount;
    uint8_t continuation;   // not the first line of its paragraph (Box+between)
    uint8_t noOffsetSpace;  // top and bottom sides without a line take no offset space
    uint8_t reserved[2];
};
LUMARET_PLAIN_RECORD(BorderDisplay);

// Border kinds (BorderInfo::borderKind).
enum BorderKind : int32_t {
    kBorderNone = 0,
    kBorderLeft = 1,
    kBorderRight = 2,
    kBorderLeftRight = 3,
    kBorderTop = 4,
    kBorderBottom = 5,
    kBorderTopBottom = 6,
    kBorderBox = 7,
    kBorderBetween = 8,
    kBorderBoxBetween = 9,
    kBorderBoxRow1 = 10,
    kBorderBoxColumn1 = 11,
    kBorderBoxRow1Column1 = 12,
    kBorderRow1 = 13,
    kBorderRow1BoxBetween = 14,
    kBorderRow1Columns = 15,
};
inline constexpr int32_t kBorderKindCount = 16;

// Line styles (BorderInfo::lineStyle).
inline constexpr int32_t kLineDouble = 1;
inline constexpr int32_t kLineSerrated = 4;
inline constexpr int32_t kLineScallops = 5;

// The side codes of row of rowCount, column of columnCount in a border's grid.
void SetBorderDisplay(int32_t borderKind, uint32_t row, uint32_t rowCount, uint32_t column,
                      uint32_t columnCount, BorderDisplay *display);

// Turns the grid's side codes into what the border kind draws.
void ModifyBorderDisplayForKind(int32_t borderKind, BorderDisplay *display);

// The room the border takes on each side, in points.
QMarginsF BorderThickness(const BorderInfo &border, const BorderDisplay &display);
