/*
 * Turns mouse points into text selections and hands the selected text to the clipboard or a drag.
 * infoFromViewPoint() finds the page and page point, setWordRange() may widen that to a word, and
 * selectionFromAnchorToStop() joins m_anchorInfo and m_stopInfo into one selection over one or
 * more pages. Both ends may lie in either order, so the code sorts them by page and then by
 * CpFromPoint(). Page points have y upward and view points y downward, and the two must not be
 * mixed.
 */
#include "Views/NBPDFView.h"

#include "BWDragPasteboard.h"
#include "BWImage.h"
#include "BWPDFPage.h"
#include "PasteboardTypes.h"
#include "text/wordScan.h"

#include <QDrag>
#include <QPainter>
#include <QMimeData>
#include <QScrollArea>

#include <limits>

namespace {

// The text around a clicked character searched for its word: this many
// characters before it and one fewer after it.
constexpr int32_t kWordWindow = 25;
constexpr double kDragImageOpacity = 0.75;

// Whether a character comes before a page point in reading order: its line
// lies above the point (page space has y upward), or the point is on its
// line right of the character's middle.
bool BeforePoint(const QRectF &box, const QPointF &point)
{
    // With y upward, top() is the smaller y and so the lower edge on the page: for a box from 700
    // to 712, a point at 690 lies on a later line.
    if (point.y() < box.top())
        return true;
    if (point.y() > box.bottom())
        return false;
    return box.center().x() < point.x();
}

// The first character at or after the point; the page's length for none.
int32_t FirstCharacterFrom(const BWPDFPageText &text, const QPointF &point)
{
    // Pairs with EndOfCharactersBefore() to give a half-open range. On a line with character
    // middles at 10, 20 and 30, a drag from 15 to 25 starts at 1 and ends at 2, which selects just
    // the middle character.
    for (int32_t index = 0; index < text.characterCount(); ++index) {
        if (!BeforePoint(text.boxes[size_t(index)], point))
            return index;
    }
    return text.characterCount();
}

// The end of the characters before the point; 0 for none.
int32_t EndOfCharactersBefore(const BWPDFPageText &text, const QPointF &point)
{
    for (int32_t index = text.characterCount(); index > 0; --index) {
        if (BeforePoint(text.boxes[size_t(index - 1)], point))
            return index;
    }
    return 0;
}

} // namespace

// A point on no page comes back with only its view point set. With rawPoints no character point is
// asked for, and characterAtPoint() depends on that one.
PDFSelectionPoint NBPDFView::infoFromViewPoint(const QPointF &viewPoint, bool rawPoints)
{
    PDFSelectionPoint info;
    info.viewPoint = viewPoint;
    for (uint64_t index = currentPageIndex(); index < pageCount(); ++index) {
        const QRectF &pageRect = m_pagesInfo[index].pageRect;
        if (viewPoint.y() < pageRect.y())
            break;
        if (pageRect.contains(viewPoint)) {
            info.pageIndex = index;
            info.pagePoint = convertPointToPage(viewPoint, index, rawPoints ? nullptr : &info.characterPoint);
            // Both ends are the same for a plain point; setWordRange() moves them apart.
            info.endPagePoint = info.pagePoint;
            break;
        }
    }
    return info;
}

int32_t NBPDFView::characterAtPoint(const PDFSelectionPoint &info, uint64_t index) const
{
    const BWPDFPage *page = this->page(index);
    return page ? page->text().characterIndexAtPoint(info.characterPoint) : -1;
}

void NBPDFView::setWordRange(PDFSelectionPoint &info, uint64_t index)
{
    const int32_t character = characterAtPoint(info, index);
    info.wordRange.location = character;
    // A missing page gives -1 too, so beyond this check page(index) is not null.
    if (character < 0)
        return;
    const BWPDFPageText &text = page(index)->text();
    // Character 100 gives the window 75 to 125, so it sits at 25 inside it; character 10 gives 0
    // to 35 and sits at 10. The scans work in window positions, and windowStart is added back
    // afterwards.
    const int32_t windowStart = std::max(0, character - kWordWindow);
    const int32_t windowEnd = std::min(text.characterCount(), character + kWordWindow);
    const QString window = text.text.mid(windowStart, windowEnd - windowStart);
    const int32_t length = int32_t(window.size());
    const int32_t start = StartOfWord(character - windowStart, 0, length, FetchCharacterFromString, &window);
    // At least one character long, even where the scan finds no word end beyond the start.
    const int32_t end = std::max(start + 1, EndOfWord(start, 0, length, FetchCharacterFromString, true, &window));
    info.wordRange = {windowStart + start, end - start};
    info.pagePoint = convertCharPoint(info.wordRange.location, index, false);
    info.endPagePoint = convertCharPoint(info.wordRange.end() - 1, index, true);
}

std::optional<BWPDFSelection> NBPDFView::selectionFromAnchorToStop() const
{
    const PDFSelectionPoint &anchor = m_anchorInfo;
    const PDFSelectionPoint &stop = m_stopInfo;
    if (!m_document || anchor.pageIndex >= pageCount() || stop.pageIndex >= pageCount())
        return std::nullopt;
    const auto text = [this](uint64_t index) -> const BWPDFPageText & { return page(index)->text(); };
    std::vector<BWPDFSelection::PageRanges> pages;
    // Empty ranges are dropped, so a page on which nothing is selected does not appear in the
    // selection.
    const auto add = [&pages](uint64_t index, int32_t start, int32_t end) {
        if (end > start)
            pages.push_back({int(index), {{start, end - start}}});
    };
    const auto startOf = [&](const PDFSelectionPoint &end) {
        return end.hasWord() ? end.wordRange.location : FirstCharacterFrom(text(end.pageIndex), end.pagePoint);
    };
    const auto endOf = [&](const PDFSelectionPoint &end) {
        return end.hasWord() ? end.wordRange.end() : EndOfCharactersBefore(text(end.pageIndex), end.endPagePoint);
    };
    if (anchor.pageIndex == stop.pageIndex) {
        const uint64_t index = anchor.pageIndex;
        if (anchor.hasWord() && stop.hasWord()) {
            // The union of both words, so dragging backwards keeps the word first clicked: an
            // anchor of 10 to 15 and a stop of 2 to 6 select 2 to 15.
            add(index, std::min(anchor.wordRange.location, stop.wordRange.location),
                std::max(anchor.wordRange.end(), stop.wordRange.end()));
        } else {
            const QRectF media = page(index)->mediaBox();
            // Points at the same place count as anchor first. The order matters because startOf()
            // and endOf() look for different sides of a character.
            const bool anchorFirst = CpFromPoint(anchor.pagePoint, media) <= CpFromPoint(stop.pagePoint, media);
            const PDFSelectionPoint &first = anchorFirst ? anchor : stop;
            const PDFSelectionPoint &last = anchorFirst ? stop : anchor;
            add(index, startOf(first), endOf(last));
        }
    } else {
        const PDFSelectionPoint &earlier = anchor.pageIndex < stop.pageIndex ? anchor : stop;
        const PDFSelectionPoint &later = anchor.pageIndex < stop.pageIndex ? stop : anchor;
        // Across pages the earlier one is taken from its point to its end, those between as a
        // whole, and the later one from its beginning to its point.
        add(earlier.pageIndex, startOf(earlier), text(earlier.pageIndex).characterCount());
        for (uint64_t index = earlier.pageIndex + 1; index < later.pageIndex; ++index)
            add(index, 0, text(index).characterCount());
        add(later.pageIndex, 0, endOf(later));
    }
    if (pages.empty())
        return std::nullopt;
    return BWPDFSelection(m_document, std::move(pages));
}

// True when the click lies on the other side of the anchor than the stop does, so that extending
// to it would turn the selection around the anchor.
bool NBPDFView::shouldSwapAnchor(const PDFSelectionPoint &click, const QPointF &clickPoint, uint64_t index)
{
    const PDFSelectionPoint &anchor = m_anchorInfo;
    const PDFSelectionPoint &stop = m_stopInfo;
    const auto key = [this](const QPointF &pagePoint, uint64_t page) {
        return CpFromPoint(pagePoint, this->page(page) ? this->page(page)->mediaBox() : QRectF());
    };
    // Starts from the view point again because setWordRange() replaces the page point with a
    // word's edge.
    const auto rawKey = [&](const QPointF &viewPoint, uint64_t page) {
        return key(convertPointToPage(viewPoint, page), page);
    };
    if (click.pageIndex == anchor.pageIndex) {
        const int32_t a = rawKey(anchor.viewPoint, anchor.pageIndex);
        const int32_t c = rawKey(clickPoint, index);
        // A stop on an earlier page keeps 0 and sorts before the anchor; one on a later page gets
        // the largest value. With the anchor at 500, a stop on a later page and a click at 300,
        // the comparisons are true and false, so the anchor swaps.
        int32_t s = 0;
        // The stop's own point on the page, as the anchor's and the click's:
        // a word's edge lies at mid height of its letters, which may round
        // to another row than a click on the same line.
        if (stop.pageIndex == anchor.pageIndex)
            s = rawKey(stop.viewPoint, stop.pageIndex);
        else if (stop.pageIndex > anchor.pageIndex)
            s = std::numeric_limits<int32_t>::max();
        return (a < s) != (a <= c);
    }
    if (stop.pageIndex != anchor.pageIndex)
        return (anchor.pageIndex < stop.pageIndex) != (anchor.pageIndex <= click.pageIndex);
    // The stop shares the anchor's page but the click does not, so the stop is judged by its place
    // on the page and the click by page order.
    const int32_t a = rawKey(anchor.viewPoint, anchor.pageIndex);
    const int32_t s = rawKey(stop.viewPoint, anchor.pageIndex);
    return (a < s) != (anchor.pageIndex <= click.pageIndex);
}

bool NBPDFView::canStartDrag(const QPointF &, uint64_t index) const
{
    if (!m_currentSelection)
        return false;
    // The press is taken from m_anchorInfo, which must already describe it. The bounds alone do
    // not suffice, since a selection of several lines can enclose text that is not selected; the
    // character check below settles it.
    if (!m_currentSelection->boundsForPage(int(index)).contains(m_anchorInfo.pagePoint))
        return false;
    const int32_t character = characterAtPoint(m_anchorInfo, index);
    if (character < 0)
        return false;
    const std::vector<BWPDFRange> &ranges = m_currentSelection->rangesOnPage(int(index));
    return std::any_of(ranges.rbegin(), ranges.rend(), [character](const BWPDFRange &range) {
        return range.contains(character);
    });
}

bool NBPDFView::selectionChanged(const std::optional<BWPDFSelection> &selection) const
{
    if (!m_currentSelection)
        return selection.has_value();
    if (!selection)
        return true;
    const std::vector<int> pages = selection->pages();
    if (pages != m_currentSelection->pages())
        return true;
    if (pages.empty())
        return false;
    for (int page : pages) {
        if (selection->boundsForPage(page) != m_currentSelection->boundsForPage(page))
            return true;
    }
    // Different ranges can share the same bounds, so the text is compared last.
    return selection->string() != m_currentSelection->string();
}

void NBPDFView::setCurrentSelectionCore(std::optional<BWPDFSelection> selection)
{
    m_currentSelection = std::move(selection);
    update();
}

bool NBPDFView::copyToPasteboard(QMimeData &pasteboard) const
{
    // Plain text only: the reader gives no styled text.
    const QString text = m_currentSelection ? m_currentSelection->string() : QString();
    // False leaves the target untouched, and the callers then neither replace the clipboard nor
    // start a drag.
    if (text.isEmpty())
        return false;
    if (auto *drag = qobject_cast<BWDragPasteboard *>(&pasteboard))
        drag->setStringForType(text, QString::fromLatin1(platform::kPasteboardTypeString));
    else
        pasteboard.setText(text);
    return true;
}

QPointF NBPDFView::selectionStartPoint(int64_t pageIndex)
{
    // The result depends on the page rects, so a viewport resized since the last layout calls for
    // a new one first.
    if (const QScrollArea *scrollView = this->scrollView();
        scrollView && m_layoutSize != QSizeF(scrollView->viewport()->size()))
        layoutPages();
    if (pageIndex < 0) {
        const std::vector<int> pages = m_currentSelection ? m_currentSelection->pages() : std::vector<int>();
        // Stands for no start at all; jumpToSelection() recognises it by the negative x.
        if (pages.empty())
            return QPointF(-1, -1);
        pageIndex = pages.front();
    }
    if (uint64_t(pageIndex) >= pageCount())
        return QPointF(-1, -1);
    const auto index = uint64_t(pageIndex);
    QPointF start(0, 0);
    if (m_currentSelection) {
        const std::vector<BWPDFRange> &ranges = m_currentSelection->rangesOnPage(int(index));
        start = ranges.empty() ? m_currentSelection->boundsForPage(int(index)).topLeft()
                               : convertCharPoint(ranges.front().location, index, false);
    }
    return convertPointFromPage(start, index);
}

void NBPDFView::startExternalDrag()
{
    if (!m_dragEvent)
        return;
    // Cleared before anything else, so one stored press starts at most one drag.
    m_dragEvent.reset();
    std::unique_ptr<BWDragPasteboard> pasteboard = BWDragPasteboard::dragPasteboard();
    if (!copyToPasteboard(*pasteboard))
        return;
    auto *drag = new QDrag(this);
    // QDrag takes ownership of the data, hence the release.
    drag->setMimeData(pasteboard.release());
    const BWImage *named = BWImage::imageNamed(QStringLiteral("PDFDrag"));
    const QImage picture = named ? named->bitmap() : QImage();
    if (!picture.isNull()) {
        QImage image(picture.size(), QImage::Format_ARGB32_Premultiplied);
        // The fill has alpha int(255 * 0.75) = 191, and SourceIn multiplies the picture by it; the
        // white itself does not show. The result is the picture at about three quarters of its
        // opacity.
        image.fill(QColor(255, 255, 255, int(255 * kDragImageOpacity)));
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.drawImage(0, 0, picture);
        painter.end();
        drag->setPixmap(QPixmap::fromImage(image));
        // A negative y puts the hot spot above the image: at a height of 40 the picture hangs 10
        // pixels below the pointer, centred on it.
        drag->setHotSpot(QPoint(image.width() / 2, -image.height() / 4));
    }
    drag->exec(Qt::CopyAction);
}
