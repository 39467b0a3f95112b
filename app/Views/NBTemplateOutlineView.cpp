/*
 * Offers the template menu on a right click: contextMenuEvent asks menuForPoint, which checks the
 * row, selects it and returns the menu to show.
 */
#include "Views/NBTemplateOutlineView.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>

NBTemplateOutlineView::NBTemplateOutlineView(QWidget *parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setRootIsDecorated(true);
}

// Walks down the visible rows, so templates inside a closed group are not found and give -1. With
// two groups, the first open with two templates, the second group is row 3.
int NBTemplateOutlineView::rowOfItem(const QTreeWidgetItem *item) const
{
    int row = 0;
    for (QTreeWidgetItem *each = topLevelItemCount() > 0 ? topLevelItem(0) : nullptr; each;
         each = itemBelow(each), ++row) {
        if (each == item)
            return row;
    }
    return -1;
}

QMenu *NBTemplateOutlineView::menuForPoint(const QPoint &point)
{
    // Without a function set, menus are not refused.
    if (m_menusRefused && m_menusRefused())
        return nullptr;
    QTreeWidgetItem *item = itemAt(point);
    // Groups are the top-level rows; templates lie below them.
    if (!item || !item->parent() || rowOfItem(item) < 1)
        return nullptr;
    // The selection changes before the menu opens, so that its actions can work on the clicked
    // template.
    clearSelection();
    item->setSelected(true);
    setCurrentItem(item);
    return m_templateMenu;
}

void NBTemplateOutlineView::contextMenuEvent(QContextMenuEvent *event)
{
    // popup() returns at once; the menu stays open after this handler ends.
    if (QMenu *menu = menuForPoint(event->pos()))
        menu->popup(event->globalPos());
}
