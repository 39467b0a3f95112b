#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class BWPDFDocument;
class QPainter;
namespace Poppler {
class Page;
}

// A run of character indexes on one page.
struct BWPDFRange
{
    int32_t location = 0;
    int32_t length = 0;

    int32_t end() const { return location + length; }
    bool contains(int32_t index) const { return index >= location && index < end(); }
    bool operator==(const BWPDFRange &) const = default;
};

// The text of one page as the reader finds it: words in reading order, a space
// between words that have one, a line feed at the end of each line. Every
// UTF-16 unit has a box in page space (points, y upward, the media box's
// coordinates): a space spans the gap to the next word, a line feed is an
// empty box at the end of its line.
struct BWPDFPageText
{
    QString text;
    std::vector<QRectF> boxes;

    int32_t characterCount() const { return int32_t(text.size()); }
    // The first character whose box holds the point; -1 for none.
    int32_t characterIndexAtPoint(const QPointF &point) const;
};

// Reads a page's words and turns their boxes from the reader's (the page
// turned by its own angle, y downward from the crop box's top left) into page
// space.
BWPDFPageText ReadPageText(const Poppler::Page &page, const QRectF &cropBox, int32_t angle);

// Text chosen on the pages of one document: ranges of characters per page, in
// page order. Its highlight colour is the selection colour unless set.
class BWPDFSelection
{
public:
    struct PageRanges
    {
        int pageIndex = 0;
        std::vector<BWPDFRange> ranges;
    };

    BWPDFSelection(std::shared_ptr<const BWPDFDocument> document, std::vector<PageRanges> pages);
    // The characters of the range on the page, cut to the page's text.
    static BWPDFSelection forRange(std::shared_ptr<const BWPDFDocument> document, int pageIndex,
                                   BWPDFRange range);

    const BWPDFDocument *document() const { return m_document.get(); }
    // The pages with text chosen, ascending.
    std::vector<int> pages() const;
    // The ranges on a page; none for a page without chosen text.
    const std::vector<BWPDFRange> &rangesOnPage(int pageIndex) const;
    // The union of the chosen characters' boxes on the page; empty for none.
    QRectF boundsForPage(int pageIndex) const;
    // The chosen text in page order; a line feed between pages.
    QString string() const;

    const QColor &color() const { return m_color; }
    void setColor(const QColor &color) { m_color = color; }

    // Fills the chosen characters' boxes on the page, the painter being in
    // page space. Inactive selections are drawn in a paler tone.
    void drawForPage(QPainter &painter, int pageIndex, bool active) const;

private:
    std::shared_ptr<const BWPDFDocument> m_document;
    std::vector<PageRanges> m_pages;
    QColor m_color;
};

// Where a find starts: the page and the character index on it.
struct BWPDFTextPosition
{
    int pageIndex = 0;
    int32_t character = 0;
};

// Finding text in the pages' text as the reader finds it (a match never runs
// across a line or a page end). The first occurrence at or after the position,
// as a selection; none when there is none or the string is empty.
std::optional<BWPDFSelection> FindInDocument(const std::shared_ptr<const BWPDFDocument> &document,
                                             const QString &text, BWPDFTextPosition from, bool ignoreCase);
// Every occurrence, page by page (pages without one left out).
std::vector<BWPDFSelection::PageRanges> FindAllInDocument(const BWPDFDocument &document, const QString &text,
                                                          bool ignoreCase);
