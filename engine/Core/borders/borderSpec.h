#pragma once

#include "borders/borderDisplay.h"
#include "bwKolor.h"
#include "properties/propertyRecords.h"

#include <cstdint>

// A border as the border renderer takes it: lengths in points.
struct BorderSpec
{
    int32_t borderType;  // kBorderSpec... below
    float lineWidth;
    float thickness;
    float offset;  // distance from the text
    Kolor lineKolor;
    Kolor innerKolor;
    Kolor backKolor;
    uint32_t doubleBorderForm;  // 0-37: corners and junctions of a double line
    uint8_t invisibleLeft;      // the left side is not drawn (Row1box+between only)
    uint8_t invisibleRight;
    uint8_t specialLeftRight;  // left and right follow the Row1box+between rules
    uint8_t reserved;
};

enum BorderSpecType : int32_t {
    kBorderSpecNoneGiven = 0,
    kBorderSpecNone = 1,
    kBorderSpecSingle = 2,
    kBorderSpecDouble = 3,
    kBorderSpecDots = 4,
    kBorderSpecDashes = 5,
    kBorderSpecSerrated = 6,
    kBorderSpecScalloped = 7,
    kBorderSpecGradient = 8,
};

// A length in EMU rounded up to whole points.
int32_t RoundedUpToPoints(int32_t emu);

// Fills borderType to backKolor from the border information.
void _ConvertBorderSpec(const BorderInfo &border, BorderSpec *stroke);

// The double-line form of a border kind at a cell of its grid (0 for kinds
// without double forms).
uint32_t DoubleBorderForm(int32_t borderKind, uint32_t row, uint32_t rowCount, uint32_t column,
                          uint32_t columnCount);

// What the renderer is given for one paragraph line or cell: the converted
// border with its double-line form and flags, the sides to draw, and the sides
// and variants that get room.
struct BorderDrawing
{
    BorderSpec stroke;
    uint32_t firstSides;
    uint32_t secondSides;
};

// Works out the drawing of a border at the side codes of a grid position. The
// flag makes a double line use the first side mask for both.
BorderDrawing PlanBorderDrawing(const BorderInfo &border, bool sameSides, const BorderDisplay &display);
