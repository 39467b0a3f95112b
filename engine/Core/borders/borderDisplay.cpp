#include "borders/borderDisplay.h"

#include "borders/borderRenderer.h"
#include "borders/borderSpec.h"
#include "bwLog.h"

#include <algorithm>
#include <cmath>

void SetBorderDisplay(int32_t borderKind, uint32_t row, uint32_t rowCount, uint32_t column,
                      uint32_t columnCount, BorderDisplay *display)
{
    const bool firstRow = row == 0;
    const bool lastRow = row + 1 == rowCount;
    const bool firstColumn = column == 0;
    const bool lastColumn = column + 1 == columnCount;
    *display = {};
    display->topBorderSide = firstRow ? 2 : row == 1 ? 4 : 3;
    if (borderKind == kBorderRow1BoxBetween) {
        display->bottomBorderSide = firstRow ? 4 : lastRow ? 2 : 3;
        display->leftBorderSide = !firstColumn ? 3 : firstRow ? 2 : 6;
        display->rightBorderSide = !lastColumn ? 3 : firstRow ? 2 : 6;
    } else {
        display->bottomBorderSide = lastRow ? 2 : firstRow ? 4 : 3;
        display->leftBorderSide = firstColumn ? 2 : column == 1 ? 5 : 3;
        display->rightBorderSide = lastColumn ? 2 : firstColumn ? 5 : 3;
    }
    display->row = row;
    display->rowCount = rowCount;
    display->column = column;
    display->columnCount = columnCount;
}

namespace {

uint32_t Keep2(uint32_t code)
{
    return code == 2 ? 2 : 0;
}

// The bottom side of the kinds whose first row is set apart.
uint32_t Row1Bottom(uint32_t top, uint32_t bottom)
{
    if (top == 2 && bottom == 2)
        return 2;
    return bottom == 4 ? 1 : 0;
}

void BoxBetween(const BorderDisplay &before, BorderDisplay *after, bool oneRowGrid)
{
    const uint32_t t = before.topBorderSide;
    const uint32_t b = before.bottomBorderSide;
    const uint32_t l = before.leftBorderSide;
    const uint32_t r = before.rightBorderSide;
    after->topBorderSide = t == 4 ? 3 : t;
    if (oneRowGrid && (b == 3 || b == 4))
        after->bottomBorderSide = 2;
    else
        after->bottomBorderSide = (b == 3 || b == 4) ? 1 : b == 2 ? 2 : 0;
    after->leftBorderSide = l == 5 ? 3 : l;
    after->rightBorderSide = (r == 3 || r == 5) ? 1 : (r == 2 || r == 6) ? r : 0;
}

}  // namespace

void ModifyBorderDisplayForKind(int32_t borderKind, BorderDisplay *display)
{
    const BorderDisplay before = *display;
    const uint32_t t = before.topBorderSide;
    const uint32_t b = before.bottomBorderSide;
    const uint32_t l = before.leftBorderSide;
    const uint32_t r = before.rightBorderSide;
    const bool lastRow = before.row + 1 == before.rowCount;
    const bool lastColumn = before.column + 1 == before.columnCount;
    uint32_t top = 0;
    uint32_t bottom = 0;
    uint32_t left = 0;
    uint32_t right = 0;
    bool known = true;
    switch (borderKind) {
    case kBorderNone:
        break;
    case kBorderLeft:
        left = Keep2(l);
        break;
    case kBorderRight:
        right = Keep2(r);
        break;
    case kBorderLeftRight:
        left = Keep2(l);
        right = Keep2(r);
        break;
    case kBorderTop:
        top = Keep2(t);
        break;
    case kBorderBottom:
        bottom = Keep2(b);
        break;
    case kBorderTopBottom:
        top = Keep2(t);
        bottom = Keep2(b);
        break;
    case kBorderBox:
        top = Keep2(t);
        bottom = Keep2(b);
        left = Keep2(l);
        right = Keep2(r);
        break;
    case kBorderBetween:
        top = (t == 3 || t == 4) ? 3 : 0;
        bottom = (b == 3 || b == 4) ? 1 : 0;
        left = (l == 3 || l == 5) ? 3 : 0;
        right = (r == 3 || r == 5) ? 1 : 0;
        break;
    case kBorderBoxBetween:
    case kBorderRow1BoxBetween: {
        BorderDisplay after = before;
        BoxBetween(before, &after, borderKind == kBorderRow1BoxBetween && before.rowCount == 1);
        top = after.topBorderSide;
        bottom = after.bottomBorderSide;
        left = after.leftBorderSide;
        right = after.rightBorderSide;
        break;
    }
    case kBorderBoxRow1:
        top = t == 2 ? 2 : t == 4 ? ((lastRow || b != 2) ? 3 : 0) : 0;
        bottom = b == 2 ? 2 : b == 4 ? 1 : 0;
        left = Keep2(l);
        right = Keep2(r);
        break;
    case kBorderBoxColumn1:
        top = Keep2(t);
        bottom = Keep2(b);
        left = l == 2 ? 2 : l == 5 ? ((lastColumn || r != 2) ? 3 : 0) : 0;
        right = r == 2 ? 2 : r == 5 ? 1 : 0;
        break;
    case kBorderBoxRow1Column1:
        top = t == 2 ? 2 : t == 4 ? 3 : 0;
        bottom = b == 2 ? 2 : b == 4 ? 1 : 0;
        left = l == 2 ? 2 : l == 5 ? 3 : 0;
        right = r == 2 ? 2 : r == 5 ? 1 : 0;
        break;
    case kBorderRow1:
        top = t == 4 ? 3 : 0;
        bottom = Row1Bottom(t, b);
        break;
    case kBorderRow1Columns:
        top = t == 4 ? 3 : 0;
        bottom = Row1Bottom(t, b);
        left = (l == 3 || l == 5) ? 3 : 0;
        break;
    default:
        BW_ASSERT_FAILED("unknown borderKind");
        known = false;
        break;
    }
    if (known) {
        display->topBorderSide = t == 0 ? 0 : top;
        display->bottomBorderSide = b == 0 ? 0 : bottom;
        display->leftBorderSide = l == 0 ? 0 : left;
        display->rightBorderSide = r == 0 ? 0 : right;
    }
    BW_ASSERT(display->topBorderSide < 4, "topBorderSide not remapped");
    BW_ASSERT(display->bottomBorderSide < 4, "bottomBorderSide not remapped");
    BW_ASSERT(display->leftBorderSide < 4 || display->leftBorderSide == 6,
              "leftBorderSide not remapped");
    BW_ASSERT(display->rightBorderSide < 4 || display->rightBorderSide == 6,
              "rightBorderSide not remapped");
}

QMarginsF BorderThickness(const BorderInfo &border, const BorderDisplay &display)
{
    BorderInfo drawn = border;
    if (drawn.lineStyle == kLineDouble)
        drawn.lineWidth = RoundedUpToPoints(drawn.lineWidth);
    else
        drawn.lineWidth = std::max(drawn.lineWidth, kEmuPerPoint / 2);
    BorderSpec stroke;
    _ConvertBorderSpec(drawn, &stroke);
    const double width = BorderWidth(stroke);
    const double offset = double(border.offset) / kEmuPerPoint;
    const double line = offset < width ? std::ceil(width) : width;

    BorderDisplay after = display;
    ModifyBorderDisplayForKind(border.borderKind, &after);
    const auto leftOrRight = [&](uint32_t before, uint32_t code) {
        if (before == 0)
            return 0.0;
        if (code >= 2)
            return line;
        if (code == 1)
            return offset;
        return (before == 3 || before == 5) ? 0.0 : offset;
    };
    const auto topOrBottom = [&](uint32_t before, uint32_t code) {
        if (before == 0)
            return 0.0;
        if (code >= 2)
            return line;
        if (code == 0 && (before == 3 || before == 4))
            return 0.0;
        return display.noOffsetSpace ? 0.0 : offset;
    };
    return QMarginsF(leftOrRight(display.leftBorderSide, after.leftBorderSide),
                     topOrBottom(display.topBorderSide, after.topBorderSide),
                     leftOrRight(display.rightBorderSide, after.rightBorderSide),
                     topOrBottom(display.bottomBorderSide, after.bottomBorderSide));
}
