/*
 * Applies table sprms, one a call, to the row record of the current import. ApplyTableSprm chooses
 * by sprm number and the handlers write widths, borders, colours and margins straight into that
 * row, so a later sprm overrides an earlier one. Order also matters where one sprm uses what
 * another left: DefineTable moves borders set before the columns were known, and the left margin
 * takes off the half gap in force at the time. Operands of the 0xD6 group begin with a length
 * byte, so their data starts at byte 1.
 */
#include "word/word97Sprms.h"

#include "bwLog.h"
#include "properties/property.h"
#include "styles/style.h"
#include "word/word97Colours.h"
#include "word/word97Formatting.h"
#include "word/wordImportState.h"

#include <algorithm>

// Table sprms describe the row a row-end paragraph closes: its columns and
// their widths, cell borders and shadings, margins and position. Every cell
// range is cut to the 25 cells the engine keeps, and every operand is read
// only as far as it goes.

namespace {

constexpr uint16_t kLastNFibWithOldShading = 217;
constexpr uint32_t kBrc80Bytes = 4;
constexpr uint32_t kBrcBytes = 8;
constexpr uint32_t kShdBytes = 10;
constexpr uint32_t kTcBytes = 20;
constexpr uint8_t kFtsTwips = 3;
constexpr uint8_t kFtsFiftiethsOfPercent = 2;

// Cell ranges exclude their limit: first 3 and limit 5 mean cells 3 and 4. A limit above 25 is cut
// to 25, which keeps the loops inside the row's arrays.
int32_t CellLimit(uint8_t itcLim)
{
    return std::min<int32_t>(itcLim, kMaxTableColumns);
}

// The last cell a row's borders reach: the row's own when its columns are known.
int32_t LastCell(const WordRowRecord &row)
{
    return row.table.columnCount > 0 ? std::min<int32_t>(row.table.columnCount, kMaxTableColumns) - 1
                                     : kMaxTableColumns - 1;
}

using BorderConversion = void (*)(const uint8_t *, BorderInfo *);

// Top, left, bottom, right, inside horizontal, inside vertical.
void SetTableBorders(WordRowRecord &row, const uint8_t *borders, uint32_t borderBytes, BorderConversion convert)
{
    // Without a column count this is cell 24, so the right border lands there until DefineTable
    // moves it.
    const int32_t last = LastCell(row);
    auto side = [&](int index, int32_t cell, int which) {
        convert(borders + index * borderBytes, &row.cellBorders[cell][which]);
    };
    // The outer borders go to the first and last cell and the inside vertical to the edges
    // between. With three columns, cell 1 has it on both sides; with one column, cell 0 takes both
    // outer borders and no inside one.
    side(1, 0, kWordSideLeft);
    side(3, last, kWordSideRight);
    for (int32_t cell = 0; cell <= last; ++cell) {
        if (cell > 0)
            side(5, cell, kWordSideLeft);
        if (cell < last)
            side(5, cell, kWordSideRight);
        side(4, cell, kWordSideTop);
        side(4, cell, kWordSideBottom);
    }
}

void SetCellSides(WordRowRecord &row, const uint8_t *operand, const uint8_t *border, BorderConversion convert)
{
    const uint8_t sides = operand[3];
    for (int32_t cell = operand[1]; cell < CellLimit(operand[2]); ++cell) {
        for (int which = kWordSideTop; which <= kWordSideRight; ++which) {
            // The bit number is the side's index in cellBorders; sides whose bit is clear keep
            // their border.
            if (sides & (1 << which))
                convert(border, &row.cellBorders[cell][which]);
        }
    }
}

// Reads the row's column edges, then as many 20-byte cell records as the operand holds. Both
// length checks come before the first write, so an operand that is too short leaves the row as it
// was.
void DefineTable(WordRowRecord &row, const uint8_t *operand, size_t size)
{
    if (size < 3)
        return;
    const int32_t itcMac = operand[2];
    const int32_t columns = std::min(itcMac, kMaxTableColumns);
    // Counts the edges from the uncut itcMac, since the cell records start after all of them. Two
    // columns have three edges and 3 + 2 * 3 = 9 bytes; 30 columns take 65, though only 25 are
    // kept.
    const size_t centres = 3 + 2 * (size_t(itcMac) + 1);
    if (size < centres)
        return;
    // Edges are signed, as a table may begin left of the margin. Edges at 0, 1440 and 4320 twips
    // give widths of 1440 and 2880.
    auto centre = [&](int32_t index) { return WordTwipsToEmu(int16_t(WordU16(operand + 3 + 2 * index))); };
    row.table.leftMargin = centre(0);
    row.table.columnCount = uint16_t(columns);
    for (int32_t column = 0; column < columns; ++column)
        row.table.columnWidths[column] = centre(column + 1) - centre(column);
    // There may be fewer cell records than columns; the cells without one keep the borders they
    // have.
    const int32_t cells = int32_t(std::min<size_t>((size - centres) / kTcBytes, size_t(columns)));
    for (int32_t cell = 0; cell < cells; ++cell) {
        const uint8_t *tc = operand + centres + size_t(cell) * kTcBytes;
        if (WordU16(tc) & 3)
            row.mergedCells = 1;
        for (int which = kWordSideTop; which <= kWordSideRight; ++which)
            _ConvertCompactBorderInfo(tc + 4 + which * kBrc80Bytes, &row.cellBorders[cell][which]);
    }
    // Borders set before the columns were known went to the 25th cell.
    if (columns > 0 && columns < kMaxTableColumns) {
        // Runs after the cell records, so a border moved here replaces the one the last cell's
        // record gave. Sides without a border are not copied.
        for (int which = kWordSideTop; which <= kWordSideRight; ++which) {
            if (row.cellBorders[kMaxTableColumns - 1][which].borderKind != 0)
                row.cellBorders[columns - 1][which] = row.cellBorders[kMaxTableColumns - 1][which];
        }
    }
}

// Puts the style's table properties in place of the row's, so table values set by earlier sprms
// are lost except height, column count and the widths kept below. Borders, cell colours and the
// half gap lie outside row.table and stay.
void SetTableStyle(WordImportContext &context, WordRowRecord &row, uint16_t istd)
{
    if (context.readingStyleSheet) {
        row.table.styleIndex = istd;
        return;
    }
    BW_ASSERT_FAILED("Untested code");
    const uint32_t style = istd == 0 ? 0 : _MapStyle(context, istd);
    PropertyRecord record;
    // Istd 0 and styles that are not table styles give the default table properties.
    if (style == 0 || StyleEntryAt(context.document, style).propType != uint32_t(kPropTable))
        SetDefaultProperties(context.document, kPropTable, &record);
    else
        record = StoredRecordAt(context.document, StyleEntryAt(context.document, style).firstFormatting);
    const TableProperties own = row.table;
    row.table = record.props.tableProps;
    row.table.rowHeight = own.rowHeight;
    row.table.columnCount = own.columnCount;
    for (int32_t column = 0; column < kMaxTableColumns; ++column) {
        // A width from the style wins over the row's own; columns past the row's count are set to
        // 0.
        const int32_t styleWidth = row.table.columnWidths[column];
        row.table.columnWidths[column] =
            column < own.columnCount ? (styleWidth != 0 ? styleWidth : own.columnWidths[column]) : 0;
    }
    row.table.styleIndex = uint16_t(style);
}

// The margins are kept once for the row, so the operand's cell range is not read. Only twips are
// taken; sides of 0x0A set left and right.
void SetCellPadding(WordRowRecord &row, const uint8_t *operand, size_t size)
{
    if (size < 7 || operand[4] != kFtsTwips)
        return;
    const int32_t margin = WordTwipsToEmu(WordU16(operand + 5));
    const uint8_t sides = operand[3];
    if (sides & 1)
        row.table.cellBefore = margin;
    if (sides & 2)
        row.table.cellLeft = margin;
    if (sides & 4)
        row.table.cellAfter = margin;
    if (sides & 8)
        row.table.cellRight = margin;
}

// Takes twips or fiftieths of a percent; other units leave the widths alone.
void SetCellWidths(WordRowRecord &row, const uint8_t *operand, size_t size)
{
    if (size < 6 || operand[1] > kMaxTableColumns - 1)
        return;
    const uint16_t width = WordU16(operand + 4);
    int32_t emu = 0;
    if (operand[3] == kFtsTwips) {
        emu = WordTwipsToEmu(width);
    } else if (operand[3] == kFtsFiftiethsOfPercent) {
        // Gives 12700 for each percent: 5000, which is 100 percent, becomes 1270000. Such widths
        // are proportions, hence autoFit.
        emu = int32_t(int64_t(width) * 12700 / 50);
        row.table.autoFit = 1;
    } else {
        return;
    }
    for (int32_t cell = operand[1]; cell < CellLimit(operand[2]); ++cell)
        row.table.columnWidths[cell] = emu;
}

void SetCellShadings(WordRowRecord &row, const uint8_t *operand, size_t size, int32_t firstCell, int32_t maxCells)
{
    // Only whole 10-byte shadings count: an operand of 51 bytes holds (51 - 1) / 10 = 5.
    const int32_t count = std::min<int32_t>(int32_t((size - 1) / kShdBytes), maxCells);
    for (int32_t index = 0; index < count && firstCell + index < kMaxTableColumns; ++index)
        row.cellKolors[firstCell + index] = _ShadingKolor(operand + 1 + size_t(index) * kShdBytes);
}

} // namespace

void ApplyTableSprm(WordImportContext &context, uint16_t sprm, const uint8_t *operand, size_t size)
{
    WordRowRecord &row = CurrentWordImport().row;
    TableProperties &table = row.table;
    // Above nFib 217 the shading sprms for single cells are skipped; 0xD660 and 0xD687, which
    // colour the whole row, apply either way.
    const bool oldShading = context.fib.nFib <= kLastNFibWithOldShading;
    switch (sprm) {
    case 0x3404: table.titleRow = operand[0]; break;
    case 0x3619: table.keep = operand[0]; break;
    case 0x5400:
    // Value 2 becomes 3 in the engine, 1 stays 1, and any other value gives 0.
    case 0x548A: table.align = operand[0] == 2 ? 3 : operand[0] == 1 ? 1 : 0; break;
    case 0x563A: SetTableStyle(context, row, WordU16(operand)); break;
    case 0x7621: InsertWordTableColumns(&row, operand, size, false); break;
    case 0x7623:
        for (int32_t cell = operand[0]; cell < CellLimit(operand[1]); ++cell)
            table.columnWidths[cell] = WordTwipsToEmu(int16_t(WordU16(operand + 2)));
        // A fixed width ends the proportional sizing that SetCellWidths may have switched on.
        table.autoFit = 0;
        break;
    case 0x9407: table.rowHeight = WordTwipsToEmu(int16_t(WordU16(operand))); break;
    // Position 0 with a half gap of 108 twips gives a margin of minus 108 twips.
    case 0x9601: table.leftMargin = WordTwipsToEmu(int16_t(WordU16(operand))) - row.gapHalf; break;
    case 0x9602: row.gapHalf = WordTwipsToEmu(WordU16(operand)); break;
    case 0xD605:
        // Six borders and the length byte need 25 bytes, or 49 in the 8-byte form below; a shorter
        // operand is skipped whole.
        if (size >= 1 + 6 * kBrc80Bytes)
            SetTableBorders(row, operand + 1, kBrc80Bytes, _ConvertCompactBorderInfo);
        break;
    case 0xD613:
        if (size >= 1 + 6 * kBrcBytes)
            SetTableBorders(row, operand + 1, kBrcBytes, _ConvertBorderInfo);
        break;
    case 0xD608: DefineTable(row, operand, size); break;
    case 0xD609:
        if (oldShading) {
            const int32_t cells = std::min<int32_t>(int32_t((size - 1) / 2), kMaxTableColumns);
            for (int32_t cell = 0; cell < cells; ++cell)
                row.cellKolors[cell] = _CompactShadingKolor(WordU16(operand + 1 + 2 * cell));
        }
        break;
    case 0xD612:
    case 0xD670:
        if (oldShading)
            SetCellShadings(row, operand, size, 0, kMaxTableColumns);
        break;
    case 0xD616:
    case 0xD671:
        if (oldShading) {
            BW_ASSERT_FAILED("Untested code");
            // Continues the cell shadings at cell 22, which leaves room for three up to the limit
            // of 25.
            SetCellShadings(row, operand, size, 22, 3);
        }
        break;
    case 0xD61A:
    case 0xD61B:
    case 0xD61C:
    case 0xD61D: {
        // The four sprms follow the order of the sides, so 0xD61C gives index 2.
        const int which = sprm - 0xD61A;
        const int32_t cells = std::min<int32_t>(int32_t((size - 1) / 4), kMaxTableColumns);
        for (int32_t cell = 0; cell < cells; ++cell) {
            const uint8_t *colour = operand + 1 + 4 * cell;
            // A fourth byte other than 0 means the entry holds no plain colour, and the border
            // keeps its own.
            if (colour[3] == 0)
                row.cellBorders[cell][which].lineKolor = WordColorRef(colour);
        }
        break;
    }
    case 0xD620:
        if (size >= 4 + kBrc80Bytes)
            SetCellSides(row, operand, operand + 4, _ConvertCompactBorderInfo);
        break;
    case 0xD62F:
        if (size >= 4 + kBrcBytes)
            SetCellSides(row, operand, operand + 4, _ConvertBorderInfo);
        break;
    case 0xD62D:
    case 0xD62E:
        if (oldShading && size >= 3 + kShdBytes) {
            BW_ASSERT_FAILED("Untested code");
            // 0xD62E colours every second cell: a range of 1 to 6 reaches cells 1, 3 and 5.
            const int32_t step = sprm == 0xD62E ? 2 : 1;
            for (int32_t cell = operand[1]; cell < CellLimit(operand[2]); cell += step)
                row.cellKolors[cell] = _ShadingKolor(operand + 3);
        }
        break;
    case 0xD634: SetCellPadding(row, operand, size); break;
    case 0xD635: SetCellWidths(row, operand, size); break;
    case 0xD660:
    case 0xD687:
        if (size >= 1 + kShdBytes)
            std::fill(std::begin(row.cellKolors), std::end(row.cellKolors), _ShadingKolor(operand + 1));
        break;
    case 0xD662: {
        BW_ASSERT_FAILED("Untested code");
        // Each cell has four bytes, one line style a side; the borders' other values stay.
        const int32_t cells = std::min<int32_t>(int32_t((size - 1) / 4), kMaxTableColumns);
        for (int32_t cell = 0; cell < cells; ++cell) {
            for (int which = kWordSideTop; which <= kWordSideRight; ++which)
                row.cellBorders[cell][which].lineStyle = WordLineStyle(operand[1 + 4 * cell + which]);
        }
        break;
    }
    case 0xF661:
        // The unit comes first, then the value. Unlike 0x9601 the half gap is not taken off, and a
        // negative value or another unit leaves the margin unchanged.
        if (operand[0] == kFtsTwips && int16_t(WordU16(operand + 1)) >= 0)
            table.leftMargin = WordTwipsToEmu(int16_t(WordU16(operand + 1)));
        break;
    default: break;
    }
}
