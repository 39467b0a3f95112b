#include "DraftDocuments.h"
#include "TableDocuments.h"

#include "BWArrayCP.h"
#include "host/engineState.h"
#include "host/lumaretConfig.h"
#include "layout/draftLayout.h"
#include "layout/locator.h"
#include "panes/display.h"
#include "panes/select.h"
#include "panes/selectionShow.h"
#include "tables/table.h"

using SelectionShowTest = DraftTest;

TEST_F(SelectionShowTest, TheCaretBlinkRedrawsItsWidenedRectangle)
{
    LumaretDoc *doc = Show(u"Some text.\n", false);
    pane()->displayStart = kBodyStart;
    ASSERT_TRUE(CalculateLines(doc, pane(), nullptr));
    doc->active = 1;
    for (const auto &[thick, width] : {std::pair{0, 5.0}, std::pair{1, 15.0}}) {
        g_lumaretConfig.thickInsertionPoint = static_cast<uint8_t>(thick);
        SelectCpsCore(doc, CurrentPane(doc), kBodyStart + 2, kBodyStart + 2, false, false);
        pane()->selectState.on = 0;
        host.ForgetViewCalls();
        ToggleSel(doc, CurrentPane(doc));
        ASSERT_EQ(host.repaints.size(), 1u);
        EXPECT_EQ(host.repaints[0].width(), width) << "thick " << thick;
        const double caretX = pane()->selectState.caretPosition;
        EXPECT_DOUBLE_EQ(host.repaints[0].center().x(), caretX + width / 10.0)
            << "the caret's own width at its x, twice as much on either side";
    }
}

TEST_F(SelectionShowTest, ARangeMarksEachOfItsLinesOnlyACellBlockTheView)
{
    LumaretDoc *doc = Show(u"one\ntwo\nthree\n", false);
    pane()->displayStart = kBodyStart;
    ASSERT_TRUE(CalculateLines(doc, pane(), nullptr));
    const std::vector<TableLine> lines = DisplayTable(pane());
    SelectCpsCore(doc, CurrentPane(doc), kBodyStart, kBodyStart, false, false);
    host.ForgetViewCalls();
    _MarkCps(doc, pane(), kBodyStart + 5, kBodyStart + 9);
    ASSERT_EQ(host.repaints.size(), 2u);
    EXPECT_EQ(host.repaints[0].top(), lines[1].line.frame[1]);
    EXPECT_EQ(host.repaints[1].top(), lines[2].line.frame[1]);
    host.ForgetViewCalls();
    _MarkCps(doc, pane(), 0, kBodyStart);
    EXPECT_TRUE(host.repaints.empty()) << "nothing before the laid-out lines";
    pane()->selectState.firstColumnIndex = 0;
    _MarkCps(doc, pane(), kBodyStart, kBodyStart + 1);
    EXPECT_EQ(host.viewInvalidations, 1);
}

TEST_F(SelectionShowTest, ALocationOutOfViewIsScrolledToHalfAViewBelowTheTop)
{
    LumaretDoc *doc = Show(LicenceParagraphs(200), false);
    host.viewRect = QRectF(0, 0, 400, 200);
    pane()->displayStart = kBodyStart;
    ASSERT_TRUE(CalculateLines(doc, pane(), nullptr));
    const int32_t far = kBodyStart + static_cast<int32_t>(LicenceParagraphs(150).size()) + 3;
    PointLocator locator;
    locator.doc = doc;
    locator.pane = pane();
    locator.cp = far;
    EXPECT_FALSE(IsLocationVisible(&locator, nullptr, false));
    EXPECT_TRUE(IsLocationVisible(&locator, nullptr, true));
    ASSERT_TRUE(CalculateLines(doc, pane(), nullptr));
    QRectF frame;
    EXPECT_TRUE(IsLocationVisible(&locator, &frame, false)) << "now in view";
    EXPECT_LT(pane()->displayStart, far) << "lines above it show";
    EXPECT_GE(frame.top(), 50.0);
    EXPECT_LE(frame.bottom(), 200.0);

    // A wholly visible line does not scroll.
    const int32_t start = pane()->displayStart;
    EXPECT_TRUE(IsLocationVisible(&locator, nullptr, true));
    EXPECT_EQ(pane()->displayStart, start);

    // Selecting with scrolling brings the selection into view; without, not.
    SelectCpsCore(doc, CurrentPane(doc), kBodyStart + 5, kBodyStart + 5, false, false);
    EXPECT_EQ(pane()->displayStart, start);
    SelectCpsCore(doc, CurrentPane(doc), kBodyStart + 5, kBodyStart + 5, true, false);
    EXPECT_LE(pane()->displayStart, kBodyStart);
    ASSERT_TRUE(CalculateLines(doc, pane(), nullptr));
    locator.cp = kBodyStart + 5;
    EXPECT_TRUE(IsLocationVisible(&locator, nullptr, false));
}

TEST_F(SelectionShowTest, ARowPartlyInTheRangeRedrawsOnlyTheCellLinesThatShowIt)
{
    int32_t tableOffset = 0;
    LumaretDocPtr made = TableBody()
                             .text(u"x\n")
                             .table({{u"a", u"b"}, {u"c", u"d"}}, &tableOffset)
                             .text(u"y\n")
                             .layoutDocument();
    TableProperties halves{};
    FetchTable(made.get(), kBodyStart + tableOffset, nullptr, nullptr, &halves);
    halves.columnCount = 2;
    halves.columnWidths[0] = halves.columnWidths[1] = 635000;
    SetTableProperties(made.get(), kBodyStart + tableOffset, halves);
    LumaretDoc *doc = Show(std::move(made), false);
    pane()->displayStart = kBodyStart;
    ASSERT_TRUE(CalculateLines(doc, pane(), nullptr));
    const std::vector<TableLine> lines = DisplayTable(pane());
    ASSERT_GE(lines.size(), 4u);
    const QRectF first(lines[0].line.frame[0], lines[0].line.frame[1], lines[0].line.frame[2],
                       lines[0].line.frame[3]);
    const QRectF row(lines[1].line.frame[0], lines[1].line.frame[1], lines[1].line.frame[2],
                     lines[1].line.frame[3]);
    ASSERT_EQ(lines[1].line.breakKind, kBreakTableRow);
    const int32_t cellA = kBodyStart + tableOffset + 2;  // after the table's and the row's kinks
    ASSERT_EQ(DocumentText(doc).substr(cellA, 1), u"a");
    SelectCpsCore(doc, CurrentPane(doc), kBodyStart, kBodyStart, false, false);

    // From the paragraph before into the first cell: that line, then the first cell's line alone.
    host.ForgetViewCalls();
    _MarkCps(doc, pane(), kBodyStart, cellA + 1);
    ASSERT_EQ(host.repaints.size(), 2u);
    EXPECT_EQ(host.repaints[0], first);
    const QRectF cell = host.repaints[1];
    EXPECT_TRUE(row.contains(cell)) << "inside the row";
    EXPECT_LT(cell.width(), row.width() / 2) << "one cell of two";
    EXPECT_EQ(host.viewInvalidations, 0);

    // A range that covers the row whole redraws the row.
    host.ForgetViewCalls();
    _MarkCps(doc, pane(), kBodyStart, lines[2].cp);
    ASSERT_EQ(host.repaints.size(), 2u);
    EXPECT_EQ(host.repaints[1], row);

    // Within one row: the whole view.
    host.ForgetViewCalls();
    _MarkCps(doc, pane(), cellA, cellA + 1);
    EXPECT_TRUE(host.repaints.empty());
    EXPECT_EQ(host.viewInvalidations, 1);
}
