#pragma once

#include "document/LumaretDoc.h"

#include <QRectF>

class QPainter;

// The drag image of a pane's selection: the rectangle its content covers in
// the view (points) and a drawing of exactly that content, the selected
// stretch of each line without margins, backgrounds, highlights, list markers
// or caret, or the selected picture alone. Only lines the pane has laid out
// take part; a table row takes part whole when the selection covers it, else
// cell by cell inside one cell. Neither changes the pane's lines or selection.

// The zero rectangle when there is nothing to drag: the selection is on no
// laid-out line in view, or reaches into a table row without covering it and
// without lying in one cell.
QRectF RectForDragImage(LumaretDoc *document, Pane *pane);

// Draws the selection's content at the lines' own places in the view; a
// selected picture is drawn into rect.
void DrawDragImage(QPainter *painter, LumaretDoc *document, Pane *pane, const QRectF &rect);
