#include "DraftDocuments.h"

#include "BWArrayCP.h"
#include "host/engineState.h"
#include "host/lumaretConfig.h"
#include "layout/draftLayout.h"
#include "layout/locator.h"
#include "panes/display.h"
#include "panes/select.h"
#include "panes/selectionShow.h"

using SelectionShowTest = DraftTest;

TEST_F(SelectionShowTest, TheCaretBlinkRedrawsItsWidenedRectangle)
{
    LumaretDoc *doc = Show(u"Some text.\n", false);
    pane()->displayStart = kBodyStart;
    ASSERT_TRUE(CalculateLines(doc, nullptr, nullptr));
    doc->active = 1;
    for (const auto &[thick, width] : {std::pair{0, 5.0}, std::pair{1, 15.0}}) {
        g_lumaretConfig.thickInsertionPoint = static_cast<uint8_t>(thick);
        SelectCpsCore(doc, kBodyStart + 2, kBodyStart + 2, false, false);
        pane()->selectState.on = 0;
        host.ForgetViewCalls();
        ToggleSel(doc);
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
    ASSERT_TRUE(CalculateLines(doc, nullptr, nullptr));
    const std::vector<TableLine> lines = DisplayTable(pane());
    SelectCpsCore(doc, kBodyStart, kBodyStart, false, false);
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
    ASSERT_TRUE(CalculateLines(doc, nullptr, nullptr));
    const int32_t far = kBodyStart + static_cast<int32_t>(LicenceParagraphs(150).size()) + 3;
    PointLocator locator;
    locator.doc = doc;
    locator.cp = far;
    EXPECT_FALSE(IsLocationVisible(&locator, nullptr, false));
    EXPECT_TRUE(IsLocationVisible(&locator, nullptr, true));
    ASSERT_TRUE(CalculateLines(doc, nullptr, nullptr));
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
    SelectCpsCore(doc, kBodyStart + 5, kBodyStart + 5, false, false);
    EXPECT_EQ(pane()->displayStart, start);
    SelectCpsCore(doc, kBodyStart + 5, kBodyStart + 5, true, false);
    EXPECT_LE(pane()->displayStart, kBodyStart);
    ASSERT_TRUE(CalculateLines(doc, nullptr, nullptr));
    locator.cp = kBodyStart + 5;
    EXPECT_TRUE(IsLocationVisible(&locator, nullptr, false));
}
