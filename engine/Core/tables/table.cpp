/*
 * Finds the table, row and cell around a text position and derives facts about them from the
 * positions of their kinks. FetchTable looks for the row first and the table after it, going
 * through the document's caches on the main thread. IndexAndRangeForCell turns a row's kinks into
 * a column and a range. TableRows and TableRowCount walk from the position after the table's start
 * kink, taking each row's limit as the start of the next, and the remaining functions compare such
 * positions.
 */
#include "tables/table.h"

#include "properties/PropertyTable.h"
#include "host/engineState.h"
#include "bwLog.h"
#include "knots/knot.h"
#include "properties/property.h"

#include <algorithm>

namespace {

// A point is 12700 EMU, so half a point is 6350.
inline constexpr int32_t kHalfPointEmu = 6350;

bool Contains(const KnotInfo &info, int32_t cp)
{
    // The limit is exclusive, and a cleared knot, whose firstCp is kNoCp, contains nothing.
    return info.firstCp != kNoCp && info.firstCp <= cp && cp < info.limitCp;
}

// The row knot that holds the cp; false when the cp lies on a table kink or
// outside any row.
bool FetchRowAround(LumaretDoc *document, int32_t cp, KnotInfo *row)
{
    DocRange range;
    if (!CpIsWithinKnot(document, cp, kKnotRow, &range, false))
        return false;
    return FetchKnot(document, range.firstCp, row, kKnotRow);
}

} // namespace

int32_t RowColumnCount(const KnotInfo &rowInfo)
{
    // A row with 4 kinks has 3 cells. A damaged count still gives a value from 1 to the maximum,
    // so check kinkCount before using the result as an index.
    return std::clamp<int32_t>(static_cast<int32_t>(rowInfo.kinkCount) - 1, 1, kMaxTableColumns);
}

bool FetchRowAt(LumaretDoc *document, int32_t cp, KnotInfo *row)
{
    // Two kinks are the least a row can have: one to open it and one to close its only cell.
    return FetchKnot(document, cp, row, kKnotRow) && row->firstCp == cp && row->kinkCount >= 2;
}

std::vector<KnotInfo> TableRows(LumaretDoc *document, const KnotInfo &table)
{
    std::vector<KnotInfo> rows;
    // For a table from 10 to 50 the kinks stand at 10 and 49, so rows are sought from 11 up to 49.
    for (int32_t cp = table.firstCp + 1; cp < table.limitCp - 1;) {
        KnotInfo row;
        if (!FetchRowAt(document, cp, &row))
            break;
        rows.push_back(row);
        cp = row.limitCp;
    }
    return rows;
}

bool IsFirstRow(const KnotInfo &table, const KnotInfo &row)
{
    return row.firstCp == table.firstCp + 1;
}

bool IsLastRow(const KnotInfo &table, const KnotInfo &row)
{
    return row.limitCp >= table.limitCp - 1;
}

Kolor CellKolor(LumaretDoc *document, const KnotInfo &row, int32_t column)
{
    KinkEntry kink;
    // The column is checked before kinkCps is indexed, as the closing kink is at column + 1.
    if (column < 0 || column + 1 >= int32_t(row.kinkCount) || !KinkEntryAtCp(document, row.kinkCps[column + 1], &kink))
        return kNoKolor;
    return Kolor(kink.value);
}

void FetchTable(LumaretDoc *document, int32_t cp, KnotInfo *tableInfo, KnotInfo *rowInfo,
                TableProperties *properties)
{
    // Background operations read tables too; only the main thread may write
    // the document record.
    const bool mainThread = OnMainThread();
    // noRangeCaches switches off the table cache alone; the row cache depends only on the thread.
    const bool tableCacheUsable = mainThread && !document->noRangeCaches;

    KnotInfo table;
    ClearKnotInfo(document, &table);
    // The table around a cp: from the cache when it holds the cp, else found
    // around knotCp and cached.
    auto findTable = [&](int32_t knotCp) {
        // The cache is tested against the cp asked for, while a miss searches from knotCp, which
        // may be the start of the row found.
        if (tableCacheUsable && cp != kNoCp && Contains(document->tableKnotCache, cp)) {
            table = document->tableKnotCache;
        } else if (FetchKnot(document, knotCp, &table, kKnotTable) && tableCacheUsable) {
            document->tableKnotCache = table;
        }
    };

    KnotInfo row;
    if (cp == kNoCp) {
        BW_ASSERT(rowInfo, "Need cp or rowKnotInfo", return);
        row = *rowInfo;
        if (mainThread)
            document->rowKnotCache = row;
    } else {
        if (mainThread && Contains(document->rowKnotCache, cp)) {
            row = document->rowKnotCache;
        } else if (!FetchRowAround(document, cp, &row)) {
            // A table kink: the first row, or the last from the table's limit cp - 2 on.
            findTable(cp);
            // In a table from 10 to 50, cp 10 leads to 11, the first row's start; 48 and 49 lead
            // to 48, the last row's closing kink.
            const int32_t rowCp = cp >= table.limitCp - 2 ? table.limitCp - 2 : table.firstCp + 1;
            if (table.kinkCount == 0 || !FetchRowAround(document, rowCp, &row))
                ClearKnotInfo(document, &row);
        }
        if (rowInfo) {
            *rowInfo = row;
            // A row that was not found is not cached, so an empty result does not displace a
            // useful one.
            if (mainThread && row.kinkCount != 0)
                document->rowKnotCache = row;
        }
    }

    // The table is still unknown here when the row was found directly, so it is sought from the
    // row's start.
    if (table.kinkCount == 0 && row.kinkCount != 0)
        findTable(row.firstCp);
    if (tableInfo)
        *tableInfo = table;

    if (properties) {
        PropertyRecord record;
        const uint32_t index = table.kinkCount != 0 ? table.kink.propertyIndex : kNoPropertyIndex;
        // Without a table, or when the index does not name a table record, the default properties
        // stand in.
        if (index < document->properties->count()
            && document->properties->recordAt(index).propType == kPropTable)
            record = document->properties->recordAt(index);
        else
            SetDefaultProperties(document, kPropTable, &record);
        *properties = record.props.tableProps;
        // This changes only the caller's copy; the stored record keeps its own width.
        if (properties->border.borderKind != 0)
            properties->border.lineWidth = kHalfPointEmu;
    }
}

int32_t IndexAndRangeForCell(const KnotInfo *tableInfo, const KnotInfo *rowInfo, int32_t cp,
                             int32_t columnIndex, DocRange *cellRange)
{
    // Not limited to the maximum as in RowColumnCount, so that kinkCps is searched by the row's
    // real count.
    const int32_t columnCount = static_cast<int32_t>(rowInfo->kinkCount) - 1;
    int32_t column = columnIndex;
    if (cp != kNoCp) {
        BW_ASSERT(cp >= rowInfo->firstCp - 1 && cp <= rowInfo->limitCp, "cp not in row");
        column = columnCount - 1;  // a cp past the last kink: the last cell
        for (int32_t i = 0; i < columnCount; ++i) {
            // The first kink at or after the cp closes its cell. With kinks at 11, 15 and 20, cp
            // 15 gives column 0 and cp 16 column 1.
            if (rowInfo->kinkCps[i + 1] >= cp) {
                column = i;
                break;
            }
        }
    }
    // On a bad column cellRange is left untouched, so a caller can preset it to recognise this.
    BW_ASSERT(column >= 0 && column < columnCount, "Bad columnIndex", return -1);

    if (cellRange) {
        // The text begins after the kink that opens the cell and ends before the one that closes
        // it: kinks at 11 and 15 give 12 to 15.
        int32_t first = rowInfo->kinkCps[column] + 1;
        if (tableInfo && column == 0) {
            // Operations on a whole first cell take the structural kinks with them.
            first = rowInfo->firstCp;
            if (IsFirstRow(*tableInfo, *rowInfo))
                first = tableInfo->firstCp;
        }
        *cellRange = {rowInfo->document, first, rowInfo->kinkCps[column + 1]};
    }
    return column;
}

int32_t TableRowCount(const KnotInfo *tableInfo, int32_t rowIndex, KnotInfo *rowOut)
{
    LumaretDoc *document = tableInfo->document;
    int32_t count = 0;
    for (int32_t cp = tableInfo->firstCp + 1; cp < tableInfo->limitCp - 1;) {
        KnotInfo row;
        // A row that does not reach past cp would keep the loop from ending.
        if (!FetchKnot(document, cp, &row, kKnotRow) || row.limitCp <= cp)
            break;
        // Overwritten until the asked index is reached, which is how an index past the end yields
        // the last row. An index of -1 leaves rowOut alone.
        if (rowOut && count <= rowIndex)
            *rowOut = row;
        ++count;
        cp = row.limitCp;
    }
    return count;
}

int32_t ApproximateRowNumber(const KnotInfo *tableInfo, const KnotInfo *rowInfo,
                             const TableProperties *properties, int32_t rangeFirstCp,
                             int32_t rangeLimitCp, int32_t *rowCountOut)
{
    int32_t rowNumber = 2;
    if (IsFirstRow(*tableInfo, *rowInfo))
        rowNumber = 0;
    else if (rowInfo->firstCp == KnotLimitCp(tableInfo->document, tableInfo->firstCp + 1))
        rowNumber = 1;
    else if (rowInfo->firstCp == rangeFirstCp)
        rowNumber = properties->titleRow ? 1 : 2;

    if (rowCountOut) {
        // A table's only row gives 0 + 1 = 1, an inner row 2 + 2 = 4.
        const bool lastRow = rowInfo->limitCp == rangeLimitCp || IsLastRow(*tableInfo, *rowInfo);
        *rowCountOut = rowNumber + (lastRow ? 1 : 2);
    }
    return rowNumber;
}

CellIndents GetCellIndents(const TableProperties *properties, int32_t columnIndex,
                           const KnotInfo *tableInfo, const KnotInfo *rowInfo)
{
    // The order is left, top, right, bottom: cellBefore pads above the text and cellAfter below
    // it.
    CellIndents indents{properties->cellLeft, properties->cellBefore, properties->cellRight,
                        properties->cellAfter};
    if (properties->interiorSpacing) {
        if (columnIndex == 0)
            indents.left = 0;
        if (columnIndex == properties->columnCount - 1)
            indents.right = 0;
        // Top and bottom depend on the row, so without both knots they keep the table's padding.
        if (tableInfo && rowInfo) {
            if (IsFirstRow(*tableInfo, *rowInfo))
                indents.top = 0;
            if (IsLastRow(*tableInfo, *rowInfo))
                indents.bottom = 0;
        }
    }
    return indents;
}
