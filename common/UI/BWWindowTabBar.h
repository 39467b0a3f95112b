#pragma once

#include <QTabBar>

class BWWindowTabGroup;

// The bar of a window tab group: one tab per window, titled with the
// window's title, the selected window's tab current. Choosing a tab selects
// its window, dragging one reorders the group, its close button closes the
// window.
class BWWindowTabBar : public QTabBar
{
    Q_OBJECT

public:
    static constexpr int kHeight = 28;

    explicit BWWindowTabBar(BWWindowTabGroup &group);
    // Shows the group's windows as they are now.
    void refresh();

private:
    BWWindowTabGroup &m_group;
    bool m_refreshing = false;
};
