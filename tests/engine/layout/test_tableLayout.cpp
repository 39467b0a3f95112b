/*
 * Checks how a table row is divided into cells, drawn, hit by points and walked by the caret. The
 * tests of CellRectsTest pass hand-filled properties straight to the functions that compute cell
 * rectangles and edges, with knots fetched from a plain document. The others first show a document
 * with ShowTables, because Render, RowLines and the locator calls all work on what is then
 * displayed. They take cell rectangles from the laid-out lines and use them to choose pixels to
 * sample or points to locate. Expected cps come from searching the document's text, so each
 * searched word must first occur in the cell that is meant.
 */
#include "EngineTest.h"
#include "TableViewTest.h"

#include "BWArrayCP.h"
#include "knots/knot.h"
#include "layout/locator.h"
#include "panes/display.h"
#include "properties/property.h"
#include "layout/cellRects.h"
#include "tables/tableColumns.h"
#include "layout/tableLocate.h"
#include "panes/tableMoves.h"

#include <QDir>

namespace {

// The cp of the first occurrence of the text.
int32_t At(const LumaretDoc *doc, const std::u16string &text)
{
    // A text that is not found comes back as npos, which the cast turns into -1, so a misspelt
    // word shows up as a negative cp.
    return static_cast<int32_t>(DocumentText(doc).find(text));
}

} // namespace

// Dividing a row needs no view: the table and row come from a plain document.
class CellRectsTest : public EngineTest
{
protected:
    // Builds a document with one table after a one-letter paragraph and fetches the knots
    // GetCellRects needs. The offset counts from the start of the body, hence kBodyStart is added.
    // The first row is looked up one cp inside the table and the last row two cps before its
    // limit, as limitCp itself is already past the table.
    void Make(const std::vector<std::vector<std::u16string>> &rows)
    {
        int32_t offset = 0;
        document = TableBody().text(u"a\n").table(rows, &offset).document();
        doc = document.get();
        ASSERT_TRUE(FetchKnot(doc, kBodyStart + offset, &table, kKnotTable));
        ASSERT_TRUE(FetchKnot(doc, table.firstCp + 1, &firstRow, kKnotRow));
        ASSERT_TRUE(FetchKnot(doc, table.limitCp - 2, &lastRow, kKnotRow));
    }

    // Owns the document that doc points into. Each call of Make replaces both, so a pointer taken
    // from doc must not be kept across calls.
    LumaretDocPtr document;
    LumaretDoc *doc = nullptr;
    KnotInfo table{};
    KnotInfo firstRow{};
    KnotInfo lastRow{};
};

TEST_F(CellRectsTest, ColumnSharesDivideTheWidthAndTheLastColumnTakesTheRest)
{
    struct Case
    {
        const char *what;
        int32_t columns;
        // Shares are parts of 1270000: 254000 is a fifth and gives 60 of the 300 points, 1524000
        // is six fifths and gives 360. The last column's own share does not count, as it gets
        // whatever the others leave, even less than nothing.
        std::vector<int32_t> shares;
        std::vector<double> widths;  // points of 300 available
        bool counted = true;         // the table record holds its column count
    };
    const Case cases[] = {
        {"one column takes the whole width whatever its share", 1, {5000}, {300}},
        {"shares adding up", 3, {423333, 423333, 423334}, {99.9999, 99.9999, 100.0002}},
        {"shares short of the whole: the last column grows", 3, {254000, 254000, 0}, {60, 60, 180}},
        {"shares past the whole: the last column is negative", 2, {1524000, 0}, {360, -60}},
        {"no column count: the row's cells share equally", 3, {0, 0, 0}, {100, 100, 100}, false},
        {"no column count, stray shares: still equal", 2, {254000, 0}, {150, 150}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Make({std::vector<std::u16string>(size_t(c.columns), u"x")});
        TableProperties properties{};
        properties.columnCount = c.counted ? uint16_t(c.columns) : 0;
        // The shares are written even when the column count is 0, so that the last case can show
        // they are ignored: 254000 and 0 still give 150 points each.
        for (int32_t i = 0; i < c.columns; ++i)
            properties.columnWidths[i] = c.shares[size_t(i)];
        // Lengths are in units of 12700 to the point. Margins of 50 points on both sides turn the
        // row from x 10, width 400, into x 60, width 300; GetCellRects writes that narrowed
        // rectangle back into rowRect.
        properties.leftMargin = properties.rightMargin = 50 * 12700;
        QRectF rowRect(10, 20, 400, 30);
        std::vector<QRectF> cells;
        GetCellRects(1.0, properties, 0, 1, table, firstRow, &rowRect, &cells, nullptr);
        ASSERT_EQ(cells.size(), size_t(c.columns));
        EXPECT_NEAR(rowRect.x(), 60, 1e-4);
        EXPECT_NEAR(rowRect.width(), 300, 1e-4);
        // Cells must join without gaps, each starting where the one before ends. This holds for a
        // negative width too: with widths 360 and -60 the second cell starts at 420 and the sum
        // comes back to 300.
        double x = 60;
        for (int32_t i = 0; i < c.columns; ++i) {
            EXPECT_NEAR(cells[size_t(i)].width(), c.widths[size_t(i)], 1e-3) << i;
            EXPECT_NEAR(cells[size_t(i)].x(), x, 1e-3) << i;
            x += cells[size_t(i)].width();
        }
    }
}

// Compares the text widths GetCellRects reports with the cell rectangles from the same call. Cells
// are about 100 points wide and the paddings 3 and 5, so each text gets about 92 points. With
// interior spacing the first column gets 95, the middle one 92 and the last 97.
TEST_F(CellRectsTest, InteriorSpacingDropsTheOuterPaddings)
{
    Make({{u"a", u"b", u"c"}, {u"d", u"e", u"f"}});
    TableProperties properties{};
    properties.columnCount = 3;
    // The third share stays 0, since the last column takes the rest anyway.
    properties.columnWidths[0] = properties.columnWidths[1] = 423333;
    properties.cellLeft = 3 * 12700;
    properties.cellRight = 5 * 12700;
    for (const bool inside : {false, true}) {
        SCOPED_TRACE(inside ? "inside only" : "all sides");
        properties.interiorSpacing = inside;
        QRectF rowRect(0, 0, 300, 30);
        std::vector<QRectF> cells;
        std::vector<int32_t> widths;
        GetCellRects(1.0, properties, 0, 2, table, firstRow, &rowRect, &cells, &widths);
        for (int32_t column = 0; column < 3; ++column) {
            const int32_t left = inside && column == 0 ? 0 : 3 * 12700;
            const int32_t right = inside && column == 2 ? 0 : 5 * 12700;
            // The cell's width is cut to whole units before the paddings are taken off; the
            // comparison is exact, so rounding instead could differ by one unit.
            EXPECT_EQ(widths[size_t(column)], int32_t(cells[size_t(column)].width() * 12700) - left - right)
                << column;
        }
    }
}

TEST_F(CellRectsTest, CellEdgesTakeTheBorderAroundACell)
{
    Make({{u"a", u"b"}});
    TableProperties properties{};
    // The cells are set by hand with a gap from 60 to 70, so the outer edges, 10 and 110, are
    // known without laying out a row.
    const std::vector<QRectF> cells{QRectF(10, 0, 50, 10), QRectF(70, 0, 40, 10)};
    std::vector<CellEdge> edges;
    GetCellEdges(properties, cells, &edges);
    ASSERT_EQ(edges.size(), 2u);
    EXPECT_FLOAT_EQ(edges[0].left, 10);
    EXPECT_FLOAT_EQ(edges[1].right, 110);
    // With a border the outer edges must move outwards on both sides. Only the direction is
    // checked, not the distance.
    properties.border = {7, 0, 12700, 0, 0, Kolor(0x64000000u), kNoKolor, kNoKolor};
    GetCellEdges(properties, cells, &edges);
    EXPECT_LT(edges[0].left, 10);
    EXPECT_GT(edges[1].right, 110);
}

using TableLayoutTest = TableViewTest;

// Stripes are counted from the first body row, which stays plain. With a title row the body starts
// at row 1, so rows 2, 4 and 6 are striped; without one it starts at row 0 and the stripes fall on
// 1, 3 and 5.
TEST_F(TableLayoutTest, StripesFallOnEverySecondBodyRow)
{
    constexpr Kolor kStripe{0x640000FFu};  // opaque red
    for (const bool titleRow : {true, false}) {
        SCOPED_TRACE(titleRow ? "with a title row" : "without a title row");
        std::vector<std::vector<std::u16string>> rows;
        for (int i = 0; i < 7; ++i)
            rows.push_back({u"r" + std::u16string(1, char16_t(u'0' + i)), u""});
        TableProperties properties = PlainProperties(2);
        properties.stripe = 1;
        properties.stripeKolor = kStripe;
        properties.titleRow = titleRow;
        ShowTables(TableBody().text(u"a\n").table(rows).text(u"b\n"), properties);
        const QImage image = Render();
        // The picture is kept in the temporary directory for looking at; no check reads it.
        image.save(QDir::temp().filePath(titleRow ? "h28-stripes-title.png" : "h28-stripes.png"));
        const std::vector<TableLine> lines = RowLines();
        ASSERT_EQ(lines.size(), 7u);
        std::vector<int> striped;
        for (int i = 0; i < 7; ++i) {
            // The empty second cell, away from any text.
            const QRectF cell = CellsOf(lines[size_t(i)])[1];
            // The colour must match exactly, which works because the sampled centre lies in an
            // empty cell, clear of smoothed glyph edges and borders.
            if (image.pixel(int(cell.center().x()), int(cell.center().y())) == qRgb(255, 0, 0))
                striped.push_back(i);
        }
        EXPECT_EQ(striped, titleRow ? std::vector<int>({2, 4, 6}) : std::vector<int>({1, 3, 5}));
    }
}

TEST_F(TableLayoutTest, RowsTakeTheirTallestCellAndDrawItsText)
{
    ShowTables(TableBody().text(u"a\n").table({{u"one", u"two words that wrap in a narrow column of text", u""}})
                   .text(u"b\n"),
               PlainProperties(3));
    const std::vector<TableLine> lines = RowLines();
    ASSERT_EQ(lines.size(), 1u);
    const std::vector<QRectF> cells = CellsOf(lines[0]);
    // frame[3] is the height of the line and frame[1] its top.
    EXPECT_GT(lines[0].line.frame[3], 40.0);  // several lines of the wrapped cell
    const QImage image = Render();
    // Counts the dark pixels of an area, its right and bottom ends left out. Layout coordinates
    // serve directly as pixel coordinates, so the image must be rendered at one pixel to the
    // point.
    auto inked = [&](const QRectF &area) {
        int count = 0;
        for (int y = int(area.top()); y < int(area.bottom()); ++y)
            for (int x = int(area.left()); x < int(area.right()); ++x)
                count += qGray(image.pixel(x, y)) < 128;
        return count;
    };
    EXPECT_GT(inked(cells[0]), 20);
    EXPECT_GT(inked(cells[1]), 20);
    // One point is taken off each side to keep the cell's own edges out of the count.
    EXPECT_EQ(inked(cells[2].adjusted(1, 1, -1, -1)), 0);
    // The wrapped cell's text reaches well below the single-line cell's.
    EXPECT_GT(inked(QRectF(cells[1].x(), cells[1].y() + 30, cells[1].width(), cells[1].height() - 30)), 10);
    // The short cell is as tall as the row, so this strip is a real area, and finding no ink there
    // shows that its text stays at the top.
    EXPECT_EQ(inked(QRectF(cells[0].x(), cells[0].y() + 30, cells[0].width(), cells[0].height() - 30)), 0);
}

TEST_F(TableLayoutTest, PointsInARowLocateTheCellTextAndTheColumnBorders)
{
    ShowTables(TableBody().text(u"a\n").table({{u"alpha", u"beta"}, {u"gamma", u"delta"}}).text(u"b\n"),
               PlainProperties(2));
    const std::vector<TableLine> lines = RowLines();
    ASSERT_EQ(lines.size(), 2u);
    const std::vector<QRectF> first = CellsOf(lines[0]);
    const std::vector<QRectF> second = CellsOf(lines[1]);
    struct Case
    {
        const char *what;
        QPointF point;
        // -2 means that the cp is not checked, as on a border, where only the column edge matters.
        int32_t cp;
        // The column whose right border the point is on, or -1 when it is on none.
        int32_t columnEdge;
        // The column when the point is in a cell of the first row, else -1. A point on a border
        // gives -1 even in the first row.
        int32_t headerColumn;
    };
    const int32_t alpha = At(doc, u"alpha");
    const int32_t beta = At(doc, u"beta");
    const int32_t gamma = At(doc, u"gamma");
    const int32_t delta = At(doc, u"delta");
    // Halfway between the two rectangles, so the point hits the border whether or not the cells
    // leave a gap.
    const double middle = (first[0].right() + first[1].left()) / 2;
    const Case cases[] = {
        {"start of the first cell", {first[0].x() + 2.5, first[0].center().y()}, alpha, -1, 0},
        {"right of the first cell's text", {first[0].right() - 20, first[0].center().y()}, alpha + 5, -1, 0},
        {"start of the second cell", {first[1].x() + 4.5, first[1].center().y()}, beta, -1, 1},
        {"on the border between the cells", {middle + 1, first[1].center().y()}, -2, 0, -1},
        {"the second row's cells", {second[1].x() + 4.5, second[1].center().y()}, delta, -1, -1},
        {"the second row's first cell", {second[0].x() + 2.5, second[0].center().y()}, gamma, -1, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PointLocator locator;
        locator.doc = doc;
        locator.pane = CurrentPane(doc);
        LocatePointInDoc(c.point.x(), c.point.y(), &locator, kLocateNearest);
        if (c.cp != -2)
            EXPECT_EQ(locator.cp, c.cp);
        EXPECT_EQ(locator.columnEdge, c.columnEdge);
        EXPECT_EQ(locator.headerColumn, c.headerColumn);
    }
}

TEST_F(TableLayoutTest, ACpInACellHasItsRectangleInTheCell)
{
    ShowTables(TableBody().text(u"a\n").table({{u"alpha", u"beta"}, {u"gamma", u"delta"}}).text(u"b\n"),
               PlainProperties(2));
    const std::vector<TableLine> lines = RowLines();
    const std::vector<QRectF> second = CellsOf(lines[1]);
    const int32_t delta = At(doc, u"delta");
    PointLocator locator;
    locator.doc = doc;
    locator.pane = CurrentPane(doc);
    // The "e" of "delta": a character with another before it, so its rectangle must start clear of
    // the cell's left side.
    locator.cp = delta + 1;
    QRectF rect;
    ASSERT_TRUE(GetRectContainingCp(&locator, false, &rect));
    EXPECT_GT(rect.x(), second[1].x() + 2);
    EXPECT_LT(rect.right(), second[1].x() + 40);
    EXPECT_GE(rect.y(), second[1].y());
    EXPECT_LE(rect.bottom(), second[1].bottom() + 0.01);
    EXPECT_GT(rect.width(), 3);
    // Locating the rectangle's left side gives the cp back.
    PointLocator back;
    // Half a point in is still in the left half of a character more than 3 points wide, so the
    // nearest cp is this one and not the next.
    back.doc = doc;
    back.pane = CurrentPane(doc);
    LocatePointInDoc(rect.x() + 0.5, rect.center().y(), &back, kLocateNearest);
    EXPECT_EQ(back.cp, delta + 1);
}

TEST_F(TableLayoutTest, UpAndDownMoveBetweenLinesAndRowsAndOutOfTheTable)
{
    // The middle cell of the first row wraps onto several lines.
    ShowTables(TableBody()
                   .text(u"above\n")
                   .table({{u"a", u"many words to wrap in the cell", u"c"}, {u"d", u"middle", u"f"}})
                   .text(u"below\n"),
               PlainProperties(3));
    const int32_t wrapped = At(doc, u"many");  // the first row's middle cell
    const int32_t e = At(doc, u"middle");
    // Gives the cp a move leads to, or kLeaveTable. The x is worked out from the middle column on
    // every call, so the move aims at that column whichever cp it starts from.
    auto move = [&](int32_t cp, int32_t direction) {
        PointLocator locator;
        locator.doc = doc;
        locator.pane = CurrentPane(doc);
        locator.cp = cp;
        return MoveUpOrDownInTable(5.0 + CellsOf(RowLines()[0])[1].x() - 10, &locator, nullptr, direction, 0);
    };
    // Down from the wrapped cell's first line stays in the cell.
    const int32_t second = move(wrapped, kTableMoveDown);
    EXPECT_GT(second, wrapped);
    // The cell's text has 30 characters, so its closing mark is at wrapped + 30 and anything below
    // wrapped + 31 is still in the cell.
    EXPECT_LT(second, wrapped + 31);
    // Down from its last line goes into the row below; up again to the cell's last line.
    const int32_t last = At(doc, u"cell");
    EXPECT_EQ(move(last, kTableMoveDown), e);
    const int32_t back = move(e, kTableMoveUp);
    // The starts of the lines are compared, not the cps: going up picks the cp nearest the x,
    // which need not be the one the move down began from.
    EXPECT_EQ(LineEdgeInTable(doc, CurrentPane(doc), back, nullptr, nullptr, 0),
              LineEdgeInTable(doc, CurrentPane(doc), last, nullptr, nullptr, 0));
    // Up from the first row leaves for the text above; down from the last row for the text below.
    EXPECT_EQ(move(wrapped, kTableMoveUp), kLeaveTable);
    EXPECT_EQ(move(e, kTableMoveDown), kLeaveTable);
}

TEST_F(TableLayoutTest, DownFromATableThatEndsTheDocumentGoesNowhere)
{
    int32_t offset = 0;
    ShowTables(TableBody().text(u"above\n").table({{u"a", u"b"}, {u"c", u"d"}}, &offset), PlainProperties(2));
    const int32_t table = kBodyStart + offset;
    KnotInfo knot;
    ASSERT_TRUE(FetchKnot(doc, table, &knot, kKnotTable));
    // Makes sure the table really reaches the end of the text; with a paragraph after it the move
    // would have somewhere to go.
    ASSERT_GE(knot.limitCp, doc->userLength);
    PointLocator locator;
    locator.doc = doc;
    locator.pane = CurrentPane(doc);
    locator.cp = knot.limitCp - 3;  // "d"
    // The result is -1 and not kLeaveTable, which is for a table with text beyond it to move to.
    EXPECT_EQ(MoveUpOrDownInTable(20, &locator, &knot, kTableMoveDown, 0), -1);
}

TEST_F(TableLayoutTest, UpAndDownCrossIntoATableRightBeside)
{
    ShowTables(TableBody().text(u"x\n").table({{u"a", u"b"}, {u"c", u"dd"}}).table({{u"ee", u"ff"}})
                   .text(u"y\n"),
               PlainProperties(2));
    const int32_t d = At(doc, u"dd");
    const int32_t e = At(doc, u"ee");
    PointLocator locator;
    locator.doc = doc;
    locator.pane = CurrentPane(doc);
    // The x chooses the column, not the cp: the move starts in "dd" in the second column but lands
    // on "ee" in the first.
    locator.cp = d;
    // At the start of the first column.
    EXPECT_EQ(MoveUpOrDownInTable(3, &locator, nullptr, kTableMoveDown, 0), e);
    locator.cp = e;
    // Up from the lower table enters the upper one's last row.
    EXPECT_EQ(MoveUpOrDownInTable(3, &locator, nullptr, kTableMoveUp, 0), d - 3);
}

TEST_F(TableLayoutTest, LineEdgesStayInsideTheCell)
{
    ShowTables(TableBody().text(u"above\n").table({{u"a", u"many words to wrap in the cell", u"c"}})
                   .text(u"below\n"),
               PlainProperties(3));
    const int32_t cell = At(doc, u"many");
    // One past the closing mark: "cell" has four letters, the mark follows at + 4 and the limit is
    // + 5. So cellLimit - 2 is the last letter and cellLimit - 1 the mark.
    const int32_t cellLimit = At(doc, u"cell") + 5;  // the closing kink
    int32_t edge = 0;
    // The last argument picks the edge: 0 the line's start, 1 its end, 2 its end without the
    // cell's mark. The start is also written to edge when a pointer is given.
    EXPECT_EQ(LineEdgeInTable(doc, CurrentPane(doc), cell + 2, nullptr, &edge, 0), cell);
    EXPECT_EQ(edge, cell);
    // The cell wraps, so its first line must end before the cell does.
    const int32_t end = LineEdgeInTable(doc, CurrentPane(doc), cell + 2, nullptr, nullptr, 1);
    EXPECT_GT(end, cell + 2);
    EXPECT_LT(end, cellLimit);
    // The cell's last line ends at the cell's end, before its mark with which 2.
    EXPECT_EQ(LineEdgeInTable(doc, CurrentPane(doc), cellLimit - 2, nullptr, nullptr, 1), cellLimit);
    EXPECT_EQ(LineEdgeInTable(doc, CurrentPane(doc), cellLimit - 2, nullptr, nullptr, 2), cellLimit - 1);
    const int32_t start = LineEdgeInTable(doc, CurrentPane(doc), cellLimit - 2, nullptr, nullptr, 0);
    EXPECT_GT(start, cell);
}

// A row of 30 cells is more than a table may hold: nothing may read or
// write past its 26 kinks, whatever runs over it.
TEST_F(TableLayoutTest, ARowOfThirtyCellsSurvivesLayoutDrawingHitsAndEdits)
{
    std::vector<std::u16string> wide;
    for (int i = 0; i < 30; ++i)
        wide.push_back(u"w" + std::u16string(1, char16_t(u'a' + i % 26)));
    // The properties name two columns while the middle row has 30 cells, so code that trusts
    // either number alone is put to the test. The ordinary rows around it let moves enter the wide
    // row from both sides.
    ShowTables(TableBody().text(u"above\n").table({{u"p", u"q"}, wide, {u"s", u"t"}}).text(u"below\n"),
               PlainProperties(2));
    const QImage image = Render();
    image.save(QDir::temp().filePath("h28-thirty.png"));
    const std::vector<TableLine> lines = DisplayTable(pane());
    for (const TableLine &line : lines) {
        // Eleven points across each line, from 1 to 371, at half its height.
        for (double x = 1; x < 400; x += 37) {
            PointLocator locator;
            locator.doc = doc;
            locator.pane = CurrentPane(doc);
            LocatePointInDoc(x, line.line.frame[1] + line.line.frame[3] / 2, &locator, kLocateNearest);
            EXPECT_GE(locator.cp, 0);
            EXPECT_LT(locator.cp, doc->userLength);
            QRectF rect;
            // The result is not looked at; the call only has to get through for whatever cp was
            // located.
            GetRectContainingCp(&locator, true, &rect);
        }
    }
    // Goes through every cp, including the marks and the text outside the table, as a caller may
    // ask from anywhere. Only survival counts here, so the returned cps are dropped.
    for (int32_t cp = 0; cp < doc->userLength; ++cp) {
        PointLocator locator;
        locator.doc = doc;
        locator.pane = CurrentPane(doc);
        locator.cp = cp;
        for (const int32_t direction : {kTableMoveUp, kTableMoveDown})
            MoveUpOrDownInTable(20, &locator, nullptr, direction, 0);
        LineEdgeInTable(doc, CurrentPane(doc), cp, nullptr, nullptr, 1);
    }
    EXPECT_TRUE(DocumentIsConsistent(doc));
}

TEST_F(TableLayoutTest, TheNormalTableDrawsItsTitleRowAndBorders)
{
    // The normal table: a title row and a grey border outside and under the title row.
    LumaretDocPtr made = TableBody().text(u"a\n").table({{u"h1", u"h2", u""}, {u"x", u"y", u""}}).text(u"b\n").layoutDocument();
    PropertyRecord normal;
    // The defaults are read from a document made just for this; ShowTables then builds its own
    // with the same text.
    SetDefaultProperties(made.get(), kPropTable, &normal);
    TableProperties properties = normal.props.tableProps;
    // The count is set before _FitColumns, which is handed nothing else that tells it there are
    // three columns.
    properties.columnCount = 3;
    _FitColumns(&properties);
    ShowTables(TableBody().text(u"a\n").table({{u"h1", u"h2", u""}, {u"x", u"y", u""}}).text(u"b\n"), properties);
    const QImage image = Render();
    image.save(QDir::temp().filePath("h28-normal.png"));
    const std::vector<TableLine> lines = RowLines();
    ASSERT_EQ(lines.size(), 2u);
    // The third column is empty in both rows, so its centre shows the background and no text.
    const QRectF title = CellsOf(lines[0])[2];
    const QRectF body = CellsOf(lines[1])[2];
    // The title row's empty cell is shaded, the body row's is not.
    EXPECT_NE(image.pixel(int(title.center().x()), int(title.center().y())), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(int(body.center().x()), int(body.center().y())), qRgb(255, 255, 255));
    // The border divides the body row's cells.
    const std::vector<QRectF> cells = CellsOf(lines[1]);
    bool border = false;
    // Looks from 2 pixels before the first cell's right side to 2 past the second cell's left
    // side, since rounding decides which pixel the thin border falls on.
    for (int x = int(cells[0].right()) - 2; x <= int(cells[1].left()) + 2; ++x)
        border = border || image.pixel(x, int(cells[0].center().y())) != qRgb(255, 255, 255);
    EXPECT_TRUE(border);
}
