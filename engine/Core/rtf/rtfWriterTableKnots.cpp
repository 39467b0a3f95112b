#include "rtf/rtfWriterState.h"

#include "borders/borderDisplay.h"
#include "knots/knot.h"
#include "properties/propertyFetch.h"
#include "rtf/rtfKeys.h"
#include "styles/style.h"
#include "tables/table.h"

#include <array>

// Tables: the table knot's own properties in a group of ours, then each row
// as an RTF row whose cell definitions give other programs the cells'
// colours, borders and widths, and whose cells hold their paragraphs.

namespace {

// What a table is compared with: its words state what differs from it.
PropertyRecord TableBaseline()
{
    PropertyRecord record{};
    record.propType = kPropTable;
    TableProperties &table = record.props.tableProps;
    table.titleRow = 1;
    table.border.borderKind = kBorderRow1BoxBetween;
    table.border.lineWidth = 6350;
    table.border.lineKolor = Kolor(0x64CCCCCCu);
    table.border.innerKolor = kNoKolor;
    table.border.backgroundKolor = kWhiteKolor;
    table.stripeKolor = kNoKolor;
    return record;
}

bool RowHasCellKolor(LumaretDoc *document, const KnotInfo &row)
{
    for (int32_t column = 0; column < ColumnCount(row); ++column) {
        if (KolorIsValid(CellKolor(document, row, column)))
            return true;
    }
    return false;
}

void EmitCellBorders(RtfWriterState &state, const TableProperties &table, const KnotInfo &tableKnot,
                     const KnotInfo &row, int32_t column)
{
    int32_t rowCount = 0;
    const int32_t rowNumber = ApproximateRowNumber(&tableKnot, &row, &table, state.range.firstCp,
                                                   state.range.limitCp, &rowCount);
    BorderDisplay display{};
    SetBorderDisplay(table.border.borderKind, uint32_t(rowNumber), uint32_t(rowCount), uint32_t(column),
                     uint32_t(ColumnCount(row)), &display);
    ModifyBorderDisplayForKind(table.border.borderKind, &display);
    const std::array<std::pair<uint32_t, uint32_t>, 4> sides = {{
        {display.topBorderSide, RtfKey("clbrdrt")},
        {display.bottomBorderSide, RtfKey("clbrdrb")},
        {display.leftBorderSide, RtfKey("clbrdrl")},
        {display.rightBorderSide, RtfKey("clbrdrr")},
    }};
    const uint32_t style = _LineStyleWord(table.border.lineStyle);
    for (const auto &[side, word] : sides) {
        if (side != 2 && side != 3)
            continue;
        _EmitControlWord(state, word);
        if (style != 0)
            _EmitControlWord(state, style);
    }
}

// The cell definitions: colour, borders and right edge of every cell.
void EmitCellDefinitions(RtfWriterState &state, const TableProperties &table, const KnotInfo &tableKnot,
                         const KnotInfo &row, int32_t gap)
{
    LumaretDoc *document = state.range.lumaretDoc;
    const bool plain = state.options & kRtfPlainLists;
    int32_t left = table.leftMargin;
    for (int32_t column = 0; column < ColumnCount(row); ++column) {
        const Kolor colour = CellKolor(document, row, column);
        // The cell's background colour: other programs show \clcfpat, a
        // pattern's foreground, only under a pattern; our reader takes either.
        if (KolorIsValid(colour))
            _EmitControlAndValue(state, RtfKey("clcbpat"), _ColourIndex(state, colour));
        if (!plain && table.border.borderKind != kBorderNone)
            EmitCellBorders(state, table, tableKnot, row, column);
        const int32_t width = column < kMaxTableColumns ? table.columnWidths[column] : 0;
        const int32_t right = left + gap + width;
        _EmitControlAndValue(state, RtfKey("cellx"), _EmuToTwips(right));
        _EmitStructure(state, "\n");
        left = right + gap;
    }
}

void EmitCells(RtfWriterState &state, const KnotInfo &row)
{
    for (int32_t column = 0; column < ColumnCount(row); ++column) {
        DocRange cell;
        if (IndexAndRangeForCell(nullptr, &row, kNoCp, column, &cell) < 0)
            break;
        // The cell's last paragraph mark is the cell's own: \cell ends it.
        const int32_t marksLimit = cell.limitCp - 1;
        DocRange lastParagraph;
        FetchParaProps(state.range.lumaretDoc, &state.pane, marksLimit, &lastParagraph, nullptr);
        if (marksLimit > cell.firstCp)
            _EmitNestedText(state, cell.firstCp, marksLimit);
        // An empty last paragraph has no text to start it, and would be
        // read with the properties of the paragraph before it.
        if (lastParagraph.firstCp >= marksLimit)
            _EmitParagraphStartAt(state, marksLimit);
        _EmitControlWord(state, RtfKey("cell"));
        _EmitStructure(state, "\n");
    }
}

} // namespace

int32_t _EmitTable(RtfWriterState &state, const KnotInfo &table)
{
    LumaretDoc *document = state.range.lumaretDoc;
    if (state.needSpace)
        _EmitStructure(state, "\n");
    PropertyRecord record = StoredRecordAt(document, table.kink.propertyIndex);
    TableProperties &properties = record.props.tableProps;
    // Widths are shares of the whole; five times finer they keep their
    // precision as twips.
    for (int32_t &width : properties.columnWidths)
        width *= 5;
    if (state.options & kRtfNoStyles)
        properties.styleIndex = 0;
    PropertyRecord baseline = TableBaseline();
    // The title row and the border's background are always stated.
    baseline.props.tableProps.titleRow = properties.titleRow ? 0 : 1;
    baseline.props.tableProps.border.backgroundKolor =
        properties.border.backgroundKolor == kNoKolor ? kWhiteKolor : kNoKolor;
    _EmitStructure(state, "{\\*");
    _EmitControlWord(state, RtfKey("lumrtable"));
    _EmitProps(state, record, baseline);
    _EmitStructure(state, "}\n");
    state.inTable = true;
    return table.firstCp + 1;
}

int32_t _EmitRow(RtfWriterState &state, const KnotInfo &row)
{
    LumaretDoc *document = state.range.lumaretDoc;
    KnotInfo table;
    TableProperties properties{};
    FetchTable(document, row.firstCp, &table, nullptr, &properties);
    const bool plain = state.options & kRtfPlainLists;
    const int32_t gap = (properties.cellLeft + properties.cellRight) / 2;
    _EmitControlWord(state, RtfKey("trowd"));
    if (!plain) {
        if (const uint32_t align = _TableAlignmentWord(properties.align))
            _EmitControlWord(state, align);
        _EmitControlAndValue(state, RtfKey("trleft"), _EmuToTwips(properties.leftMargin));
        _EmitControlAndValue(state, RtfKey("trrh"), _EmuToTwips(properties.rowHeight));
        _EmitControlAndValue(state, RtfKey("trgaph"), _EmuToTwips(gap));
    }
    _EmitStructure(state, "\n");
    if (!plain || RowHasCellKolor(document, row))
        EmitCellDefinitions(state, properties, table, row, gap);
    EmitCells(state, row);
    _EmitControlWord(state, RtfKey("pard"));
    _EmitControlWord(state, RtfKey("intbl"));
    _EmitControlWord(state, RtfKey("row"));
    _EmitStructure(state, "\n");
    if (row.limitCp == table.limitCp - 1) {
        state.inTable = false;
        return table.limitCp;
    }
    return row.limitCp;
}
