#include "tables/tableColumns.h"

#include "bwLog.h"
#include "knots/knotRecords.h"
#include "tables/table.h"

#include <algorithm>

int32_t GetSelectedColumns(DocRange *selection, const KnotInfo *tableInfo, const KnotInfo *rowInfo,
                           int32_t *lastColumnOut)
{
    BW_ASSERT(tableInfo->kink.knotType == kKnotTable && tableInfo->kinkPosition == 0,
              "knotInfo not fetched for start of table");
    const int32_t firstColumn = IndexAndRangeForCell(nullptr, rowInfo, selection->firstCp, -1, nullptr);

    KnotInfo limitRow = *rowInfo;
    if (selection->limitCp > rowInfo->limitCp) {
        selection->limitCp = std::min(selection->limitCp, tableInfo->limitCp - 2);
        FetchTable(selection->lumaretDoc, selection->limitCp, nullptr, &limitRow, nullptr);
    }
    DocRange lastCell{};
    const int32_t lastColumn = IndexAndRangeForCell(nullptr, &limitRow, selection->limitCp, -1, &lastCell);
    if (lastColumnOut) {
        const bool endsAtCellStart = lastColumn > firstColumn && selection->limitCp == lastCell.firstCp;
        *lastColumnOut = endsAtCellStart ? lastColumn : lastColumn + 1;
    }
    return firstColumn;
}
