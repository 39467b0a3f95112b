#pragma once

#include "layout/formatLine.h"

#include <QRectF>

class QPainter;

// Marks of invisible characters and kinks, shown when a pane shows marks, and
// the grey outline of pictures and dividers.

// Draws the mark of a mark run (kind 5) or the arrow of a tab run (kind 9).
void _DrawInvisibleChar(QPainter *painter, const FormatLineState &state, const LineRun &run, const QRectF &line);

// Frames the rectangle, on device pixels, in light grey one pixel wide.
void _DrawOutline(QPainter *painter, float zoom, const QRectF &rect);

// The glyph that shows an invisible character (U+00B7 for a space...), or 0
// for a character that has none.
char16_t MarkGlyphFor(char16_t character);
