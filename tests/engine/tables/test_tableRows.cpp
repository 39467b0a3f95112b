/*
 * Reads the layout of an existing table row with GetRowStyle and has InsertEmptyRow build a new
 * row from it. The RowStyle carries check boxes, cell kink data and paragraph properties from one
 * call to the other, but not the text, so "x" is missing from the new row.
 */
#include "EngineTest.h"
#include "TableDocuments.h"
#include "knots/knot.h"
#include "properties/propertyFetch.h"
#include "edit/replaceRange.h"
#include "tables/tableRows.h"

#include <memory>

using TableRowsTest = EngineTest;

// A table of one row: a cell that holds only a check box, and a cell "x"
// whose paragraph keeps with the next one and whose closing kink is coloured.
TEST_F(TableRowsTest, ANewRowTakesTheCellsOfTheTemplateRow)
{
    // From t the units are: table kink, row kink, check box, mark, cell kink, "x", mark, closing
    // kink at t + 7, and the table's end kink at t + 8.
    const int32_t t = kBodyStart;
    LumaretDocPtr document = DocumentFromMarkup(u"[table][row][checkbox]\n|x\n[/row][/table]\n");
    LumaretDoc *doc = document.get();
    SetCellKinkData(doc, t + 7, 0x64FF0000, 5, 6);
    PropertyRecord paragraph;
    FetchParaProps(doc, CurrentPane(doc), t + 6, nullptr, &paragraph);
    paragraph.props.paraProps.keepWithNext = 1;
    DocRange cell{doc, t + 5, t + 7};
    ASSERT_TRUE(ApplyPropsToRange(&cell, CurrentPane(cell.lumaretDoc), paragraph));

    auto style = std::make_unique<RowStyle>();
    KnotInfo row{};
    GetRowStyle(doc, CurrentPane(doc), t + 5, &row, 2, style.get());
    EXPECT_EQ(row.firstCp, t + 1);
    // Check boxes are indexed by column from zero, but cellData by kink, so entry 2 is the kink
    // that closes the second cell.
    EXPECT_EQ(style->checkboxColumns[0], 1);
    EXPECT_EQ(style->checkboxColumns[1], 0);
    EXPECT_EQ(style->cellData[2].value, 0x64FF0000u);

    // Inserting at the end kink appends the row. It takes six units (row kink, check box, mark,
    // cell kink, mark, closing kink), which moves the position to t + 14.
    int32_t at = t + 8;
    ASSERT_TRUE(InsertEmptyRow(doc, CurrentPane(doc), &at, 2, *style));
    EXPECT_EQ(TableOutline(doc), "{[#/|x/][#/|/]}/");
    EXPECT_EQ(at, t + 14);
    EXPECT_TRUE(DocumentIsConsistent(doc));

    KnotInfo added;
    ASSERT_TRUE(FetchKnot(doc, t + 8, &added, kKnotRow));
    KinkEntry kink{};
    ASSERT_TRUE(KinkEntryAtCp(doc, added.kinkCps[2], &kink));
    EXPECT_EQ(kink.value, 0x64FF0000u);
    EXPECT_EQ(kink.half1, 5);
    ASSERT_TRUE(KinkEntryAtCp(doc, t + 9, &kink));
    EXPECT_EQ(kink.knotType, kKnotCheckbox);
    PropertyRecord copied;
    // The unit before the closing kink is the paragraph mark of the second cell.
    FetchParaProps(doc, CurrentPane(doc), added.kinkCps[2] - 1, nullptr, &copied);
    EXPECT_EQ(copied.props.paraProps.keepWithNext, 1);
    FetchParaProps(doc, CurrentPane(doc), t + 10, nullptr, &copied);
    EXPECT_EQ(copied.props.paraProps.keepWithNext, 0);
}
