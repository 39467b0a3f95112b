/*
 * Paints single lines into an image and judges them by their pixels, or by the caret record that
 * Paint fills in. The tests lay out a document, change its character or paragraph properties,
 * place the caret if needed, and then call Paint with a zoom and the line's rectangle. That
 * rectangle is in unscaled units while pixels are read in device units, so positions are
 * multiplied by the zoom. Leader tests narrow the image to an area inside the tab, so that letters
 * don't count as ink.
 */
#include "LinePainting.h"

#include "draw/displayLine.h"
#include "draw/selectionColours.h"
#include "host/engineState.h"
#include "host/lumaretConfig.h"
#include "panes/display.h"

#include <QImage>
#include <QPainter>

namespace {

constexpr Kolor kRedKolor{0x640000FFu};

using DisplayLineTest = LinePaintingTest;

}  // namespace

TEST_F(DisplayLineTest, LineBackgroundFillsSnappedDeviceRows)
{
    LumaretDocPtr document = LayoutDocument(u"\n");
    // At zoom 1.5 the top edge is 10.2 * 1.5 = 15.3 and the bottom 25.3 * 1.5 = 37.95. Both snap
    // to whole rows, 15 and 38, so rows 15 to 37 are filled with no half-covered edge.
    const QImage image = Paint(document.get(), 1.5, QRectF(10, 10.2, 300, 15.1), Kolor(0x64000000u));
    for (int y = 0; y < 60; ++y)
        EXPECT_EQ(Dark(image.pixel(200, y)), y >= 15 && y < 38) << "row " << y;
}

TEST_F(DisplayLineTest, TextIsDrawnOnTheBaselineInsideTheLine)
{
    LumaretDocPtr document = LayoutDocument(u"Hello world\n");
    const QImage image = Paint(document.get(), 1.0, QRectF(10, 10, 300, 20));
    // Glyphs stand between the line's top and its bottom, starting at its left.
    EXPECT_GT(DarkPixelsIn(image, QRect(10, 10, 80, 20)), 50);
    EXPECT_EQ(DarkPixelsIn(image, QRect(0, 0, 420, 10)), 0);
    EXPECT_EQ(DarkPixelsIn(image, QRect(0, 30, 420, 30)), 0);
    EXPECT_EQ(DarkPixelsIn(image, QRect(0, 0, 10, 60)), 0);
}

TEST_F(DisplayLineTest, LineOutsideTheClipDrawsNothingNotEvenTheCaret)
{
    LumaretDocPtr document = LayoutDocument(u"Hello world\n");
    PlaceCaret(document.get(), kBodyStart + 2, 40);
    CaretRecord caret;
    // A width no caret can have; finding it unchanged after painting shows that the record was
    // never written. The clip covers y 40 to 50, below the line, which ends at 30.
    caret.width = -1;
    const QImage image = Paint(document.get(), 1.0, QRectF(10, 10, 300, 20), kNoKolor, QRectF(0, 40, 400, 10), &caret);
    EXPECT_EQ(DarkPixelsIn(image, image.rect()), 0);
    EXPECT_EQ(caret.width, -1);
}

TEST_F(DisplayLineTest, CaretColourContrastsWithWhatLiesBehind)
{
    struct Case
    {
        const char *name;
        Kolor characterBackground;
        Kolor lineBackground;
        bool darkMode;
        Kolor expected;
    };
    // The caret takes the inverse of the colour behind it: 0x203040 gives 0xDFCFBF, each byte
    // subtracted from 0xFF. The top byte is not inverted but comes out as 0x64, even for the
    // half-opaque red that has 0x32 there. With no background, the mode chooses black or white.
    const Case cases[] = {
        {"red character background", kRedKolor, kNoKolor, false, Kolor(0x64FFFF00u)},
        {"nothing, light", kNoKolor, kNoKolor, false, Kolor(0x64000000u)},
        {"nothing, dark", kNoKolor, kNoKolor, true, Kolor(0x64FFFFFFu)},
        {"line background", kNoKolor, Kolor(0x64203040u), false, Kolor(0x64DFCFBFu)},
        {"half-opaque red", Kolor(0x320000FFu), kNoKolor, false, Kolor(0x64FFFF00u)},
    };
    for (const Case &c : cases) {
        LumaretDocPtr document = LayoutDocument(u"Hello\n");
        EditCharacters(document.get(), kBodyStart, [&](CharProperties &p) { p.backgroundKolor = c.characterBackground; });
        FormatLineState state;
        InitFormatLine(document.get(), CurrentPane(document.get()), &state, kFormatKeepRuns);
        // Set after InitFormatLine, so that the state's initialisation can't replace the case's
        // choice.
        state.darkMode = c.darkMode;
        EXPECT_EQ(_InsertionPointKolor(state, kBodyStart + 1, kNoKolor, c.lineBackground), c.expected) << c.name;
    }
}

TEST_F(DisplayLineTest, CaretIsDrawnOpaqueWithInvertedEdges)
{
    struct Case
    {
        const char *name;
        Kolor characterBackground;
        double zoom;
        bool thick;
        QColor caret;
        QColor edges;
        int pixels;
    };
    const Case cases[] = {
        {"on red", kRedKolor, 1.0, false, Qt::cyan, Qt::red, 1},
        {"on white", kNoKolor, 1.0, false, Qt::black, Qt::white, 1},
        {"thick at zoom 1", kNoKolor, 1.0, true, Qt::black, Qt::white, 3},
        {"thick at zoom 2", kNoKolor, 2.0, true, Qt::black, Qt::white, 3},
    };
    for (const Case &c : cases) {
        // This is global state that carries over from one case to the next, so each case sets it
        // before painting.
        g_lumaretConfig.thickInsertionPoint = c.thick;
        LumaretDocPtr document = LayoutDocument(u"Hello world\n");
        EditCharacters(document.get(), kBodyStart, [&](CharProperties &p) { p.backgroundKolor = c.characterBackground; });
        PlaceCaret(document.get(), kBodyStart + 2, 150);
        const QImage image = Paint(document.get(), c.zoom, QRectF(10, 10, 300, 20));
        // The caret's place scales with the zoom but its width does not: at zoom 2 a thick caret
        // starts at x 300 and is still 3 pixels wide, with its edges at 299 and 303. The row is
        // the middle of the line.
        const int x = static_cast<int>(150 * c.zoom);
        const int y = static_cast<int>(20 * c.zoom);
        // The edges are the caret's colour inverted; over a red background
        // the white edge of a cyan caret shows as the inverse of cyan: red.
        EXPECT_EQ(QColor(image.pixel(x - 1, y)), c.edges) << c.name;
        for (int i = 0; i < c.pixels; ++i)
            EXPECT_EQ(QColor(image.pixel(x + i, y)), c.caret) << c.name << " pixel " << i;
        EXPECT_EQ(QColor(image.pixel(x + c.pixels, y)), c.edges) << c.name;
    }
}

TEST_F(DisplayLineTest, CaretRecordTakesThePlaceOfDrawing)
{
    LumaretDocPtr document = LayoutDocument(u"Hello world\n");
    PlaceCaret(document.get(), kBodyStart + 2, 500);  // beyond the view: clamped to its right edge less 1
    CaretRecord caret;
    const QImage image = Paint(document.get(), 1.0, QRectF(10, 10, 300, 20), kNoKolor, QRectF(), &caret);
    EXPECT_DOUBLE_EQ(caret.x, 399.0);
    EXPECT_DOUBLE_EQ(caret.width, 1.0);
    EXPECT_EQ(caret.kolor, Kolor(0x64000000u));
    // This is the column where the caret would stand; white here shows that filling the record
    // replaces the drawing.
    EXPECT_EQ(QColor(image.pixel(399, 20)), QColor(Qt::white));
}

TEST_F(DisplayLineTest, CaretBetweenLinesFollowsEndOfLine)
{
    struct Case
    {
        int32_t offset;  // from the line's first cp
        bool endOfLine;
        bool shown;
    };
    LumaretDocPtr document = LayoutDocument(u"Hello\n");
    const int32_t last = kBodyStart + 6;  // the line's limit
    // Offset 6 is both this line's limit and the next line's start, so endOfLine decides which
    // line shows the caret. Likewise offset 0 with endOfLine set belongs to the line before.
    // Offset 3 lies inside the line and is shown here.
    const Case cases[] = {
        {0, false, true}, {0, true, false}, {3, false, true}, {6, true, true}, {6, false, false},
    };
    for (const Case &c : cases) {
        PlaceCaret(document.get(), kBodyStart + c.offset, 50);
        CurrentPane(document.get())->selectState.endOfLine = c.endOfLine;
        CaretRecord caret;
        caret.width = -1;
        Paint(document.get(), 1.0, QRectF(10, 10, 300, 20), kNoKolor, QRectF(), &caret);
        EXPECT_EQ(caret.width > 0, c.shown) << "offset " << c.offset << " endOfLine " << c.endOfLine;
    }
    (void)last;
}

TEST_F(DisplayLineTest, SelectionAndUnderlines)
{
    LumaretDocPtr document = LayoutDocument(u"Hello world\n");
    EditCharacters(document.get(), kBodyStart, [](CharProperties &p) { p.underline = 1; });
    const QImage image = Paint(document.get(), 1.0, QRectF(10, 10, 300, 20));
    // A solid underline: one row below the baseline, dark from the text's start to its end.
    int underlineRow = -1;
    // The search begins at the line's middle and stops at the first row that is dark from x 12 to
    // 69 without a gap. Letters leave gaps between them, so a row of text alone does not pass.
    for (int y = 20; y < 32 && underlineRow < 0; ++y) {
        bool solid = true;
        for (int x = 12; x < 70; ++x)
            solid = solid && Dark(image.pixel(x, y));
        if (solid)
            underlineRow = y;
    }
    EXPECT_GT(underlineRow, 0);
}

// A tab stop at a position (points) with a leader and alignment.
uint32_t TabStop(double position, uint32_t leader, uint32_t alignment = 0)
{
    // The position fills the low 26 bits, the leader the three bits from 26 and the alignment
    // those from 29. A position must not be negative or reach 2^26, and a leader must stay below
    // 8, or it would spill into the next field.
    return static_cast<uint32_t>(Emu(position)) | leader << 26 | alignment << 29;
}

// The columns and the rows of an area that hold dark pixels.
std::pair<std::vector<int>, std::vector<int>> InkedColumnsAndRows(const QImage &image, const QRect &area)
{
    std::vector<int> columns;
    std::vector<int> rows;
    // The right and bottom of a QRect are its last column and row, hence the inclusive bounds. The
    // results are image coordinates in rising order, so front and back are the outermost ink.
    for (int x = area.left(); x <= area.right(); ++x) {
        if (DarkPixelsIn(image, QRect(x, area.top(), 1, area.height())) > 0)
            columns.push_back(x);
    }
    for (int y = area.top(); y <= area.bottom(); ++y) {
        if (DarkPixelsIn(image, QRect(area.left(), y, area.width(), 1)) > 0)
            rows.push_back(y);
    }
    return {columns, rows};
}

TEST_F(DisplayLineTest, EveryLeaderKindInksTheTabAndNothingElse)
{
    struct Case
    {
        uint32_t leader;
        bool solid;      // a rule over the whole tab rather than copies of a character
        int ruleRows;    // rows a rule covers
    };
    const Case cases[] = {{0, false, 0}, {1, false, 0}, {2, false, 0}, {3, false, 0}, {4, true, 1}, {5, true, 2}};
    for (uint32_t alignment : {0u, 2u}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << "leader " << c.leader << " alignment " << alignment);
            LumaretDocPtr document = LayoutDocument(u"a\tb\n");
            EditParagraph(document.get(), kBodyStart, [&](ParaProperties &p) {
                p.tabCount = 1;
                p.tabs[0] = TabStop(200, c.leader, alignment);
            });
            const QImage image = Paint(document.get(), 1.0, QRectF(10, 10, 300, 20));
            // The tab runs from just after "a" to the stop (or to "b" before a right stop).
            const auto [columns, rows] = InkedColumnsAndRows(image, QRect(30, 10, 160, 20));
            if (c.leader == 0) {
                EXPECT_TRUE(columns.empty());
                continue;
            }
            // Stops the test here, because front and back may not be called on an empty vector.
            ASSERT_FALSE(columns.empty());
            EXPECT_LT(columns.front(), 40);
            EXPECT_GT(columns.back(), 160);
            if (c.solid) {
                // As many inked columns as the span from first to last means there is no gap: ink
                // from 35 to 189 would need 155 columns.
                EXPECT_EQ(static_cast<int>(columns.size()), columns.back() - columns.front() + 1);
                EXPECT_EQ(static_cast<int>(rows.size()), c.ruleRows);
            } else {
                // Separate copies: far fewer inked columns than the tab is wide.
                EXPECT_LT(columns.size(), 100u);
                EXPECT_GE(columns.size(), 8u);
            }
        }
    }
}

TEST_F(DisplayLineTest, DotLeadersOfTwoLinesLineUp)
{
    // Different text before the tab and different stops: the dots still share their x.
    struct Line
    {
        const char16_t *text;
        double stop;
    };
    const Line lines[] = {{u"a\tb\n", 200}, {u"Somewhat longer\tb\n", 260}};
    std::vector<std::vector<int>> dots;
    for (const Line &line : lines) {
        LumaretDocPtr document = LayoutDocument(line.text);
        EditParagraph(document.get(), kBodyStart, [&](ParaProperties &p) {
            p.tabCount = 1;
            p.tabs[0] = TabStop(line.stop, 1);
        });
        const QImage image = Paint(document.get(), 1.0, QRectF(10, 10, 300, 20));
        // Columns 120 to 189 lie after the longer text and before both stops, so the dots are the
        // one thing compared. Equal lists mean that a dot's place depends neither on where the tab
        // starts nor on where it ends.
        dots.push_back(InkedColumnsAndRows(image, QRect(120, 10, 70, 20)).first);
    }
    // Two empty lists would also be equal, so the comparison proves something only if there are
    // dots.
    EXPECT_FALSE(dots[0].empty());
    EXPECT_EQ(dots[0], dots[1]);
}
