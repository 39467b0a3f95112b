/*
 * Copies ranges of a table into a new clip document with _CopyTablePiece and checks what arrives
 * there: a smaller table or plain paragraphs, with widths, colours, properties and style. The
 * fixture keeps one source document and an insertion point in the clip, which copy() passes by
 * address and a successful copy moves past the new content. Tests that copy more than once
 * therefore make a new clip, and with it a new insertion point, before each copy. Outlines use
 * braces for a table, brackets for a row, bars between cells and slashes for paragraph marks.
 */
#include "BWArrayString.h"
#include "EngineTest.h"
#include "LogCapture.h"
#include "TableDocuments.h"
#include "clip/clipDocument.h"
#include "knots/knot.h"
#include "properties/property.h"
#include "styles/style.h"
#include "tables/tablePiece.h"

#include <string>

// "a\n", a table of two rows of three cells, "z\n". Relative to the table's
// start kink: rows at 1 and 14, cells of three units ("A1\n") opened by the
// kinks at 1, 5, 9 and 14, 18, 22; the table's end kink at 27.
class TablePieceTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        source = TableBody()
                     .text(u"a\n")
                     .table({{u"A1", u"B1", u"C1"}, {u"A2", u"B2", u"C2"}}, &table)
                     .text(u"z\n")
                     .document();
        // Turns the builder's offset within the body into a document position.
        table += kBodyStart;
        clip = NewClipDocument(&destination);
        ASSERT_TRUE(clip);
    }

    // Copies [first, limit) of the table (relative to its start) into the clip.
    bool copy(int32_t first, int32_t limit)
    {
        return _CopyTablePiece(&destination, CurrentPane(clip.get()), {source.get(), table + first, table + limit});
    }

    LumaretDocPtr source;
    int32_t table = 0;
    LumaretDocPtr clip;
    // Points into clip, so the two have to be renewed together.
    DocRange destination{};
};

TEST_F(TablePieceTest, PiecesOfATableAreCopiedAsTablesOrAsText)
{
    struct Case
    {
        const char *what;
        int32_t first;
        int32_t limit;
        std::string outline;
    };
    // A range within one row that touches two or more cells is copied as whole cells: 7 to 12
    // starts after the "B" of "B1" and stops before the mark of "C1", yet both cells arrive
    // complete. A range in a single cell, or one that covers parts of two rows, becomes paragraphs
    // cut exactly at its ends, so 7 to 20 gives "1", "C1", "A2" and "B". The last slash in each
    // outline is the clip's own paragraph mark.
    const Case cases[] = {
        {"the whole table", 0, 28, "{[A1/|B1/|C1/][A2/|B2/|C2/]}/"},
        {"the first cell to the last mark", 2, 26, "{[A1/|B1/|C1/][A2/|B2/|C2/]}/"},
        {"the first row", 1, 14, "{[A1/|B1/|C1/]}/"},
        {"the second row's cells", 15, 26, "{[A2/|B2/|C2/]}/"},
        {"two adjacent cells", 6, 13, "{[B1/|C1/]}/"},
        {"the first two cells", 2, 9, "{[A1/|B1/]}/"},
        {"two cells within a unit of their edges", 7, 12, "{[B1/|C1/]}/"},
        {"one cell", 6, 9, "B1//"},
        {"whole cells of two rows", 10, 19, "C1/A2//"},
        {"across cells of two rows", 7, 20, "1/C1/A2/B/"},
    };
    for (const Case &c : cases) {
        for (uint32_t units : {4096u, 2u}) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(units);
            ChunkSize chunks(units);
            clip = NewClipDocument(&destination);
            // Read before the copy, which moves the destination.
            const int32_t start = destination.firstCp;
            ASSERT_TRUE(copy(c.first, c.limit));
            EXPECT_EQ(TableOutline(clip.get()), c.outline);
            // The destination ends after the copy, before the clip's own paragraph mark.
            EXPECT_EQ(destination.firstCp, destination.limitCp);
            EXPECT_EQ(destination.limitCp, clip->userLength - 1);
            // A clip without a table still has one entry in tableKnots, so a copied table is
            // expected to bring the count to two, with its own start first.
            EXPECT_EQ(TableCps(clip->tableKnots).size(), c.outline[0] == '{' ? 2u : 1u);
            if (c.outline[0] == '{') {
                EXPECT_EQ(TableCps(clip->tableKnots)[0], start);
            }
            EXPECT_TRUE(DocumentIsConsistent(clip.get()));
        }
    }
}

// Copies B1 and C1, the second and third columns, so the per-column data has to move one place to
// the left.
TEST_F(TablePieceTest, CopiedCellsKeepTheirWidthsColoursAndTheTableProperties)
{
    PropertyRecord record;
    SetDefaultProperties(source.get(), kPropTable, &record);
    TableProperties properties = record.props.tableProps;
    properties.columnCount = 3;
    // Three different widths show which source column each copied width came from. The copy keeps
    // 200000 and 300000 in slots 0 and 1, and slot 2 must be cleared, not left at 300000.
    properties.columnWidths[0] = 100000;
    properties.columnWidths[1] = 200000;
    properties.columnWidths[2] = 300000;
    properties.stripe = 1;
    SetTableProperties(source.get(), table, properties);
    SetCellKinkData(source.get(), table + 9, 0x50FF0000, 7, 8);  // closes B1
    SetCellKinkData(source.get(), table + 13, 0x6400FF00, 9, 10);  // closes C1

    ASSERT_TRUE(copy(6, 13));
    KnotInfo copied;
    ASSERT_TRUE(FetchKnot(clip.get(), kBodyStart, &copied, kKnotTable));
    const TableProperties result = StoredRecordAt(clip.get(), copied.kink.propertyIndex).props.tableProps;
    EXPECT_EQ(result.columnCount, 2);
    EXPECT_EQ(result.columnWidths[0], 200000);
    EXPECT_EQ(result.columnWidths[1], 300000);
    EXPECT_EQ(result.columnWidths[2], 0);
    EXPECT_EQ(result.stripe, 1);

    KnotInfo row;
    ASSERT_TRUE(FetchKnot(clip.get(), kBodyStart + 1, &row, kKnotRow));
    // Two cells have three kinks: the one that opens the row and one that closes each cell. A
    // cell's colour is stored on its closing kink, so the opening one is expected to hold zeros.
    ASSERT_EQ(row.kinkCount, 3u);
    const uint32_t values[] = {0, 0x50FF0000, 0x6400FF00};
    const uint16_t halves[] = {0, 7, 9};
    for (uint32_t k = 0; k < row.kinkCount; ++k) {
        KinkEntry kink;
        ASSERT_TRUE(KinkEntryAtCp(clip.get(), row.kinkCps[k], &kink));
        EXPECT_EQ(kink.value, values[k]) << k;
        EXPECT_EQ(kink.half1, halves[k]) << k;
    }
}

TEST_F(TablePieceTest, WholeRowsTakeTheTablesStyleIntoTheClip)
{
    PropertyRecord record;
    SetDefaultProperties(source.get(), kPropTable, &record);
    const uint32_t style = CreateStyle(source.get(), QStringLiteral("Ledger"), kUserStyleId, 0,
                                       kNoStyle, record, PropertyRecord{});
    ASSERT_NE(style, kNoIndex);
    TableProperties properties = record.props.tableProps;
    properties.styleIndex = uint16_t(style);
    SetTableProperties(source.get(), table, properties);

    ASSERT_TRUE(copy(1, 14));
    // The index is a position in one document's own style list and may differ between source and
    // clip. The test therefore looks up the copied index in the clip and compares names.
    KnotInfo copied;
    ASSERT_TRUE(FetchKnot(clip.get(), kBodyStart, &copied, kKnotTable));
    const uint16_t copiedStyle = StoredRecordAt(clip.get(), copied.kink.propertyIndex).props.tableProps.styleIndex;
    // Stops the test before an index beyond the clip's styles is used for the lookup.
    ASSERT_LT(copiedStyle, clip->styles->count());
    EXPECT_EQ(clip->styles->stringAtIndex(copiedStyle), QStringLiteral("Ledger"));
}

TEST_F(TablePieceTest, ARangeOrASourceOutsideTheTableIsRefused)
{
    struct Case
    {
        const char *message;
        int32_t destinationLength;
        int32_t first;
        int32_t limit;
    };
    // The first case uses 2 to 9, a range that copies well elsewhere, so the refusal comes from
    // the destination, which must be empty. The other two break the source range: -1 lies before
    // the start kink, and 30 is past the table's limit of 28.
    const Case cases[] = {
        {"Not IP for copy", 1, 2, 9},
        {"Not within table", 0, -1, 5},
        {"Not within table", 0, 2, 30},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        clip = NewClipDocument(&destination);
        // A length of 1 turns the insertion point into a range over one unit.
        destination.limitCp += c.destinationLength;
        const std::u16string before = DocumentText(clip.get());
        LogCapture capture;
        EXPECT_FALSE(copy(c.first, c.limit));
        EXPECT_TRUE(capture.hasAssertion(QString::fromUtf8(c.message)));
        // A refusal has to come before anything is written to the clip.
        EXPECT_EQ(DocumentText(clip.get()), before);
    }
}
