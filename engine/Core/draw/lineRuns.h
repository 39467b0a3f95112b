#pragma once

#include "layout/formatLine.h"

#include <QRectF>

class QPainter;

// The zoom of the line's pane (1 without one).
float PaneZoom(const FormatLineState &state);

// The baseline shift (points) of the character properties at cp; 0 for no cp.
float BaselineShiftAt(LumaretDoc *document, int32_t cp);

// A plain-rendering line (drag images): no bands, backgrounds or highlights.
bool IsPlain(const FormatLineState &state);

// Drawing of the runs of one formatted line (the line's own drawing decides
// margins, backgrounds, clip and caret). lineRect is the line's rectangle in
// the view; content is the rectangle inside the paragraph's border, over which
// backgrounds and bar tabs reach.
void DrawLineRuns(QPainter *painter, FormatLineState &state, const QRectF &lineRect, const QRectF &content);

// The text of one segment run with its origin at (x, baseline).
void DrawLineSegment(QPainter *painter, const FormatLineState &state, const LineRun &run, double x,
                     double baseline);
