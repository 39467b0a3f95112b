#include "DraftDocuments.h"

#include "BWArrayCP.h"
#include "document/document.h"
#include "knots/knotRecords.h"
#include "layout/draftLayout.h"
#include "layout/draftScroll.h"
#include "layout/locator.h"
#include "properties/propertyFetch.h"

using DraftScrollTest = DraftTest;

namespace {

float FirstHeight(const Pane *pane)
{
    return static_cast<float>(pane->displayLines.valueAt(0).frame[3]);
}

}  // namespace

// The picture's line is the first visible line: the chapter's hidden stories
// come before it, and a scroll that comes back to it keeps its start as 0.
TEST_F(DraftScrollTest, ATallPictureLineIsScrolledThroughInFontLines)
{
    // A square picture fitted to a 300-point column, in a view 200 points high.
    Show(u"P\nAfter the picture.\nMore text.\n", false, {{0, kKnotPicture, kKinkSingle}});
    LumaretDoc *doc = document.get();
    SetKinkData(doc, 0, AddPicture(doc, {600, 600}), 0x3FFF);
    doc->paperHeight = 792;
    host.viewRect = QRectF(0, 0, 324, 200);
    pane()->displayStart = kBodyStart;
    ASSERT_TRUE(CalculateLines(doc, pane(), nullptr));
    const float tall = FirstHeight(pane());
    ASSERT_GE(tall, 300.0f);
    const float step = _TallLinePartialScroll(doc, pane(), kBodyStart, tall);
    ASSERT_GT(step, 10.0f);
    ASSERT_LT(step, 30.0f);

    // Forward by lines: one step at a time while the next stays inside the line.
    float expected = 0;
    while (expected + step < tall) {
        ScrollVertDraft(doc, pane(), 5, kScrollLines);
        expected += step;
        ASSERT_EQ(pane()->partialScroll, expected);
        ASSERT_EQ(pane()->displayStart, kBodyStart);
        ASSERT_EQ(pane()->displayLines.valueAt(0).frame[1], -expected)
            << "the first line moved up by the partial scroll";
    }
    ScrollVertDraft(doc, pane(), 1, kScrollLines);
    EXPECT_EQ(pane()->partialScroll, 0.0f);
    EXPECT_GT(pane()->displayStart, kBodyStart) << "the next line is the first";

    // Back to the picture: it comes back at its last step, then steps back.
    ScrollVertDraft(doc, pane(), -1, kScrollLines);
    EXPECT_EQ(pane()->displayStart, 0);
    EXPECT_EQ(pane()->partialScroll, tall - step);
    ScrollVertDraft(doc, pane(), -1, kScrollLines);
    EXPECT_EQ(pane()->partialScroll, tall - 2 * step);

    // A page forward from the line's top adds the view's height.
    pane()->partialScroll = 0;
    ASSERT_TRUE(CalculateLines(doc, pane(), nullptr));
    ScrollVertDraft(doc, pane(), 1, kScrollPages);
    EXPECT_EQ(pane()->partialScroll, 200.0f);
    EXPECT_EQ(pane()->displayStart, 0);
}

TEST_F(DraftScrollTest, LinesAndPagesOfOrdinaryText)
{
    LumaretDoc *doc = Show(LicenceParagraphs(200), false);
    host.viewRect = QRectF(0, 0, 400, 200);
    ASSERT_TRUE(CalculateLines(doc, pane(), nullptr));
    const std::vector<TableLine> first = DisplayTable(pane());
    ASSERT_GE(first.size(), 4u);

    ScrollVertDraft(doc, pane(), 5, kScrollLines);
    EXPECT_EQ(pane()->displayStart, first[1].cp) << "an amount of 5 moves one line";
    EXPECT_EQ(pane()->displayLines->count(), 0u) << "the pane is trashed for the next drawing";
    ASSERT_TRUE(CalculateLines(doc, pane(), nullptr));
    ScrollVertDraft(doc, pane(), -1, kScrollLines);
    EXPECT_EQ(pane()->displayStart, 0) << "the first visible line is stored as 0";
    // However the paragraph of the body's first cp was last found (from the
    // hidden chapter before it or from the body), its line starts at the body.
    for (const int32_t primed : {0, kBodyStart, kBodyStart + 1}) {
        FetchParaProps(doc, CurrentPane(doc), primed, nullptr, nullptr);
        EXPECT_EQ(DraftLineStart(doc, pane(), kBodyStart + 5, 0), kBodyStart) << primed;
    }

    // Page forward: the last wholly visible line becomes the first.
    ASSERT_TRUE(CalculateLines(doc, pane(), nullptr));
    const std::vector<TableLine> page = DisplayTable(pane());
    const TableLine &cut = page.back();
    const bool lastCut = cut.line.frame[1] + cut.line.frame[3] > 200;
    ScrollVertDraft(doc, pane(), 1, kScrollPages);
    const int32_t pageStart = pane()->displayStart;
    EXPECT_EQ(pageStart, page[page.size() - (lastCut ? 2 : 1)].cp);

    // Page back: the old first line is the new last line.
    ASSERT_TRUE(CalculateLines(doc, pane(), nullptr));
    ScrollVertDraft(doc, pane(), -1, kScrollPages);
    ASSERT_TRUE(CalculateLines(doc, pane(), nullptr));
    const std::vector<TableLine> back = DisplayTable(pane());
    bool shown = false;
    for (const TableLine &line : back)
        shown = shown || (line.cp == pageStart && line.line.frame[1] + line.line.frame[3] <= 200);
    EXPECT_TRUE(shown);

    // To a cp: the start of its line (a line of some length: the licence has
    // empty paragraphs); past the text: the last line.
    std::size_t wide = 1;
    while (wide + 1 < first.size() && first[wide + 1].cp - first[wide].cp <= 3)
        ++wide;
    ASSERT_LT(wide + 1, first.size());
    ScrollVertDraft(doc, pane(), first[wide].cp + 3, kScrollToCp);
    EXPECT_EQ(pane()->displayStart, first[wide].cp);
    ScrollVertDraft(doc, pane(), doc->userLength + 50, kScrollToCp);
    EXPECT_EQ(pane()->displayStart, DraftLineStart(doc, pane(), doc->userLength - 1, 0));
}

TEST_F(DraftScrollTest, AFullHeightPaneHandsThePageViewTheCaretRectangle)
{
    LumaretDoc *doc = Show(LicenceParagraphs(20), true);
    DocumentTotalHeight(doc, pane());
    const std::vector<TableLine> lines = DisplayTable(pane());
    for (const int32_t unit : {kScrollLines, kScrollToCp, kScrollPages}) {
        SCOPED_TRACE(unit);
        host.ForgetViewCalls();
        ScrollVertDraft(doc, pane(), lines[5].cp + 2, unit);
        ASSERT_EQ(host.centred.size(), 1u);
        EXPECT_EQ(host.centred[0].top(), lines[5].line.frame[1]);
        EXPECT_EQ(host.centred[0].height(), lines[5].line.frame[3]);
        EXPECT_EQ(host.centred[0].width(), 2.0);
        EXPECT_GT(host.centred[0].left(), lines[5].line.frame[0]);
    }
}

// A windowed pane keeps its first visible line as 0 by what it shows itself,
// whichever pane is current: here the current pane shows the hidden stories,
// whose first visible cp is 0, not the body's start.
TEST_F(DraftScrollTest, AWindowedPaneKeepsItsFirstLineAsZeroWhenAnotherPaneIsCurrent)
{
    LumaretDoc *doc = Show(u"A short text.\n", false);
    host.viewRect = QRectF(0, 0, 400, 200);
    int otherWindow = 0;
    host.paneViewRects[&otherWindow] = QRectF(0, 0, 300, 200);
    ASSERT_TRUE(SetupPane(doc, &otherWindow));
    ASSERT_EQ(CurrentPane(doc), &doc->panes[1]);
    doc->panes[1].displayOptions.showEverything = 1;
    ASSERT_EQ(FirstVisibleCp(doc, &doc->panes[1]), 0);
    Pane *windowed = &doc->panes[0];
    ASSERT_EQ(FirstVisibleCp(doc, windowed), kBodyStart);

    EXPECT_EQ(LastPageStartDraft(doc, windowed), 0) << "the whole text fits: the farthest start is the first line";
    windowed->displayStart = 0;
    TrashDraft(doc, windowed);
    EXPECT_FALSE(_ShouldSetNewFirstCp(doc, windowed, 0, doc->userLength, true));
    EXPECT_EQ(windowed->displayStart, 0);
}
