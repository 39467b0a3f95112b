/*
 * Drives the editor's table commands on small documents and checks what they leave behind. A test
 * builds a document from plain text, selects by searching for a letter in it, runs commands and
 * compares the table's shape as an outline string; table properties, the pane's selection and
 * recorded alerts cover what the outline can't show. In the outline a slash ends a paragraph,
 * braces hold a table, brackets a row, a bar parts cells and # is a check box. Later steps build
 * on the text and selection left by earlier ones, so their order matters.
 */
#include "BridgeTest.h"
#include "TableDocuments.h"

#include "AlertRecorder.h"
#include "knots/knot.h"
#include "panes/paneRecords.h"
#include "layout/cellRects.h"
#include "tables/table.h"

#include <QStringList>

class LBDocumentTablesTest : public BridgeTest
{
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        BWAlertService::setSharedService(&alerts);
    }
    void TearDown() override
    {
        // The service holds a pointer to a member of this fixture, so it is taken back before the
        // fixture goes.
        BWAlertService::setSharedService(nullptr);
        BridgeTest::TearDown();
    }

    LumaretDoc *doc() const { return document->lumaretDoc(); }
    // The index in the document's text serves directly as a cp. The first occurrence wins, so a
    // letter looked up must not appear earlier in the text.
    int32_t at(const std::u16string &text) const { return int32_t(DocumentText(doc()).find(text)); }
    std::string outline() const { return TableOutline(doc()); }
    const SelectState &selection() const { return pane()->selectState; }
    TableProperties properties(int32_t cp) const
    {
        TableProperties p{};
        FetchTable(doc(), cp, nullptr, nullptr, &p);
        return p;
    }

    AlertRecorder alerts;
};

TEST_F(LBDocumentTablesTest, ParagraphsOfTabbedFieldsBecomeATable)
{
    MakeDocument(u"x\na\tb\nc\td\te\tf\ng\ny\n");
    Select(at(u"a\t"), at(u"g") + 1);
    editor().convertTable();
    // The longest paragraph, with three tabs, sets four columns; the shorter rows are filled up
    // with empty cells.
    EXPECT_EQ(outline(), "x/{[a/|b/|/|/][c/|d/|e/|f/][g/|/|/|/]}y/");
    const TableProperties p = properties(at(u"a\n"));
    EXPECT_EQ(p.columnCount, 4);
    EXPECT_TRUE(p.autoFit);
    for (int32_t column = 0; column < 4; ++column)
        EXPECT_EQ(p.columnWidths[column], 317500);
    EXPECT_TRUE(DocumentIsConsistent(doc()));
    // The whole conversion is one undo entry, however many paragraphs it took in.
    EXPECT_EQ(undoHost.manager.inUseCount(), 1u);
    // Converting inside the table turns it back into text.
    Select(at(u"d\n"), at(u"d\n"));
    editor().convertTable();
    // The filler cells come back as tabs, so a now has three behind it where it had one. Only the
    // two undos, one for each conversion, restore the first text.
    EXPECT_EQ(outline(), "x/a\tb\t\t/c\td\te\tf/g\t\t\t/y/");
    undoHost.manager.undo();
    undoHost.manager.undo();
    EXPECT_EQ(Body(), u"x\na\tb\nc\td\te\tf\ng\ny\n");
}

TEST_F(LBDocumentTablesTest, AParagraphOfThirtyTabsGivesTwentyFiveColumns)
{
    std::u16string wide;
    // The first field has no tab before it, so 31 fields give 30 tabs. The letters start again
    // after Z, and a search for A or B finds the first one.
    for (int i = 0; i < 31; ++i)
        wide += (i ? u"\t" : u"") + std::u16string(1, char16_t(u'A' + i % 26));
    MakeDocument(wide + u"\n");
    Select(at(u"B"), at(u"B"));
    editor().convertTable();
    KnotInfo row;
    FetchTable(doc(), at(u"A"), nullptr, &row, nullptr);
    EXPECT_EQ(RowColumnCount(row), 25);
    EXPECT_EQ(properties(at(u"A")).columnCount, 25);
    EXPECT_TRUE(DocumentIsConsistent(doc()));
}

TEST_F(LBDocumentTablesTest, TheCaretAtAParagraphsStartConvertsNothingAndTablesAreRefused)
{
    MakeDocument(u"x\na\tb\nc\n");
    Select(at(u"a"), at(u"a"));
    editor().convertTable();
    EXPECT_EQ(outline(), "x/a\tb/c/");
    // A caret past the paragraph's start converts that paragraph alone; x and c stay text.
    Select(at(u"b"), at(u"b"));
    editor().convertTable();
    EXPECT_EQ(outline(), "x/{[a/|b/]}c/");
    EXPECT_TRUE(alerts.alerts.isEmpty());
    // Text that holds a table.
    Select(at(u"x"), at(u"c") + 1);
    editor().convertTable();
    // Comparing with a list of one also proves that the earlier conversions raised no alert.
    EXPECT_EQ(alerts.alerts, QStringList(QStringLiteral(
                                 "Can't convert text.|I can't convert the selected text to a table. It already "
                                 "contains a table.")));
    EXPECT_EQ(outline(), "x/{[a/|b/]}c/");
}

TEST_F(LBDocumentTablesTest, CheckBoxColumnsSkipTheTitleRowAndCellsThatHaveOne)
{
    MakeDocument(u"h1\th2\na\tb\nc\td\n");
    Select(at(u"h1"), at(u"d") + 1);
    editor().convertTable();
    ASSERT_TRUE(properties(at(u"h1")).titleRow);  // the normal table has a title row
    Select(at(u"b"), at(u"b"));
    editor().checkboxTableColumns();
    EXPECT_EQ(outline(), "{[h1/|h2/][a/|#b/][c/|#d/]}");
    // Afterwards the column is selected, with a limit that is exclusive: 1 to 2 is the second
    // column alone.
    EXPECT_EQ(selection().units, 1);
    EXPECT_EQ(selection().firstColumnIndex, 1u);
    EXPECT_EQ(selection().limitColumnIndex, 2u);
    // A cell that holds only a check box keeps it alone.
    editor().addRow();
    // A box beside text doesn't keep a second one out: b and d end with two, while the added row's
    // cell, which has no text, ends with one.
    Select(at(u"d"), at(u"d"));
    editor().checkboxTableColumns();
    EXPECT_EQ(outline(), "{[h1/|h2/][a/|##b/][c/|##d/][/|#/]}");
}

TEST_F(LBDocumentTablesTest, SelectingRowsColumnsAndTheTable)
{
    MakeDocument(u"a\tb\tc\nd\te\tf\ng\th\ti\n");
    Select(at(u"a"), at(u"i") + 1);
    editor().convertTable();
    Select(at(u"e"), at(u"e"));
    editor().selectTableRows();
    KnotInfo row;
    FetchTable(doc(), at(u"e"), nullptr, &row, nullptr);
    // The row's selection may begin before d, but must take in f and not run past the row's knot.
    EXPECT_LE(selection().firstCp, at(u"d"));
    EXPECT_GE(selection().limitCp, at(u"f") + 1);
    EXPECT_LE(selection().limitCp, row.limitCp);
    // From b to h the text also runs through c, d and others, yet only the column shared by both
    // ends is selected.
    Select(at(u"b"), at(u"h") + 1);
    editor().selectTableColumns();
    EXPECT_EQ(selection().units, 1);
    EXPECT_EQ(selection().firstColumnIndex, 1u);
    EXPECT_EQ(selection().limitColumnIndex, 2u);
    Select(at(u"e"), at(u"e"));
    editor().selectTable();
    DocRange table;
    ASSERT_TRUE(document->isTableSelected(pane(), &table));
    EXPECT_LE(selection().firstCp, table.firstCp + 2);
}

TEST_F(LBDocumentTablesTest, TableCommandsGrowAndShrinkTheTable)
{
    MakeDocument(u"a\tb\nc\td\nz\n");
    Select(at(u"a"), at(u"d") + 1);
    editor().convertTable();
    Select(at(u"c"), at(u"c"));
    // The first argument picks a row or a column, the second puts it after or before the caret's
    // cell.
    editor().insertInTable(true, true);
    EXPECT_EQ(outline(), "{[a/|b/][c/|d/][/|/]}z/");
    Select(at(u"b"), at(u"b"));
    editor().insertInTable(false, false);
    EXPECT_EQ(outline(), "{[a/|/|b/][c/|/|d/][/|/|/]}z/");
    Select(at(u"a"), at(u"a"));
    editor().deleteInTable(false);
    EXPECT_EQ(outline(), "{[/|b/][/|d/][/|/]}z/");
    // No new selection is made here: the caret left by deleting the column must still lie in the
    // table.
    editor().insertTableDelimiter(true);
    EXPECT_EQ(outline(), "{[/|b/][/|d/][/|/]}/z/");
    Select(at(u"b"), at(u"b"));
    editor().fitColumns(true);
    // The fitted width is a share of the whole table, so two columns get half each.
    EXPECT_EQ(properties(at(u"b")).columnWidths[0], kWholeTableShare / 2);
    Select(at(u"d"), at(u"d"));
    editor().deleteInTable(true);
    EXPECT_EQ(outline(), "{[/|b/][/|/]}/z/");
    EXPECT_TRUE(DocumentIsConsistent(doc()));
}

TEST_F(LBDocumentTablesTest, TableFormatKeysChangeTheTableAndAreReported)
{
    MakeDocument(u"a\tb\tc\nd\te\tf\n");
    Select(at(u"a"), at(u"f") + 1);
    editor().convertTable();
    Select(at(u"e"), at(u"e"));
    document->applyTableFormat(pane(), QStringLiteral("cell_left"), 25400);
    document->applyTableFormat(pane(), QStringLiteral("title_row"), false);
    document->applyTableFormat(pane(), QStringLiteral("s_color"), 0x640000FFu);
    // The request for 30 columns is cut to the limit of 25, as the check below shows.
    document->applyTableFormat(pane(), QStringLiteral("t_#columns"), 30);
    document->applyTableFormat(pane(), QStringLiteral("#rows"), 4);
    const std::optional<QVariantMap> map = document->tableProperties(pane());
    ASSERT_TRUE(map.has_value());
    EXPECT_EQ(map->value("cell_left").toInt(), 25400);
    EXPECT_FALSE(map->value("title_row").toBool());
    EXPECT_TRUE(map->value("stripe").toBool());
    EXPECT_EQ(map->value("s_color").toUInt(), 0x640000FFu);
    EXPECT_EQ(map->value("t_#columns").toInt(), 25);
    EXPECT_EQ(map->value("#rows").toInt(), 4);
    // Shrinking drops cells from the end with their text. The caret's row goes too, and the pane
    // must still be in the table for the next calls to find it.
    document->applyTableFormat(pane(), QStringLiteral("#rows"), 1);
    document->applyTableFormat(pane(), QStringLiteral("t_#columns"), 2);
    EXPECT_EQ(document->tableProperties(pane())->value("#rows").toInt(), 1);
    EXPECT_EQ(outline(), "{[a/|b/]}");
    document->applyTableFormat(pane(), QStringLiteral("t_width"), 635000);
    EXPECT_EQ(document->tableProperties(pane())->value("t_width").toInt(), 635000);
    // Cell colours go by the colour application: 3 the whole table.
    document->applyTableFormat(pane(), QStringLiteral("apply"), 3);
    document->applyTableFormat(pane(), QStringLiteral("t_color"), 0x6400FF00u);
    EXPECT_EQ(document->tableProperties(pane())->value("t_color").toUInt(), 0x6400FF00u);
    const std::optional<QVariantMap> border = document->borderProperties(pane(), kDomainTable);
    ASSERT_TRUE(border.has_value());
    EXPECT_EQ(border->value("b_width").toInt(), 6350);
    // The same caret gives no border for the paragraph domain, so a table's border isn't mistaken
    // for one of its paragraphs.
    EXPECT_FALSE(document->borderProperties(pane(), kDomainParagraph).has_value());
    EXPECT_TRUE(DocumentIsConsistent(doc()));
}
