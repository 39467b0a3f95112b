#pragma once

#include "document/LumaretDoc.h"

// Copying a piece of a table into another document (a clip document).

// Copies the piece of one table that the source range covers to the
// destination insertion point and leaves the destination after the copy: the
// whole table as it is; whole rows as a table of those rows; two or more
// whole cells of one row as a one-row table of those cells; anything else as
// the text of the cells it touches, cell after cell. "Not IP for copy" when
// the destination is a range, "Not within table" when the source leaves its
// table. The pane is the destination's pane the copy is made for. Answers
// success.
bool _CopyTablePiece(DocRange *destination, Pane *pane, const DocRange &source);

// The table's stored properties record; the document's normal table
// properties when the table has none.
PropertyRecord TablePropertyRecord(LumaretDoc *document, const KnotInfo &table);

// The table's properties record cut to count columns from first.
PropertyRecord ColumnsTableRecord(LumaretDoc *document, const KnotInfo &table, int32_t first, int32_t count);

// Inserts at cp a row of count cells whose first cells (up to cells) copy
// the row's cells from first on; the others stay empty. newRow becomes the
// inserted row.
bool CopyRowCells(LumaretDoc *document, int32_t at, const KnotInfo &row, int32_t first, int32_t cells,
                  int32_t count, DocRange *newRow);

// Enters the table that starts at cp in the document's list of tables.
bool ListTableKnot(LumaretDoc *document, int32_t cp);

// Inserts an empty table knot with the properties at the insertion point and
// enters it in the document's list of tables; the range becomes the knot. The
// pane is the one the edit is made for.
bool InsertTableKnot(DocRange *at, Pane *pane, const PropertyRecord &properties);
