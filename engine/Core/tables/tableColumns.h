#pragma once

#include "document/LumaretDoc.h"

#include <cstdint>
#include <vector>

// The columns that a text selection inside a table covers: answers the first
// column and puts the limit column in lastColumnOut. A selection that ends
// after the given row is cut to the table's last row (its limit is written back).
// A selection that ends exactly at the start of a later column's cell does not
// cover that column. The table must have been fetched at its start.
int32_t GetSelectedColumns(DocRange *selection, const KnotInfo *tableInfo, const KnotInfo *rowInfo,
                           int32_t *lastColumnOut);

// Equal shares for every column of the properties, unused shares cleared.
void _FitColumns(TableProperties *properties);

// Scales the shares of the properties' columns to add up to the whole table,
// unused shares cleared; shares adding up to nothing become equal shares.
void _FitColumnsCore(TableProperties *properties);

// A change of one table's properties; context is the caller's.
using TableChange = void (*)(const KnotInfo &table, TableProperties *properties, void *context);

// Applies the change to the properties of every table that the range touches
// (widened to whole tables), one undo step under the descriptor when it is
// not 0, for the pane given, whose selection is hidden meanwhile. Answers
// whether every table took its new properties.
bool _ChangeTables(const DocRange &range, Pane *pane, TableChange change, int32_t undoDescriptor,
                   uint32_t undoID, void *context);

// The change that gives every column an equal share.
void _FitColumnsChange(const KnotInfo &table, TableProperties *properties, void *context);

// The change that applies a table molecule (the context) to the properties.
void _ApplyMolecule(const KnotInfo &table, TableProperties *properties, void *molecule);

// Inserts count columns before (after false) or after the count columns from
// column in every row, copying the neighbouring cells' format and colour, and
// puts the caret in the first row's first new column. Cut to the 25-column
// limit; a full table shows "Can't add columns." and stays as it is.
bool InsertTableColumnsCore(LumaretDoc *document, Pane *pane, const KnotInfo &table, int32_t column,
                            int32_t count, bool after, bool undo);

// Deletes count columns from firstColumn in every row; all of them delete
// the table. The cell that becomes the last keeps its colour.
bool DeleteColumnsCore(LumaretDoc *document, Pane *pane, const KnotInfo &table, int32_t firstColumn,
                       int32_t count, bool undo);

// Deletes the columns the pane's selection covers: the block of cells
// selected, else those the text selection covers.
bool DeleteColumns(LumaretDoc *document, Pane *pane);

// Puts the table's columns in a new order, order[i] naming the column that
// goes to place i: every row's cells with their text and colour, and the
// column widths. The table is rearranged in a working copy, which replaces it
// as one undo step of the group (made for the pane) only when every row was
// rearranged and the table kept its length; otherwise the table stays as it
// was and the failure is logged. False when nothing changed.
bool ArrangeTableColumns(LumaretDoc *document, Pane *pane, const KnotInfo &table, const std::vector<int32_t> &order,
                         uint32_t undoID);

// The columns the pane's selection covers in the table: first and limit.
void SelectionColumns(LumaretDoc *document, const Pane *pane, const KnotInfo &table, int32_t *first,
                      int32_t *limit);

// The share a column takes for a width in points within a text area of
// textWidth EMU, extraShare added, at least 1 %; snap rounds it to a whole
// percent. -1 when the margins leave no room.
int64_t ColumnShareForWidth(const TableProperties &properties, int32_t textWidth, int32_t extraShare,
                            double newWidth, bool snap);

// Sets the share of a column of the table at cp from a width in points within
// a text area of textWidth EMU, extraShare added; snap rounds it to a whole
// percent. The following column gives or takes the difference. Refused ("not
// changed", false) when the share stays, the column is the last, the text
// area holds no room, or the following column would fall below 1 %.
// resultShare gets the share that the column has afterwards. The pane is the
// one the resize acts for.
bool ResizeColumn(LumaretDoc *document, Pane *pane, int32_t cp, int32_t column, int32_t textWidth,
                  int32_t extraShare, uint32_t undoID, double newWidth, bool snap, int32_t *resultShare);

// Which cells ChangeCellColor colours.
enum CellScope : int32_t {
    kCellsSelected = 0,
    kCellsRows = 1,
    kCellsColumns = 2,
    kCellsTable = 3,
};

// Gives the cell that the kink at the cp closes the colour, without undo or
// redraw.
void SetCellKolor(LumaretDoc *document, int32_t kinkCp, Kolor colour);

// Colours the cells of the scope around the selection in the table; a block
// of cells selected in the pane decides the columns.
bool ChangeCellColor(LumaretDoc *document, Pane *pane, const DocRange &selection, const KnotInfo &table,
                     Kolor colour, int32_t scope, bool undo);
