/*
 * Checks the table panels for dimensions, borders, spacing and column width on a text note that
 * holds a small table. TablePanelTest builds the note and places the caret; a test then uses a
 * panel's control and reads the result back from the document's table or border properties. Those
 * properties are read at the editor's current selection, so the caret must be in the table before
 * they mean anything. Lengths are stored in units of 12700 to the point, which explains most of
 * the numbers compared.
 */
#include "TextPanelFixture.h"

#include "BWAlert.h"
#include "FormatPanelControllers/NBFormatTableCellVC.h"
#include "FormatPanelControllers/NBFormatTableColumnVC.h"
#include "FormatPanelControllers/NBFormatTableDimensionVC.h"
#include "FormatPanelControllers/NBFormatTableSpacingVC.h"
#include "LogCapture.h"
#include "NoticeRecorder.h"
#include "ScopedAppDelegate.h"
#include "bwMeasureControl.h"
#include "layout/draftLayout.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QSpinBox>

namespace NBNoteTextViewActionsTests {

namespace {

constexpr uint32_t kDimensionView = 39;
constexpr uint32_t kTableSpacingView = 40;
constexpr uint32_t kBorderView = 41;
// One percent in the stored column width: a column of 25 percent holds 25 * 12700 = 317500.
constexpr measure kPercent = 12700;

} // namespace

// A note with a line of text and a table of 2 rows and 3 columns after it,
// the caret in the table's first cell.
class TablePanelTest : public TextPanelTest
{
protected:
    // The text is 16 characters and its paragraph end one more, so the table begins 17 positions
    // after the start of the body. Merging of undo steps is suppressed last, so that a test's
    // first change does not join the insertion of the table.
    std::shared_ptr<NBTextNote> tableNote(double width = 300)
    {
        const auto note = focusedNote(QStringLiteral("Before the table"), {40, 160, width, 0});
        editorOf(note).setSelection(documentOf(note).userLength() - 1, 0);
        editorOf(note).insertNewTableRows(2, 3, 0);
        QApplication::processEvents();
        notebook->undoManager()->suppressCoalescing();
        tableStart = bodyStart(note) + 17;
        return note;
    }
    // Needs tableStart, so tableNote must have run. The assertion stops the helper when no table
    // is found there; since it returns from the helper alone, the calling test goes on.
    void caretInTable(const std::shared_ptr<NBNote> &note)
    {
        const DocRange table = TableRangeAt(documentOf(note).lumaretDoc(), tableStart);
        ASSERT_GT(table.limitCp, table.firstCp);
        select(note, table.firstCp + 2, 0);
    }
    // Cached properties are released first, so the value comes from the document as it is now.
    // Without a table, or without the key, the result is an invalid QVariant, which toInt() reads
    // as 0.
    QVariant tableProperty(const std::shared_ptr<NBNote> &note, const QString &key)
    {
        NBPropertyCache::sharedInstance().releaseProperties();
        return documentOf(note).tableProperties(editorOf(note).pane()).value_or(QVariantMap()).value(key);
    }
    // Asks for the borders of the table as a whole, with the same invalid result when there is no
    // value.
    QVariant borderProperty(const std::shared_ptr<NBNote> &note, const QString &key)
    {
        return documentOf(note).borderProperties(editorOf(note).pane(), kDomainTable).value_or(QVariantMap()).value(key);
    }
    // Set by tableNote; holds as long as the text before the table keeps its length.
    int32_t tableStart = 0;
};

// Typing a new count redistributes the widths: four columns share 100 percent, which gives 25
// percent each. The change of count and of widths must be undone together.
TEST_F(TablePanelTest, FourColumnsOnThreeAreEquallyWideInOneStepAndKeepTheCaretInTheTable)
{
    const auto note = tableNote();
    caretInTable(note);
    auto &dimension = panel<NBFormatTableDimensionVC>(kDimensionView, note);
    ASSERT_EQ(dimension.columnField()->text(), QStringLiteral("3"));
    ASSERT_EQ(tableProperty(note, QStringLiteral("t_#columns")).toInt(), 3);

    const NoticeRecorder selecting(QStringLiteral("hfquilo.selectText"));
    typeInto(dimension.columnField(), QStringLiteral("4"));
    EXPECT_EQ(tableProperty(note, QStringLiteral("t_#columns")).toInt(), 4);
    EXPECT_EQ(tableProperty(note, QStringLiteral("t_width")).toInt(), 25 * kPercent);
    // Read after the change, because the edit may have moved the caret.
    const int32_t caret = editorOf(note).pane()->selectState.firstCp;
    const DocRange table = TableRangeAt(documentOf(note).lumaretDoc(), caret);
    EXPECT_GT(table.limitCp, table.firstCp) << "the caret stays in the table";
    // The text takes its focus back with that caret, not with the whole
    // table selected, which the next key typed would replace.
    ASSERT_EQ(selecting.notices.size(), 1);
    EXPECT_EQ(selecting.notices.first().userInfo.value(QStringLiteral("range")), (QVariantList{caret, 0}));
    EXPECT_EQ(dimension.columnField()->text(), QStringLiteral("4"));

    undo();
    // The properties depend on the selection, so the note is focused and the caret put back in the
    // table before the column count is read after the undo.
    focus(note);
    caretInTable(note);
    EXPECT_EQ(tableProperty(note, QStringLiteral("t_#columns")).toInt(), 3) << "one step";
}

// A count below one would divide the width among no columns.
TEST_F(TablePanelTest, ACountBelowOneChangesNothing)
{
    const auto note = tableNote();
    caretInTable(note);
    auto &dimension = panel<NBFormatTableDimensionVC>(kDimensionView, note);
    // Zero, a negative number and a word that is no number are refused alike in both fields, and
    // the column field returns to the real count.
    for (const char *typed : {"0", "-2", "many"}) {
        SCOPED_TRACE(typed);
        typeInto(dimension.columnField(), QString::fromLatin1(typed));
        typeInto(dimension.rowField(), QString::fromLatin1(typed));
        EXPECT_EQ(tableProperty(note, QStringLiteral("t_#columns")).toInt(), 3);
        EXPECT_EQ(tableProperty(note, QStringLiteral("#rows")).toInt(), 2);
        EXPECT_EQ(dimension.columnField()->text(), QStringLiteral("3"));
    }
    // Calls the setter directly, so the limit is shown to hold without the text field. The row
    // count of 3 after it proves that a valid count still goes through.
    dimension.setColumnCount(0);
    EXPECT_EQ(tableProperty(note, QStringLiteral("t_#columns")).toInt(), 3);
    dimension.setRowCount(3);
    EXPECT_EQ(tableProperty(note, QStringLiteral("#rows")).toInt(), 3);
}

// Turning stripes on also stores a colour; turning them off must take it away again. Both a
// missing colour and kNoKolor count as none.
TEST_F(TablePanelTest, StripesTakeTheirColourOnAndNoneOff)
{
    const auto note = tableNote();
    caretInTable(note);
    auto &dimension = panel<NBFormatTableDimensionVC>(kDimensionView, note);
    dimension.stripeButton()->click();
    EXPECT_EQ(tableProperty(note, QStringLiteral("stripe")), QVariant(true));
    EXPECT_EQ(tableProperty(note, QStringLiteral("s_color")).toUInt(), 0x64FAF6F3u);
    dimension.stripeButton()->click();
    EXPECT_EQ(tableProperty(note, QStringLiteral("stripe")), QVariant(false));
    const QVariant none = tableProperty(note, QStringLiteral("s_color"));
    EXPECT_TRUE(!none.isValid() || none.toUInt() == kNoKolor.value()) << none.toUInt();
}

TEST_F(TablePanelTest, ABorderTurnedOnOverATitleRowIsLightGreyAndHalfAPoint)
{
    const auto note = tableNote();
    caretInTable(note);
    auto &dimension = panel<NBFormatTableDimensionVC>(kDimensionView, note);
    // Applied to the document and not through the panel, so selectionMoved is needed to make the
    // panel show the title row.
    documentOf(note).applyTableFormat(editorOf(note).pane(), QStringLiteral("title_row"), true);
    selectionMoved(note);
    ASSERT_EQ(dimension.titleRowButton()->checkState(), Qt::Checked);
    auto &border = panel<NBFormatTableBorderVC>(kBorderView, note);
    // A new table has a border: it goes first.
    ASSERT_TRUE(border.showBorderButton()->isChecked());
    border.showBorderButton()->click();
    ASSERT_EQ(borderProperty(note, QStringLiteral("type")).toInt(), kTableBorderNone);
    // The kind of border depends on the title row at the moment the border is turned on: with a
    // title row it is kTableBorderWithTitle. The width of 6350 is half of 12700, thus half a
    // point.
    border.showBorderButton()->click();
    EXPECT_EQ(borderProperty(note, QStringLiteral("type")).toInt(), kTableBorderWithTitle);
    EXPECT_EQ(borderProperty(note, QStringLiteral("b_color")).toUInt(), 0x64CCCCCCu);
    EXPECT_EQ(borderProperty(note, QStringLiteral("b_width")).toInt(), 6350);
    // The title row turned off keeps the border, without the title.
    dimension.titleRowButton()->click();
    EXPECT_EQ(borderProperty(note, QStringLiteral("type")).toInt(), kTableBorderPlain);
    border.showBorderButton()->click();
    EXPECT_EQ(borderProperty(note, QStringLiteral("type")).toInt(), kTableBorderNone);
}

TEST(TableColumnWidth, IsATenthOfAPercentAtLeastOnePercent)
{
    struct Case
    {
        measure given, stored;
    };
    // A tenth of a percent is 1270. The 4000 above 33 percent becomes 3 * 1270 = 3810, and the
    // single unit above 1 percent is dropped. Zero and half a percent are raised to the minimum of
    // 1 percent.
    for (const Case &c : {Case{kPercent / 2, kPercent}, Case{0, kPercent}, Case{kPercent, kPercent},
                          Case{kPercent + 1, kPercent}, Case{33 * kPercent + 4000, 33 * kPercent + 3810},
                          Case{100 * kPercent, 100 * kPercent}}) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(ColumnWidthPercent(c.given), c.stored);
    }
}

// The sign carries the mode. An exact height is negative, so 20 pt becomes -20 * 12700 = -254000;
// automatic is 0; a minimum height is positive, here 228600, which is 18 pt.
TEST_F(TablePanelTest, RowHeightIsStoredByItsMode)
{
    const auto note = tableNote();
    caretInTable(note);
    auto &spacing = panel<NBFormatTableSpacingVC>(kTableSpacingView, note);
    // setChecked emits no clicked signal, unlike the click() calls further down, so the mode is in
    // place before the height is typed.
    spacing.rowHeightOption()->button(kHeightExactly)->setChecked(true);
    typeInto(spacing.field(QStringLiteral("row_height")), QStringLiteral("20 pt"));
    EXPECT_EQ(tableProperty(note, QStringLiteral("row_height")).toInt(), -254000);
    spacing.rowHeightOption()->button(kHeightAutomatic)->click();
    EXPECT_EQ(tableProperty(note, QStringLiteral("row_height")).toInt(), 0);
    spacing.rowHeightOption()->button(kHeightAtLeast)->click();
    EXPECT_EQ(tableProperty(note, QStringLiteral("row_height")).toInt(), 228600);
}

// Indents of 3 and 2 inches in a note whose text is 5 inches wide.
TEST_F(TablePanelTest, TableIndentsLeavingNoRoomAreResetAndReported)
{
    ScopedAppDelegate inches(kUnitInches);
    auto note = tableNote();
    QRectF frame = note->frame();
    // Widens the frame by what the text lacks to reach 5 inches. The difference is in the
    // document's units and the frame is in points, hence the division by kEmuPerPoint.
    frame.setWidth(frame.width() + double(5 * kInch - DraftWidth(documentOf(note).lumaretDoc(), editorOf(note).pane())) / kEmuPerPoint);
    note->setFrame(frame);
    reloadPage();
    // The page was reloaded, so the focus and the caret are set again before the width is
    // measured.
    focus(note);
    caretInTable(note);
    ASSERT_EQ(DraftWidth(documentOf(note).lumaretDoc(), editorOf(note).pane()), 5 * kInch);
    auto &spacing = panel<NBFormatTableSpacingVC>(kTableSpacingView, note);
    typeInto(spacing.field(QStringLiteral("t_left")), QStringLiteral("3 in"));
    QApplication::processEvents();
    LogCapture log;
    // Set just around the entry that raises the alert, whose text is then looked for in the
    // captured log.
    BWAlert::setQuitting(true);
    typeInto(spacing.field(QStringLiteral("t_right")), QStringLiteral("2 in"));
    QApplication::processEvents();
    BWAlert::setQuitting(false);
    // The indent typed last is the one reset, in the document and in its field; the left indent
    // keeps its 3 inches. Together they made 5 inches, above the limit of 4.5, which is half an
    // inch less than the text's width.
    EXPECT_EQ(tableProperty(note, QStringLiteral("t_right")).toInt(), 0);
    EXPECT_EQ(tableProperty(note, QStringLiteral("t_left")).toInt(), 3 * kInch);
    EXPECT_EQ(measureValue(spacing.field(QStringLiteral("t_right"))), 0);
    const QStringList alerts = log.records().filter(QStringLiteral("Value too large."));
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts.front().contains(QStringLiteral("Their combined value is 5\", but it should be less than 4.5\".")))
        << alerts.front().toStdString();
}

} // namespace NBNoteTextViewActionsTests
