#pragma once

#include <QTreeWidget>

#include <functional>

class QMenu;

// The templates pane's list: template groups with their templates below
// them. Only groups expand and only templates can be selected. A right click
// on a template selects it alone and offers the template menu.
class NBTemplateOutlineView : public QTreeWidget
{
    Q_OBJECT

public:
    explicit NBTemplateOutlineView(QWidget *parent = nullptr);

    QMenu *templateMenu() const { return m_templateMenu; }
    void setTemplateMenu(QMenu *menu) { m_templateMenu = menu; }
    // Whether menus are refused now (while the file status window shows).
    void setMenusRefused(std::function<bool()> refused) { m_menusRefused = std::move(refused); }
    // The menu for a right click at the point of the viewport: none while
    // refused, nor over a group or no row.
    QMenu *menuForPoint(const QPoint &point);
    // The visible row of the item, counted from the first group (0); -1 for none.
    int rowOfItem(const QTreeWidgetItem *item) const;

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QMenu *m_templateMenu = nullptr;
    std::function<bool()> m_menusRefused;
};
