#pragma once

#include "document/LumaretDoc.h"

// Copying a piece of a table into another document (a clip document).

// Copies the piece of one table that the source range covers to the
// destination insertion point and leaves the destination after the copy: the
// whole table as it is; whole rows as a table of those rows; two or more
// whole cells of one row as a one-row table of those cells; anything else as
// the text of the cells it touches, cell after cell. "Not IP for copy" when
// the destination is a range, "Not within table" when the source leaves its
// table. Answers success.
bool _CopyTablePiece(DocRange *destination, const DocRange &source);

// The table's stored properties record; the document's normal table
// properties when the table has none.
PropertyRecord TablePropertyRecord(LumaretDoc *document, const KnotInfo &table);

// Enters the table that starts at cp in the document's list of tables.
bool ListTableKnot(LumaretDoc *document, int32_t cp);

// Inserts an empty table knot with the properties at the insertion point and
// enters it in the document's list of tables; the range becomes the knot.
bool InsertTableKnot(DocRange *at, const PropertyRecord &properties);
