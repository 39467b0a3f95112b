#include "borders/borderSpec.h"

int32_t RoundedUpToPoints(int32_t emu)
{
    return int32_t((int64_t{emu} + kEmuPerPoint - 1) / kEmuPerPoint * kEmuPerPoint);
}

void _ConvertBorderSpec(const BorderInfo &border, BorderSpec *stroke)
{
    const int32_t lineWidth =
        border.lineStyle == kLineDouble ? RoundedUpToPoints(border.lineWidth) : border.lineWidth;
    stroke->borderType = border.lineStyle + 2;
    stroke->lineWidth = float(lineWidth) / kEmuPerPoint;
    stroke->thickness = float(border.thickness) / kEmuPerPoint;
    stroke->offset = float(border.offset) / kEmuPerPoint;
    stroke->lineKolor = border.lineKolor;
    stroke->innerKolor = border.innerKolor;
    stroke->backKolor = border.backgroundKolor;
    // Teeth and scallops only frame a whole box.
    if ((border.lineStyle == kLineSerrated || border.lineStyle == kLineScallops)
        && border.borderKind >= kBorderBetween)
        stroke->borderType = kBorderSpecSingle;
}

namespace {

// A cell's place in the grid of its border.
struct Cell
{
    uint32_t r, R, c, C;
    bool firstRow() const { return r == 0; }
    bool lastRow() const { return r + 1 == R; }
    bool firstColumn() const { return c == 0; }
    bool lastColumn() const { return c + 1 == C; }
    bool oneColumn() const { return C == 1 && c == 0; }
    bool oneRow() const { return R == 1 && r == 0; }
    bool single() const { return R == 1 && C == 1; }
    // Row 1, or column 1, that is also the last.
    bool row1Last() const { return r == 1 && lastRow(); }
    bool column1Last() const { return c == 1 && lastColumn(); }
};

// first / last / else along a row or column.
uint32_t Pick(bool first, uint32_t a, bool last, uint32_t b, uint32_t otherwise)
{
    return first ? a : last ? b : otherwise;
}

uint32_t BoxForm(const Cell &x)
{
    if (x.single())
        return 21;
    if (x.oneColumn())
        return Pick(x.firstRow(), 27, x.lastRow(), 28, 30);
    if (x.oneRow())
        return Pick(x.firstColumn(), 22, x.lastColumn(), 23, 25);
    if (x.firstRow())
        return Pick(x.firstColumn(), 5, x.lastColumn(), 6, 3);
    if (x.lastRow())
        return Pick(x.firstColumn(), 7, x.lastColumn(), 8, 4);
    return Pick(x.firstColumn(), 1, x.lastColumn(), 2, 0);
}

uint32_t BoxBetweenForm(const Cell &x)
{
    if (x.single())
        return 21;
    if (x.oneColumn())
        return Pick(x.firstRow(), 27, x.lastRow(), 29, 31);
    if (x.oneRow())
        return Pick(x.firstColumn(), 22, x.lastColumn(), 24, 26);
    if (x.firstRow())
        return Pick(x.firstColumn(), 5, x.lastColumn(), 11, 10);
    if (x.lastRow())
        return Pick(x.firstColumn(), 14, x.lastColumn(), 16, 15);
    return Pick(x.firstColumn(), 12, x.lastColumn(), 13, 9);
}

// A single column of the kinds that set row 1 apart.
uint32_t Row1OneColumnForm(const Cell &x)
{
    if (x.firstRow())
        return 27;
    if (x.row1Last())
        return 29;
    if (x.lastRow())
        return 28;
    return x.r == 1 ? 31 : 30;
}

// A single row of the kinds that set column 1 apart.
uint32_t Column1OneRowForm(const Cell &x)
{
    if (x.firstColumn())
        return 22;
    if (x.column1Last())
        return 24;
    if (x.lastColumn())
        return 23;
    return x.c == 1 ? 26 : 25;
}

uint32_t BoxRow1Form(const Cell &x)
{
    if (x.single())
        return 21;
    if (x.oneColumn())
        return Row1OneColumnForm(x);
    if (x.oneRow())
        return Pick(x.firstColumn(), 22, x.lastColumn(), 23, 25);
    if (x.row1Last())
        return Pick(x.firstColumn(), 14, x.lastColumn(), 34, 25);
    if (x.firstRow())
        return Pick(x.firstColumn(), 5, x.lastColumn(), 6, 3);
    if (x.lastRow())
        return Pick(x.firstColumn(), 7, x.lastColumn(), 8, 4);
    if (x.r == 1)
        return Pick(x.firstColumn(), 12, x.lastColumn(), 17, 3);
    return Pick(x.firstColumn(), 1, x.lastColumn(), 2, 0);
}

uint32_t BoxColumn1Form(const Cell &x)
{
    if (x.single())
        return 21;
    if (x.oneColumn())
        return Pick(x.firstRow(), 27, x.lastRow(), 28, 30);
    if (x.oneRow())
        return Column1OneRowForm(x);
    if (x.column1Last())
        return Pick(x.firstRow(), 11, x.lastRow(), 33, 30);
    if (x.firstColumn())
        return Pick(x.firstRow(), 5, x.lastRow(), 7, 1);
    if (x.lastColumn())
        return Pick(x.firstRow(), 6, x.lastRow(), 8, 2);
    if (x.c == 1)
        return Pick(x.firstRow(), 10, x.lastRow(), 18, 1);
    return Pick(x.firstRow(), 3, x.lastRow(), 4, 0);
}

// first column / column 1 / last column / else.
uint32_t Across(const Cell &x, uint32_t first, uint32_t column1, uint32_t last, uint32_t otherwise)
{
    if (x.firstColumn())
        return first;
    if (x.c == 1)
        return column1;
    return x.lastColumn() ? last : otherwise;
}

uint32_t BoxRow1Column1Form(const Cell &x)
{
    if (x.single())
        return 21;
    if (x.oneColumn())
        return Row1OneColumnForm(x);
    if (x.oneRow())
        return Column1OneRowForm(x);
    if (x.column1Last()) {
        if (x.firstRow())
            return 11;
        if (x.row1Last())
            return 16;
        if (x.r == 1)
            return 13;
        return x.lastRow() ? 33 : 30;
    }
    if (x.row1Last())
        return Across(x, 14, 15, 34, 25);
    if (x.firstRow())
        return Across(x, 5, 10, 6, 3);
    if (x.lastRow())
        return Across(x, 7, 18, 8, 4);
    if (x.r == 1)
        return Across(x, 12, 9, 17, 3);
    return Across(x, 1, 1, 2, 0);
}

uint32_t Row1BoxBetweenForm(const Cell &x)
{
    if (x.single())
        return 21;
    if (x.oneColumn()) {
        if (x.firstRow())
            return 27;
        if (x.row1Last())
            return 36;
        if (x.r == 1)
            return 32;
        return x.lastRow() ? 25 : 3;
    }
    if (x.oneRow())
        return Pick(x.firstColumn(), 22, x.lastColumn(), 24, 26);
    if (x.firstRow())
        return Pick(x.firstColumn(), 5, x.lastColumn(), 11, 10);
    if (x.row1Last())
        return Pick(x.firstColumn(), 37, x.lastColumn(), 35, 15);
    if (x.lastRow())
        return x.firstColumn() ? 25 : 15;
    if (x.r == 1)
        return Pick(x.firstColumn(), 19, x.lastColumn(), 20, 9);
    return x.firstColumn() ? 3 : 9;
}

}  // namespace

uint32_t DoubleBorderForm(int32_t borderKind, uint32_t row, uint32_t rowCount, uint32_t column,
                          uint32_t columnCount)
{
    const Cell x{row, rowCount, column, columnCount};
    switch (borderKind) {
    case kBorderLeft:
        return x.firstColumn() ? 1 : 0;
    case kBorderRight:
        return x.lastColumn() ? 2 : 0;
    case kBorderLeftRight:
        if (x.firstColumn())
            return x.lastColumn() ? 30 : 1;
        return x.lastColumn() ? 2 : 0;
    case kBorderTop:
        return x.firstRow() ? 3 : 0;
    case kBorderBottom:
        return x.lastRow() ? 4 : 0;
    case kBorderTopBottom:
        if (x.firstRow())
            return x.lastRow() ? 25 : 3;
        return x.lastRow() ? 4 : 0;
    case kBorderBox:
        return BoxForm(x);
    case kBorderBetween:
        if (x.firstRow())
            return x.firstColumn() ? 0 : 1;
        return x.firstColumn() ? 3 : 9;
    case kBorderBoxBetween:
        return BoxBetweenForm(x);
    case kBorderBoxRow1:
        return BoxRow1Form(x);
    case kBorderBoxColumn1:
        return BoxColumn1Form(x);
    case kBorderBoxRow1Column1:
        return BoxRow1Column1Form(x);
    case kBorderRow1:
        if (x.oneRow())
            return 4;
        return x.r == 1 ? 3 : 0;
    case kBorderRow1BoxBetween:
        return Row1BoxBetweenForm(x);
    case kBorderRow1Columns:
        if (x.single())
            return 4;
        if (x.oneRow())
            return x.firstColumn() ? 4 : 18;
        if (x.firstColumn())
            return x.r == 1 ? 3 : 0;
        return x.r == 1 ? 9 : 1;
    default:
        return 0;
    }
}

namespace {

// The side bits of the drawn left side.
uint32_t LeftBits(uint32_t code)
{
    if (code == 0)
        return 0;
    return (code == 3 ? 0x21u : 0x01u) | (code == 2 ? 0x100u : 0u);
}

uint32_t TopBits(uint32_t code)
{
    if (code == 0)
        return 0;
    return 0x04u | (code == 4 ? 0x40u : 0u) | (code == 3 ? 0x10u : 0u);
}

}  // namespace

BorderDrawing PlanBorderDrawing(const BorderInfo &border, bool sameSides, const BorderDisplay &display)
{
    BorderDisplay sides = display;
    ModifyBorderDisplayForKind(border.borderKind, &sides);
    BorderDrawing drawing{};
    int32_t kind = border.borderKind;
    if (sides.continuation) {
        kind = kBorderBox;
        BorderInfo box = border;
        box.borderKind = kind;
        _ConvertBorderSpec(box, &drawing.stroke);
    } else {
        _ConvertBorderSpec(border, &drawing.stroke);
        if (kind == kBorderRow1BoxBetween) {
            drawing.stroke.invisibleLeft = sides.leftBorderSide == 6;
            drawing.stroke.invisibleRight = sides.rightBorderSide == 6;
            drawing.stroke.specialLeftRight = 1;
        }
    }
    const uint32_t left = sides.leftBorderSide;
    const uint32_t right = sides.rightBorderSide;
    const uint32_t top = sides.topBorderSide;
    const uint32_t bottom = sides.bottomBorderSide;

    uint32_t first = LeftBits(left) | TopBits(top) | (top == 2 ? 0x400u : 0u);
    if (right == 2 || right == 6)
        first |= 0x02u | (right == 2 ? 0x200u : 0u);
    if (bottom == 2)
        first |= 0x08u | 0x800u;
    const bool doubleLine = border.lineStyle == kLineDouble;
    if (doubleLine && first != 0x0F)
        drawing.stroke.doubleBorderForm =
            DoubleBorderForm(kind, sides.row, sides.rowCount, sides.column, sides.columnCount);
    drawing.firstSides = first;
    if (sameSides && doubleLine) {
        drawing.secondSides = first;
    } else {
        drawing.secondSides = LeftBits(left) | (right != 0 ? 0x02u : 0u) | TopBits(top)
                              | (bottom != 0 ? 0x08u : 0u);
    }
    return drawing;
}
