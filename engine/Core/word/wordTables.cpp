#include "word/wordImportState.h"

#include "bwLog.h"
#include "document/textFetch.h"
#include "edit/replaceRangeCore.h"
#include "host/engineState.h"
#include "knots/knotEdit.h"
#include "knots/knotRecords.h"
#include "properties/property.h"
#include "rtf/rtfFormatting.h"
#include "tables/table.h"
#include "tables/tablePiece.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <vector>

// Word keeps a table as paragraphs: cell-end characters (which the reader
// turned into paragraph marks, leaving a cell-end mark after each) and a
// row-end paragraph whose properties describe the row. Once the text is in,
// the rows are found among the table marks and rebuilt as row knots, and
// consecutive rows that agree in cells, alignment and left edge become one
// table. The tables are built from the first to the last, each row moving
// the cps recorded after it by the kinks it gained: the knot look-ups that
// every edit makes then only ever revisit the kinks of the table being built.

namespace {

constexpr int32_t kMaxBoundariesBeforeRowEnd = kMaxTableColumns - 1;
constexpr int32_t kMinColumnWidth = 114300;      // 9 points
constexpr int32_t kMergedColumnWidth = 914400;   // one inch
constexpr int32_t kLineStyleOther = 8;
constexpr int32_t kBorderBetween = 8;
constexpr int32_t kBorderRow1BoxBetween = 14;
constexpr int32_t kPointEmu = 12700;

// A row found in the marks, with the record that describes it.
struct WordRow
{
    WordRowBounds bounds;
    WordRowRecord record;
};

uint32_t MarkAt(const BWArrayCP &marks, uint64_t index)
{
    uint32_t flags = 0;
    marks.getEntry(&flags, index);
    return flags;
}

// The record of the row whose row-end paragraph starts at cp.
WordRowRecord RowRecordAt(const BWArrayCP &rows, int32_t cp)
{
    WordRowRecord record{};
    const uint64_t index = rows.indexOfCpSafe(cp);
    if (index == kBWNotFound || index >= rows.count() || rows.cpAtIndex(index) != cp) {
        BW_ASSERT_FAILED("Wrong cp");
        std::fill(std::begin(record.cellKolors), std::end(record.cellKolors), kWordCellWhite);
        return record;
    }
    rows.getEntry(&record, index);
    return record;
}

bool ContinuesTable(const WordRow &previous, const WordRow &next)
{
    const WordRowBounds &before = previous.bounds;
    return next.bounds.cps[0] == before.cps[before.cells] + 1 && next.bounds.cells == before.cells
           && next.record.table.align == previous.record.table.align
           && next.record.table.leftMargin == previous.record.table.leftMargin;
}

// Every row the marks describe, the row record of each attached, grouped
// into tables.
std::vector<std::vector<WordRow>> TablesOfRows(const WordImportState &state)
{
    std::vector<std::vector<WordRow>> tables;
    const BWArrayCP &marks = *state.tableMarks;
    int32_t index = 0;
    WordRowBounds bounds;
    while (index < int32_t(marks.count())) {
        if (!_IdentifyRow(marks, &index, &bounds))
            continue;
        if (bounds.cells == 0)
            continue;
        if (CharacterAtCp(state.document, bounds.cps[bounds.cells]) != u'\n') {
            BW_ASSERT_FAILED("Missing chTable for end of row");
            continue;
        }
        WordRow row{bounds, RowRecordAt(*state.rows, bounds.cps[bounds.cells])};
        if (tables.empty() || !ContinuesTable(tables.back().back(), row))
            tables.emplace_back();
        tables.back().push_back(row);
    }
    return tables;
}

// Average widths over the rows without merged cells, as shares of the whole table.
void SetColumnWidths(const std::vector<WordRow> &rows, int32_t columns, TableProperties *table)
{
    std::array<int64_t, kMaxTableColumns> widths{};
    int64_t counted = 0;
    for (const WordRow &row : rows) {
        if (row.record.mergedCells)
            continue;
        ++counted;
        for (int32_t column = 0; column < columns; ++column)
            widths[size_t(column)] += row.record.table.columnWidths[column];
    }
    int64_t sum = 0;
    for (int32_t column = 0; column < columns; ++column) {
        int64_t &width = widths[size_t(column)];
        width = counted == 0 ? kMergedColumnWidth : std::max<int64_t>(width / counted, kMinColumnWidth);
        sum += width;
    }
    for (int32_t column = 0; column < kMaxTableColumns; ++column)
        table->columnWidths[column] =
            column < columns ? int32_t(widths[size_t(column)] * kWholeTableShare / sum) : 0;
    table->autoFit = 1;
}

// The cell sides that draw, gathered over a table to choose its border.
struct BorderTally
{
    int32_t sides = 0;
    std::map<int32_t, int32_t> styles;
    std::map<uint32_t, int32_t> kolors;
    std::vector<uint32_t> kolorOrder;
    int32_t points = 0;
    int32_t largestOffset = 0;
    int32_t outer = 0;
    int32_t innerVertical = 0;
    int32_t innerHorizontal = 0;
    int32_t tops = 0;
    int32_t bottoms = 0;
    int32_t lefts = 0;
    int32_t rights = 0;

    void add(const BorderInfo &side)
    {
        ++sides;
        ++styles[side.lineStyle];
        points = int32_t(float(points) + float(side.lineWidth) / float(kPointEmu));
        largestOffset = std::max(largestOffset, side.offset);
        if (KolorIsValid(side.lineKolor) && kolors[side.lineKolor.value()]++ == 0)
            kolorOrder.push_back(side.lineKolor.value());
    }
};

bool SideDraws(const BorderInfo &side)
{
    return side.borderKind != 0 && side.lineStyle != kLineStyleOther;
}

BorderTally TallyBorders(const std::vector<WordRow> &rows, int32_t columns)
{
    BorderTally tally;
    const int32_t lastRow = int32_t(rows.size()) - 1;
    for (int32_t r = 0; r <= lastRow; ++r) {
        for (int32_t column = 0; column < columns; ++column) {
            const auto &cell = rows[size_t(r)].record.cellBorders[column];
            for (int side = kWordSideTop; side <= kWordSideRight; ++side) {
                if (!SideDraws(cell[side]))
                    continue;
                tally.add(cell[side]);
                switch (side) {
                case kWordSideTop:
                    ++tally.tops;
                    (r == 0 ? tally.outer : tally.innerHorizontal) += 1;
                    break;
                case kWordSideBottom:
                    ++tally.bottoms;
                    (r == lastRow ? tally.outer : tally.innerHorizontal) += 1;
                    break;
                case kWordSideLeft:
                    ++tally.lefts;
                    (column == 0 ? tally.outer : tally.innerVertical) += 1;
                    break;
                default:
                    ++tally.rights;
                    (column == columns - 1 ? tally.outer : tally.innerVertical) += 1;
                    break;
                }
            }
        }
    }
    return tally;
}

bool TableHasBorder(const BorderTally &tally, int32_t rows, int32_t columns)
{
    if (tally.sides == 0)
        return false;
    const int32_t quarterRows = 3 * rows / 4;
    return (rows == 1 && columns == 1) || tally.outer == 2 * (rows + columns)
           || tally.innerVertical >= 3 * (columns - 1) * rows / 8
           || tally.innerHorizontal >= 3 * (rows - 1) * columns / 8 || tally.lefts >= quarterRows
           || tally.rights >= quarterRows || tally.tops >= quarterRows || tally.bottoms >= quarterRows;
}

void SetTableBorder(const std::vector<WordRow> &rows, int32_t columns, TableProperties *table)
{
    const BorderTally tally = TallyBorders(rows, columns);
    BorderInfo &border = table->border;
    if (!TableHasBorder(tally, int32_t(rows.size()), columns)) {
        border = _NoBorder();
        return;
    }
    border.borderKind = table->titleRow ? kBorderRow1BoxBetween : kBorderBetween;
    // The most used style and colour; of equals the lowest style and the first colour met.
    const auto style = std::max_element(tally.styles.begin(), tally.styles.end(),
                                        [](const auto &a, const auto &b) { return a.second < b.second; });
    if (style == tally.styles.end()) {
        BW_ASSERT_FAILED("No lineStyle");
        border.lineStyle = kLineStyleOther;
    } else {
        border.lineStyle = style->first;
    }
    border.lineWidth = border.lineStyle == 2 || border.lineStyle == 3 ? kPointEmu
                                                                       : tally.points / tally.sides * kPointEmu;
    border.offset = tally.largestOffset;
    border.lineKolor = kBlackKolor;
    int32_t most = 0;
    for (const uint32_t kolor : tally.kolorOrder) {
        if (const int32_t uses = tally.kolors.at(kolor); uses > most) {
            most = uses;
            border.lineKolor = Kolor(kolor);
        }
    }
}

PropertyRecord TableRecord(LumaretDoc *document, const std::vector<WordRow> &rows)
{
    const int32_t columns = rows.front().bounds.cells;
    PropertyRecord record;
    SetDefaultProperties(document, kPropTable, &record);
    TableProperties &table = record.props.tableProps;
    const TableProperties &first = rows.front().record.table;
    table.columnCount = uint16_t(columns);
    table.align = first.align;
    table.leftMargin = first.leftMargin;
    table.topMargin = first.topMargin;
    table.rightMargin = first.rightMargin;
    table.bottomMargin = first.bottomMargin;
    table.cellLeft = first.cellLeft;
    table.cellBefore = first.cellBefore;
    table.cellRight = first.cellRight;
    table.cellAfter = first.cellAfter;
    table.rowHeight = first.rowHeight;
    table.titleRow = first.titleRow;
    SetColumnWidths(rows, columns, &table);
    SetTableBorder(rows, columns, &table);
    return record;
}

// Makes one row a row knot: its row-end paragraph mark (checked when the row
// was found) becomes the end kink, a kink goes before its text and one at
// each cell boundary. The row's cps are those recorded plus shift; the row
// moves the text after it by its cell count.
bool BuildRow(LumaretDoc *document, const WordRow &row, int32_t shift)
{
    const WordRowBounds &bounds = row.bounds;
    const int32_t first = bounds.cps[0] + shift;
    const int32_t rowEnd = bounds.cps[bounds.cells] + shift;
    DocRange mark{document, rowEnd, rowEnd + 1};
    if (!ReplaceRangeCore(&mark, nullptr, nullptr, nullptr, 0, true)) {
        LogWordImportFailure(kWordRowStartFailed);
        return false;
    }
    KinkEntry kinks[2] = {};
    kinks[1].value = row.record.cellKolors[bounds.cells - 1].value();
    DocRange knot{document, first, rowEnd};
    if (!InsertKnotCore(&knot, nullptr, kKnotRow, 2, 0, nullptr, 2, kinks, true)) {
        LogWordImportFailure(kWordRowStartFailed);
        return false;
    }
    // Past the start kink, each boundary stands one cp further on.
    for (int32_t boundary = bounds.cells - 1; boundary >= 1; --boundary) {
        KinkEntry cell{};
        cell.value = row.record.cellKolors[boundary - 1].value();
        if (!InsertKink(document, bounds.cps[boundary] + shift + 1, first, &cell)) {
            LogWordImportFailure(kWordCellKinkFailed);
            return false;
        }
    }
    return true;
}

// Builds the table's rows and wraps them in the table knot; shift as for a
// row, and moved on past the table.
bool BuildTable(LumaretDoc *document, const std::vector<WordRow> &rows, int32_t *shift)
{
    const PropertyRecord record = TableRecord(document, rows);
    if (IndexForProperties(document, record) == kNoIndex) {
        LogWordImportFailure(kWordTablePropsFailed);
        return false;
    }
    const int32_t first = rows.front().bounds.cps[0] + *shift;
    for (const WordRow &row : rows) {
        if (!BuildRow(document, row, *shift))
            return false;
        *shift += row.bounds.cells;
    }
    const int32_t limit = rows.back().bounds.cps[rows.back().bounds.cells] + *shift + 1;
    DocRange table{document, first, limit};
    if (!InsertKnotCore(&table, nullptr, kKnotTable, 0, 1, &record, 0, nullptr, true)
        || !ListTableKnot(document, table.firstCp)) {
        LogWordImportFailure(kWordTableStartFailed);
        return false;
    }
    *shift += 2;
    return true;
}

} // namespace

bool _IdentifyRow(const BWArrayCP &marks, int32_t *markIndex, WordRowBounds *row)
{
    const int32_t count = int32_t(marks.count());
    int32_t index = *markIndex;
    while (index < count && !(MarkAt(marks, uint64_t(index)) & kWordMarkInTable))
        ++index;
    *markIndex = index;
    if (index >= count)
        return false;
    if (MarkAt(marks, uint64_t(index)) & kWordMarkRowEnd) {
        *markIndex = index + 1;
        return false;
    }
    row->cps[0] = marks.cpAtIndex(uint64_t(index));
    row->cells = 0;
    for (++index; index < count; ++index) {
        const uint32_t flags = MarkAt(marks, uint64_t(index));
        const int32_t cp = marks.cpAtIndex(uint64_t(index));
        if (!(flags & kWordMarkInTable)) {
            *markIndex = index;
            return false;
        }
        const bool rowEnd = flags & kWordMarkRowEnd;
        if ((flags & kWordMarkCellEnd && row->cells < kMaxBoundariesBeforeRowEnd) || rowEnd) {
            if (cp == row->cps[row->cells]) {
                *markIndex = index + 1;
                return false;
            }
            row->cps[++row->cells] = cp;
        }
        if (rowEnd) {
            *markIndex = index + 1;
            return true;
        }
    }
    *markIndex = count;
    return false;
}

bool ConvertWordTables()
{
    WordImportState &state = g_wordImport;
    if (!state.document || !state.tableMarks || !state.rows)
        return false;
    int32_t shift = 0;
    for (const std::vector<WordRow> &table : TablesOfRows(state)) {
        if (!BuildTable(state.document, table, &shift))
            return false;
    }
    return true;
}

void InsertWordTableColumns(WordRowRecord *row, const uint8_t *operand, size_t length, bool bigEndian)
{
    if (length < 4)
        return;
    const int32_t first = operand[0];
    // Columns past the last the engine keeps cannot be inserted.
    if (first >= kMaxTableColumns)
        return;
    const int32_t added = std::min<int32_t>(operand[1], kMaxTableColumns - first);
    const uint16_t dxaCol = bigEndian ? uint16_t(operand[2] << 8 | operand[3]) : uint16_t(operand[3] << 8 | operand[2]);
    const int32_t width = WordTwipsToEmu(dxaCol);
    for (int32_t column = kMaxTableColumns - 1; column >= first + added; --column) {
        row->table.columnWidths[column] = row->table.columnWidths[column - added];
        row->cellKolors[column] = row->cellKolors[column - added];
        std::memcpy(row->cellBorders[column], row->cellBorders[column - added], sizeof(row->cellBorders[column]));
    }
    for (int32_t column = first; column < first + added; ++column) {
        row->table.columnWidths[column] = width;
        row->cellKolors[column] = kWordCellWhite;
        for (BorderInfo &side : row->cellBorders[column])
            side = _NoBorder();
    }
}
