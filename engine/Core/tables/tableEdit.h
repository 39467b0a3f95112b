#pragma once

#include "document/LumaretDoc.h"

#include <cstdint>

// Building tables and changing their rows, each change one undo step.

// The limits of a new table: 1 to 25 columns and at least one row.
inline constexpr int32_t kMinTableRows = 1;

// Replaces the pane's selection with a new table of rows x columns (clamped to
// the limits) and puts the caret in its first cell. Answers success.
bool NewTable(LumaretDoc *document, Pane *pane, int32_t rows, int32_t columns);

// Inserts a table of rows x columns at the cp without undo: the document's
// normal table properties with auto-fit on and, unless they already fit that
// many columns, equal shares. Each cell one paragraph of the "Normal" style.
// tableRange (when given) receives the table. A table whose first row cannot
// be made is taken out again. The pane is the one the edit is made for.
bool NewTableCore(LumaretDoc *document, Pane *pane, int32_t cp, int32_t rows, int32_t columns,
                  DocRange *tableRange);

// Appends a row to the table at the pane's selection, copying its last row's
// cell formats, colours and check boxes, and puts the caret in its first cell.
bool AddTableRow(LumaretDoc *document, Pane *pane);

// The rows from rowInOut up to the row that holds the cp before *limitCpInOut
// (not past the table's last row): answers their count, leaves the last in
// rowInOut and its limit in *limitCpInOut.
int32_t _RowCountInRange(LumaretDoc *document, int32_t *limitCpInOut, const KnotInfo &table, KnotInfo *rowInOut);

// Inserts count empty rows formatted like the row, above it or below it, and
// selects them in the pane.
bool InsertRowsCore(LumaretDoc *document, Pane *pane, const KnotInfo &table, const KnotInfo &row,
                    int32_t count, bool below);

// Deletes the rows of the pane's selection; all of them delete the table.
bool DeleteRows(LumaretDoc *document, Pane *pane);

// Inserts an empty paragraph before or after the table at the pane's
// selection.
bool AddTableDelimiter(LumaretDoc *document, Pane *pane, bool after);

// Whether every cell of the table holds exactly one paragraph.
bool IsTabbedTable(const DocRange &table);

// Removes the structure of the table at range->firstCp and keeps its text: a
// table of one-paragraph cells becomes one paragraph of tab-separated cells
// per row. With undo, one step made for the pane. The range becomes the
// remaining text.
bool TableToText(DocRange *tableRangeInOut, Pane *pane, bool undo);

// Turns every table of the document into an auto-fit table; answers whether
// anything changed.
bool EnsureAutoSizedTables(LumaretDoc *document);
