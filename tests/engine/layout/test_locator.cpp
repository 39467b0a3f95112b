/*
 * Checks the mapping between points in a pane and cps in the text, in both directions. Each test
 * shows the same short text, has the document's height worked out and then reads the display
 * table, whose line frames and first cps supply the expected values. A PointLocator carries the
 * query and its result: the document and pane go in, and the cp and zone found, or the cp to
 * measure, are kept in it.
 */
#include "DraftDocuments.h"

#include "BWArrayCP.h"
#include "layout/draftLayout.h"
#include "layout/locator.h"

using LocatorTest = DraftTest;

namespace {

// The first paragraph takes 63 cps with its mark, so "End" starts at kBodyStart + 63. Its length
// makes it wrap in a view 150 wide.
const std::u16string kWrapped = u"The quick brown fox jumps over the lazy dog and runs far away.\nEnd\n";

}  // namespace

TEST_F(LocatorTest, PointsGiveCpsAndZones)
{
    LumaretDoc *doc = Show(kWrapped, true);
    host.viewRect = QRectF(0, 0, 150, 400);
    DocumentTotalHeight(doc, pane());
    const std::vector<TableLine> lines = DisplayTable(pane());
    ASSERT_GE(lines.size(), 3u);
    const std::size_t lastOfFirst = lines.size() - 2;  // the paragraph's last line; "End" follows
    // A frame holds left, top, width and height, in that order.
    auto bottomOf = [](const TableLine &line) { return line.line.frame[1] + line.line.frame[3]; };
    auto middleOf = [](const TableLine &line) { return line.line.frame[1] + line.line.frame[3] / 2; };

    struct Case
    {
        const char *name;
        double x, y;
        uint32_t options;
        int32_t cp;
        int32_t zone;
        bool answer;
    };
    // Only points that fall in kZoneText are answered with true. With kLocateNearest a miss still
    // yields a usable cp, while without it the cp comes back as kNoCp, though the zone is told
    // either way.
    const Case cases[] = {
        {"right of a wrapped line: its last cp", lines[0].line.frame[0] + lines[0].line.frame[2] - 1,
         middleOf(lines[0]), kLocateNearest, lines[1].cp - 1, kZoneText, true},
        {"right of a paragraph's last line: its mark", lines[lastOfFirst].line.frame[0]
         + lines[lastOfFirst].line.frame[2] - 1, middleOf(lines[lastOfFirst]), kLocateNearest,
         lines.back().cp - 1, kZoneText, true},
        {"below the last line: the end of the text", 20, bottomOf(lines.back()) + 5, kLocateNearest,
         doc->userLength - 1, kZoneBelow, false},
        {"beside a line without the option", 1, middleOf(lines[0]), 0, kNoCp, kZoneLeft, false},
        {"outside the view without the option", 500, 10, 0, kNoCp, kZoneOutside, false},
        {"left of a line with the option", 1, middleOf(lines[1]), kLocateNearest, lines[1].cp,
         kZoneLeft, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new locator for each case, so that a cp or zone found by the case before can't pass
        // for this one's.
        PointLocator locator;
        locator.doc = doc;
        locator.pane = pane();
        EXPECT_EQ(LocatePointInDoc(c.x, c.y, &locator, c.options), c.answer);
        EXPECT_EQ(locator.cp, c.cp);
        EXPECT_EQ(locator.zone, c.zone);
    }
}

TEST_F(LocatorTest, CharacterHitKeepsTheCharacterUnderTheRightHalf)
{
    LumaretDoc *doc = Show(kWrapped, true);
    DocumentTotalHeight(doc, pane());
    const std::vector<TableLine> lines = DisplayTable(pane());
    // The "q" of "quick", after the four cps of "The ".
    const int32_t q = kBodyStart + 4;
    PointLocator at;
    at.doc = doc;
    at.pane = pane();
    at.cp = q;
    QRectF character;
    ASSERT_TRUE(GetRectContainingCp(&at, false, &character));
    ASSERT_GT(character.width(), 2.0);
    // Three quarters across lies in the right half, where a caret would go after the character: q
    // + 1 without characterHit, q with it.
    const double x = character.x() + character.width() * 0.75;
    const double y = lines[0].line.frame[1] + 2;
    for (const bool hit : {false, true}) {
        SCOPED_TRACE(hit);
        PointLocator locator;
        locator.doc = doc;
        locator.pane = pane();
        locator.characterHit = hit;
        EXPECT_TRUE(LocatePointInDoc(x, y, &locator, 0));
        EXPECT_EQ(locator.cp, hit ? q : q + 1);
    }
}

TEST_F(LocatorTest, CaretRectangles)
{
    LumaretDoc *doc = Show(kWrapped, true);
    DocumentTotalHeight(doc, pane());
    const std::vector<TableLine> lines = DisplayTable(pane());
    PointLocator locator;
    locator.doc = doc;
    locator.pane = pane();
    // One cp into the line, so the caret stands after the "T" and right of the line's left edge.
    locator.cp = kBodyStart + 1;
    QRectF rect;
    ASSERT_TRUE(GetRectContainingCp(&locator, true, &rect));
    EXPECT_EQ(rect.top(), lines[0].line.frame[1]);
    EXPECT_EQ(rect.height(), lines[0].line.frame[3]);
    EXPECT_GT(rect.left(), lines[0].line.frame[0]);

    // Lines that start on the view's right edge: the caret is pulled 1 pt in.
    doc->docProps.ignoreMargins = 0;
    doc->paperWidth = 612;
    pane()->lineLeftEdge = static_cast<float>(host.viewRect.width());
    DocumentTotalHeight(doc, pane());
    PointLocator edge;
    edge.doc = doc;
    edge.pane = pane();
    edge.cp = kBodyStart;
    ASSERT_TRUE(GetRectContainingCp(&edge, true, &rect));
    EXPECT_EQ(rect.x(), host.viewRect.right() - 1.0);
}

TEST_F(LocatorTest, RangesAreCutAtTheLineEnd)
{
    LumaretDoc *doc = Show(kWrapped, true);
    host.viewRect = QRectF(0, 0, 150, 400);
    DocumentTotalHeight(doc, pane());
    const std::vector<TableLine> lines = DisplayTable(pane());
    PointLocator locator;
    locator.doc = doc;
    locator.pane = pane();
    locator.cp = kBodyStart;
    locator.lineIndex = 0;
    // Goes in as the end wanted, two lines on, and comes back as the end the rectangle really
    // covers, the start of the second line.
    int32_t limit = lines[2].cp;
    const QRectF rect = RectOfCpRange(&locator, &limit);
    EXPECT_EQ(limit, lines[1].cp);
    EXPECT_GT(rect.width(), 50.0);
    EXPECT_LE(rect.right(), lines[0].line.frame[0] + lines[0].line.frame[2] + 0.01);
}
