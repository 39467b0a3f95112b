#pragma once

#include "document/LumaretDoc.h"

#include <cstdint>

// The columns that a text selection inside a table covers: answers the first
// column and puts the limit column in lastColumnOut. A selection that ends
// after the given row is cut to the table's last row (its limit is written back).
// A selection that ends exactly at the start of a later column's cell does not
// cover that column. The table must have been fetched at its start.
int32_t GetSelectedColumns(DocRange *selection, const KnotInfo *tableInfo, const KnotInfo *rowInfo,
                           int32_t *lastColumnOut);
