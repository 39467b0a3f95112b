/*
 * Sizes and paints the rows of the search result lists from the record map that the model keeps
 * under kSearchRecordRole. Top-level rows are categories, which the base class draws in bold; for
 * the others paint() lets the style draw the row without its text and then hands the record to
 * paintPage() or paintNote(), depending on the list. sizeHint() computes heights separately from
 * the painting, so a change to the lines, images or margins drawn has to be made in both places.
 */
#include "Views/NBSearchResultDelegate.h"

#include "Controllers/NBNotebookManager.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBTagManager.h"

#include "BWImage.h"

#include <QApplication>
#include <QDateTime>
#include <QFontDatabase>
#include <QLocale>
#include <QPainter>

namespace {

constexpr int kTagRowMinimum = 24;
constexpr int kMargin = 2;

// Two points below the application's font but at least 8: 13 gives 11, and 9 gives 8. A font sized
// in pixels reports a point size of -1 and so gets 8 as well.
QFont SmallFont()
{
    QFont font = QApplication::font();
    font.setPointSizeF(std::max(font.pointSizeF() - 2, 8.0));
    return font;
}

int LineHeight()
{
    return QFontMetrics(SmallFont()).height();
}

// Null when the record has no image, which callers test for.
std::shared_ptr<BWImage> ImageOf(const NBFoundPage &record)
{
    return record.value(QStringLiteral("image")).value<std::shared_ptr<BWImage>>();
}

bool IsCategory(const QModelIndex &index)
{
    return !index.parent().isValid();
}

} // namespace

// Both functions are called anew during sizing and painting rather than stored as values, so they
// must not be empty, and whatever they capture must outlive the delegate.
NBSearchResultDelegate::NBSearchResultDelegate(NBResultList list, std::function<bool()> textSearch,
                                               std::function<int32_t()> sort, QObject *parent)
    : QStyledItemDelegate(parent), m_list(list), m_textSearch(std::move(textSearch)), m_sort(std::move(sort))
{
}

QSize NBSearchResultDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int width = option.rect.width();
    const int line = LineHeight();
    if (m_list == NBResultList::Zidir) {
        // With a line height of 15, h is 24: a category is 25 high, a note without an image 26,
        // and one with an image 40 high is 42. The image is read from column 0, so each column of
        // a row reports the same height.
        const int h = std::max(line, kTagRowMinimum);
        if (IsCategory(index))
            return {width, h + 1};
        const std::shared_ptr<BWImage> image = ImageOf(index.siblingAtColumn(0).data(kSearchRecordRole).toMap());
        return {width, image ? std::max(int(image->size().height()), h) + 2 : h + 2};
    }
    if (IsCategory(index))
        return {width, line + 1};
    const std::shared_ptr<BWImage> image = ImageOf(index.data(kSearchRecordRole).toMap());
    // With a line height of 15, a text search reserves 32 for two lines and 16 more when there is
    // no image, 48 in all for title, extract and date. An image 40 high takes 42 in place of those
    // 16, giving 74.
    const int text = (line + 1) * (m_textSearch() ? 2 : 1);
    return {width, text + (image ? int(image->size().height()) + 2 : line + 1)};
}

void NBSearchResultDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    if (IsCategory(index)) {
        QStyleOptionViewItem bold = option;
        bold.font = SmallFont();
        bold.font.setBold(true);
        QStyledItemDelegate::paint(painter, bold, index);
        return;
    }
    QStyleOptionViewItem plain = option;
    initStyleOption(&plain, index);
    // The style still draws the background and selection; text left here would show beneath what
    // is painted below.
    plain.text.clear();
    QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &plain, painter, option.widget);
    // The record sits in column 0, whichever column is being painted.
    const NBFoundPage record = index.siblingAtColumn(0).data(kSearchRecordRole).toMap();
    // The view uses the same painter for other rows, so the font and pen set here must not leak
    // out.
    painter->save();
    painter->setFont(SmallFont());
    if (m_list == NBResultList::Pages)
        paintPage(painter, option, record);
    else
        paintNote(painter, option, record, index.column());
    painter->restore();
}

void NBSearchResultDelegate::paintPage(QPainter *painter, const QStyleOptionViewItem &option,
                                       const NBFoundPage &record) const
{
    const bool selected = option.state & QStyle::State_Selected;
    NBNotebookManager *manager = NBNotebookManager::current();
    NBSection *section = nullptr;
    NBNotebook *notebook = nullptr;
    // Looks the page up by guid at paint time, so a renamed page shows its present name. If it
    // can't be found, the title falls back to the name stored in the record.
    const std::shared_ptr<NBPage> page =
        manager ? manager->findPage(record.value(QStringLiteral("guid")).toString(), &section, &notebook) : nullptr;
    const QString title = page && notebook ? QStringLiteral("%1 \u2014 %2").arg(WithoutTabs(page->name()), notebook->name())
                                           : record.value(QStringLiteral("page_name")).toString();
    const int line = LineHeight() + 1;
    QRect row = option.rect.adjusted(kMargin, 0, -kMargin, 0);
    const QFontMetrics metrics(painter->font());
    painter->setPen(selected ? option.palette.color(QPalette::HighlightedText) : option.palette.color(QPalette::Link));
    painter->drawText(QRect(row.left(), row.top(), row.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
                      metrics.elidedText(title, Qt::ElideRight, row.width()));
    // y moves down past whatever is drawn, so the date lands below the image or extract, or
    // directly under the title when the record has neither.
    int y = row.top() + line;
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    if (const std::shared_ptr<BWImage> image = ImageOf(record)) {
        const QSizeF size = image->size();
        image->drawInRect(*painter, QRectF(row.left(), y + 1, size.width(), size.height()));
        y += int(size.height()) + 2;
    } else if (const QString extract = record.value(QStringLiteral("extract")).toString(); !extract.isEmpty()) {
        painter->drawText(QRect(row.left(), y, row.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
                          metrics.elidedText(extract, Qt::ElideRight, row.width()));
        y += line;
    }
    // The date comes from the page itself, not from the record, so a page that wasn't found shows
    // none.
    if (!page)
        return;
    // The date shown follows the sort order: the modification time when sorting by it, the page's
    // own time otherwise. Both are read as seconds since the epoch.
    const uint64_t time = m_sort() == kSortByModDate ? page->modificationTime() : page->pageTime();
    painter->setPen(QColor(128, 128, 128));
    painter->drawText(QRect(row.left(), y, row.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
                      QLocale().toString(QDateTime::fromSecsSinceEpoch(qint64(time)).date(), QLocale::ShortFormat));
}

void NBSearchResultDelegate::paintNote(QPainter *painter, const QStyleOptionViewItem &option,
                                       const NBFoundPage &record, int column) const
{
    // The pixel taken off at top and bottom matches the 2 that sizeHint() adds to a note's row.
    const QRect row = option.rect.adjusted(kMargin, 1, -kMargin, -1);
    // Column 0 holds just the tag's picture; the other columns show the extract or the image.
    if (column == 0) {
        NBNotebookManager *manager = NBNotebookManager::current();
        NBNotebook *notebook =
            manager ? manager->notebookForGuid(record.value(QStringLiteral("notebook")).toString()) : nullptr;
        // The tag is left out once the notebook or the text note it belongs to can no longer be
        // found.
        if (!notebook || !notebook->elementForGuid(record.value(QStringLiteral("text_note")).toString(), 0))
            return;
        const QImage tag = NBTagManager::sharedInstance().imageForTag(record.value(QStringLiteral("tag")).toString(), true);
        if (!tag.isNull())
            painter->drawImage(QPointF(row.left(), row.center().y() - tag.height() / 2.0), tag);
        return;
    }
    const bool selected = option.state & QStyle::State_Selected;
    // Here the extract wins over the image, the reverse of paintPage().
    if (const QString extract = record.value(QStringLiteral("extract")).toString(); !extract.isEmpty()) {
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(row, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(painter->font()).elidedText(extract, Qt::ElideRight, row.width()));
    } else if (const std::shared_ptr<BWImage> image = ImageOf(record)) {
        const QSizeF size = image->size();
        image->drawInRect(*painter, QRectF(row.left(), row.top(), size.width(), size.height()));
    }
}
