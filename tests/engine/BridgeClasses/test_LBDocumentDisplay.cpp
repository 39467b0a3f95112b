/*
 * Checks drawing, scrolling, widths, caret blinking, cursors and display toggles of an LBDocument
 * through one pane. A test lays text out with Show, changes fields of the document or pane
 * directly, calls the LBDocument method and then compares DisplayTable, the pixels of an image or
 * the recorder's counters. DisplayTable gives the lines the pane currently holds, so equal tables
 * before and after a call mean the layout was kept or rebuilt identically. The recorder tells
 * those two apart by counting scroll, height and repaint reports. Global settings that a test
 * changes are put back before it ends.
 */
#include "ShownBridgeTest.h"

#include "BWArrayCP.h"
#include "DraftDocuments.h"
#include "TestDocuments.h"
#include "host/engineState.h"
#include "host/lumaretConfig.h"
#include "layout/draftLayout.h"
#include "layout/locator.h"
#include "panes/display.h"
#include "panes/select.h"
#include "formatting/brush.h"

#include <QImage>
#include <QPainter>

using LBDocumentDisplayTest = ShownBridgeTest;

namespace {

// Each call gives a fresh white image as large as the 300 by 200 rectangle that several tests
// show, so it serves both as a canvas and as the expected result of drawing nothing.
QImage Blank()
{
    QImage image(300, 200, QImage::Format_ARGB32);
    image.fill(Qt::white);
    return image;
}

// Counts pixels darker than mid-grey. The tests ask only for more than some number, so the exact
// shapes of the glyphs and their smoothing do not matter.
int DarkPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    }
    return count;
}

} // namespace

TEST_F(LBDocumentDisplayTest, DeferredDisplayDrawsNothingAndTheSameLinesAfterwards)
{
    LBDocument *shown = Show(LicenceParagraphs(30), QRectF(0, 0, 300, 200));
    const std::vector<TableLine> before = DisplayTable(pane());
    ASSERT_GT(before.size(), 3u);

    doc()->suppressDisplay = 1;
    QImage image = Blank();
    {
        // The inner block destroys the painter, which ends painting on the image before its pixels
        // are compared.
        QPainter painter(&image);
        shown->drawView(pane(), QRectF(0, 0, 300, 200), &painter);
    }
    EXPECT_EQ(image, Blank()) << "nothing is drawn while display is deferred";
    EXPECT_EQ(DisplayTable(pane()), before);

    doc()->suppressDisplay = 0;
    {
        QPainter painter(&image);
        shown->drawView(pane(), QRectF(0, 0, 300, 200), &painter);
    }
    image.save(QStringLiteral("/tmp/h27-drawView.png"));
    EXPECT_GT(DarkPixels(image), 500) << "the text is drawn";
    EXPECT_EQ(DisplayTable(pane()), before) << "the same lines";
    EXPECT_EQ(recorder.scrollNotes, 0) << "no new lines were laid out";

    // Only the lines whose band meets the rectangle are drawn.
    QImage part = Blank();
    {
        QPainter painter(&part);
        // The rectangle's lower edge is the top of the second line, frame[1] being a line's top
        // and frame[3] its height.
        shown->drawView(pane(), QRectF(0, 0, 300, before[1].line.frame[1]), &painter);
    }
    // The second line only touches the rectangle and may be drawn or not, so the comparison starts
    // one pixel below it. Everything from there down must still be white.
    const int bottom = static_cast<int>(before[1].line.frame[1] + before[1].line.frame[3]) + 1;
    EXPECT_EQ(part.copy(0, bottom, 300, 200 - bottom), Blank().copy(0, bottom, 300, 200 - bottom));
}

TEST_F(LBDocumentDisplayTest, DrawingAnEmptyTableLaysOutAndReportsNewLines)
{
    LBDocument *shown = Show(LicenceParagraphs(30), QRectF(0, 0, 300, 200));
    const std::vector<TableLine> laidOut = DisplayTable(pane());
    // Empties the pane's line table without touching the text, so drawing has to lay the lines out
    // again. The single scroll note expected below tells this from the first test, where existing
    // lines were reused and none was sent.
    pane()->displayLines->setCount(0, doc()->userLength);
    QImage image = Blank();
    QPainter painter(&image);
    shown->drawView(pane(), QRectF(0, 0, 300, 200), &painter);
    EXPECT_EQ(DisplayTable(pane()), laidOut);
    EXPECT_EQ(recorder.scrollNotes, 1);
}

TEST_F(LBDocumentDisplayTest, AFullHeightPaneLaysItsWholeTextOutThoughItsViewIsShorter)
{
    // The view is as tall as the text was; the text grew while the pane
    // waited for drawing, which lays every line out and reports the height.
    LBDocument *shown = Show(LicenceParagraphs(30), QRectF(0, 0, 300, 40));
    pane()->fullHeight = 1;
    pane()->displayStart = 0;
    // Lays out the whole text once to get the expected table. TrashDraft then discards those
    // lines, and ForgetViewCalls clears the counters so that only reports made by the drawing are
    // counted.
    DocumentTotalHeight(doc(), pane());
    const std::vector<TableLine> laidOut = DisplayTable(pane());
    // The last line must start below the 40-point view, or the test could not tell a full layout
    // from one that stops at the view's edge.
    ASSERT_GT(laidOut.back().line.frame[1], 40.0);
    TrashDraft(doc(), pane());
    recorder.ForgetViewCalls();
    QImage image = Blank();
    QPainter painter(&image);
    shown->drawView(pane(), QRectF(0, 0, 300, 40), &painter);
    EXPECT_EQ(DisplayTable(pane()), laidOut);
    EXPECT_EQ(recorder.heightChanges, 1);
}

// However far down a full-height pane's lines lie, drawing keeps every one of
// them (the next edit then lays out what it changed, not every line past a
// limit), and the area painted shows its own lines.
TEST_F(LBDocumentDisplayTest, AFullHeightPaneKeepsItsLinesWhereverTheyLie)
{
    // A view that begins a little above a million points, as tall as its text.
    LBDocument *shown = Show(LicenceParagraphs(30), QRectF(0, 999'800, 300, 20'000));
    pane()->fullHeight = 1;
    pane()->displayStart = 0;
    DocumentTotalHeight(doc(), pane());
    const std::vector<TableLine> laidOut = DisplayTable(pane());
    ASSERT_LT(laidOut.back().line.frame[1], 999'800 + 20'000.0);
    // The last line with words on it.
    std::size_t drawn = laidOut.size() - 1;
    // Steps back over lines shorter than ten characters, which might leave too few dark pixels. A
    // line at 500 followed by one at 505 is passed over because 510 exceeds 505; the last line is
    // measured against the end of the text.
    while (drawn > 0 && laidOut[drawn].cp + 10 > (drawn + 1 < laidOut.size() ? laidOut[drawn + 1].cp : doc()->userLength))
        --drawn;
    const DisplayLine &line = laidOut[drawn].line;
    ASSERT_GT(line.frame[1], 1'000'000.0);
    recorder.ForgetViewCalls();
    QImage image = Blank();
    {
        QPainter painter(&image);
        // Moves the line's top to the image's first row. A line at 1,000,400 would otherwise be
        // painted far outside the 200-pixel image.
        painter.translate(0, -line.frame[1]);
        shown->drawView(pane(), QRectF(0, line.frame[1], 300, line.frame[3]), &painter);
    }
    EXPECT_EQ(DisplayTable(pane()), laidOut);
    EXPECT_EQ(recorder.heightChanges, 0);
    EXPECT_GT(DarkPixels(image), 20) << "the line painted is drawn";
}

TEST_F(LBDocumentDisplayTest, ScrollDeltasBecomeLineCounts)
{
    LBDocument *shown = Show(LicenceParagraphs(150), QRectF(0, 0, 300, 200));
    const double lineHeight = DisplayTable(pane()).front().line.frame[3];
    EXPECT_EQ(shown->lineCountForDelta(pane(), -0.3 * lineHeight), 1) << "a fraction of a line";
    // Negative deltas go toward the end of the text. Parts of a line round up, so 2.5 lines give
    // 3, and even a zero delta gives the minimum of 1.
    EXPECT_EQ(shown->lineCountForDelta(pane(), -2.5 * lineHeight), 3);
    EXPECT_EQ(shown->lineCountForDelta(pane(), 0.0), 1);

    // Toward the start from far down.
    pane()->displayStart = DisplayTable(pane()).front().cp;
    // Starts the display as many characters down as 120 paragraphs hold, which leaves plenty of
    // lines above for the upward deltas. The lines must be calculated again once displayStart has
    // moved.
    const int32_t far = kBodyStart + static_cast<int32_t>(LicenceParagraphs(120).size());
    pane()->displayStart = far;
    ASSERT_TRUE(CalculateLines(doc(), pane(), nullptr));
    EXPECT_EQ(shown->lineCountForDelta(pane(), 0.3 * lineHeight), 1);
    // The count stops at 40 here however large the delta is, and a full-height pane answers 1 to a
    // delta of the same size.
    EXPECT_EQ(shown->lineCountForDelta(pane(), 1.0e6), 40) << "a huge delta";

    pane()->fullHeight = 1;
    EXPECT_EQ(shown->lineCountForDelta(pane(), -1.0e6), 1) << "a full-height pane";
}

TEST_F(LBDocumentDisplayTest, WidthsAndExtents)
{
    LBDocument *shown = Show(u"One line.\nTwo lines.\n", QRectF(0, 0, 300, 200));
    doc()->paperWidth = 0;
    EXPECT_EQ(shown->maxDraftWidth(), 612.0) << "without a paper width";
    doc()->paperWidth = 612;
    // Lengths in the document are in units of 12700 to the point, so 914400 is 72 points and 612 -
    // 72 - 72 leaves 468. Paper and draft maximum widths are in points.
    doc()->docProps.margins.left = doc()->docProps.margins.right = 914400;
    EXPECT_EQ(shown->maxDraftWidth(), 468.0);
    // The pane's left edge is divided by the zoom and counted once for each side. What remains of
    // the 300-point view is converted to document units.
    const double margins = 2.0 * pane()->lineLeftEdge / pane()->zoomValue;
    EXPECT_EQ(shown->draftWidth(pane()), static_cast<int32_t>((300.0 - margins) * 12700.0))
        << "a window-fitted text";
    EXPECT_TRUE(shown->draftFitsToWindow(pane()));
    EXPECT_EQ(shown->paneRange(pane()), std::make_pair(0, doc()->userLength));
    EXPECT_EQ(shown->draftCpExtent(pane(), kBodyStart), doc()->userLength - kBodyStart)
        << "every line shows";
}

TEST_F(LBDocumentDisplayTest, TheCaretDoesNotBlinkWhileAMenuIsOpen)
{
    LBDocument *shown = Show(u"Text.\n");
    doc()->active = 1;
    SelectCpsCore(doc(), CurrentPane(doc()), kBodyStart + 2, kBodyStart + 2, false, false);
    // Starts from a hidden caret so that the first blink must show it.
    pane()->selectState.on = 0;
    shown->blinkInsertionPoint(pane());
    EXPECT_EQ(pane()->selectState.on, 1);
    ASSERT_EQ(recorder.repaints.size(), 1u) << "only the caret's rectangle";
    // The width is 1 + 2 + 2 = 5.
    EXPECT_EQ(recorder.repaints[0].width(), 5.0) << "a 1-point caret widened twice its width each side";

    g_lumaretConfig.menuTrackingCount = 1;
    shown->blinkInsertionPoint(pane());
    EXPECT_EQ(pane()->selectState.on, 0) << "hidden when the menu opens";
    shown->blinkInsertionPoint(pane());
    EXPECT_EQ(pane()->selectState.on, 0) << "and stays hidden";
    // The count is global and would keep the caret hidden in later tests.
    g_lumaretConfig.menuTrackingCount = 0;

    // The caret is off at this point. In an inactive document the first blink asks for no repaint
    // and the second asks for one.
    doc()->active = 0;
    recorder.ForgetViewCalls();
    shown->blinkInsertionPoint(pane());
    EXPECT_TRUE(recorder.repaints.empty()) << "an inactive document never shows its caret";
    shown->blinkInsertionPoint(pane());
    EXPECT_EQ(recorder.repaints.size(), 1u) << "but hides it";
}

TEST_F(LBDocumentDisplayTest, ToggledBoundsAndMarks)
{
    LBDocument *shown = Show(u"Text.\n");
    pane()->displayOptions.tableBounds = 1;
    EXPECT_TRUE(shown->showingBounds(pane()));
    shown->toggleShowBounds(pane());
    EXPECT_FALSE(shown->showingBounds(pane())) << "only table bounds shown turns both off";
    shown->toggleShowBounds(pane());
    EXPECT_EQ(pane()->displayOptions.textBounds, 1);
    EXPECT_EQ(pane()->displayOptions.tableBounds, 1);
    EXPECT_FALSE(shown->showingMarks(pane()));
    shown->toggleShowMarks(pane());
    EXPECT_TRUE(shown->showingMarks(pane()));
    // Two toggles of the bounds and one of the marks make three invalidations, one for each call.
    EXPECT_EQ(recorder.viewInvalidations, 3);
}

// Throwing a view's lines away hides that view's selection, not the one of
// the pane that is current.
TEST_F(LBDocumentDisplayTest, TrashingAViewTouchesOnlyItsPane)
{
    LBDocument *shown = Show(u"Text.\n");
    // The address of this local stands in for a view, as the second pane is set up and looked up
    // by that pointer alone.
    int otherView = 0;
    ASSERT_TRUE(SetupPane(doc(), &otherView));
    Pane *other = &doc()->panes[PaneIndexForView(doc(), &otherView)];
    ASSERT_NE(other, nullptr);
    other->paneReady = 1;
    doc()->currentPaneIndex = 0;
    // Both panes get the same highlighted range, so only the pane handed to trashDisplay can
    // account for the difference afterwards.
    for (Pane *each : {pane(), other}) {
        each->selectState.firstCp = kBodyStart;
        each->selectState.limitCp = kBodyStart + 2;
        each->selectState.on = 1;
    }
    shown->trashDisplay(other);
    EXPECT_EQ(other->selectState.on, 0);
    EXPECT_EQ(pane()->selectState.on, 1) << "the current pane's highlight stays";
}

TEST_F(LBDocumentDisplayTest, CursorsByWhereThePointLies)
{
    LBDocument *shown = Show(u"Some text.\n", QRectF(0, 0, 300, 200));
    PointLocator locator;
    EXPECT_EQ(shown->cursorForPoint(PointAt(kBodyStart + 2), pane(), &locator), LBCursor::IBeam);
    EXPECT_EQ(locator.cp, kBodyStart + 2);
    const QRectF line = LineFrameOf(kBodyStart);
    // Five points to the right of the line's end, at the height of its middle.
    EXPECT_EQ(shown->cursorForPoint(QPointF(line.right() + 5, line.center().y()), pane(), &locator),
              LBCursor::EndOfLine);
    EXPECT_EQ(shown->cursorForPoint(QPointF(20, 150), pane(), &locator), LBCursor::IBeam) << "below the text";
    // A set brush takes precedence over the I-beam that the same point gave above. The flag is
    // global and is cleared again before the test ends.
    g_brush.isSet = 1;
    EXPECT_EQ(shown->cursorForPoint(PointAt(kBodyStart + 2), pane(), &locator), LBCursor::Brush);
    g_brush.isSet = 0;
    EXPECT_FALSE(CursorImage(LBCursor::StartOfLine).pixmap().isNull());
}
