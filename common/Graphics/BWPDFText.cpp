/*
 * Turns a page's words into one string with a box for each UTF-16 unit, and builds selecting,
 * drawing and searching on indexes into that string. ReadPageText grows text and boxes in step, so
 * an index found in the text also picks its box, already turned into page space. The searches run
 * over the same text and give index ranges, either as a finished BWPDFSelection or as the per-page
 * ranges its constructor takes. A selection keeps only ranges and asks the document for the page's
 * text whenever it is measured, read out or drawn.
 */
#include "BWPDFText.h"

#include "BWPDFPage.h"

#include <poppler-qt6.h>

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

#include <algorithm>

namespace {

// A point of the reader's space (the crop box turned clockwise by the angle,
// y downward) in page space.
QPointF PagePoint(const QPointF &turned, const QRectF &cropBox, int32_t angle)
{
    const double x1 = cropBox.left();
    const double y1 = cropBox.top();  // the lower edge: page space has y upward
    const double x2 = cropBox.right();
    const double y2 = cropBox.bottom();
    // The angle decides which corner of the crop box is the reader's top left. With a crop box
    // from (0, 0) to (600, 800), the turned point (10, 20) is (10, 780) at 0 and (20, 10) at 90.
    // An angle not listed counts as 0.
    switch (angle) {
    case 90:
        return {x1 + turned.y(), y1 + turned.x()};
    case 180:
        return {x2 - turned.x(), y1 + turned.y()};
    case 270:
        return {x2 - turned.y(), y2 - turned.x()};
    default:
        return {x1 + turned.x(), y2 - turned.y()};
    }
}

QRectF PageRect(const QRectF &turned, const QRectF &cropBox, int32_t angle)
{
    // Turning swaps corners: at 0 the top left gets the larger y, which makes the height negative.
    // Normalizing mends this, so top() of the result is the lower edge in page space.
    return QRectF(PagePoint(turned.topLeft(), cropBox, angle), PagePoint(turned.bottomRight(), cropBox, angle))
        .normalized();
}

// Words of one line overlap vertically and go on to the right in the reader's
// space.
bool OnSameLine(const QRectF &word, const QRectF &next)
{
    // Boxes that only touch vertically are on different lines, and so is a next word that starts
    // further left.
    return next.left() >= word.left() && next.top() < word.bottom() && next.bottom() > word.top();
}

} // namespace

int32_t BWPDFPageText::characterIndexAtPoint(const QPointF &point) const
{
    for (size_t index = 0; index < boxes.size(); ++index) {
        const QRectF &box = boxes[index];
        // The right and bottom edges are left out, so a point on the edge two boxes share belongs
        // to one of them, and the empty box of a line feed never matches.
        if (point.x() >= box.left() && point.x() < box.right() && point.y() >= box.top() && point.y() < box.bottom())
            return int32_t(index);
    }
    return -1;
}

BWPDFPageText ReadPageText(const Poppler::Page &page, const QRectF &cropBox, int32_t angle)
{
    BWPDFPageText result;
    const std::vector<std::unique_ptr<Poppler::TextBox>> words = page.textList();
    for (size_t index = 0; index < words.size(); ++index) {
        const Poppler::TextBox &word = *words[index];
        const QString text = word.text();
        for (int unit = 0; unit < text.size(); ++unit) {
            // Each unit added to the text needs exactly one box, here and for the separators
            // below; otherwise all later indexes point at the wrong box.
            result.text += text[unit];
            result.boxes.push_back(PageRect(word.charBoundingBox(unit), cropBox, angle));
        }
        const QRectF box = word.boundingBox();
        const bool last = index + 1 == words.size();
        if (!last && OnSameLine(box, words[index + 1]->boundingBox())) {
            if (word.hasSpaceAfter()) {
                const QRectF next = words[index + 1]->boundingBox();
                result.text += QLatin1Char(' ');
                // When the next word begins before this one ends, the gap is held at 0; a negative
                // width would be normalized into a box lying over the word.
                result.boxes.push_back(
                    PageRect(QRectF(box.right(), box.top(), std::max(0.0, next.left() - box.right()), box.height()),
                             cropBox, angle));
            }
        } else {
            result.text += QLatin1Char('\n');
            result.boxes.push_back(PageRect(QRectF(box.right(), box.top(), 0, box.height()), cropBox, angle));
        }
    }
    return result;
}

BWPDFSelection::BWPDFSelection(std::shared_ptr<const BWPDFDocument> document, std::vector<PageRanges> pages)
    : m_document(std::move(document)), m_pages(std::move(pages))
{
    // Sorting gives pages() and string() their page order. Entries for the same page are not
    // merged, and rangesOnPage() returns the first it meets, so pass one entry a page.
    std::sort(m_pages.begin(), m_pages.end(),
              [](const PageRanges &a, const PageRanges &b) { return a.pageIndex < b.pageIndex; });
}

BWPDFSelection BWPDFSelection::forRange(std::shared_ptr<const BWPDFDocument> document, int pageIndex,
                                        BWPDFRange range)
{
    const int32_t count = document ? document->pageText(pageIndex).characterCount() : 0;
    // With 10 characters, {8, 5} becomes {8, 2} and {-3, 5} becomes {0, 2}. Without a document the
    // count is 0 and the selection has no pages.
    const int32_t start = std::clamp(range.location, 0, count);
    const int32_t end = std::clamp(range.end(), start, count);
    std::vector<PageRanges> pages;
    if (end > start)
        pages.push_back({pageIndex, {{start, end - start}}});
    return BWPDFSelection(std::move(document), std::move(pages));
}

std::vector<int> BWPDFSelection::pages() const
{
    std::vector<int> indexes;
    for (const PageRanges &page : m_pages)
        indexes.push_back(page.pageIndex);
    return indexes;
}

const std::vector<BWPDFRange> &BWPDFSelection::rangesOnPage(int pageIndex) const
{
    // Static, so that the returned reference stays valid after the call.
    static const std::vector<BWPDFRange> none;
    for (const PageRanges &page : m_pages) {
        if (page.pageIndex == pageIndex)
            return page.ranges;
    }
    return none;
}

QRectF BWPDFSelection::boundsForPage(int pageIndex) const
{
    QRectF bounds;
    const BWPDFPageText &text = m_document->pageText(pageIndex);
    for (const BWPDFRange &range : rangesOnPage(pageIndex)) {
        // Ranges given straight to the constructor are not cut to the text, hence the second
        // bound.
        for (int32_t index = range.location; index < range.end() && index < text.characterCount(); ++index) {
            const QRectF &box = text.boxes[size_t(index)];
            bounds = bounds.isNull() ? box : bounds.united(box);
        }
    }
    return bounds;
}

QString BWPDFSelection::string() const
{
    QString result;
    for (const PageRanges &page : m_pages) {
        if (!result.isEmpty())
            result += QLatin1Char('\n');
        const QString &text = m_document->pageText(page.pageIndex).text;
        for (const BWPDFRange &range : page.ranges)
            result += text.mid(range.location, range.length);
    }
    return result;
}

void BWPDFSelection::drawForPage(QPainter &painter, int pageIndex, bool active) const
{
    QColor color = m_color.isValid() ? m_color : QGuiApplication::palette().color(QPalette::Highlight);
    if (!active)
        color = color.lighter(140);
    const BWPDFPageText &text = m_document->pageText(pageIndex);
    painter.save();
    // Multiplied over the page, so that the text stays readable.
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    for (const BWPDFRange &range : rangesOnPage(pageIndex)) {
        for (int32_t index = range.location; index < range.end() && index < text.characterCount(); ++index)
            painter.drawRect(text.boxes[size_t(index)]);
    }
    painter.restore();
}

std::optional<BWPDFSelection> FindInDocument(const std::shared_ptr<const BWPDFDocument> &document,
                                             const QString &text, BWPDFTextPosition from, bool ignoreCase)
{
    if (!document || text.isEmpty())
        return std::nullopt;
    const Qt::CaseSensitivity sensitivity = ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    int32_t start = std::max(from.character, 0);
    // The start index holds for the first page searched only; from {2, 40}, page 3 is searched
    // from 0. The search does not wrap round to earlier pages.
    for (int page = std::max(from.pageIndex, 0); page < document->pageCount(); ++page, start = 0) {
        const qsizetype found = document->pageText(page).text.indexOf(text, start, sensitivity);
        if (found >= 0)
            return BWPDFSelection::forRange(document, page, {int32_t(found), int32_t(text.size())});
    }
    return std::nullopt;
}

std::vector<BWPDFSelection::PageRanges> FindAllInDocument(const BWPDFDocument &document, const QString &text,
                                                          bool ignoreCase)
{
    std::vector<BWPDFSelection::PageRanges> found;
    // An empty string matches everywhere and has no length to step over, so the loop below would
    // never end.
    if (text.isEmpty())
        return found;
    const Qt::CaseSensitivity sensitivity = ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (int page = 0; page < document.pageCount(); ++page) {
        const QString &pageText = document.pageText(page).text;
        BWPDFSelection::PageRanges ranges{page, {}};
        // Matches do not overlap, as each search resumes behind the last match: "aa" in "aaaa" is
        // found at 0 and 2.
        for (qsizetype at = pageText.indexOf(text, 0, sensitivity); at >= 0;
             at = pageText.indexOf(text, at + text.size(), sensitivity))
            ranges.ranges.push_back({int32_t(at), int32_t(text.size())});
        if (!ranges.ranges.empty())
            found.push_back(std::move(ranges));
    }
    return found;
}
