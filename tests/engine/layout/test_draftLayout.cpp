/*
 * Tests the table of display lines that the draft layout keeps for a pane, along with the widths
 * and line starts it works out. Most tests show a document and lay it out, whole with
 * DocumentTotalHeight or just the part in view with CalculateLines, then edit it and compare
 * snapshots of the table. An edit brings the table up to date by itself, so a full layout, or a
 * second document taking another path, serves as the reference. The host records what the pane
 * asks of the view, and ForgetViewCalls has to come before the edit whose requests are counted.
 */
#include "DraftDocuments.h"
#include "LogCapture.h"

#include "BWArrayCP.h"
#include "edit/deferDisplay.h"
#include "edit/replaceRangeCore.h"
#include "host/engineState.h"
#include "layout/draftLayout.h"
#include "panes/display.h"
#include "properties/propertyFetch.h"

#include <array>
#include <random>

using DraftLayoutTest = DraftTest;

namespace {

constexpr float kViewWidth = 400.0f;

// A frame holds left, top, width and height in that order, so index 3 is the height. Adding in
// double keeps rounding small over thousands of lines.
double SumOfHeights(const std::vector<TableLine> &table)
{
    double sum = 0;
    for (const TableLine &line : table)
        sum += line.line.frame[3];
    return sum;
}

}  // namespace

TEST_F(DraftLayoutTest, DraftWidthComesFromThePaperOrTheView)
{
    struct Case
    {
        const char *name;
        bool ignoreMargins;
        uint32_t paperWidth;
        int32_t leftMargin, rightMargin;
        double viewWidth;
        float lineLeftEdge, zoom;
        int32_t width;
    };
    // Widths are in units of 12700 to the point. Letter paper gives 612 * 12700 - 2 * 914400 =
    // 5943600, and the view's width plays no part. With margins ignored the paper plays no part
    // instead: 400 - 2 * 12 = 376 points, or 400 - 2 * 12 / 2 = 388 at zoom 2.
    const Case cases[] = {
        {"letter, 1-inch margins", false, 612, 914400, 914400, 400, 12, 1, 5943600},
        {"letter, any view size", false, 612, 914400, 914400, 1000, 12, 1, 5943600},
        {"uneven margins", false, 595, 0, 635000, 400, 12, 1, 595 * 12700 - 635000},
        {"view less both insets", true, 612, 914400, 914400, 400, 12, 1, 376 * 12700},
        {"insets shrink with zoom", true, 612, 0, 0, 400, 12, 2, 388 * 12700},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own document and pane, since the lines below overwrite the properties
        // of both.
        LumaretDoc *doc = Show(u"Text\n", true);
        doc->docProps.ignoreMargins = c.ignoreMargins;
        doc->paperWidth = c.paperWidth;
        doc->docProps.margins.left = c.leftMargin;
        doc->docProps.margins.right = c.rightMargin;
        host.viewRect = QRectF(0, 0, c.viewWidth, 300);
        pane()->lineLeftEdge = c.lineLeftEdge;
        pane()->zoomValue = c.zoom;
        EXPECT_EQ(DraftWidth(doc, pane()), c.width);
    }
}

// Typing one letter may change only the line it lands in: the others keep their frames, and the
// view is asked for a single repaint.
TEST_F(DraftLayoutTest, FullHeightPaneOfALongLicenceTextRepaintsOnlyTheTypedLine)
{
    LumaretDoc *doc = Show(LicenceParagraphs(5000), true);
    const float total = DocumentTotalHeight(doc, pane());
    const std::vector<TableLine> before = DisplayTable(pane());
    ASSERT_GE(before.size(), 5000u);
    EXPECT_FLOAT_EQ(total, SumOfHeights(before));
    EXPECT_EQ(before.front().cp, 0);
    EXPECT_EQ(DisplayTableEnd(pane()), doc->userLength);
    for (std::size_t i = 1; i < before.size(); ++i) {
        // Each top is the previous top plus height, rounded to single precision. The comparison is
        // exact, so the cast must stay.
        ASSERT_EQ(before[i].line.frame[1], static_cast<float>(before[i - 1].line.frame[1]
                                                              + before[i - 1].line.frame[3]));
    }

    // A letter inside a word of a middle line: its breaks stay.
    const std::size_t target = before.size() / 2;
    std::size_t chosen = target;
    for (; chosen < before.size(); ++chosen) {
        if (before[chosen + 1].cp - before[chosen].cp > 20)
            break;
    }
    // Two cps into a line longer than 20 cps, so the letter lands inside the line and not at its
    // edge.
    const int32_t cp = before[chosen].cp + 2;
    host.ForgetViewCalls();
    ASSERT_TRUE(DraftReplace(doc, cp, cp, u"x"));

    const std::vector<TableLine> after = DisplayTable(pane());
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (i == chosen)
            continue;
        // Lines above the edit must be wholly unchanged; those below differ only in their cp,
        // which moves on by the one letter typed.
        TableLine expected = before[i];
        if (i > chosen)
            ++expected.cp;
        ASSERT_EQ(after[i], expected) << "line " << i;
    }
    EXPECT_EQ(after[chosen].cp, before[chosen].cp);
    EXPECT_EQ(after[chosen].line.frame[1], before[chosen].line.frame[1]);
    ASSERT_EQ(host.repaints.size(), 1u);
    // The repaint spans the full width of the view, not just the line's own frame, and is one line
    // high.
    EXPECT_EQ(host.repaints[0], QRectF(0, before[chosen].line.frame[1], kViewWidth,
                                       before[chosen].line.frame[3]));
    EXPECT_EQ(host.heightChanges, 0);
    EXPECT_EQ(host.scrollNotes, 0);
}

// After every edit of a random sequence the table repaired in place equals the
// table of a layout of the whole document.
// Tiny text chunks split and merge pieces at every edit; tiny blocks of the
// line table put block edges among the lines every edit moves.
TEST_F(DraftLayoutTest, IncrementalLayoutEqualsAFullLayoutAfterRandomEdits)
{
    const DraftSizes sizes[] = {{0, kDefaultLineTableBlockSlots}, {3, kDefaultLineTableBlockSlots}, {0, 2}, {3, 5}};
    for (const auto [chunk, lineBlock] : sizes) {
        SCOPED_TRACE(::testing::Message() << "chunk " << chunk << " line block " << lineBlock);
        // Opened before Show, so that the document and its line table are built with these sizes.
        const ScopedDraftSizes scoped({chunk, lineBlock});
        LumaretDoc *doc = Show(LicenceParagraphs(40), true);
        DocumentTotalHeight(doc, pane());
        // A fixed seed for each pair of sizes, so the edit number in a failure message leads back
        // to the same sequence.
        std::mt19937 random(chunk + lineBlock + 7);
        for (int edit = 0; edit < 1200; ++edit) {
            ASSERT_TRUE(RandomDraftEdit(doc, random)) << "edit " << edit;
            // The table and its end are copied before DocumentTotalHeight lays the same pane out
            // again, which would replace what the edit left. That full layout also gives the next
            // edit a correct table to start from, so an error is reported at the edit that caused
            // it.
            const std::vector<TableLine> incremental = DisplayTable(pane());
            const int32_t end = DisplayTableEnd(pane());
            DocumentTotalHeight(doc, pane());
            ASSERT_EQ(incremental, DisplayTable(pane())) << "edit " << edit;
            ASSERT_EQ(end, DisplayTableEnd(pane())) << "edit " << edit;
        }
    }
}

// A full-height pane moves the runs of valid lines below an edit together,
// and steps over the runs of lines in place above it; it must give what
// visiting each line on its own gives: the same table after every edit and
// the same requests to the view. The first document's table marks every
// line, so its re-layout visits them one by one. Compound edits
// leave flagged lines at two places, with a run between; small blocks put
// block edges inside the runs; a view top just below 2^24 points takes tops
// out of the range single precision holds exactly, and a top of half a point
// makes every top fractional.
TEST_F(DraftLayoutTest, LinesMovedTogetherMatchLinesMovedOneByOne)
{
    struct Case
    {
        const char *name;
        uint32_t lineBlock;
        double viewTop;
    };
    // With a view top 700 points short of 2^24, lines further down than that have tops beyond it,
    // where neighbouring single-precision values are 2 apart.
    const Case cases[] = {
        {"default blocks", kDefaultLineTableBlockSlots, 0},
        {"blocks of three", 3, 0},
        {"tops past 2^24", 3, 16777216.0 - 700},
        {"half-point top", 4, 0.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Has to be in force before either document is shown, so that both line tables use this
        // block size.
        const LineTableBlockSlots blocks(c.lineBlock);
        host.viewRect = QRectF(0, c.viewTop, kViewWidth, 300);
        LumaretDoc *byLine = Show(LicenceParagraphs(60), true);
        // Here pane() still means the first document's pane, so the mark test must be set before
        // the second Show.
        pane()->displayLines->setMarkTest([](const void *) { return true; });
        // Takes ownership of the first document, since the next Show puts its own into the same
        // member; byLine stays valid as long as this pointer lives.
        const LumaretDocPtr oneByOne = std::move(document);
        LumaretDoc *doc = Show(LicenceParagraphs(60), true);
        LumaretDoc *both[] = {byLine, doc};
        for (LumaretDoc *shown : both)
            DocumentTotalHeight(shown, CurrentPane(shown));

        std::mt19937 random(c.lineBlock + 11);
        for (int edit = 0; edit < 300; ++edit) {
            // The random choices are made once, outside the loop over the two documents, so both
            // receive the same edit.
            const int32_t length = doc->userLength - kBodyStart;
            // The lower bound of 1 avoids a remainder by zero once the body is empty.
            const auto cpAt = [&] { return kBodyStart + static_cast<int32_t>(random() % std::max(length, 1)); };
            const int32_t at = cpAt(), other = cpAt();
            // Limited by the later of the two places, so that a span from either stays within the
            // text. With a length of 100 and places 40 and 95, it is at most 5.
            const int32_t span = std::min<int32_t>(1 + random() % 30, doc->userLength - std::max(at, other));
            // One of eight sizes from 24 to 80, in steps of 8.
            const int16_t quarto = static_cast<int16_t>(24 + 8 * (random() % 8));
            const uint32_t kind = random() % 5;
            struct Calls
            {
                std::vector<std::array<double, 4>> repaints;  // exactly, not as QRectF compares
                int heightChanges, scrollNotes, viewInvalidations;
                bool operator==(const Calls &) const = default;
            };
            Calls calls[2];
            for (int i = 0; i < 2; ++i) {
                LumaretDoc *shown = both[i];
                // Both documents report to the one host, so its record is cleared before each edit
                // and copied right after it.
                host.ForgetViewCalls();
                switch (kind) {
                case 0:
                    ASSERT_TRUE(DraftReplace(shown, at, at, u"lorem\nipsum "));
                    break;
                case 1:
                    // Once the body is longer than 1000 cps this only deletes, which stops the
                    // text from growing without end over 300 edits.
                    ASSERT_TRUE(DraftReplace(shown, at, at + span, length > 1000 ? u"" : u"dolor sit"));
                    break;
                case 2:
                    DraftSetSize(shown, at, at + span, quarto);
                    break;
                case 3:  // two places, one re-layout
                    // Both replacements happen while display is deferred, so the layout meets them
                    // together. The later place is edited first, because a break put in at the
                    // earlier one would shift it. When the places coincide, the second call
                    // deletes the break just inserted.
                    DeferDisplay();
                    ASSERT_TRUE(DraftReplace(shown, std::max(at, other), std::max(at, other), u"\n"));
                    ASSERT_TRUE(DraftReplace(shown, std::min(at, other), std::min(at, other) + 1, u""));
                    UndeferDisplay(1);
                    break;
                default:
                    DraftChangeSize(shown, at, at + span, quarto);
                    DraftChangeSize(shown, other, other + span, static_cast<int16_t>(quarto + 8));
                    // One call for both size changes, so that a single re-layout finds flagged
                    // lines at two places.
                    InvalAfterEdit(shown);
                    break;
                }
                calls[i] = {{}, host.heightChanges, host.scrollNotes, host.viewInvalidations};
                for (const QRectF &rect : host.repaints)
                    calls[i].repaints.push_back({rect.x(), rect.y(), rect.width(), rect.height()});
            }
            ASSERT_EQ(DisplayTable(CurrentPane(byLine)), DisplayTable(CurrentPane(doc))) << "edit " << edit;
            ASSERT_EQ(DisplayTableEnd(CurrentPane(byLine)), DisplayTableEnd(CurrentPane(doc)));
            // Compared on its own before the whole record, so that a failure can print the
            // rectangles themselves.
            ASSERT_EQ(calls[0].repaints, calls[1].repaints) << "edit " << edit;
            ASSERT_EQ(calls[0], calls[1]) << "edit " << edit;
        }
    }
}

TEST_F(DraftLayoutTest, ALineThatChangesHeightMovesTheLinesBelowAndTellsTheView)
{
    LumaretDoc *doc = Show(u"First paragraph.\nSecond one.\nThird one.\n", true);
    DocumentTotalHeight(doc, pane());
    const std::vector<TableLine> before = DisplayTable(pane());
    ASSERT_EQ(before.size(), 3u);  // the hidden header shares the first paragraph's line
    host.ForgetViewCalls();
    // Only the first five cps of the body grow, yet the whole first line becomes taller.
    DraftSetSize(doc, kBodyStart, kBodyStart + 5, 96);

    const std::vector<TableLine> after = DisplayTable(pane());
    ASSERT_EQ(after.size(), before.size());
    const double grown = after[0].line.frame[3] - before[0].line.frame[3];
    EXPECT_GT(grown, 0);
    for (std::size_t i = 1; i < after.size(); ++i) {
        EXPECT_EQ(after[i].cp, before[i].cp);
        // Every line below moves by exactly the first line's growth and keeps its cp, as no text
        // was added.
        EXPECT_EQ(after[i].line.frame[1], before[i].line.frame[1] + grown);
    }
    EXPECT_EQ(host.heightChanges, 1);
    EXPECT_EQ(host.scrollNotes, 1);
    ASSERT_EQ(host.repaints.size(), 1u);
    EXPECT_EQ(host.repaints[0].top(), before[0].line.frame[1]);
    // The repaint runs from the changed line's top to the new bottom of the last line, because
    // everything below it has moved.
    EXPECT_EQ(host.repaints[0].bottom(), after.back().line.frame[1] + after.back().line.frame[3]);
}

TEST_F(DraftLayoutTest, AWindowedPaneHoldsOnlyTheLinesInView)
{
    LumaretDoc *doc = Show(LicenceParagraphs(200), false);
    host.viewRect = QRectF(0, 0, kViewWidth, 100);
    uint64_t count = 0;
    // The count returned must agree with the table. The last line starts above the view's bottom
    // edge at 100 and ends at or below it, so the view is covered with no line to spare.
    ASSERT_TRUE(CalculateLines(doc, pane(), &count));
    const std::vector<TableLine> lines = DisplayTable(pane());
    ASSERT_EQ(lines.size(), count);
    ASSERT_GT(count, 2u);
    const TableLine &last = lines.back();
    EXPECT_LT(last.line.frame[1], 100.0);
    EXPECT_GE(last.line.frame[1] + last.line.frame[3], 100.0);

    // Typing a paragraph break at the top pushes lines out at the bottom.
    ASSERT_TRUE(DraftReplace(doc, kBodyStart, kBodyStart, u"\n"));
    const std::vector<TableLine> after = DisplayTable(pane());
    ASSERT_FALSE(after.empty());
    EXPECT_LT(after.back().line.frame[1], 100.0);
    EXPECT_GE(after.back().line.frame[1] + after.back().line.frame[3], 100.0);
    // No line may still be flagged after the edit, or it would be waiting for another layout.
    for (const TableLine &line : after)
        EXPECT_EQ(line.line.invalid, 0);
}

TEST_F(DraftLayoutTest, DeletingTheEndWhileTheFirstLineLiesPastItRealignsTheStart)
{
    LumaretDoc *doc = Show(LicenceParagraphs(30), false);
    ASSERT_TRUE(CalculateLines(doc, pane(), nullptr));
    const std::vector<TableLine> lines = DisplayTable(pane());
    // Starts the pane at the sixth line, so that deleting the body leaves its start beyond the end
    // of the text.
    pane()->displayStart = lines[5].cp;
    ASSERT_TRUE(CalculateLines(doc, pane(), nullptr));
    ASSERT_TRUE(DraftReplace(doc, kBodyStart, doc->userLength, u""));
    EXPECT_EQ(pane()->displayStart, DraftLineStart(doc, pane(), 0, 0));
    // The start may be kept as 0 or as the body's first cp, so only the upper limit is checked.
    EXPECT_LE(pane()->displayStart, kBodyStart);
}

TEST_F(DraftLayoutTest, TrashingEmptiesTheTableAndATrashedFullHeightPaneWaits)
{
    LumaretDoc *doc = Show(u"One.\nTwo.\n", true);
    DocumentTotalHeight(doc, pane());
    host.ForgetViewCalls();
    // Put past the end on purpose, to show that trashing brings the start back to 0.
    pane()->displayStart = doc->userLength + 5;
    TrashDraft(doc, pane());
    EXPECT_EQ(pane()->displayLines->count(), 0u);
    // An emptied table reports the end of the text as its end, not 0.
    EXPECT_EQ(DisplayTableEnd(pane()), doc->userLength);
    EXPECT_EQ(pane()->displayStart, 0);
    EXPECT_EQ(pane()->trashed, 1);
    EXPECT_EQ(host.viewInvalidations, 1);
    EXPECT_EQ(host.scrollNotes, 1);

    // An edit's update must leave a trashed full-height pane alone, so the table stays empty.
    InvalAfterEditDraft(doc, pane());
    EXPECT_EQ(pane()->displayLines->count(), 0u) << "a trashed pane is left for the drawing pass";

    // Laying the whole text out ends the wait: the next edit updates the table.
    DocumentTotalHeight(doc, pane());
    EXPECT_EQ(pane()->trashed, 0);
    host.ForgetViewCalls();
    // Inserted before the last paragraph mark, which then ends the new third line.
    ASSERT_TRUE(DraftReplace(doc, doc->userLength - 1, doc->userLength - 1, u"\nThree."));
    EXPECT_EQ(DisplayTable(pane()).size(), 3u);
    EXPECT_EQ(host.heightChanges, 1);
}

TEST_F(DraftLayoutTest, AColumnNarrowerThanThreePointsStillGivesThreePointLines)
{
    LumaretDoc *doc = Show(u"Wide\n", true);
    host.viewRect = QRectF(0, 0, 25, 300);  // 1 pt left between the insets
    DocumentTotalHeight(doc, pane());
    for (const TableLine &line : DisplayTable(pane()))
        EXPECT_GE(line.line.frame[2], 3.0);
}

TEST_F(DraftLayoutTest, LineStartsOfAWrappedParagraph)
{
    LumaretDoc *doc = Show(u"The quick brown fox jumps over the lazy dog and runs far away from here.\n", true);
    host.viewRect = QRectF(0, 0, 150, 300);
    // The reference layout uses 150 less an inset of 12 on each side, the same width the pane
    // gets, so both break the paragraph at the same cps.
    const std::vector<LaidOutLine> lines = LayOutBody(doc, 150 - 24, 0);
    ASSERT_GT(lines.size(), 2u);
    const int32_t inSecond = lines[1].firstCp + 3;
    // The last argument counts lines onward from the one holding the cp: 0 gives that line's own
    // start and 1 the start of the next.
    EXPECT_EQ(DraftLineStart(doc, pane(), inSecond, 0), lines[1].firstCp);
    EXPECT_EQ(DraftLineStart(doc, pane(), inSecond, 1), lines[2].firstCp);
    // Asking for more lines than remain stops at the last cp of the text instead of running past
    // it.
    EXPECT_EQ(DraftLineStart(doc, pane(), lines.back().firstCp, 2), lines.back().limitCp - 1)
        << "the paragraph mark is not the line's";
    EXPECT_EQ(DraftLineStart(doc, pane(), 0, 0), kBodyStart) << "the hidden header is skipped";
}

TEST_F(DraftLayoutTest, NaturalFillWidth)
{
    const std::u16string longLine(400, u'm');
    std::u16string shortLines;
    // Makes 1100 paragraphs of two cps each, 2200 in all, enough to push whatever follows beyond
    // the first 2,048 cps.
    for (int i = 0; i < 1100; ++i)
        shortLines += u"c\n";
    struct Case
    {
        const char *name;
        std::u16string body;
        bool fills;  // answers the width itself
    };
    // The long line comes third in both of the last two cases. Behind 4 cps it is still looked at
    // and fills the width; behind 2204 it is not reached, so the short paragraphs decide.
    const Case cases[] = {
        {"a short paragraph", u"Hi\n", false},
        {"a line filling 90 %", longLine + u"\n", true},
        {"a third paragraph within 2,048 cps is looked at", u"a\nb\n" + longLine + u"\n", true},
        {"nothing past two paragraphs and 2,048 cps", u"a\nb\n" + shortLines + longLine + u"\n", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LumaretDoc *doc = Show(c.body, true);
        const float width = NaturalFillWidth(doc, pane(), 200.0f);
        if (c.fills) {
            // A text that fills gets back exactly the width passed in; otherwise the answer is its
            // natural width, below 90 % of 200, which is 180.
            EXPECT_EQ(width, 200.0f);
        } else {
            EXPECT_GT(width, 0.0f);
            EXPECT_LT(width, 180.0f);
        }
    }
}
