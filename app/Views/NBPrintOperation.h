#pragma once

#include "Views/NBPrintView.h"

#include <QByteArray>
#include <QImage>
#include <QRectF>

class QPainter;
class QPrinter;

// The part of printing the platform does: it hands the print view a printer's
// paper and margins, asks it for its sheets and draws each sheet of the
// printer's page range onto a sheet of paper, inside the margins, scaled by
// the view's pageScale.

// The job of the printer's paper, printable area and margins (in points).
NBPrintJob PrintJobForPrinter(const QPrinter &printer);

// Paginates the view for the printer and prints the sheets of its page range
// (every sheet unless a range is chosen); false, with nothing printed, when
// the printer cannot be drawn on. A view without sheets prints nothing.
bool PrintSheets(NBPrintView &view, QPrinter &printer);

// Draws the view's rectangle (view units) with the painter, whose origin is
// where the rectangle's top-left corner goes and whose units are its
// device's pixels, scaled by the view's pageScale. The sheet is drawn as
// drawing commands (text stays text) whatever the device.
void DrawViewRect(NBPrintView &view, QPainter &painter, const QRectF &rect);

// The view's rectangle (view units) as a PDF of one page of that size; empty
// when no PDF can be written.
QByteArray PdfDataInsideRect(NBPrintView &view, const QRectF &rect);

// The view's rectangle (view units) as a picture of one pixel a point (its
// size rounded up) on white paper: what its PDF renders to. Null when no
// picture of that size can be made.
QImage PictureInsideRect(NBPrintView &view, const QRectF &rect);
