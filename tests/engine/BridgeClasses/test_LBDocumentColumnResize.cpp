/*
 * Tests dragging a table's column border with the mouse, from the text that reports the widths to
 * the drag itself. startSelection sets up the document's mouseTrackState, each continueSelection
 * moves width between the column and its right neighbour and returns the status text, and
 * endSelection clears the state. A step that can't be carried out clears it early, and later steps
 * then do nothing. The fixture shows a table of three columns, and the recorder collects the undo
 * steps and notices that the drag causes.
 */
#include "ShownBridgeTest.h"

#include "TestDocuments.h"
#include "layout/draftLayout.h"
#include "layout/locator.h"
#include "panes/columnResize.h"
#include "panes/display.h"
#include "panes/select.h"
#include "panes/selectionTrack.h"
#include "tables/table.h"

#include <numeric>

namespace LBDocumentColumnResizeTests {

namespace {

std::pair<int32_t, int32_t> Range(const Pane *pane)
{
    return {pane->selectState.firstCp, pane->selectState.limitCp};
}

// The first cell's text in the table that ShowTable makes.
constexpr int32_t kCellA = kBodyStart + 4;

class LBDocumentColumnResizeTest : public ShownBridgeTest
{
protected:
    // A shown table of two rows and three columns between two paragraphs,
    // the caret in its first cell.
    void ShowTable()
    {
        // The selection starts after "x" and its break and is 11 characters long: five for "a, b,
        // c" with their tabs, one for the break, and five for the second row.
        Show(u"x\na\tb\tc\nd\te\tf\ny\n", QRectF(0, 0, 400, 300));
        editor().setSelection(kBodyStart + 2, 11);
        editor().convertTable();
        // This ties kCellA to the table as it was really built: two characters for the first
        // paragraph and two that open the table come before the cell's text.
        ASSERT_EQ(DocumentText(doc()).substr(kCellA, 1), u"a");
        // Finding a border by its point needs lines that have been laid out, so this comes before
        // any call to BorderOf.
        ASSERT_TRUE(CalculateLines(doc(), pane(), nullptr));
        SelectCpsCore(doc(), CurrentPane(doc()), kCellA, kCellA, false, false);
        // Making the table caused view calls of its own, which must not count as the test's.
        recorder.ForgetViewCalls();
    }
    // The point on the right border of the first row's column.
    std::optional<QPointF> BorderOf(int32_t column) const
    {
        // The scan goes from left to right at the height of the first cell in quarter steps, and
        // the first point that the locator assigns to the column's edge is returned. If no point
        // matches, the result is empty, so callers assert it before use.
        const QPointF cell = PointAt(kCellA);
        for (double x = 0; x < 400; x += 0.25) {
            PointLocator locator;
            LocateMousePoint(doc(), pane(), x, cell.y(), &locator);
            if (locator.columnEdge == column)
                return QPointF(x, cell.y());
        }
        return std::nullopt;
    }
    TableProperties Properties() const
    {
        // The properties are fetched afresh on each call, so a result kept from before a drag can
        // be compared with a later one.
        TableProperties properties{};
        FetchTable(doc(), kCellA, nullptr, nullptr, &properties);
        return properties;
    }
};

} // namespace

TEST(ColumnResizeStatusTest, ShowsTheOldAndNewShareInTheTablesUnit)
{
    // In these cases 12700 makes one percent or one point: 635000 / 12700 is 50, and 762000 /
    // 12700 is 60. The third case shows the rounding, as 423333 / 12700 is 33.333 and appears as
    // 33.33%.
    const struct
    {
        int32_t oldShare;
        int32_t newShare;
        bool autofit;
        QString text;
    } cases[] = {
        {635000, 762000, true, QStringLiteral("50% \u27A4 60%")},
        {635000, 635000, true, QStringLiteral("50%")},  // unchanged: the share alone
        {423333, 431800, true, QStringLiteral("33.33% \u27A4 34%")},
        // Without autofit in the user's unit (points without an application).
        {635000, 762000, false, QStringLiteral("50 pt \u27A4 60 pt")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ColumnResizeStatus(c.oldShare, c.newShare, c.autofit), c.text) << c.oldShare << " " << c.newShare;
}

TEST_F(LBDocumentColumnResizeTest, DraggingABorderMovesShareToTheNextColumnInOneUndoGroup)
{
    ShowTable();
    const std::optional<QPointF> border = BorderOf(0);
    ASSERT_TRUE(border);
    const TableProperties before = Properties();
    // The status texts below are compared in percent, which holds only for a table that fits
    // itself.
    ASSERT_TRUE(before.autoFit);
    // Any known number would do here; the drag has to raise it by one, to 42.
    recorder.currentUndoID = 41;
    recorder.steps.clear();

    document->startSelection(*border, pane(), kSelectColumnResize, Qt::NoModifier);
    ASSERT_NE(doc()->mouseTrackState, nullptr);
    EXPECT_EQ(recorder.currentUndoID, 42u) << "the drag opens the next undo group";
    EXPECT_EQ(Range(pane()), std::make_pair(kCellA, kCellA)) << "a caret in the table stays";

    int32_t lastShare = before.columnWidths[0];
    // Each offset is taken from the border's first place, not from the step before. Going from 45
    // to -20 therefore has to leave the column narrower than it was at the start.
    for (const double dx : {30.0, 45.0, -20.0}) {
        const QString status = document->continueSelection(pane(), *border + QPointF(dx, 0));
        const TableProperties now = Properties();
        EXPECT_EQ(dx > 0, now.columnWidths[0] > before.columnWidths[0]) << dx;
        EXPECT_EQ(now.columnWidths[0] + now.columnWidths[1], before.columnWidths[0] + before.columnWidths[1])
            << "the next column gives what this one takes";
        EXPECT_EQ(now.columnWidths[2], before.columnWidths[2]);
        // The old share in the status stays that of the drag's start, however many steps have gone
        // by.
        EXPECT_EQ(status, ColumnResizeStatus(before.columnWidths[0], now.columnWidths[0], true));
        EXPECT_TRUE(status.contains(QChar(0x27A4))) << status.toStdString();
        // A step that changed nothing would give no notice, so each one must give a new width for
        // the counts of three below to hold.
        EXPECT_NE(now.columnWidths[0], lastShare);
        lastShare = now.columnWidths[0];
    }
    EXPECT_EQ(recorder.notebookNotices, std::vector<QString>(3, QStringLiteral("lmb.tableChange")));
    EXPECT_EQ(recorder.propertyReleases, 3);
    ASSERT_EQ(recorder.steps.size(), 3u);
    for (const RecordingHost::Step &step : recorder.steps)
        EXPECT_EQ(step.undoID, 42u) << "every step joins the drag's group";

    // Moving along the border changes nothing and keeps the drag.
    const QString same = document->continueSelection(pane(), *border + QPointF(-20.0, 12.0));
    EXPECT_EQ(Properties().columnWidths[0], lastShare);
    EXPECT_NE(doc()->mouseTrackState, nullptr);
    EXPECT_EQ(same, ColumnResizeStatus(before.columnWidths[0], lastShare, true));
    EXPECT_EQ(recorder.notebookNotices.size(), 3u);

    document->endSelection(pane());
    EXPECT_EQ(doc()->mouseTrackState, nullptr);
    EXPECT_EQ(Range(pane()), std::make_pair(kCellA, kCellA));
}

TEST_F(LBDocumentColumnResizeTest, ADragTheNeighbourCannotGiveEndsTheResize)
{
    ShowTable();
    const std::optional<QPointF> border = BorderOf(0);
    ASSERT_TRUE(border);
    const TableProperties before = Properties();
    document->startSelection(*border, pane(), kSelectColumnResize, Qt::NoModifier);
    ASSERT_NE(doc()->mouseTrackState, nullptr);
    // The view is 400 wide, so a move of 1000 asks for more than the next column has. The step is
    // refused whole and not cut down to what would fit.
    EXPECT_TRUE(document->continueSelection(pane(), *border + QPointF(1000.0, 0)).isEmpty());
    EXPECT_EQ(doc()->mouseTrackState, nullptr) << "the refused step ends the drag";
    EXPECT_EQ(Properties().columnWidths[0], before.columnWidths[0]);
    // A move of 10 is small enough to succeed in a live drag, so the unchanged width shows that
    // the drag is really over.
    EXPECT_TRUE(document->continueSelection(pane(), *border + QPointF(10.0, 0)).isEmpty());
    EXPECT_EQ(Properties().columnWidths[0], before.columnWidths[0]) << "later steps do nothing";
    // Releasing the mouse still calls this after the drag has ended itself, so it has to cope with
    // a null mouseTrackState.
    document->endSelection(pane());
    EXPECT_TRUE(recorder.notebookNotices.empty());
}

TEST_F(LBDocumentColumnResizeTest, TheLastBorderIsNotDraggedAndACaretOutsideMovesToTheClick)
{
    ShowTable();
    // ShowTable leaves the caret in the first cell, so it is moved to the paragraph before the
    // table for this test.
    SelectCpsCore(doc(), CurrentPane(doc()), kBodyStart, kBodyStart, false, false);
    // Before the table: the click's cp takes the caret.
    const std::optional<QPointF> border = BorderOf(1);
    ASSERT_TRUE(border);
    document->startSelection(*border, pane(), kSelectColumnResize, Qt::NoModifier);
    ASSERT_NE(doc()->mouseTrackState, nullptr);
    EXPECT_NE(pane()->selectState.firstCp, kBodyStart);
    document->endSelection(pane());

    // A state whose border is the last column's ends at once.
    PointLocator locator;
    LocateMousePoint(doc(), pane(), border->x(), border->y(), &locator);
    MouseTrackState state{};
    state.origin = locator;
    // Edges count from 0, so 2 is the right border of the third and last column, which has no
    // neighbour to trade width with.
    state.origin.columnEdge = 2;
    EXPECT_FALSE(StartColumnResize(doc(), &state));
    // The same locator is accepted once its edge is 1, so the refusal above came from the column
    // alone.
    state.origin.columnEdge = 1;
    EXPECT_TRUE(StartColumnResize(doc(), &state));
    // Starting a resize records the width of the dragged column and of the one after it, here
    // columns 1 and 2, as the values before any move.
    EXPECT_EQ(state.columnWidth, Properties().columnWidths[1]);
    EXPECT_EQ(state.nextColumnWidth, Properties().columnWidths[2]);
    EXPECT_TRUE(state.autofitTable);
}

} // namespace LBDocumentColumnResizeTests
