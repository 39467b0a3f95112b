#include "TableViewTest.h"
#include "TestDocuments.h"

#include "BWArrayCP.h"
#include "knots/knot.h"
#include "layout/draftLayout.h"
#include "layout/lineCache.h"
#include "layout/rowCells.h"
#include "panes/display.h"
#include "tables/table.h"
#include "tables/tableColumns.h"
#include "tables/tableEdit.h"

#include <QDir>

#include <optional>
#include <random>

namespace {

constexpr QRectF kTallView{0, 0, 400, 700};
constexpr int kRows = 8;
constexpr int kColumns = 4;

std::vector<std::vector<std::u16string>> Cells()
{
    const std::u16string texts[] = {u"a", u"two words", u"several words that wrap in a column", u"", u"x\ny"};
    std::vector<std::vector<std::u16string>> rows;
    for (int row = 0; row < kRows; ++row) {
        rows.emplace_back();
        for (int column = 0; column < kColumns; ++column)
            rows.back().push_back(texts[(row * 3 + column) % std::size(texts)]);
    }
    return rows;
}

KnotInfo TheTable(LumaretDoc *document)
{
    KnotInfo table;
    FetchTable(document, document->tableKnots->cpAtIndex(0), &table, nullptr, nullptr);
    return table;
}

// The text of a cell, after the kink that opens it and up to the kink that closes it.
DocRange CellText(LumaretDoc *document, int32_t row, int32_t column)
{
    const std::vector<KnotInfo> rows = TableRows(document, TheTable(document));
    const KnotInfo &knot = rows[static_cast<std::size_t>(row) % rows.size()];
    DocRange cell{document, kNoCp, kNoCp};
    IndexAndRangeForCell(nullptr, &knot, kNoCp, column % (static_cast<int32_t>(knot.kinkCount) - 1), &cell);
    return cell;
}

void ChangeTable(LumaretDoc *document, void (*change)(const KnotInfo &, TableProperties *, void *))
{
    const KnotInfo table = TheTable(document);
    ASSERT_TRUE(_ChangeTables({document, table.firstCp, table.limitCp}, CurrentPane(document), change, 0, kNewUndoID, nullptr));
}

} // namespace

// A table of several rows of cells that wrap, shown whole in a window.
class KeptRowsTest : public TableViewTest
{
protected:
    LumaretDoc *ShowTable()
    {
        host.viewRect = kTallView;
        ShowTables(TableBody().text(u"above\n").table(Cells()).text(u"below\n"), PlainProperties(kColumns));
        return doc;
    }

    // The rows kept by painting them, then the kept painting against a fresh one.
    void ExpectKeptPaintsAsFresh(const char *what)
    {
        const QImage kept = RenderKept();
        const QImage fresh = Render();
        if (kept != fresh) {
            kept.save(QDir::temp().filePath(QStringLiteral("kept-rows-%1-kept.png").arg(what)));
            fresh.save(QDir::temp().filePath(QStringLiteral("kept-rows-%1-fresh.png").arg(what)));
        }
        EXPECT_TRUE(kept == fresh) << what;
    }

    // The kept line of the nth display line that is a table row.
    std::shared_ptr<FormatLineState> KeptRow(std::size_t index)
    {
        return CachedFormattedLine(doc, pane(), RowLines().at(index).cp, DraftWidth(doc, pane()));
    }
};

// An edit in a cell, a new column width and a deleted row each show on the
// rows painted after them, as the rows kept from before would not: the kept
// painting is the new one, and differs from the old.
TEST_F(KeptRowsTest, EditsInTheTableRepaintTheKeptRows)
{
    struct Case
    {
        const char *what;
        std::function<void(LumaretDoc *)> edit;
    };
    const std::vector<Case> cases{
        {"typing-in-a-cell",
         [](LumaretDoc *document) {
             const DocRange cell = CellText(document, 2, 1);
             ASSERT_TRUE(DraftReplace(document, cell.firstCp, cell.firstCp, u"WWW "));
         }},
        {"column-width",
         [](LumaretDoc *document) {
             int32_t share = 0;
             ASSERT_TRUE(ResizeColumn(document, CurrentPane(document), TheTable(document).firstCp, 1,
                                      DraftWidth(document, CurrentPane(document)), 0,
                                      kNewUndoID, 160, false, &share));
         }},
        {"row-deleted",
         [](LumaretDoc *document) {
             const std::vector<KnotInfo> rows = TableRows(document, TheTable(document));
             ASSERT_TRUE(DraftReplace(document, rows[1].firstCp, rows[1].limitCp, u""));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ShowTable();
        const QImage before = RenderKept();
        c.edit(doc);
        DocumentTotalHeight(doc, pane());
        EXPECT_TRUE(RenderKept() != before);
        ExpectKeptPaintsAsFresh(c.what);
    }
}

// Rows that an edit or a selection does not meet come back as the same line
// with the same cell lines, moved with the text; the one met is formatted
// again.
TEST_F(KeptRowsTest, RowsKeepTheirCellLinesUntilWhatTheyShowChanges)
{
    ShowTable();
    RenderKept();
    std::vector<std::shared_ptr<FormatLineState>> kept;
    for (std::size_t row = 0; row < kRows; ++row)
        kept.push_back(KeptRow(row));
    ASSERT_TRUE(kept[5]->rowCells);
    const FormatLineState *cellLine = kept[5]->rowCells->cells.at(2).lines.at(0).state.get();

    // Typing in the paragraph above the table moves every row.
    ASSERT_TRUE(DraftReplace(doc, kBodyStart, kBodyStart, u"xy"));
    RenderKept();
    for (std::size_t row = 0; row < kRows; ++row)
        EXPECT_EQ(KeptRow(row), kept[row]) << "row " << row;
    EXPECT_EQ(kept[5]->rowCells->cells.at(2).lines.at(0).state.get(), cellLine);
    EXPECT_EQ(cellLine->firstCp, CellText(doc, 5, 2).firstCp);

    // Typing in row 3 formats row 3 again (and the row before, whose end
    // meets the edit), not the others.
    const DocRange cell = CellText(doc, 3, 1);
    ASSERT_TRUE(DraftReplace(doc, cell.firstCp, cell.firstCp, u"z"));
    RenderKept();
    EXPECT_NE(KeptRow(3), kept[3]);
    EXPECT_EQ(KeptRow(1), kept[1]);
    EXPECT_EQ(KeptRow(5), kept[5]);
    EXPECT_EQ(kept[5]->rowCells->cells.at(2).lines.at(0).state.get(), cellLine);

    // A selection in row 6 formats row 6 again, not the row after it.
    const DocRange selected = CellText(doc, 6, 1);
    pane()->selectState.firstCp = selected.firstCp;
    pane()->selectState.limitCp = selected.limitCp - 1;
    EXPECT_NE(KeptRow(6), kept[6]);
    EXPECT_EQ(KeptRow(7), kept[7]);
    ExpectKeptPaintsAsFresh("kept");
}

// After every step of a random sequence of edits in cells, column widths,
// rows added and deleted, cell colours, table properties, selections, find
// matches, zooms and pane widths, the rows the pane keeps paint the same pixels
// and locate the same cps as rows formatted afresh.
TEST_F(KeptRowsTest, KeptRowsPaintAndLocateAsFreshlyFormattedOnes)
{
    for (const uint32_t chunk : {0u, 3u}) {
        SCOPED_TRACE(chunk);
        std::optional<ChunkSize> tiny;
        if (chunk)
            tiny.emplace(chunk);
        ShowTable();
        doc->active = 1;
        std::mt19937 random(chunk + 61);
        const std::u16string words[] = {u"a", u"lorem ", u" ipsum dolor", u"Wide WWWW words ", u"\n"};
        for (int step = 0; step < 160; ++step) {
            SCOPED_TRACE(step);
            const int32_t rows = static_cast<int32_t>(TableRows(doc, TheTable(doc)).size());
            const DocRange cell = CellText(doc, static_cast<int32_t>(random() % 64), static_cast<int32_t>(random() % 8));
            // A cp in the cell's text before its last paragraph mark.
            const int32_t span = std::max(cell.limitCp - 1 - cell.firstCp, 0);
            const int32_t at = cell.firstCp + (span ? static_cast<int32_t>(random() % span) : 0);
            const int32_t limit = std::min(at + 1 + static_cast<int32_t>(random() % 6), cell.limitCp - 1);
            const unsigned action = random() % 14;
            SCOPED_TRACE(action);
            switch (action) {
            case 0:
            case 1:
                ASSERT_TRUE(DraftReplace(doc, at, at, words[random() % std::size(words)]));
                break;
            case 2:
                if (limit > at) {
                    ASSERT_TRUE(DraftReplace(doc, at, limit, u""));
                }
                break;
            case 3:
                if (limit > at)
                    DraftSetSize(doc, at, limit, static_cast<int16_t>(24 + 16 * (random() % 4)));
                break;
            case 4: {
                int32_t share = 0;
                ResizeColumn(doc, pane(), TheTable(doc).firstCp, static_cast<int32_t>(random() % (kColumns - 1)),
                             DraftWidth(doc, pane()), 0, kNewUndoID, 40 + random() % 120, false, &share);
                break;
            }
            case 5:
                if (rows > 2) {
                    const std::vector<KnotInfo> knots = TableRows(doc, TheTable(doc));
                    const KnotInfo &row = knots[random() % knots.size()];
                    ASSERT_TRUE(DraftReplace(doc, row.firstCp, row.limitCp, u""));
                }
                break;
            case 6: {
                const std::vector<KnotInfo> knots = TableRows(doc, TheTable(doc));
                ASSERT_TRUE(InsertRowsCore(doc, CurrentPane(doc), TheTable(doc), knots[random() % knots.size()], 1,
                                           random() % 2));
                break;
            }
            case 7:
                ChangeCellColor(doc, CurrentPane(doc), {doc, at, at}, TheTable(doc),
                                Kolor{random() % 2 ? 0x6480C0FFu : 0x64FFFFFFu}, static_cast<int32_t>(random() % 4),
                                false);
                break;
            case 8:
                switch (random() % 3) {
                case 0:
                    ChangeTable(doc, [](const KnotInfo &, TableProperties *properties, void *) {
                        properties->stripe ^= 1;
                        properties->stripeKolor = Kolor{0x64E0E0FFu};
                    });
                    break;
                case 1:
                    ChangeTable(doc, [](const KnotInfo &, TableProperties *properties, void *) {
                        properties->titleRow ^= 1;
                    });
                    break;
                default:
                    ChangeTable(doc, [](const KnotInfo &, TableProperties *properties, void *) {
                        properties->border.borderKind = (properties->border.borderKind + 5) % kBorderKindCount;
                        properties->border.lineKolor = Kolor{0x64000000u};
                        properties->border.thickness = 2 * 12700;
                    });
                    break;
                }
                break;
            case 9:
                if (random() % 3) {
                    pane()->selectState.units = 0;
                    pane()->selectState.firstColumnIndex = pane()->selectState.limitColumnIndex = 0xFFFFFFFF;
                } else {
                    // A block of whole columns over the whole table.
                    const KnotInfo table = TheTable(doc);
                    pane()->selectState.units = 1;
                    pane()->selectState.firstColumnIndex = random() % kColumns;
                    pane()->selectState.limitColumnIndex = pane()->selectState.firstColumnIndex + 1;
                    pane()->selectState.firstCp = table.firstCp + 1;
                    pane()->selectState.limitCp = table.limitCp - 1;
                    break;
                }
                pane()->selectState.firstCp = at;
                pane()->selectState.limitCp = limit;
                break;
            case 10: {
                MakeMarkTables(doc);
                BWArrayCP *finds = doc->findLocations;
                finds->setCount(0, finds->maxCp());
                const uint32_t length = static_cast<uint32_t>(limit - at);
                finds->insertEntry(&length, 0, at);
                break;
            }
            case 11:
                pane()->zoomValue = random() % 2 ? 1.0f : 1.5f;
                TrashDraft(doc, pane());
                break;
            case 12:
                host.viewRect.setWidth(random() % 2 ? 400 : 320);
                TrashDraft(doc, pane());
                break;
            default:
                pane()->displayOptions.tableBounds ^= 1;
                break;
            }
            DocumentTotalHeight(doc, pane());

            std::vector<QPointF> points;
            for (int i = 0; i < 12; ++i)
                points.emplace_back(random() % 400, random() % 700);
            const QImage kept = RenderKept();
            const std::vector<LocatedPoint> keptPlaces = LocatePoints(doc, points);
            const QImage fresh = Render();
            ForgetCachedLines(pane());
            ASSERT_EQ(keptPlaces, LocatePoints(doc, points));
            ASSERT_TRUE(kept == fresh);
            RenderKept();
        }
    }
}

