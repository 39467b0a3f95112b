#pragma once

#include <QPainter>
#include <QPdfWriter>
#include <QRectF>
#include <QString>

// A painter on the one page of a new PDF file, for the picture importers: the
// page is the frame (in points, 72 to the inch), with the frame's top left
// corner at the page's, and y growing downwards as in the pictures. Bitmaps
// keep their pixels rather than going to JPEG.
class PdfPagePainter
{
public:
    PdfPagePainter(const QString &path, const QRectF &frame);
    PdfPagePainter(const PdfPagePainter &) = delete;
    PdfPagePainter &operator=(const PdfPagePainter &) = delete;

    // The painter, or null when the page could not be begun (failure says why).
    QPainter *painter() { return m_painter.isActive() ? &m_painter : nullptr; }
    const QString &failure() const { return m_failure; }
    // Ends the page and writes the file.
    void finish();

private:
    QPdfWriter m_writer;
    QPainter m_painter;
    QString m_failure;
};
