#pragma once

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QPagedPaintDevice;
class QPainter;
struct BWPDFPageText;

namespace Poppler {
class Document;
class Page;
}
namespace poppler {
class document;
class page;
}

// An opened PDF document: poppler reads it, its Qt binding renders pages and
// its C++ binding gives the page boxes. Not shared between threads.
class BWPDFDocument : public std::enable_shared_from_this<BWPDFDocument>
{
public:
    // None when poppler cannot open the data or the document is locked.
    static std::shared_ptr<BWPDFDocument> open(const QByteArray &data);
    static std::shared_ptr<BWPDFDocument> openFile(const QString &path);
    ~BWPDFDocument();

    int pageCount() const;
    // The bytes read: a worker opens a document of its own from them.
    const QByteArray &data() const { return m_data; }
    // Draws each page on a sheet of its own, as the reader's drawing commands
    // (text stays text): turned by a quarter when its shape is the other way
    // round than the sheet's printable area, scaled down to fit that area
    // (never up) and centred in it. False when the device cannot be drawn on.
    bool printPages(QPagedPaintDevice &device) const;
    // The text of a page with its character boxes, read once and kept; an
    // empty text for an index outside the document.
    const BWPDFPageText &pageText(int pageIndex) const;

private:
    friend class BWPDFPage;
    BWPDFDocument();

    QByteArray m_data;  // the C++ binding reads it in place
    std::unique_ptr<Poppler::Document> m_renderer;
    std::unique_ptr<poppler::document> m_boxes;
    mutable std::vector<std::unique_ptr<BWPDFPageText>> m_texts;
};

// One page of a PDF document with a rotation of its own, which starts as the
// page's own angle: its bounds and its drawing into a rectangle. Rotations are
// clockwise degrees, 0, 90, 180 or 270.
class BWPDFPage
{
public:
    // None for an index outside the document.
    static std::unique_ptr<BWPDFPage> initWithPage(std::shared_ptr<const BWPDFDocument> document, int pageIndex);
    ~BWPDFPage();
    // A copy is a new page object over the same page: its rotation is the
    // page's own angle again.
    BWPDFPage(const BWPDFPage &other);
    BWPDFPage &operator=(const BWPDFPage &) = delete;

    // The trim box in points, width and height exchanged when the rotation
    // is 90 or 270.
    QRectF bounds() const;

    // Draws the trim box (less what lies outside the media box), turned by the
    // rotation, centred in the rectangle and scaled down to fit it, aspect kept
    // (a smaller page is not enlarged). Rendered at the device's resolution.
    void drawInRect(QPainter &painter, const QRectF &rect) const;

    // The media box in page space (points, y upward), not turned.
    QRectF mediaBox() const;
    // Draws the media box turned by the rotation with its top left at the
    // painter's origin, one point a unit (what lies outside the crop box stays
    // as it was). Rendered at the device's resolution, only what the device
    // shows when the painter's transform only scales and moves.
    void drawMediaBox(QPainter &painter, bool showAnnotations) const;
    const BWPDFPageText &text() const;
    int pageIndex() const { return m_pageIndex; }

    uint32_t rotation() const { return m_rotation; }
    void setRotation(int64_t degrees) { m_rotation = normalizeRotation(degrees); }
    // The page's own angle, from its /Rotate entry.
    uint32_t pageRotation() const;

    // A whole turn taken away and the rest rounded down to a quarter turn; a
    // negative angle turns the other way (-90 is 270).
    static uint32_t normalizeRotation(int64_t degrees);

private:
    // Renders the region of the crop box turned by the rotation (points from
    // the turned crop box's top left) into the target rectangle.
    void renderRegion(QPainter &painter, const QRectF &target, const QRectF &turned) const;

    BWPDFPage(std::shared_ptr<const BWPDFDocument> document, int pageIndex,
              std::unique_ptr<Poppler::Page> renderer, std::unique_ptr<poppler::page> boxes);

    std::shared_ptr<const BWPDFDocument> m_document;
    int m_pageIndex;
    std::unique_ptr<Poppler::Page> m_renderer;
    std::unique_ptr<poppler::page> m_boxes;
    uint32_t m_rotation;
};

// The first page of the PDF in pixels at the scale (at most the largest
// bitmap the library makes), with no paper behind it: transparent wherever
// the page draws nothing. Null when the data is no PDF that opens.
QImage RenderPdfPageWithoutPaper(const QByteArray &pdf, double pixelsPerPoint);
