/*
 * Tests the lookups on tables: which table and row hold a cp, which cell a cp or column number
 * means, how rows are counted and numbered for borders, and which columns a selection covers. The
 * fixture lays down two tables whose kink positions are worked out by hand; two tests build a
 * table of their own instead. Lookups share tableKnotCache and rowKnotCache in the document, so
 * some tests clear or prime these first. Misuse is checked through the assertions that LogCapture
 * collects.
 */
#include "EngineTest.h"
#include "LogCapture.h"
#include "TableDocuments.h"
#include "knots/knot.h"
#include "properties/property.h"
#include "tables/table.h"
#include "tables/tableColumns.h"

#include <thread>
#include <vector>

// "a\n", a table of three rows of two cells, "b\n", a one-column table of two rows, "c\n".
class TableTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // TableBody reports each table's place as an offset in the body, so kBodyStart is added
        // below to get cps. Counted from the table's start kink, row 0 starts at 1, "r0c0" and its
        // paragraph mark fill 2 to 6, the middle kink is at 7, and "r0c1" with its mark puts the
        // end kink at 13. An empty cell still holds its mark, hence 14, 16 and 22 for row 1.
        document = TableBody()
                       .text(u"a\n")
                       .table({{u"r0c0", u"r0c1"}, {u"", u"r1c1"}, {u"r2c0", u""}}, &firstTable)
                       .text(u"b\n")
                       .table({{u"x"}, {u"yy"}}, &secondTable)
                       .text(u"c\n")
                       .document();
        doc = document.get();
        firstTable += kBodyStart;
        secondTable += kBodyStart;
        // The first table's rows and their kinks, as laid down above.
        rows = {{firstTable + 1, firstTable + 7, firstTable + 13},
                {firstTable + 14, firstTable + 16, firstTable + 22},
                {firstTable + 23, firstTable + 29, firstTable + 31}};
    }

    // A helper that returns a value can't use ASSERT_TRUE, so a failed fetch is reported and the
    // record is handed on as it is.
    KnotInfo row(int index)
    {
        KnotInfo info;
        EXPECT_TRUE(FetchKnot(doc, rows[size_t(index)][0], &info, kKnotRow));
        return info;
    }

    KnotInfo table(int32_t cp)
    {
        KnotInfo info;
        EXPECT_TRUE(FetchKnot(doc, cp, &info, kKnotTable));
        return info;
    }

    LumaretDocPtr document;
    LumaretDoc *doc = nullptr;
    int32_t firstTable = 0;
    int32_t secondTable = 0;
    std::vector<std::vector<int32_t>> rows;
};

TEST_F(TableTest, FixtureLaysDownRowsOfKinksBetweenTheTableKinks)
{
    EXPECT_TRUE(DocumentIsConsistent(doc));
    const KnotInfo first = table(firstTable);
    EXPECT_EQ(first.limitCp, firstTable + 33);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(KinkCps(row(i)), rows[size_t(i)]) << i;
}

TEST_F(TableTest, FetchTableFindsTheTableAndTheRowAroundACp)
{
    struct Case
    {
        const char *what;
        int32_t cp;
        int32_t tableFirst;
        int32_t rowFirst;
    };
    // The second table has its first row at 1 to 4, its second at 5 to 9 and its end kink at 10. A
    // table's start kink answers with the first row, its end kink with the last.
    const int32_t lastRowSecond = secondTable + 5;
    // Each case runs twice: on cold caches and after a fetch elsewhere, so that
    // a stale cache shows as a wrong answer.
    for (const Case c : {Case{"table start kink", firstTable, firstTable, rows[0][0]},
                         Case{"row start kink", rows[1][0], firstTable, rows[1][0]},
                         Case{"cell text", rows[1][1] + 2, firstTable, rows[1][0]},
                         Case{"middle kink", rows[2][1], firstTable, rows[2][0]},
                         Case{"last row end kink", firstTable + 31, firstTable, rows[2][0]},
                         Case{"table end kink", firstTable + 32, firstTable, rows[2][0]},
                         Case{"other table", secondTable + 2, secondTable, secondTable + 1},
                         Case{"other table end", secondTable + 10, secondTable, lastRowSecond}}) {
        // kNoCp stands for cold caches. The other two leave a row of the first and of the second
        // table cached, so each case also runs with the wrong table in the cache.
        for (int32_t warmUp : {kNoCp, rows[0][1], secondTable + 5}) {
            if (warmUp != kNoCp) {
                KnotInfo scratch;
                FetchTable(doc, warmUp, &scratch, &scratch, nullptr);
            } else {
                ClearKnotInfo(doc, &doc->tableKnotCache);
                ClearKnotInfo(doc, &doc->rowKnotCache);
            }
            KnotInfo tableInfo;
            KnotInfo rowInfo;
            FetchTable(doc, c.cp, &tableInfo, &rowInfo, nullptr);
            EXPECT_EQ(tableInfo.firstCp, c.tableFirst) << c.what << " after " << warmUp;
            EXPECT_EQ(tableInfo.kink.knotType, kKnotTable) << c.what;
            EXPECT_EQ(rowInfo.firstCp, c.rowFirst) << c.what << " after " << warmUp;
            EXPECT_EQ(rowInfo.kink.knotType, kKnotRow) << c.what;
        }
    }
}

TEST_F(TableTest, FetchTableFromARowAloneAndWithNeither)
{
    const KnotInfo second = row(1);
    // rowInfo is input here: with kNoCp as the cp, the table is found from the row record passed
    // in.
    KnotInfo rowInfo = second;
    KnotInfo tableInfo;
    FetchTable(doc, kNoCp, &tableInfo, &rowInfo, nullptr);
    EXPECT_EQ(tableInfo.firstCp, firstTable);
    EXPECT_EQ(doc->rowKnotCache.firstCp, second.firstCp);

    LogCapture capture;
    // A marker value, so that a write by the refused call would show.
    tableInfo.firstCp = 12345;
    FetchTable(doc, kNoCp, &tableInfo, nullptr, nullptr);
    EXPECT_EQ(capture.assertions(), QStringList{"Need cp or rowKnotInfo"});
    EXPECT_EQ(tableInfo.firstCp, 12345);  // nothing was filled
}

TEST_F(TableTest, FetchTableOffTheMainThreadLeavesTheCachesAlone)
{
    ClearKnotInfo(doc, &doc->tableKnotCache);
    ClearKnotInfo(doc, &doc->rowKnotCache);
    KnotInfo tableInfo;
    KnotInfo rowInfo;
    // The join comes before the results are read, so the worker has finished with the document and
    // both records. Its answers must be right although the cleared caches stay at kNoCp.
    std::thread([&] { FetchTable(doc, rows[2][1] + 1, &tableInfo, &rowInfo, nullptr); }).join();
    EXPECT_EQ(tableInfo.firstCp, firstTable);
    EXPECT_EQ(rowInfo.firstCp, rows[2][0]);
    EXPECT_EQ(doc->tableKnotCache.firstCp, kNoCp);
    EXPECT_EQ(doc->rowKnotCache.firstCp, kNoCp);

    // With noRangeCaches the main thread keeps rows but not tables.
    doc->noRangeCaches = 1;
    FetchTable(doc, rows[2][1] + 1, &tableInfo, &rowInfo, nullptr);
    EXPECT_EQ(doc->tableKnotCache.firstCp, kNoCp);
    EXPECT_EQ(doc->rowKnotCache.firstCp, rows[2][0]);
}

// Widths are in units of 12700 to the point, so 6350 is half a point. The stored width is
// overruled both ways: two points (25400) shrink to it and a quarter point (3175) grows to it,
// while borderKind 0 answers 0.
TEST_F(TableTest, TableBordersAreAlwaysHalfAPointWide)
{
    struct Case
    {
        int32_t borderKind;
        int32_t storedWidth;
        int32_t answeredWidth;
    };
    // A table without a border is stored with the canonical empty border.
    for (const Case c : {Case{0, 25400, 0}, Case{1, 25400, 6350}, Case{2, 3175, 6350}}) {
        PropertyRecord record;
        SetDefaultProperties(doc, kPropTable, &record);
        record.props.tableProps.border.borderKind = c.borderKind;
        record.props.tableProps.border.lineWidth = c.storedWidth;
        record.props.tableProps.columnCount = 2;
        SetTableProperties(doc, firstTable, record.props.tableProps);
        TableProperties properties;
        FetchTable(doc, rows[1][1], nullptr, nullptr, &properties);
        EXPECT_EQ(properties.border.lineWidth, c.answeredWidth) << c.borderKind;
        EXPECT_EQ(properties.columnCount, 2);
    }
}

// A cell is asked for by cp, with column -1, or by column, with kNoCp. A middle or end kink
// belongs to the cell it closes, and the range stops before that kink; the row's start kink counts
// to the first cell. When the table is given too, the range of column 0 reaches back over the
// row's start kink, and in the first row over the table's as well.
TEST_F(TableTest, CellsByCpAndByColumn)
{
    struct Case
    {
        const char *what;
        int rowIndex;
        int32_t cp;
        int32_t column;
        bool withTable;
        int32_t answer;
        int32_t first;
        int32_t limit;
    };
    const auto &r0 = rows[0];
    const auto &r1 = rows[1];
    for (const Case c : {
             Case{"row start kink", 1, r1[0], -1, false, 0, r1[0] + 1, r1[1]},
             Case{"empty cell's mark", 1, r1[0] + 1, -1, false, 0, r1[0] + 1, r1[1]},
             Case{"middle kink closes the first cell", 1, r1[1], -1, false, 0, r1[0] + 1, r1[1]},
             Case{"second cell text", 1, r1[1] + 3, -1, false, 1, r1[1] + 1, r1[2]},
             Case{"end kink", 1, r1[2], -1, false, 1, r1[1] + 1, r1[2]},
             Case{"second column", 0, kNoCp, 1, true, 1, r0[1] + 1, r0[2]},
             Case{"first column of a later row takes the row kink", 1, kNoCp, 0, true, 0, r1[0], r1[1]},
             Case{"first column of the first row takes the table kink", 0, kNoCp, 0, true, 0,
                  firstTable, r0[1]},
             Case{"first column without the table", 0, kNoCp, 0, false, 0, r0[0] + 1, r0[1]},
         }) {
        const KnotInfo rowInfo = row(c.rowIndex);
        const KnotInfo tableInfo = table(firstTable);
        DocRange range{};
        LogCapture capture;
        EXPECT_EQ(IndexAndRangeForCell(c.withTable ? &tableInfo : nullptr, &rowInfo, c.cp, c.column, &range),
                  c.answer)
            << c.what;
        EXPECT_EQ(range.firstCp, c.first) << c.what;
        EXPECT_EQ(range.limitCp, c.limit) << c.what;
        EXPECT_EQ(range.lumaretDoc, doc) << c.what;
        EXPECT_TRUE(capture.assertions().isEmpty()) << c.what;
    }
}

TEST_F(TableTest, CellLookupsOutsideTheRowAreReported)
{
    const KnotInfo rowInfo = row(1);
    LogCapture capture;
    DocRange range{};
    // The row has columns 0 and 1, so 2 is one too far, and -1 without a cp names no cell.
    EXPECT_EQ(IndexAndRangeForCell(nullptr, &rowInfo, kNoCp, 2, &range), -1);
    EXPECT_EQ(IndexAndRangeForCell(nullptr, &rowInfo, kNoCp, -1, &range), -1);
    EXPECT_EQ(capture.assertions(), QStringList({"Bad columnIndex", "Bad columnIndex"}));

    // The search still runs for a cp outside the row: far after it, the last cell.
    capture.clear();
    EXPECT_EQ(IndexAndRangeForCell(nullptr, &rowInfo, rows[2][1], -1, &range), 1);
    EXPECT_EQ(capture.assertions(), QStringList{"cp not in row"});
}

TEST_F(TableTest, RowCountAndRowByIndex)
{
    struct Case
    {
        int32_t tableCp;
        int32_t index;
        int32_t count;
        int32_t rowFirst;
    };
    // An index past the last row is held to it: 9 in the table of three rows answers row 2. The
    // count doesn't depend on the index and is also given when no row record is wanted.
    for (const Case c : {Case{firstTable, 0, 3, rows[0][0]}, Case{firstTable, 2, 3, rows[2][0]},
                         Case{firstTable, 9, 3, rows[2][0]}, Case{secondTable, 1, 2, secondTable + 5},
                         Case{secondTable, 5, 2, secondTable + 5}}) {
        const KnotInfo tableInfo = table(c.tableCp);
        KnotInfo rowInfo;
        EXPECT_EQ(TableRowCount(&tableInfo, c.index, &rowInfo), c.count);
        EXPECT_EQ(rowInfo.firstCp, c.rowFirst) << c.tableCp << " row " << c.index;
        EXPECT_EQ(TableRowCount(&tableInfo, c.index, nullptr), c.count);
    }
}

TEST_F(TableTest, RowNumbersForBorders)
{
    // A four-row table so that first, second, inner and last rows all occur.
    document = TableBody()
                   .table({{u"0"}, {u"1"}, {u"2"}, {u"3"}}, &firstTable)
                   .text(u"z\n")
                   .document();
    // doc must follow the new document. firstTable is again a plain offset, since SetUp raised
    // only its own, so kBodyStart is added here. The fixture's rows no longer apply.
    doc = document.get();
    const KnotInfo tableInfo = table(kBodyStart + firstTable);
    std::vector<KnotInfo> all(4);
    for (int i = 0; i < 4; ++i)
        TableRowCount(&tableInfo, i, &all[size_t(i)]);

    struct Case
    {
        const char *what;
        int rowIndex;
        int rangeFirstRow;  // -1: the whole table
        int rangeLastRow;
        bool titleRow;
        int32_t number;
        int32_t count;
    };
    // The number is 0 or 1 for the first two rows, and the third and fourth share 2. The count is
    // one more than the number for the last row of the range and two more for the others: row 2 of
    // the whole table gives 2 and 4, row 3 gives 2 and 3. A row that starts a piece keeps its
    // number, but with titleRow it gets 1, as if the title stood above it.
    for (const Case c : {Case{"first", 0, -1, -1, false, 0, 2}, Case{"second", 1, -1, -1, false, 1, 3},
                         Case{"inner", 2, -1, -1, false, 2, 4}, Case{"last", 3, -1, -1, false, 2, 3},
                         Case{"piece starting inside, no title", 2, 2, 3, false, 2, 4},
                         Case{"piece starting inside, title", 2, 2, 3, true, 1, 3},
                         Case{"last of a piece", 2, 1, 2, false, 2, 3},
                         Case{"second row starting a piece", 1, 1, 3, true, 1, 3}}) {
        TableProperties properties{};
        properties.titleRow = c.titleRow;
        const int32_t rangeFirst = c.rangeFirstRow < 0 ? tableInfo.firstCp : all[size_t(c.rangeFirstRow)].firstCp;
        const int32_t rangeLimit = c.rangeLastRow < 0 ? tableInfo.limitCp : all[size_t(c.rangeLastRow)].limitCp;
        int32_t count = -1;
        EXPECT_EQ(ApproximateRowNumber(&tableInfo, &all[size_t(c.rowIndex)], &properties, rangeFirst,
                                       rangeLimit, &count),
                  c.number)
            << c.what;
        EXPECT_EQ(count, c.count) << c.what;
    }
}

// Indents are listed left, top, right, bottom. With interiorSpacing the sides on the table's outer
// edge drop to 0: left in column 0, top in the first row, right in the last column and bottom in
// the last row. Without the two records the row's place is unknown, so only the column sides can
// drop: column 0 gives 0, 2, 3, 4.
TEST_F(TableTest, CellPaddingsWithAndWithoutInteriorSpacing)
{
    TableProperties properties{};
    properties.columnCount = 2;
    properties.cellLeft = 1;
    properties.cellBefore = 2;
    properties.cellRight = 3;
    properties.cellAfter = 4;
    const KnotInfo tableInfo = table(firstTable);
    struct Case
    {
        bool insideOnly;
        int32_t column;
        int rowIndex;  // -1: no table or row given
        CellIndents indents;
    };
    for (const Case c : {Case{false, 0, 0, {1, 2, 3, 4}}, Case{false, 1, 2, {1, 2, 3, 4}},
                         Case{true, 0, 0, {0, 0, 3, 4}}, Case{true, 1, 1, {1, 2, 0, 4}},
                         Case{true, 1, 2, {1, 2, 0, 0}}, Case{true, 0, -1, {0, 2, 3, 4}}}) {
        properties.interiorSpacing = c.insideOnly;
        const KnotInfo rowInfo = row(c.rowIndex < 0 ? 0 : c.rowIndex);
        const CellIndents indents =
            c.rowIndex < 0 ? GetCellIndents(&properties, c.column, nullptr, nullptr)
                           : GetCellIndents(&properties, c.column, &tableInfo, &rowInfo);
        EXPECT_EQ(std::vector<int32_t>({indents.left, indents.top, indents.right, indents.bottom}),
                  std::vector<int32_t>({c.indents.left, c.indents.top, c.indents.right, c.indents.bottom}))
            << c.insideOnly << " column " << c.column << " row " << c.rowIndex;
    }
}

TEST_F(TableTest, SelectedColumnsOfATextSelection)
{
    // A three-column table: rows of cells "aa", "bb", "cc".
    document = TableBody()
                   .table({{u"aa", u"bb", u"cc"}, {u"dd", u"ee", u"ff"}}, &firstTable)
                   .text(u"z\n")
                   .document();
    doc = document.get();
    const int32_t t = kBodyStart + firstTable;
    // Row 0: kinks t+1, t+5, t+9, t+13; row 1: t+14, t+18, t+22, t+26; table end t+27.
    struct Case
    {
        const char *what;
        int32_t first;
        int32_t limit;
        int32_t firstColumn;
        int32_t lastColumn;
        int32_t limitAfter;
    };
    // The last column is a limit, one past the final column touched, so a selection within cell 0
    // gives 0 and 1. A limit at t + 10, where the third cell starts, doesn't take that cell in,
    // but an insertion point there does and gives 2 and 3. A limit in the next row is placed by
    // that row's cells: t + 16 is in its first cell, so last is 1. Past the table, the limit is
    // cut back to t + 26, the last row's end kink.
    for (const Case c : {Case{"inside one cell", t + 2, t + 3, 0, 1, t + 3},
                         Case{"second to third cell", t + 6, t + 11, 1, 3, t + 11},
                         Case{"ends at the start of the third cell", t + 2, t + 10, 0, 2, t + 10},
                         Case{"an insertion point at a cell start", t + 10, t + 10, 2, 3, t + 10},
                         Case{"into the next row", t + 6, t + 16, 1, 1, t + 16},
                         Case{"past the table", t + 2, t + 40, 0, 3, t + 26}}) {
        KnotInfo tableInfo;
        KnotInfo rowInfo;
        FetchTable(doc, c.first, &tableInfo, &rowInfo, nullptr);
        // A new range for each case, because GetSelectedColumns can shorten it in place.
        DocRange selection{doc, c.first, c.limit};
        int32_t last = -1;
        LogCapture capture;
        EXPECT_EQ(GetSelectedColumns(&selection, &tableInfo, &rowInfo, &last), c.firstColumn) << c.what;
        EXPECT_EQ(last, c.lastColumn) << c.what;
        EXPECT_EQ(selection.limitCp, c.limitAfter) << c.what;
        EXPECT_TRUE(capture.assertions().isEmpty()) << c.what;
    }

    // The table record must be the one fetched at the table's start.
    KnotInfo atEnd;
    // t + 27 is the table's end kink. FetchKnot finds the same table there, so only the place of
    // the fetch differs.
    ASSERT_TRUE(FetchKnot(doc, t + 27, &atEnd, kKnotTable));
    KnotInfo rowInfo;
    FetchTable(doc, t + 2, nullptr, &rowInfo, nullptr);
    DocRange selection{doc, t + 2, t + 3};
    LogCapture capture;
    GetSelectedColumns(&selection, &atEnd, &rowInfo, nullptr);
    EXPECT_EQ(capture.assertions(), QStringList{"knotInfo not fetched for start of table"});
}

// tableKnotCache holds the other table, the right one or, for -1, nothing when the rows are looked
// up. The range passed covers the row with its kinks, so the answer must be the table around it
// and not the row itself.
TEST_F(TableTest, ARowsOuterKnotIsItsTableWhateverTheCacheHolds)
{
    for (const int32_t cachedAt : {secondTable + 2, firstTable + 2, -1}) {
        SCOPED_TRACE(cachedAt);
        ClearKnotInfo(doc, &doc->tableKnotCache);
        if (cachedAt >= 0)
            FetchTable(doc, cachedAt, nullptr, nullptr, nullptr);
        for (int i = 0; i < 3; ++i) {
            const KnotInfo inner = row(i);
            KnotInfo outer;
            ASSERT_TRUE(FindOuterKnot(DocRange{doc, inner.firstCp, inner.limitCp}, &outer));
            EXPECT_EQ(outer.firstCp, firstTable);
            EXPECT_EQ(outer.limitCp, table(firstTable).limitCp);
        }
    }
}
