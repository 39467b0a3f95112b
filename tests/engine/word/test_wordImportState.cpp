/*
 * Checks how a Word import turns what a reader records into Lumaret tables, knots, tabs and column
 * widths. In the table tests, WordTableDocument gathers body text with marks and row records at
 * offsets, make() starts an import and records them at cps, ConvertWordTables() builds the tables,
 * and Tables() and CellTexts() read the result back from the document. The running import is
 * shared state reached through CurrentWordImport(), so it has to be started before anything is
 * recorded and released while its document still exists. The tab, column, row-bounds and twips
 * tests call their functions directly on local data and need no import.
 */
#include "EngineTest.h"
#include "LogCapture.h"
#include "TestDocuments.h"

#include "document/textFetch.h"
#include "knots/knot.h"
#include "rtf/rtfFormatting.h"
#include "tables/table.h"
#include "tables/tablePiece.h"
#include "word/wordImportState.h"

#include <QString>

#include <string>
#include <vector>

namespace WordImportStateTests {

namespace {

// The three words build on each other: a row end carries the cell-end and in-table bits too. A
// cell mark and a row-end mark at the same cp therefore merge into plain kRowEnd.
constexpr uint32_t kIn = kWordMarkInTable;
constexpr uint32_t kCell = kWordMarkInTable | kWordMarkCellEnd;
constexpr uint32_t kRowEnd = kWordMarkInTable | kWordMarkCellEnd | kWordMarkRowEnd;

// Takes the width in points and stores it in EMU, 12700 to the point, so Side(0, 2) has a
// lineWidth of 25400.
BorderInfo Side(int32_t lineStyle, int32_t points, Kolor kolor = kBlackKolor)
{
    BorderInfo border = _NoBorder();
    border.borderKind = 9;
    border.lineStyle = lineStyle;
    border.lineWidth = points * 12700;
    border.lineKolor = kolor;
    return border;
}

// Widths come in twips and are converted, but left goes into leftMargin as it is, so callers give
// it in EMU. There is no check on columns; the tests use at most 25.
WordRowRecord Row(int32_t columns, int32_t widthTwips = 1440, int32_t left = 0)
{
    WordRowRecord row{};
    row.table.columnCount = uint16_t(columns);
    row.table.leftMargin = left;
    for (int32_t column = 0; column < columns; ++column)
        row.table.columnWidths[column] = WordTwipsToEmu(widthTwips);
    // Whitens the whole array, past the used columns too, so a cell has a set colour unless a test
    // gives it another one.
    for (Kolor &kolor : row.cellKolors)
        kolor = kWordCellWhite;
    return row;
}

// Gives the sides of the first cells the same one-point line, so that a test can then change a
// single side and see whether the common style still wins.
void BoxAllCells(WordRowRecord *row, int32_t columns, int32_t lineStyle)
{
    for (int32_t column = 0; column < columns; ++column)
        for (BorderInfo &side : row->cellBorders[column])
            side = Side(lineStyle, 1);
}

// A document in a running import, which ends before the document goes.
struct ImportedDocument
{
    LumaretDocPtr document;
    // A destructor's body runs before the members are destroyed, so the import lets go of the
    // document while it is still there. This also holds when a failed ASSERT leaves the test
    // early.
    ~ImportedDocument() { ReleaseWordImport(); }
    LumaretDoc *get() const { return document.get(); }
    LumaretDoc *operator->() const { return document.get(); }
};

// A document whose body is made of table rows (and plain paragraphs), with
// the marks and row records a Word reader would have recorded for them.
class WordTableDocument
{
public:
    // Appends a row of cells; each cell's text gets its own paragraph mark,
    // then the row-end paragraph follows.
    void addRow(const std::vector<std::u16string> &cells, const WordRowRecord &record)
    {
        // For cells "a" and "b" in an empty body the marks are kIn at 0, kCell at 2 and 4, kRowEnd
        // at 4 and a bare cell end at 5. The marks at 4 merge to kRowEnd.
        mark(kIn);
        for (const std::u16string &cell : cells) {
            body += cell + u'\n';
            // Recorded after the text and its paragraph mark, so it sits on the first character
            // behind the cell. For the last cell that is the row-end paragraph.
            mark(kCell);
        }
        mark(kRowEnd);
        // The record belongs to the cp of the row-end paragraph, not to the start of the row, so
        // the offset is taken before that paragraph's mark is added. The record is copied, so
        // later changes to the caller's one have no effect.
        rows.push_back({offset(), record});
        body += u'\n';
        // Without the in-table bit this mark ends the table at the next character. If another row
        // follows at once, its kIn falls on the same cp and merges with this one, so the rows run
        // on.
        mark(kWordMarkCellEnd);
    }
    // A paragraph whose marks are only in-table (a nested table's).
    void addNestedParagraph(const std::u16string &text)
    {
        // No row-end mark is recorded here, so these paragraphs look like table text that never
        // completes a row.
        mark(kIn);
        body += text + u'\n';
        mark(kWordMarkCellEnd);
    }
    void addParagraph(const std::u16string &text) { body += text + u'\n'; }

    // Turns the collected offsets into cps by adding kBodyStart. It uses EXPECT rather than ASSERT
    // because ASSERT can only be used in functions that return void.
    ImportedDocument make()
    {
        LumaretDocPtr document = DocumentWithBody(body, {});
        // The import has to be running before the loops below, since marks and rows are recorded
        // into its state.
        EXPECT_TRUE(InitWordImport(document.get()));
        UpdateWordCpArrays();
        for (const auto &[at, flags] : marks)
            EXPECT_TRUE(RecordWordTableMark(kBodyStart + at, flags));
        for (const auto &[at, record] : rows)
            EXPECT_TRUE(RecordWordRow(kBodyStart + at, record));
        // The result is built directly in the caller's variable, so there is one ImportedDocument
        // and the import is released once, at the end of the caller's scope.
        return ImportedDocument{std::move(document)};
    }

    // Public, while the marks and rows are private: these hold offsets into the body, so text put
    // in front of recorded ones would leave them at the wrong characters.
    std::u16string body;

private:
    int32_t offset() const { return int32_t(body.size()); }
    // Marks at one cp are recorded one by one, as a reader does: they merge.
    void mark(uint32_t flags) { marks.push_back({offset(), flags}); }
    std::vector<std::pair<int32_t, uint32_t>> marks;
    std::vector<std::pair<int32_t, WordRowRecord>> rows;
};

// What the tests compare for a table: the cell count of each row, read from the row itself, beside
// the stored table properties.
struct TableSummary
{
    std::vector<int32_t> rowCells;
    TableProperties properties;
};

std::vector<TableSummary> Tables(LumaretDoc *document)
{
    std::vector<TableSummary> tables;
    // Steps from knot to knot, going on at cp + 1 after each one, and stops at kNoCp or at the end
    // of the user text.
    for (int32_t cp = NextKnotCp(document, KnotLimitCp(document, 0)); cp != kNoCp && cp < document->userLength;
         cp = NextKnotCp(document, cp + 1)) {
        KnotInfo knot;
        // A cp inside a table can fetch the same table again, so it counts only where the cp is
        // the table's first one. Otherwise one table would be listed several times.
        if (KnotTypeAtCp(document, cp) != kKnotTable || !FetchKnot(document, cp, &knot, kKnotTable)
            || knot.firstCp != cp)
            continue;
        TableSummary table;
        for (const KnotInfo &row : TableRows(document, knot))
            table.rowCells.push_back(RowColumnCount(row));
        table.properties = TablePropertyRecord(document, knot).props.tableProps;
        tables.push_back(table);
    }
    return tables;
}

// The cells' text of the table's rows, "|" between cells, "/" for paragraph marks.
std::string CellTexts(LumaretDoc *document, int32_t tableIndex)
{
    int32_t seen = 0;
    for (int32_t cp = NextKnotCp(document, KnotLimitCp(document, 0)); cp != kNoCp; cp = NextKnotCp(document, cp + 1)) {
        KnotInfo table;
        // The order of the tests matters: seen goes up only when a table was really fetched,
        // because || stops at the first true part.
        if (KnotTypeAtCp(document, cp) != kKnotTable || !FetchKnot(document, cp, &table, kKnotTable) || seen++ != tableIndex)
            continue;
        std::string text;
        for (const KnotInfo &row : TableRows(document, table)) {
            for (int32_t cell = 0; cell < RowColumnCount(row); ++cell) {
                // A cell's text runs from one past its own kink up to the next kink, so a row of n
                // cells needs n + 1 kinks. The range takes in the paragraph marks, which is why a
                // cell "a" reads as "a/".
                const QString cellText = RawTextString(document, row.kinkCps[cell] + 1, row.kinkCps[cell + 1]);
                text += cellText.toStdString() + (cell + 1 < RowColumnCount(row) ? "|" : ";");
            }
        }
        // The text is UTF-8 here, where a line feed is a single byte that is never part of another
        // character, so replacing bytes cannot damage a letter.
        std::replace(text.begin(), text.end(), '\n', '/');
        return text;
    }
    // An empty string means that no table with this index was found.
    return {};
}

using WordImportStateTest = EngineTest;

TEST_F(WordImportStateTest, InitAndReleaseSetAndClearTheImportingFlag)
{
    // Held in a plain document pointer instead of ImportedDocument, because the release itself is
    // tested and the document must still be there afterwards.
    LumaretDocPtr document = DocumentWithBody(u"text\n", {});
    ASSERT_TRUE(InitWordImport(document.get()));
    EXPECT_EQ(document->importing, 1);
    EXPECT_EQ(CurrentWordImport().document, document.get());
    EXPECT_EQ(CurrentWordImport().row.cellKolors[24], kWordCellWhite);
    ReleaseWordImport();
    EXPECT_EQ(document->importing, 0);
    EXPECT_EQ(CurrentWordImport().document, nullptr);
    // With no import running, both conversion steps report failure instead of working on the
    // released document.
    EXPECT_FALSE(ConvertWordTables());
    EXPECT_FALSE(InsertPendingKnots());
}

TEST_F(WordImportStateTest, BoxedTableBecomesOneTableOfItsRowsWithTheCommonLineStyle)
{
    for (const bool titleRow : {false, true}) {
        SCOPED_TRACE(titleRow ? "title row" : "no title row");
        WordTableDocument source;
        WordRowRecord first = Row(3);
        BoxAllCells(&first, 3, 1);
        // A single differing side must not change the result: the table still gets style 1, which
        // the other sides share.
        first.cellBorders[0][kWordSideTop] = Side(0, 1);  // one single line among doubles
        first.table.titleRow = titleRow;
        first.cellKolors[1] = Kolor(255, 0, 0, 100);
        WordRowRecord second = Row(3);
        BoxAllCells(&second, 3, 1);
        source.addParagraph(u"before");
        source.addRow({u"a", u"b", u"c"}, first);
        source.addRow({u"d", u"e", u"f"}, second);
        source.addParagraph(u"after");
        const ImportedDocument document = source.make();
        ASSERT_TRUE(ConvertWordTables());
        EXPECT_TRUE(DocumentIsConsistent(document.get()));
        const std::vector<TableSummary> tables = Tables(document.get());
        ASSERT_EQ(tables.size(), 1u);
        EXPECT_EQ(tables[0].rowCells, (std::vector<int32_t>{3, 3}));
        const TableProperties &table = tables[0].properties;
        EXPECT_EQ(table.columnCount, 3);
        EXPECT_EQ(table.border.borderKind, titleRow ? 14 : 8);
        EXPECT_EQ(table.border.lineStyle, 1);
        EXPECT_EQ(table.border.lineWidth, 12700);
        EXPECT_EQ(table.titleRow, titleRow);
        EXPECT_EQ(table.autoFit, 1);
        // The shares are rounded down. Three equal columns get 423333 each, which makes 1269999,
        // one less than the whole share of 1270000.
        EXPECT_EQ(table.columnWidths[0] + table.columnWidths[1] + table.columnWidths[2], kWholeTableShare - 1);
        EXPECT_EQ(CellTexts(document.get(), 0), "a/|b/|c/;d/|e/|f/;");
        KnotInfo knot;
        // "before" and its mark take offsets 0 to 6, so offset 8 lies inside the table that
        // follows.
        FetchKnot(document.get(), kBodyStart + 8, &knot, kKnotTable);
        const std::vector<KnotInfo> rows = TableRows(document.get(), knot);
        EXPECT_EQ(CellKolor(document.get(), rows[0], 1), Kolor(255, 0, 0, 100));
        EXPECT_EQ(CellKolor(document.get(), rows[0], 2), kWordCellWhite);
        const std::u16string body = DocumentBody(document.get());
        EXPECT_EQ(body.substr(0, 7), u"before\n");
        // The body reads back with one more paragraph mark at its end than the source text has.
        EXPECT_EQ(body.substr(body.size() - 7), u"after\n\n");
    }
}

// Which tables rows make: (cells per row of each table).
struct RowsCase
{
    const char *name;
    std::vector<WordRowRecord> records;
    std::vector<int32_t> cells;
    std::vector<std::vector<int32_t>> tables;
};

TEST_F(WordImportStateTest, RowsJoinATableOnlyWhenTheyAgree)
{
    // The rows follow each other with no paragraph between them, so a split can only come from the
    // records or the cell counts. A left edge that differs by 12700 EMU, one point, is enough to
    // split.
    const std::vector<RowsCase> cases = {
        {"same shape", {Row(2), Row(2), Row(2)}, {2, 2, 2}, {{2, 2, 2}}},
        {"other left edge", {Row(2), Row(2, 1440, 12700)}, {2, 2}, {{2}, {2}}},
        {"other cell count", {Row(2), Row(3)}, {2, 3}, {{2}, {3}}},
        {"other alignment", {Row(2), [] { WordRowRecord r = Row(2); r.table.align = 1; return r; }()}, {2, 2}, {{2}, {2}}},
    };
    for (const RowsCase &test : cases) {
        SCOPED_TRACE(test.name);
        WordTableDocument source;
        for (size_t row = 0; row < test.records.size(); ++row)
            source.addRow(std::vector<std::u16string>(size_t(test.cells[row]), u"x"), test.records[row]);
        const ImportedDocument document = source.make();
        ASSERT_TRUE(ConvertWordTables());
        EXPECT_TRUE(DocumentIsConsistent(document.get()));
        std::vector<std::vector<int32_t>> shapes;
        for (const TableSummary &table : Tables(document.get()))
            shapes.push_back(table.rowCells);
        EXPECT_EQ(shapes, test.tables);
    }
}

TEST_F(WordImportStateTest, ThirtyCellsKeepTwentyFiveWithTheRestInTheLast)
{
    WordTableDocument source;
    std::vector<std::u16string> cells;
    for (int32_t cell = 0; cell < 30; ++cell)
        cells.push_back(std::u16string(1, char16_t(u'A' + cell)));
    // The record describes 25 columns although 30 cells are recorded, so the number of cells has
    // to come from the marks and be cut to what a row can hold.
    source.addRow(cells, Row(25));
    const ImportedDocument document = source.make();
    ASSERT_TRUE(ConvertWordTables());
    EXPECT_TRUE(DocumentIsConsistent(document.get()));
    const std::vector<TableSummary> tables = Tables(document.get());
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0].rowCells, std::vector<int32_t>{25});
    const std::string text = CellTexts(document.get(), 0);
    // 'A' + 24 is 'Y', so the last kept cell starts with Y and takes in the five further cells up
    // to '^'. Each keeps its own paragraph mark, so no text is lost or run together.
    EXPECT_EQ(text.substr(text.rfind('|') + 1), "Y/Z/[/\\/]/^/;");
}

TEST_F(WordImportStateTest, NestedParagraphsStayTextAndLaterRowsAreStillBuilt)
{
    WordTableDocument source;
    // The cell end after the first paragraph and the kIn of the second share a cp and merge, so
    // the two make one in-table run with no row end. The converter has to pass over it and still
    // find the real row.
    source.addNestedParagraph(u"inner 1");
    source.addNestedParagraph(u"inner 2");
    source.addParagraph(u"between");
    source.addRow({u"a", u"b"}, Row(2));
    const ImportedDocument document = source.make();
    ASSERT_TRUE(ConvertWordTables());
    const std::vector<TableSummary> tables = Tables(document.get());
    ASSERT_EQ(tables.size(), 1u);
    // The three paragraphs are eight characters each with their marks, so the first 24 must come
    // through unchanged.
    EXPECT_EQ(DocumentBody(document.get()).substr(0, 24), u"inner 1\ninner 2\nbetween\n");
}

TEST_F(WordImportStateTest, MissingRowRecordIsAssertedAndTheRowStillBuilt)
{
    WordTableDocument source;
    source.addRow({u"a", u"b"}, Row(2));
    const ImportedDocument document = source.make();
    // Drops the row records but leaves the table marks, so the row can still be found while its
    // record cannot.
    ClearDynamicCPArray(CurrentWordImport().rows.get(), document->documentLength);
    // Has to exist before the conversion runs, or the assertion would not be captured.
    LogCapture log;
    ASSERT_TRUE(ConvertWordTables());
    EXPECT_TRUE(log.hasAssertion("Wrong cp"));
    ASSERT_EQ(Tables(document.get()).size(), 1u);
}

// Column widths: averages over rows without merged cells, at least 9 points,
// one inch each when every row has merged cells, then shares of the table.
TEST_F(WordImportStateTest, ColumnWidthsAverageUnmergedRows)
{
    struct Case
    {
        const char *name;
        std::vector<std::pair<std::vector<int32_t>, bool>> rows;  // widths in twips, merged
        std::vector<int32_t> shares;
    };
    // The shares split 1270000 in the ratio of the averages. Widths of 1000 and 3000 twips average
    // 2000 and 3000, giving 508000 and 762000. With 20 and 1000, the 20 is raised to 180 twips (9
    // points), so its share is 1270000 * 180 / 1180, rounded down to 193728.
    const std::vector<Case> cases = {
        {"averaged", {{{1000, 3000}, false}, {{3000, 3000}, false}}, {508000, 762000}},
        {"merged rows left out", {{{1000, 3000}, false}, {{9000, 10}, true}}, {317500, 952500}},
        {"narrow columns widened", {{{20, 1000}, false}}, {193728, 1076271}},
        {"all merged: equal", {{{100, 5000}, true}}, {635000, 635000}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        WordTableDocument source;
        for (const auto &[widths, merged] : test.rows) {
            WordRowRecord record = Row(2);
            record.mergedCells = merged;
            for (size_t column = 0; column < widths.size(); ++column)
                record.table.columnWidths[column] = WordTwipsToEmu(widths[column]);
            source.addRow({u"x", u"y"}, record);
        }
        const ImportedDocument document = source.make();
        ASSERT_TRUE(ConvertWordTables());
        const std::vector<TableSummary> tables = Tables(document.get());
        ASSERT_EQ(tables.size(), 1u);
        EXPECT_EQ(tables[0].properties.columnWidths[0], test.shares[0]);
        EXPECT_EQ(tables[0].properties.columnWidths[1], test.shares[1]);
        // A column past the table's last one must be left at zero.
        EXPECT_EQ(tables[0].properties.columnWidths[2], 0);
    }
}

// Table border rules over a 2 x 2 table: which sides make a border.
TEST_F(WordImportStateTest, TableBorderFollowsTheCountedSides)
{
    struct Case
    {
        const char *name;
        std::vector<std::tuple<int, int, int>> sides;  // row, cell, side
        int32_t lineStyle;
        int32_t kind;
    };
    // One side in an inner or outer position is enough for a border, as the lone bottom side
    // shows. Sides of style 8 do not count: even three of them leave the table without a border.
    const std::vector<Case> cases = {
        {"no sides", {}, 0, 0},
        {"ignored style 8 only", {{0, 0, kWordSideTop}, {0, 1, kWordSideTop}, {1, 0, kWordSideTop}}, 8, 0},
        {"one inner vertical of two", {{0, 0, kWordSideRight}}, 0, 8},
        {"left edge of both rows", {{0, 0, kWordSideLeft}, {1, 0, kWordSideLeft}}, 0, 8},
        {"a lone bottom side", {{0, 1, kWordSideBottom}}, 0, 8},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        WordTableDocument source;
        WordRowRecord rows[2] = {Row(2), Row(2)};
        // The sides are set before addRow, which stores a copy of the record.
        for (const auto &[row, cell, side] : test.sides)
            rows[row].cellBorders[cell][side] = Side(test.lineStyle, 2);
        source.addRow({u"a", u"b"}, rows[0]);
        source.addRow({u"c", u"d"}, rows[1]);
        const ImportedDocument document = source.make();
        ASSERT_TRUE(ConvertWordTables());
        const std::vector<TableSummary> tables = Tables(document.get());
        ASSERT_EQ(tables.size(), 1u);
        EXPECT_EQ(tables[0].properties.border.borderKind, test.kind);
        // A table without a border has no width worth comparing; the others must keep the two
        // points of their sides.
        if (test.kind != 0)
            EXPECT_EQ(tables[0].properties.border.lineWidth, 2 * 12700);
    }
}

TEST_F(WordImportStateTest, DottedBordersAreOnePointAndTakeTheCommonColour)
{
    WordTableDocument source;
    WordRowRecord row = Row(1);
    const Kolor red(200, 0, 0, 100);
    // Two sides of style 2 outvote one of style 3 and one of style 0, and the same two give the
    // colour. The three points recorded do not survive: the dotted result is one point, 12700 EMU.
    row.cellBorders[0][kWordSideTop] = Side(2, 3, red);
    row.cellBorders[0][kWordSideLeft] = Side(2, 3, red);
    row.cellBorders[0][kWordSideBottom] = Side(3, 3, Kolor(0, 0, 200, 100));
    row.cellBorders[0][kWordSideRight] = Side(0, 3, kNoKolor);
    source.addRow({u"only"}, row);
    const ImportedDocument document = source.make();
    ASSERT_TRUE(ConvertWordTables());
    const BorderInfo border = Tables(document.get()).at(0).properties.border;
    EXPECT_EQ(border.borderKind, 8);
    EXPECT_EQ(border.lineStyle, 2);
    EXPECT_EQ(border.lineWidth, 12700);
    EXPECT_EQ(border.lineKolor, red);
}

TEST_F(WordImportStateTest, IdentifyRowRefusesBrokenRows)
{
    struct Case
    {
        const char *name;
        std::vector<std::pair<int32_t, uint32_t>> marks;
        bool found;
        int32_t cells;
        // Where the index must stand afterwards. It moves on from 0 in refused cases too, so a
        // caller that loops over the marks cannot get stuck on a broken row.
        int32_t nextIndex;
    };
    // In the good row the cell ends at 2 and 4 make two cells, and the index stops at 3, on the
    // mark behind the row end. When the run leaves the table, the index stays on the mark without
    // the in-table bit, here 2.
    const std::vector<Case> cases = {
        {"a row", {{0, kIn}, {2, kCell}, {4, kRowEnd}, {5, kWordMarkCellEnd}}, true, 2, 3},
        {"starts with a row end", {{0, kRowEnd}, {2, kIn}}, false, 0, 1},
        {"leaves the table", {{0, kIn}, {2, kCell}, {4, kWordMarkCellEnd}, {6, kRowEnd}}, false, 0, 2},
        {"no row end", {{0, kIn}, {2, kCell}}, false, 0, 2},
        {"no table", {{0, kWordMarkCellEnd}}, false, 0, 1},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        DynamicCPArray marks = CreateDynamicCPArray(sizeof(uint32_t), 4, 100, 0);
        // Inserting at count() appends, so the marks must be listed in rising cp order.
        for (const auto &[cp, flags] : test.marks)
            ASSERT_TRUE(InsertInDynamicCPArray(marks.get(), int32_t(marks->count()), cp, &flags));
        int32_t index = 0;
        WordRowBounds row{};
        EXPECT_EQ(_IdentifyRow(*marks, &index, &row), test.found);
        EXPECT_EQ(index, test.nextIndex);
        if (test.found)
            EXPECT_EQ(row.cells, test.cells);
    }
}

TEST_F(WordImportStateTest, PendingKnotsReplaceTheirCharacters)
{
    const ImportedDocument document{DocumentWithBody(u"a#b\n#\nc#\n", {})};
    ASSERT_TRUE(InitWordImport(document.get()));
    UpdateWordCpArrays();
    WordImportState &state = CurrentWordImport();
    // The second and third values are checked below: 3 must turn up in the kink's half1, and 10 as
    // bit 10 of the document's variableMask.
    const WordPendingKnot knots[] = {
        {kKnotVariable, 3, 10, 0},  // page number
        {kKnotDivider, 0, 9, 0},    // alone in its paragraph: takes the mark
        {77, 0, 0, 0},              // no reader records this type
    };
    // The offsets of the three '#' characters in the body, in the order of the knots above.
    const int32_t offsets[] = {1, 4, 7};
    // Recorded from last to first, so the test also shows that knots need not arrive in text
    // order.
    for (int32_t k = 2; k >= 0; --k)
        ASSERT_TRUE(RecordWordPendingKnot(kBodyStart + offsets[k], knots[k]));
    // Offset 6 is the 'c' right after the divider's paragraph, so this mark shows whether recorded
    // cps follow when text in front of them is removed.
    ASSERT_TRUE(RecordWordTableMark(kBodyStart + 6, kIn));
    // A cp beyond the end of the document is refused, not clamped.
    EXPECT_FALSE(RecordWordTableMark(document->documentLength + 1, kIn));
    LogCapture log;
    ASSERT_TRUE(InsertPendingKnots());
    EXPECT_TRUE(log.hasAssertion("Unknown knotType"));
    EXPECT_TRUE(DocumentIsConsistent(document.get()));
    EXPECT_EQ(KnotTypeAtCp(document.get(), kBodyStart + 1), kKnotVariable);
    EXPECT_EQ(KnotTypeAtCp(document.get(), kBodyStart + 4), kKnotDivider);
    EXPECT_NE(document->variableMask & (1u << 10), 0u);
    KinkEntry kink;
    ASSERT_TRUE(KinkEntryAtCp(document.get(), kBodyStart + 1, &kink));
    EXPECT_EQ(kink.half1, 3);
    EXPECT_EQ(kink.extra, 0xFFFFFFFFu);
    const std::u16string body = DocumentBody(document.get());
    // The divider takes the place of both its '#' and the paragraph mark, so 'c' moves from 6 to
    // 5. The '#' of the unknown type stays as ordinary text.
    EXPECT_EQ(body.substr(5), u"c#\n\n");
    // The mark of the paragraph after the divider moved with the text.
    EXPECT_EQ(CpAtIndex(state.tableMarks.get(), 0), kBodyStart + 5);
}

// Tab changes: each case starts from tabs at 720 (left) and 1440 twips (right, dots).
TEST_F(WordImportStateTest, TabChangesDeleteWithinTolerancesAndAddInOrder)
{
    struct Case
    {
        const char *name;
        std::vector<uint8_t> operand;
        bool tolerances;
        bool bigEndian;
        std::vector<std::pair<int32_t, uint32_t>> tabs;  // twips, alignment << 3 | leader
    };
    // An operand is a delete count, the delete positions, with tolerances a two-byte close value
    // for each, then an add count, the add positions and one descriptor byte each. Positions are
    // two bytes: 0xD0, 0x02 is 720. Position 760 misses 720 by 40, so it deletes that tab with
    // close value 50 but not without one; 739 misses by 19, the least tolerance applied.
    const std::vector<Case> cases = {
        {"delete exact", {1, 0xD0, 0x02, 0}, false, false, {{1440, 2 << 3 | 1}}},
        {"delete misses without tolerance", {1, 0xF8, 0x02, 0}, false, false, {{720, 0}, {1440, 2 << 3 | 1}}},
        {"close value 50 reaches 760", {1, 0xF8, 0x02, 50, 0, 0}, true, false, {{1440, 2 << 3 | 1}}},
        {"close value below 19 takes 19", {1, 0xE3, 0x02, 1, 0, 0}, true, false, {{1440, 2 << 3 | 1}}},
        {"add keeps existing", {0, 1, 0xA0, 0x05, 0x01}, false, false, {{720, 0}, {1440, 2 << 3 | 1}}},
        {"add in order, leader 3 is 4", {0, 2, 0x60, 0x09, 0x10, 0xFF, 0x1B, 0x1B}, false, false,
         {{720, 0}, {1440, 2 << 3 | 1}, {2400, 3 << 3 | 4}}},
        {"alignment past bar is left", {0, 1, 0x60, 0x09, 0x07}, false, false, {{720, 0}, {1440, 2 << 3 | 1}, {2400, 0}}},
        {"big-endian bits", {1, 0x02, 0xD0, 0x00, 0x00, 1, 0x09, 0x60, 0x48}, true, true,
         {{1440, 2 << 3 | 1}, {2400, 2 << 3 | 2}}},
        {"counts past the operand", {0, 3, 0x60, 0x09}, false, false, {{720, 0}, {1440, 2 << 3 | 1}}},
    };
    // Packs a tab as the paragraph stores it: alignment from bit 29, leader from bit 26, position
    // in EMU below. In the operand, little-endian 0x1B has alignment 3 in its low bits and leader
    // 3 above; big-endian 0x48 has alignment 2 in its top three bits and leader 2 in the next
    // three.
    auto tab = [](int32_t twips, uint32_t code) {
        return (code >> 3) << 29 | (code & 7) << 26 | uint32_t(WordTwipsToEmu(twips));
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        ParaProperties paragraph{};
        paragraph.tabCount = 2;
        paragraph.tabs[0] = tab(720, 0);
        paragraph.tabs[1] = tab(1440, 2 << 3 | 1);
        // The operand's size goes along so that its counts can be checked against it: three
        // additions announced with one position present must change nothing.
        ChangeTabs(&paragraph, test.operand.data(), test.operand.size(), test.tolerances, test.bigEndian);
        std::vector<uint32_t> expected;
        for (const auto &[twips, code] : test.tabs)
            expected.push_back(tab(twips, code));
        // Comparing the tabs up to tabCount checks their number and order as well as their values.
        EXPECT_EQ(std::vector<uint32_t>(paragraph.tabs, paragraph.tabs + paragraph.tabCount), expected);
    }
}

TEST_F(WordImportStateTest, TabAdditionsStopAtTwentyFive)
{
    ParaProperties paragraph{};
    // No deletions and 30 additions: the loop appends the positions 100 to 3000 twips, low byte
    // first, and the insert after it adds 30 zero descriptors.
    std::vector<uint8_t> operand = {0, 30};
    for (int32_t index = 0; index < 30; ++index) {
        operand.push_back(uint8_t(100 * index + 100));
        operand.push_back(uint8_t((100 * index + 100) >> 8));
    }
    operand.insert(operand.end(), 30, 0);
    ChangeTabs(&paragraph, operand.data(), operand.size(), false, false);
    EXPECT_EQ(paragraph.tabCount, kMaxTabs);
    // The first 25 positions are kept, so the last tab is at 25 * 100 = 2500 twips. The mask
    // leaves out the alignment and leader bits.
    EXPECT_EQ(paragraph.tabs[24] & ((1u << 25) - 1), uint32_t(WordTwipsToEmu(2500)));
}

TEST_F(WordImportStateTest, InsertedColumnsShiftCellsAndStopAtTheLast)
{
    struct Case
    {
        const char *name;
        uint8_t first;
        uint8_t count;
        std::vector<int32_t> widthTwips;  // of columns 0 to 4 and 24
    };
    // Column c starts 10 + c twips wide. Two new columns at 1 push old column 1 (11) to 3 and old
    // column 22 (32) to 24, and the last two fall off. Five at 23 fill just 23 and 24, and a start
    // of 25 or more changes nothing.
    const std::vector<Case> cases = {
        {"two at 1", 1, 2, {10, 500, 500, 11, 12, 32}},
        {"clipped at the last", 23, 5, {10, 11, 12, 13, 14, 500}},
        {"past the last: nothing", 25, 1, {10, 11, 12, 13, 14, 34}},
        {"far past: nothing", 200, 200, {10, 11, 12, 13, 14, 34}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        WordRowRecord row = Row(25);
        for (int32_t column = 0; column < 25; ++column) {
            row.table.columnWidths[column] = WordTwipsToEmu(10 + column);
            row.cellKolors[column] = Kolor(uint8_t(column), 0, 0, 100);
            row.cellBorders[column][kWordSideTop] = Side(0, 1);
        }
        // Start column, number of columns, then their width with the low byte first: 0xF4, 0x01 is
        // 500 twips.
        const uint8_t operand[] = {test.first, test.count, 0xF4, 0x01};
        InsertWordTableColumns(&row, operand, sizeof operand, false);
        const int32_t columns[] = {0, 1, 2, 3, 4, 24};
        for (size_t index = 0; index < 6; ++index)
            EXPECT_EQ(row.table.columnWidths[columns[index]], WordTwipsToEmu(test.widthTwips[index])) << columns[index];
        if (test.first == 1) {
            // New columns come in white and without borders, while the colour and top side of old
            // column 1 move with it to column 3.
            EXPECT_EQ(row.cellKolors[1], kWordCellWhite);
            EXPECT_EQ(row.cellBorders[2][kWordSideTop].borderKind, 0);
            EXPECT_EQ(row.cellKolors[3], Kolor(1, 0, 0, 100));
            EXPECT_EQ(row.cellBorders[3][kWordSideTop].borderKind, 9);
        }
    }
}

TEST_F(WordImportStateTest, TwipsConvertInSinglePrecisionThenDivide)
{
    // The factor is 12700 / 20 = 635 EMU to the twip, and negative values keep their sign.
    EXPECT_EQ(WordTwipsToEmu(1440), 914400);
    EXPECT_EQ(WordTwipsToEmu(-20), -12700);
    EXPECT_EQ(WordTwipsToEmu(1), 635);
    // 416,140,900 rounds to 416,140,896 in single precision (double: 20,807,045).
    EXPECT_EQ(WordTwipsToEmu(32767), 20807044);
}

} // namespace

} // namespace WordImportStateTests
