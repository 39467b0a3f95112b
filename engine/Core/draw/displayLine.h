#pragma once

#include "layout/formatLine.h"

#include <QRectF>

class QPainter;

// Painting one formatted line into a pane's view. The painter's transform is
// the pane's (points, y downward, scaled by the pane's zoom), so the same call
// draws the screen, a PDF page or a printed page.

// Where the caret would go, for a caller that draws it itself.
struct CaretRecord
{
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    Kolor kolor{};
};

// The system's text background as a Kolor, kNoKolor when there is none.
Kolor TextBackgroundKolor();

// Paints the line that FormatLine has just laid out with its runs kept: margin
// bands, the line background (kNoKolor for none), the paragraph background,
// the runs in their sorted order and the caret (into caret when one is given);
// a table row is drawn whole by its own procedure.
// rightEdge (0 for none) lets a line that is not ordinary clip to the view's
// right edge; a clip without positive size does not clip. A line that misses
// the clip draws nothing at all.
void DrawFormattedLine(QPainter *painter, FormatLineState &state, Kolor lineBackground, CaretRecord *caret,
                       float rightEdge, const QRectF &lineRect, const QRectF &clip);
