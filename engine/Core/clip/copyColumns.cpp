#include "clip/copyColumns.h"

#include "edit/replaceRangeCore.h"
#include "knots/knot.h"
#include "styles/style.h"
#include "tables/table.h"
#include "tables/tablePiece.h"
#include "tables/tableRows.h"

#include <algorithm>

bool CopyTableColumns(DocRange *destination, Pane *pane, const KnotInfo &table, int32_t firstColumn,
                      int32_t limitColumn)
{
    LumaretDoc *origin = table.document;
    LumaretDoc *document = destination->lumaretDoc;
    const int32_t count = limitColumn - firstColumn;
    if (firstColumn < 0 || count <= 0 || limitColumn > kMaxTableColumns)
        return false;
    PropertyRecord record = ColumnsTableRecord(origin, table, firstColumn, count);
    bool created = false;
    DocRange knot = *destination;
    if (!CopyStyle(document, origin, &record, &created) || !InsertTableKnot(&knot, pane, record))
        return false;

    int32_t at = knot.firstCp + 1;
    for (const KnotInfo &row : TableRows(origin, table)) {
        // Cells the row lacks come in empty.
        const int32_t cells = std::min(count, int32_t(row.kinkCount) - 1 - firstColumn);
        DocRange newRow;
        if (!CopyRowCells(document, at, row, firstColumn, cells, count, &newRow))
            return false;
        at = KnotLimitCp(document, newRow.firstCp);
        if (at == kNoCp)
            return false;
    }
    const int32_t tableLimit = KnotLimitCp(document, knot.firstCp);
    destination->firstCp = destination->limitCp = tableLimit;
    return tableLimit != kNoCp;
}
