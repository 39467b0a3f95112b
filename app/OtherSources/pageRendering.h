#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRectF>
#include <QSet>
#include <QString>

#include <memory>

class BWImage;
class NBPage;

// A page's zidir drawn through the print view in its export mode.

// The largest side of a page PDF made with the size limit, in points.
inline constexpr double kPagePdfLimit = 1200;

// The PDF of the page: one sheet from the page's top-left corner to 16 points
// beyond its right-most and bottom-most zidir (32 by 32 points without
// zidir), each side at most kPagePdfLimit with limitSize. Empty when it
// cannot be made (logged).
QByteArray PdfDataForPage(const std::shared_ptr<NBPage> &page, bool limitSize);

// Pages drawn one after another into one PDF, each on a sheet of its own
// size as PdfDataForPage makes it without the size limit.
class PagePdfCollector
{
public:
    PagePdfCollector();
    ~PagePdfCollector();
    PagePdfCollector(const PagePdfCollector &) = delete;
    PagePdfCollector &operator=(const PagePdfCollector &) = delete;

    // False when the page cannot be drawn (logged).
    bool appendPage(const std::shared_ptr<NBPage> &page);
    int pageCount() const { return m_pageCount; }
    // The PDF of the pages appended; empty without pages. Nothing can be
    // appended afterwards.
    QByteArray finish();

private:
    QByteArray m_data;
    QBuffer m_buffer;
    std::unique_ptr<QPdfWriter> m_writer;
    QPainter m_painter;
    int m_pageCount = 0;
    bool m_finished = false;
};

// A picture of the chosen zidir alone (those whose GUIDs are given, or
// without GUIDs the selected ones), without the page's background; every
// note of the page is marked whether it is chosen. The area drawn, in page
// points, goes to area when given: the union of the chosen zidir' views
// less their casing. Null when nothing is chosen or it cannot be drawn.
std::unique_ptr<BWImage> CreateImageOfZidir(const std::shared_ptr<NBPage> &page, const QSet<QString> *guids,
                                            QRectF *area = nullptr);
// The same zidir in pixels at the scale, transparent between them (the
// picture of dragged zidir); null when nothing is chosen or drawn.
QImage CreatePictureOfZidir(const std::shared_ptr<NBPage> &page, const QSet<QString> &guids, double pixelsPerPoint,
                            QRectF *area = nullptr);

// The picture of the page's PDF with the size limit, one pixel a point,
// drawn straight from the print view. Null when it cannot be made (logged).
QImage CoverPictureOfPage(const std::shared_ptr<NBPage> &page);

// Notebooks' covers are drawn from now on as CoverPictureOfPage of their
// first page.
void InstallCoverPictures();
