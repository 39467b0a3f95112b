#pragma once

#include "DraftDocuments.h"
#include "TableDocuments.h"

#include <QImage>

#include <functional>
#include <memory>
#include <vector>

// A document with tables shown in a full-height window 400 points wide and laid
// out whole, its tables given properties the test chooses.
class TableViewTest : public DraftTest
{
protected:
    // Shows the body with the given properties on every table and lays it out.
    LumaretDoc *ShowTables(const TableBody &body, const TableProperties &properties);
    // Properties of a table of columns equal columns, two points of padding
    // left and right, one above and below, no border and no title row.
    static TableProperties PlainProperties(int32_t columns);

    // The display lines that are table rows, in order.
    std::vector<TableLine> RowLines() const;
    // Paints every display line into an image of the view at zoom 1, each
    // formatted afresh, or as the pane keeps it.
    QImage Render();
    QImage RenderKept();
    // The cell rectangles of the row whose display line is given, in the view.
    std::vector<QRectF> CellsOf(const TableLine &line);

    LumaretDoc *doc = nullptr;

private:
    QImage RenderLines(const std::function<std::shared_ptr<FormatLineState>(int32_t cp)> &format);
};
