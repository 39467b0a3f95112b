#pragma once

#include "Core/searchResults.h"

#include <QStyledItemDelegate>

#include <functional>

// The item role that holds a result row's found-page record.
inline constexpr int kSearchRecordRole = Qt::UserRole + 1;

// Draws the rows of a results list. A found page shows its name and
// notebook in the link colour, then its picture or the extract around the
// match (for text searches), then its date in grey. A tagged note of a tag
// summary shows the tag's picture in the first column and its extract or
// picture in the second. Category rows show their names in bold.
class NBSearchResultDelegate : public QStyledItemDelegate
{
public:
    NBSearchResultDelegate(NBResultList list, std::function<bool()> textSearch, std::function<int32_t()> sort,
                           QObject *parent);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    void paintPage(QPainter *painter, const QStyleOptionViewItem &option, const NBFoundPage &record) const;
    void paintNote(QPainter *painter, const QStyleOptionViewItem &option, const NBFoundPage &record,
                   int column) const;

    NBResultList m_list;
    std::function<bool()> m_textSearch;
    std::function<int32_t()> m_sort;
};
