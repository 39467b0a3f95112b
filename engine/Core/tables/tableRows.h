#pragma once

#include "document/LumaretDoc.h"
#include "properties/propertyRecords.h"

#include <cstdint>

// New rows of tables, built from a template row.

// The template of a new row.
struct RowStyle
{
    PropertyRecord paraProps[kMaxTableColumns];  // the cell paragraph's properties
    PropertyRecord charProps[kMaxTableColumns];  // those of its paragraph mark
    // Per kink of the row: entry 0 for the start kink, entry c + 1 for the kink
    // that closes cell c; value (the cell colour), extra, half1 and half2.
    KinkEntry cellData[kMaxTableColumns + 1];
    uint8_t checkboxColumns[kMaxTableColumns];  // the cell starts with a check box
};

// Fills the template from the row around the cp (the given row when it holds
// the cp, else the row found there, which is written back): each cell's kink
// data, the properties of its last paragraph and of that paragraph's mark, and
// whether it holds only a check box. Columns the row lacks take the
// document's defaults.
void GetRowStyle(LumaretDoc *document, Pane *pane, int32_t cp, KnotInfo *rowInOut, int32_t columns,
                 RowStyle *style);

// Inserts an empty row of the columns at the cp (before a table's end kink or
// another row), each cell one paragraph formatted by the template, and moves
// the cp past it. On failure the row is taken out again. The pane is the one
// the edit is made for.
bool InsertEmptyRow(LumaretDoc *document, Pane *pane, int32_t *cpInOut, int32_t columns,
                    const RowStyle &style);

// Inserts the kinks of a row of kinkCount kinks, without text, at the cp,
// taking the kink data in order; the range becomes the row.
bool InsertRowKinks(LumaretDoc *document, int32_t cp, uint32_t kinkCount, const KinkEntry *data,
                    DocRange *row);
