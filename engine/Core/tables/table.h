#pragma once

#include "document/LumaretDoc.h"

#include <cstdint>
#include <vector>

// The structure of tables in the text. A table is a knot of type 11 whose start
// kink names its TableProperties; between its two kinks stand only rows, knots
// of type 12 with one kink more than the table has columns. A cell is the text
// between two consecutive kinks of its row: whole paragraphs, each ending with
// a paragraph mark. The kink that closes a cell carries the cell's colour in
// its value.

// Column widths are shares of the table's width: this share is all of it.
inline constexpr int32_t kWholeTableShare = 1270000;

// The number of cells of a row: its kinks less one, within 1 ... 25.
int32_t RowColumnCount(const KnotInfo &rowInfo);

// Finds the table around the cp and fills whichever outputs are given: the
// table's knot, the row at the cp and the table's properties. A cp on a table
// kink stands for the first row, or for the last row from the table's limit
// cp - 2 on. With cp -1 the row is taken from rowInfo. Only the main thread
// reads and writes the document's table and row caches. Table borders are
// always drawn half a point wide, so the properties answer that width.
void FetchTable(LumaretDoc *document, int32_t cp, KnotInfo *tableInfo, KnotInfo *rowInfo,
                TableProperties *properties);

// The column of a cell found by cp (columnIndex -1) or by column (cp -1), and
// the cell's range when asked for. A cp on a kink belongs to the cell that the
// kink closes. With the table given, the first cell's range takes the row's
// start kink, and on the table's first row the table's start kink as well.
// -1 for a column that the row does not have.
int32_t IndexAndRangeForCell(const KnotInfo *tableInfo, const KnotInfo *rowInfo, int32_t cp,
                             int32_t columnIndex, DocRange *cellRange);

// The row that starts exactly at cp; false when none does.
bool FetchRowAt(LumaretDoc *document, int32_t cp, KnotInfo *row);

// The rows of a table in order.
std::vector<KnotInfo> TableRows(LumaretDoc *document, const KnotInfo &table);

// Whether a row is its table's first or last.
bool IsFirstRow(const KnotInfo &table, const KnotInfo &row);
bool IsLastRow(const KnotInfo &table, const KnotInfo &row);

// The colour of a row's cell, which the kink closing the cell holds; none
// when that kink is missing.
Kolor CellKolor(LumaretDoc *document, const KnotInfo &row, int32_t column);

// The number of rows; rowOut (when given) gets the row of that index, or the
// last row when the index is past the end.
int32_t TableRowCount(const KnotInfo *tableInfo, int32_t rowIndex, KnotInfo *rowOut);

// Where a row stands for borders: 0 the table's first row, 1 its second, 2 any
// other; a piece of a table that starts with a later row draws that row as a
// second row under a title row, else as an inner row. The row count is the row
// number + 1 for a last row (of the table or of the range), else + 2.
int32_t ApproximateRowNumber(const KnotInfo *tableInfo, const KnotInfo *rowInfo,
                             const TableProperties *properties, int32_t rangeFirstCp,
                             int32_t rangeLimitCp, int32_t *rowCountOut);

// The paddings of one cell, in EMU.
struct CellIndents
{
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// A table with interior spacing only pads between cells: the first column has
// no left and the last no right padding, and, when the table and row are
// given, the first row no top and the last row no bottom padding.
CellIndents GetCellIndents(const TableProperties *properties, int32_t columnIndex,
                           const KnotInfo *tableInfo, const KnotInfo *rowInfo);
