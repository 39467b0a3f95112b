/*
 * Builds tables from the table words of an RTF stream; _ExecuteTableKeyword takes each word and
 * passes the larger steps to helpers. They share state.structures.table and the insertion point in
 * state.target. In the shared state, column first counts the cells being described and, once
 * CreateTableRow has reset it, the cells being filled. rowPending tells the next intbl to make a
 * row, and continueTable lets that row try to join the table before it. Lumaret input gives column
 * counts and widths directly, while for other origins they are worked out from cell edges and the
 * border from cell sides.
 */
#include "rtf/rtfStructures.h"

#include "bwLog.h"
#include "document/textFetch.h"
#include "knots/knot.h"
#include "knots/knotEdit.h"
#include "properties/property.h"
#include "rtf/rtfDeclarations.h"
#include "rtf/rtfFormatting.h"
#include "rtf/rtfKeys.h"
#include "rtf/rtfLists.h"
#include "rtf/rtfText.h"
#include "rtf/rtfTokenizer.h"
#include "styles/style.h"
#include "tables/table.h"
#include "tables/tableColumns.h"
#include "tables/tablePiece.h"
#include "tables/tableRows.h"

#include <algorithm>
#include <array>

// Table rows of RTF become rows of the engine's tables. A row definition
// (trowd, cellx and the cell words) describes the row; its first intbl
// paragraph makes it, joining the table before it when the two agree in
// column count, alignment and left edge; the cell word moves the insertion
// point into the next cell.

namespace {

constexpr int32_t kMinColumnWidth = 114300;      // EMU
constexpr int32_t kDefaultColumnWidth = 914400;  // EMU
constexpr int32_t kDefaultTableLineWidth = 6350;

// The values index RtfCellSides, so CellSideBorder and CountSides depend on the same order.
enum CellSide : int { kSideTop = 0, kSideLeft = 1, kSideBottom = 2, kSideRight = 3 };

// While this holds, the words that describe a row mostly do nothing, so an inner table does not
// overwrite the outer row's definition.
bool Nested(const RtfParseState &state)
{
    return state.structures.table.nesting > 0;
}

BorderInfo DefaultTableBorder()
{
    BorderInfo border = _NoBorder();
    border.borderKind = 14;
    border.lineWidth = kDefaultTableLineWidth;
    border.lineKolor = Kolor(204, 204, 204, 100);
    border.backgroundKolor = Kolor(255, 255, 255, 100);
    return border;
}

void ClearCellKolors(RtfTableState &table)
{
    table.cellKolors.fill(kNoKolor);
}

// state.border is set along with the table's border because StartRowDefinition copies it back into
// the table for Lumaret input.
void InitTableProps(RtfParseState &state)
{
    RtfTableState &table = state.structures.table;
    table.table = TableProperties{};
    table.table.titleRow = 1;
    table.table.stripeKolor = kNoKolor;
    table.table.border = DefaultTableBorder();
    state.border = table.table.border;
    ClearCellKolors(table);
}

// On true, knot holds the range of the table around the insertion point; callers use it only then.
bool InsertionInTable(RtfParseState &state, DocRange *knot)
{
    return CpIsWithinKnot(state.document, InsertionCp(state), kKnotTable, knot, false);
}

void MoveInsertion(RtfParseState &state, int32_t cp)
{
    state.target = {state.document, cp, cp};
}

void LeaveTableKnot(RtfParseState &state)
{
    DocRange knot;
    if (InsertionInTable(state, &knot))
        MoveInsertion(state, knot.limitCp);
}

// The sides a row's cells give, counted for the table's border.
struct SideCounts
{
    int32_t tops = 0;
    int32_t bottoms = 0;
    int32_t firstLeft = 0;
    int32_t lastRight = 0;
    // A line between two cells adds 2 when both cells give it, once as a right side and once as a
    // left side.
    int32_t innerVertical = 0;
    // Sides on the boundary between the first and second columns, which ContinuedBorderKind looks
    // at.
    int32_t firstBoundary = 0;
    int32_t present = 0;
    int64_t widths = 0;
    std::array<int32_t, 7> styles{};
};

// columns has to lie between 1 and kMaxTableColumns, as it bounds the index into cellSides;
// CreateTableRow clamps it before the call.
SideCounts CountSides(const RtfTableState &table, int32_t columns)
{
    SideCounts counts;
    for (int32_t column = 0; column < columns; ++column) {
        const RtfCellSides &sides = table.cellSides[size_t(column)];
        counts.tops += sides[kSideTop].present;
        counts.bottoms += sides[kSideBottom].present;
        if (column == 0)
            counts.firstLeft = sides[kSideLeft].present;
        else
            counts.innerVertical += sides[kSideLeft].present;
        if (column == columns - 1)
            counts.lastRight = sides[kSideRight].present;
        else
            counts.innerVertical += sides[kSideRight].present;
        if ((column == 0 && sides[kSideRight].present) || (column == 1 && sides[kSideLeft].present))
            ++counts.firstBoundary;
        for (const RtfCellSide &side : sides) {
            if (!side.present)
                continue;
            ++counts.present;
            counts.widths += side.lineWidth;
            // Styles beyond 0 to 6 are counted at the nearer end, so that the index fits the seven
            // slots.
            counts.styles[size_t(std::clamp(side.lineStyle, 0, 6))] += 1;
        }
    }
    return counts;
}

// The border kind a row's cell sides describe.
int32_t DerivedBorderKind(const SideCounts &counts, int32_t columns)
{
    if (counts.present == 0)
        return 0;
    // Three fully boxed cells give 3 tops, 3 bottoms, a first left and a last right: 8 outer sides
    // against the 6 required. Their inner sides come to 4 against 2, so the kind is 9; without
    // inner sides it is 7. A single column has no inner boundary and never yields 8 or 9.
    const bool innerLines = columns > 1 && counts.innerVertical >= columns - 1;
    if (counts.tops + counts.bottoms + counts.firstLeft + counts.lastRight >= 2 * columns)
        return innerLines ? 9 : 7;
    if (innerLines)
        return 8;
    // Below the outline threshold the first side found decides, in the order left, right, top,
    // bottom. A three-column row with a left line and three tops has 4 outer sides, fewer than 6,
    // and gets 1.
    if (counts.firstLeft)
        return 1;
    if (counts.lastRight)
        return 2;
    if (counts.tops)
        return 4;
    if (counts.bottoms)
        return 5;
    return 0;
}

// The kind a continued table of kind existing takes for a row of kind derived.
int32_t ContinuedBorderKind(int32_t existing, int32_t derived, const SideCounts &counts)
{
    // Merges the kinds so that a plainer row does not take lines away from the table: a row of
    // kind 7 leaves an existing 8 or 9 alone, while a row of kind 9 replaces whatever is there.
    if (derived == existing || derived > 9)
        return existing;
    switch (derived) {
    case 0: return existing == 7 ? 10 : existing;
    // Take a three-column row where only the first cell has sides, left and right. One inner side
    // is fewer than 2, so the row derives 1, and with firstBoundary at 1 a table of kind 7 becomes
    // 11.
    case 1: return existing == 7 && counts.firstBoundary > 0 ? 11 : existing;
    case 4:
    case 5: return existing == 7 && counts.tops + counts.bottoms > 0 ? 10 : existing;
    case 7: return existing == 8 || existing == 9 ? existing : 7;
    case 8: return existing == 7 || existing == 9 ? existing : 8;
    case 9: return 9;
    default: return existing;
    }
}

// Starts from the stored record and replaces only its table part, so the rest of the record is
// kept.
void SetTableKinkProperties(LumaretDoc *document, const KnotInfo &table, const TableProperties &properties)
{
    PropertyRecord record = StoredRecordAt(document, table.kink.propertyIndex);
    record.props.tableProps = properties;
    SetPropsOnKink(document, table.kinkIndex, IndexForProperties(document, record));
}

// Continues the table that ends just before the insertion point, when the
// row agrees with it; answers whether it did.
bool ContinueTable(RtfParseState &state, const SideCounts &counts)
{
    LumaretDoc *document = state.document;
    RtfTableState &table = state.structures.table;
    KnotInfo existing;
    // EndRow leaves the insertion point at the table's limit. With a limit of 50 the lookup is
    // made at 48, inside the table.
    if (InsertionCp(state) < 2 || !FetchKnot(document, InsertionCp(state) - 2, &existing, kKnotTable)
        || existing.kink.knotType != kKnotTable)
        return false;
    if (InsertionCp(state) != existing.limitCp) {
        BW_ASSERT_FAILED("Not at end of table");
        MoveInsertion(state, existing.limitCp);
    }
    TableProperties properties = StoredRecordAt(document, existing.kink.propertyIndex).props.tableProps;
    // A row that came without a column count takes over the table's properties and so passes the
    // comparison that follows.
    if (table.table.columnCount == 0)
        table.table = properties;
    if (table.table.columnCount != properties.columnCount || table.table.align != properties.align
        || table.table.leftMargin != properties.leftMargin)
        return false;
    // One before the limit is ahead of the kink that closes the table. StartNewTable leaves the
    // insertion point at the same place, so CreateTableRow can add the row in one way for both.
    MoveInsertion(state, existing.limitCp - 1);
    const int32_t kind = properties.border.borderKind;
    int32_t changed = kind;
    // For Lumaret input the cell sides are not consulted: kind 0 stays, and any other kind becomes
    // 14 with a title row or 8 without.
    if (state.origin == RtfOrigin::kLumaret) {
        if (kind != 0)
            changed = properties.titleRow ? 14 : 8;
    } else {
        changed = ContinuedBorderKind(kind, DerivedBorderKind(counts, properties.columnCount), counts);
    }
    if (changed != kind) {
        properties.border.borderKind = changed;
        SetTableKinkProperties(document, existing, properties);
    }
    return true;
}

// The table record of a new table: its border from the row's cell sides,
// its widths as shares of the table.
PropertyRecord NewTableRecord(RtfParseState &state, const SideCounts &counts)
{
    TableProperties properties = state.structures.table.table;
    if (state.origin != RtfOrigin::kLumaret) {
        // Kind 0 leaves the border as it is, so after a trowd a row that gives no sides keeps the
        // default border from InitTableProps.
        if (const int32_t kind = DerivedBorderKind(counts, properties.columnCount); kind != 0) {
            properties.border.borderKind = kind;
            // The average over the sides given, rounded down: 6350, 6350 and 12700 make 25400 / 3
            // = 8466. A nonzero kind implies at least one side, so the divisor is not 0.
            properties.border.lineWidth = int32_t(counts.widths / counts.present);
            // The most used style; the lowest on ties.
            properties.border.lineStyle =
                int32_t(std::max_element(counts.styles.begin(), counts.styles.end()) - counts.styles.begin());
            if (properties.border.lineStyle == 2 || properties.border.lineStyle == 3)
                properties.border.lineWidth = 1;
        }
    }
    if (state.origin == RtfOrigin::kSystem)
        properties.titleRow = 0;
    if (properties.columnCount == 0)
        BW_ASSERT_FAILED("Zero-column table");
    // A count of 0 becomes 1 here. Widths are then completed before _FitColumnsCore runs: columns
    // past the count get 0, and those within it that have no width get the default.
    properties.columnCount = uint16_t(std::clamp<int32_t>(properties.columnCount, 1, kMaxTableColumns));
    for (int32_t column = 0; column < kMaxTableColumns; ++column) {
        int32_t &width = properties.columnWidths[column];
        width = column >= properties.columnCount ? 0 : (width == 0 ? kDefaultColumnWidth : width);
    }
    // The engine keeps widths as shares of the table's width.
    _FitColumnsCore(&properties);
    PropertyRecord record;
    SetDefaultProperties(state.document, kPropTable, &record);
    record.props.tableProps = properties;
    return record;
}

bool StartNewTable(RtfParseState &state, const SideCounts &counts)
{
    const PropertyRecord record = NewTableRecord(state, counts);
    const int32_t cp = InsertionCp(state);
    // A paragraph still open before the insertion point is ended first, so that the table starts
    // on a paragraph boundary. state.target is read only after that, since inserting the paragraph
    // can change it.
    if (cp > KnotLimitCp(state.document, 0) && !EndsParagraph(CharacterAtCp(state.document, cp - 1))) {
        state.single = u'\n';
        if (!_InsertParagraph(state))
            return false;
    }
    DocRange knot = state.target;
    if (!InsertTableKnot(&knot, &state.pane, record))
        return false;
    MoveInsertion(state, knot.limitCp - 1);
    // NewTableRecord may have changed the count, for example from 0 to 1. It is handed back so
    // that the row gets as many cells as the table has columns.
    state.structures.table.table.columnCount = record.props.tableProps.columnCount;
    return true;
}

RowStyle RowTemplate(RtfParseState &state)
{
    RowStyle style{};
    PropertyRecord paragraph;
    PropertyRecord characters;
    SetDefaultProperties(state.document, kPropPara, &paragraph);
    SetDefaultProperties(state.document, kPropChar, &characters);
    for (int32_t column = 0; column < kMaxTableColumns; ++column) {
        style.paraProps[column] = paragraph;
        style.charProps[column] = characters;
    }
    // Entry 0 belongs to no cell, so the cell colours are shifted by one: column 0 goes to entry 1
    // and column 2 to entry 3.
    style.cellData[0].value = kNoKolor.value();
    for (int32_t column = 0; column < kMaxTableColumns; ++column)
        style.cellData[column + 1].value = state.structures.table.cellKolors[size_t(column)].value();
    return style;
}

bool CreateTableRow(RtfParseState &state)
{
    RtfTableState &table = state.structures.table;
    // The clamp serves the counting only. columnCount itself can still be 0 here and is settled by
    // ContinueTable or StartNewTable, so the row must be inserted after them.
    const SideCounts counts = CountSides(table, std::clamp<int32_t>(table.table.columnCount, 1, kMaxTableColumns));
    const bool continued = table.continueTable && ContinueTable(state, counts);
    if (!continued && !StartNewTable(state, counts))
        return false;
    int32_t cp = InsertionCp(state);
    if (!InsertEmptyRow(state.document, &state.pane, &cp, table.table.columnCount, RowTemplate(state)))
        return false;
    // Into the first cell, after the row's start kink.
    int32_t rowStart = InsertionCp(state);
    MoveInsertion(state, rowStart + 1);
    state.group.inTable = true;
    // From here on cell-side words have no effect until the next definition, and column starts
    // counting filled cells.
    table.definition = false;
    table.rowPending = false;
    table.column = 0;
    return true;
}

void StartRowDefinition(RtfParseState &state)
{
    RtfTableState &table = state.structures.table;
    // Scales the widths read before this trowd. The flag is cleared first, so one request is
    // carried out once.
    if (table.autoFitPending) {
        table.autoFitPending = false;
        if (table.table.columnCount > 0) {
            for (int32_t &width : table.table.columnWidths)
                width /= 5;
        }
    }
    if (Nested(state)) {
        if (state.origin == RtfOrigin::kSystem)
            table.nesting = 0;
        return;
    }
    table.column = 0;
    table.definition = true;
    table.rowPending = true;
    table.cellSides = {};
    // Other origins describe the table anew with each trowd, so the properties start over and
    // cellx rebuilds the count. Lumaret input sets count and widths with cols and colw, which must
    // survive the trowd; only the border and cell colours are renewed.
    if (state.origin != RtfOrigin::kLumaret) {
        InitTableProps(state);
        table.previousCellx = 0;
    } else {
        table.table.border = state.border;
        ClearCellKolors(table);
    }
}

// For other origins cellx gives a cell's right edge, and the width is the distance from the edge
// before it. Edges at 914400 and 952500 leave 38100 for the second cell, which is raised to
// 114300. previousCellx still takes the edge as read, so the raised width does not shorten the
// next cell.
void CellBoundary(RtfParseState &state)
{
    RtfTableState &table = state.structures.table;
    if (Nested(state) || table.column >= kMaxTableColumns)
        return;
    if (state.origin != RtfOrigin::kLumaret) {
        const int32_t position = _TwipsToEmu(state.parameter);
        table.table.columnWidths[table.column] = std::max(kMinColumnWidth, position - table.previousCellx);
        table.previousCellx = position;
        table.table.columnCount = uint16_t(table.table.columnCount + 1);
    }
    ++table.column;
}

// Cell words beyond the column count are ignored. Paragraph properties and the list are completed
// before the insertion point moves, because they concern the cell being left.
bool EndCell(RtfParseState &state)
{
    RtfTableState &table = state.structures.table;
    if (!state.group.inTable || table.column >= table.table.columnCount)
        return true;
    if (!_ApplyParaProps(state, InsertionCp(state), false) || !_FinishList(state))
        return false;
    // Past the cell's last paragraph mark and the kink that closes the cell;
    // an insertion point the input took out of its row stays in the table.
    DocRange knot;
    if (InsertionInTable(state, &knot))
        MoveInsertion(state, std::min(InsertionCp(state) + 2, knot.limitCp));
    ++table.column;
    return true;
}

// Setting rowPending here lets an intbl with no new trowd make another row from the same
// definition, and continueTable lets that row join the table just left.
void EndRow(RtfParseState &state)
{
    DocRange knot;
    if (!InsertionInTable(state, &knot))
        return;
    MoveInsertion(state, knot.limitCp);
    RtfTableState &table = state.structures.table;
    table.rowPending = true;
    table.continueTable = true;
    table.definition = false;
}

// A cell-side word: the border word after it is the side's.
bool CellSideBorder(RtfParseState &state, int side)
{
    RtfTableState &table = state.structures.table;
    if (Nested(state) || !table.definition)
        return true;
    // Position and depth are saved so that a word which is not this side's border can be given
    // back. When clbrdrt is followed by clbrdrl and then a border word, the top side puts clbrdrl
    // back and stays absent, and the left side gets the border.
    const int32_t position = state.position;
    const int32_t depth = state.depth;
    const RtfCode code = _GetNextRtfToken(state, false, RtfTextMode::kRun);
    const uint32_t row = state.keyRow;
    const bool borderWord = code == RtfCode::kControlWord && g_rtfKeyInfos[row].propType == kPropBorder
                            && row != RtfKey("clbrdrt") && row != RtfKey("clbrdrl") && row != RtfKey("clbrdrb")
                            && row != RtfKey("clbrdrr");
    if (!borderWord || table.column >= kMaxTableColumns) {
        state.position = position;
        state.depth = depth;
        return true;
    }
    BorderInfo border = _NoBorder();
    border.lineWidth = 1;
    if (!_ExecuteBorderKeyword(state, &border))
        return false;
    // Stored under the cell whose cellx is still to come, as cellx is what advances column. A
    // border word that leaves the kind at 0 records the side as absent.
    table.cellSides[size_t(table.column)][size_t(side)] = {border.lineStyle, border.lineWidth, border.borderKind != 0};
    return true;
}

// intbl: the paragraph is in a table, whose row a pending definition makes.
bool TableParagraph(RtfParseState &state)
{
    // With a link knot set, or a list knot when the insertion point is outside a row, the word
    // does nothing and a pending row stays pending.
    if (state.structures.link.knot.lumaretDoc)
        return true;
    DocRange row;
    const bool inRow = CpIsWithinKnot(state.document, InsertionCp(state), kKnotRow, &row, false);
    if (state.listKnot.lumaretDoc && !inRow)
        return true;
    // A row defined while another is still open follows it: RTF puts a table
    // inside a cell only with nesting words, which are read flat.
    if (state.structures.table.rowPending && inRow)
        EndRow(state);
    if (state.structures.table.rowPending && !CreateTableRow(state)) {
        _SetRtfError(state, kRtfMemoryMessage);
        return false;
    }
    state.group.inTable = true;
    return true;
}

} // namespace

// True from trowd or _StartOwnTable until the row is made or ended, whatever the origin of the
// input.
bool _InOwnTableDefinition(const RtfParseState &state)
{
    return state.structures.table.definition;
}

// Words that do not apply are skipped with true; false comes only from a helper that failed.
bool _ExecuteTableKeyword(RtfParseState &state)
{
    RtfTableState &tableState = state.structures.table;
    TableProperties &table = tableState.table;
    const int32_t n = state.parameter;
    const bool own = state.origin == RtfOrigin::kLumaret;
    const bool nested = Nested(state);
    switch (state.keyRow) {
    case RtfKey("trowd"): StartRowDefinition(state); break;
    case RtfKey("cellx"): CellBoundary(state); break;
    case RtfKey("trgaph"):
        if (!own && !nested) {
            table.cellLeft = table.cellRight = _TwipsToEmu(n);
            // The first cell's width is measured from minus the gap: a gap of 68580 and a first
            // edge at 914400 give 982980.
            tableState.previousCellx = -_TwipsToEmu(n);
        }
        break;
    case RtfKey("trleft"):
        if (nested)
            break;
        // For other origins a negative left edge gives a margin of 0, while previousCellx keeps
        // the negative value so that the first cell's width is still measured from the real edge.
        table.leftMargin = own ? _TwipsToEmu(n) : std::max(0, _TwipsToEmu(n));
        // The first cell starts at the row's left edge.
        if (!own && tableState.column == 0)
            tableState.previousCellx = _TwipsToEmu(n);
        break;
    case RtfKey("trrh"):
        if (!own && !nested)
            table.rowHeight = _TwipsToEmu(n);
        break;
    case RtfKey("trhdr"):
        if (!nested)
            table.titleRow = uint8_t(n);
        break;
    // Other programs give a cell's colour as its shading's background.
    case RtfKey("clcbpat"):
    case RtfKey("clcfpat"):
        // Both words write the same slot, so the later one decides the cell's colour.
        if (!nested && tableState.column < kMaxTableColumns)
            tableState.cellKolors[size_t(tableState.column)] = _KolorFromKeywordValue(state, n, false);
        break;
    case RtfKey("lumrcellb"): if (!nested) table.cellAfter = _TwipsToEmu(n); break;
    case RtfKey("lumrcelll"): if (!nested) table.cellLeft = _TwipsToEmu(n); break;
    case RtfKey("lumrcellr"): if (!nested) table.cellRight = _TwipsToEmu(n); break;
    case RtfKey("lumrcellt"): if (!nested) table.cellBefore = _TwipsToEmu(n); break;
    case RtfKey("lumrtbltop"): if (!nested) table.topMargin = _TwipsToEmu(n); break;
    case RtfKey("lumrtblright"): if (!nested) table.rightMargin = _TwipsToEmu(n); break;
    case RtfKey("lumrtblbottom"): if (!nested) table.bottomMargin = _TwipsToEmu(n); break;
    case RtfKey("lumrtblline"): if (!nested) table.rowHeight = _TwipsToEmu(n); break;
    case RtfKey("lumrautotbl"):
        table.autoFit = uint8_t(n);
        // Only noted here; StartRowDefinition changes the widths at the next trowd.
        tableState.autoFitPending = n != 0;
        break;
    case RtfKey("lumrinside"): table.interiorSpacing = uint8_t(n); break;
    case RtfKey("lumrstripe"): table.stripe = uint8_t(n); break;
    case RtfKey("lumrstripeclr"): table.stripeKolor = _KolorFromKeywordValue(state, n, false); break;
    case RtfKey("lumrts"): return nested || _ResolveStyleWord(state, &table.styleIndex);
    case RtfKey("cell"): return EndCell(state);
    case RtfKey("row"): EndRow(state); break;
    case RtfKey("intbl"): return TableParagraph(state);
    case RtfKey("keep"): table.keep = uint8_t(n); break;
    case RtfKey("cols"): table.columnCount = uint16_t(std::clamp(n, 0, kMaxTableColumns)); break;
    // Stored unchecked and tested when colw uses it, so a width for a column out of range is
    // dropped.
    case RtfKey("colno"): state.columnNumber = n; break;
    case RtfKey("colw"):
        if (state.columnNumber >= 0 && state.columnNumber < kMaxTableColumns)
            table.columnWidths[state.columnNumber] = _TwipsToEmu(n);
        break;
    case RtfKey("clbrdrt"): return CellSideBorder(state, kSideTop);
    case RtfKey("clbrdrl"): return CellSideBorder(state, kSideLeft);
    case RtfKey("clbrdrb"): return CellSideBorder(state, kSideBottom);
    case RtfKey("clbrdrr"): return CellSideBorder(state, kSideRight);
    default: break;  // trqc, trql, trqr, lumrtblkeep and the others change nothing here
    }
    return true;
}

// Parameters 0 and 1 both mean no nesting; 2 gives a nesting of 1.
void _SetTableNesting(RtfParseState &state)
{
    state.structures.table.nesting = std::max(0, state.parameter - 1);
}

// Any table around the insertion point is left first, so that the new one does not end up inside
// it. definition is set at once, so cell-side words count even before a trowd.
RtfCode _StartOwnTable(RtfParseState &state)
{
    LeaveTableKnot(state);
    InitTableProps(state);
    state.structures.table.definition = true;
    return kRtfContinue;
}

void _ExitTableIfColsExceeded(RtfParseState &state)
{
    RtfTableState &table = state.structures.table;
    // In a three-column table the third cell word brings column to 3, so what follows is no longer
    // in a cell.
    const bool inCell = state.group.inTable && table.column < table.table.columnCount;
    // Our own RTF leaves the table by its rows, and puts nothing after a
    // row's last cell; what comes there all the same goes after the table,
    // never into the table outside its rows.
    if (inCell || (state.origin == RtfOrigin::kLumaret && !state.group.inTable))
        return;
    DocRange knot;
    if (InsertionInTable(state, &knot)) {
        MoveInsertion(state, knot.limitCp);
        state.group.inTable = false;
        // Content now stands after the table, so the next row starts a table of its own instead of
        // joining this one.
        table.continueTable = false;
    }
}
