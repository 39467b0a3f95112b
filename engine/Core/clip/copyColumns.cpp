#include "clip/copyColumns.h"

#include "edit/replaceRangeCore.h"
#include "knots/knot.h"
#include "styles/style.h"
#include "tables/table.h"
#include "tables/tablePiece.h"
#include "tables/tableRows.h"

#include <algorithm>

bool CopyTableColumns(DocRange *destination, const KnotInfo &table, int32_t firstColumn, int32_t limitColumn)
{
    LumaretDoc *origin = table.document;
    LumaretDoc *document = destination->lumaretDoc;
    const int32_t count = limitColumn - firstColumn;
    if (firstColumn < 0 || count <= 0 || limitColumn > kMaxTableColumns)
        return false;
    PropertyRecord record = TablePropertyRecord(origin, table);
    TableProperties &properties = record.props.tableProps;
    properties.columnCount = uint16_t(count);
    for (int32_t column = 0; column < kMaxTableColumns; ++column)
        properties.columnWidths[column] = column < count ? properties.columnWidths[firstColumn + column] : 0;
    bool created = false;
    DocRange knot = *destination;
    if (!CopyStyle(document, origin, &record, &created) || !InsertTableKnot(&knot, record))
        return false;

    int32_t at = knot.firstCp + 1;
    for (const KnotInfo &row : TableRows(origin, table)) {
        // Cells the row lacks come in empty.
        const int32_t cells = std::min(count, int32_t(row.kinkCount) - 1 - firstColumn);
        KinkEntry data[kMaxTableColumns + 1] = {};
        for (int32_t column = 0; column < cells; ++column) {
            KinkEntry kink;
            if (KinkEntryAtCp(origin, row.kinkCps[firstColumn + column + 1], &kink)) {
                data[column + 1].value = kink.value;
                data[column + 1].half1 = kink.half1;
                data[column + 1].half2 = kink.half2;
            }
        }
        DocRange newRow;
        if (!InsertRowKinks(document, at, uint32_t(count) + 1, data, &newRow))
            return false;
        // The last cell first, so that the earlier cells keep their cps.
        for (int32_t column = cells - 1; column >= 0; --column) {
            const int32_t cellCp = newRow.firstCp + column + 1;
            DocRange cell{document, cellCp, cellCp};
            const DocRange content{origin, row.kinkCps[firstColumn + column] + 1,
                                   row.kinkCps[firstColumn + column + 1]};
            if (!ReplaceRangeCore(&cell, &content, nullptr, 0, true))
                return false;
        }
        at = KnotLimitCp(document, newRow.firstCp);
        if (at == kNoCp)
            return false;
    }
    const int32_t tableLimit = KnotLimitCp(document, knot.firstCp);
    destination->firstCp = destination->limitCp = tableLimit;
    return tableLimit != kNoCp;
}
