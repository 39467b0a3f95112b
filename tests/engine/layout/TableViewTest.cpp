/*
 * Shows documents with tables in a full-height pane and reads the result back as row lines, images
 * or cell rectangles. ShowTables has to run first, because it sets the doc that the rendering and
 * cell helpers format from. Render and RenderKept share one painting loop and differ only in where
 * a line's FormatLineState comes from, so a test can compare a fresh format with the kept one.
 */
#include "TableViewTest.h"

#include "BWArrayCP.h"
#include "draw/displayLine.h"
#include "knots/knot.h"
#include "layout/draftLayout.h"
#include "layout/lineCache.h"
#include "layout/rowGeometry.h"

#include <QPainter>

LumaretDoc *TableViewTest::ShowTables(const TableBody &body, const TableProperties &properties)
{
    LumaretDocPtr made = body.layoutDocument();
    for (int32_t cp = 0; cp < made->userLength; ++cp) {
        KnotInfo table;
        // Properties are set only at a table's own first cp, and before the document is shown, so
        // the first layout already uses them.
        if (FetchKnot(made.get(), cp, &table, kKnotTable) && table.firstCp == cp)
            SetTableProperties(made.get(), cp, properties);
    }
    doc = Show(std::move(made), true);
    // Laying out the whole text fills the line table that the other helpers read.
    DocumentTotalHeight(doc, pane());
    return doc;
}

TableProperties TableViewTest::PlainProperties(int32_t columns)
{
    TableProperties properties{};
    properties.columnCount = static_cast<uint16_t>(columns);
    // There are 12700 units to a point, so the columns share 100 points. The division drops
    // remainders: three columns get 423333 each, one unit short in total.
    for (int32_t c = 0; c < columns; ++c)
        properties.columnWidths[c] = 1270000 / columns;
    properties.cellLeft = properties.cellRight = 2 * 12700;
    properties.cellBefore = properties.cellAfter = 12700;
    properties.stripeKolor = kNoKolor;
    properties.border.lineKolor = properties.border.innerKolor = properties.border.backgroundKolor = kNoKolor;
    return properties;
}

std::vector<TableLine> TableViewTest::RowLines() const
{
    std::vector<TableLine> rows;
    for (const TableLine &line : DisplayTable(pane())) {
        if (line.line.breakKind == kBreakTableRow)
            rows.push_back(line);
    }
    return rows;
}

QImage TableViewTest::Render()
{
    return RenderLines([this](int32_t cp) {
        auto state = std::make_shared<FormatLineState>();
        InitFormatLine(doc, pane(), state.get(), kFormatKeepRuns | kFormatDraft);
        FormatLine(cp, DraftWidth(doc, pane()), state.get());
        return state;
    });
}

QImage TableViewTest::RenderKept()
{
    return RenderLines([this](int32_t cp) { return CachedFormattedLine(doc, pane(), cp, DraftWidth(doc, pane())); });
}

// Calls format once for each display line and paints the result at that line's frame. The returned
// pointer lives until the draw call ends, so the state may be made just for that call.
QImage TableViewTest::RenderLines(const std::function<std::shared_ptr<FormatLineState>(int32_t cp)> &format)
{
    const QRectF view = host.viewRect;
    QImage image(static_cast<int>(view.width()), static_cast<int>(view.height()), QImage::Format_ARGB32);
    // A new QImage has undefined pixels; without the fill two renderings could differ where
    // nothing is drawn.
    image.fill(Qt::white);
    QPainter painter(&image);
    for (const TableLine &line : DisplayTable(pane())) {
        const QRectF frame(line.line.frame[0], line.line.frame[1], line.line.frame[2], line.line.frame[3]);
        DrawFormattedLine(&painter, *format(line.cp), kNoKolor, nullptr, 0, frame, QRectF());
    }
    return image;
}

std::vector<QRectF> TableViewTest::CellsOf(const TableLine &line)
{
    FormatLineState state;
    InitFormatLine(doc, pane(), &state, 0);
    FormatLine(line.cp, DraftWidth(doc, pane()), &state);
    RowGeometry geometry;
    // The check is non-fatal: for a line that is not a table row it records a failure and the
    // function goes on.
    EXPECT_TRUE(_GetRowRectangles(state, &geometry));
    std::vector<QRectF> cells = geometry.cells;
    // The rectangles are relative to the line, so the frame's left and top move them into the
    // view.
    for (QRectF &cell : cells)
        cell.translate(line.line.frame[0], line.line.frame[1]);
    return cells;
}
