#pragma once

#include "document/LumaretDoc.h"

// Copying a block of table columns (a column selection) into a clip document.

// Inserts at the destination insertion point a new table of the columns
// [firstColumn, limitColumn) of every row of the table: the table's
// properties with those columns' widths moved to the front and the others
// cleared, its style copied, each row's cells with their kink data and text.
// The destination moves after the new table; the pane is the destination's
// pane the copy is made for. Answers success.
bool CopyTableColumns(DocRange *destination, Pane *pane, const KnotInfo &table, int32_t firstColumn,
                      int32_t limitColumn);
