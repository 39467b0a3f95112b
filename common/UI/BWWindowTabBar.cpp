#include "BWWindowTabBar.h"

#include "BWWindowTabGroup.h"

#include <QWidget>

#include <utility>

BWWindowTabBar::BWWindowTabBar(BWWindowTabGroup &group) : m_group(group)
{
    setObjectName(QStringLiteral("windowTabBar"));
    setDocumentMode(true);
    setExpanding(true);
    setMovable(true);
    setTabsClosable(true);
    setElideMode(Qt::ElideRight);
    setFixedHeight(kHeight);
    connect(this, &QTabBar::currentChanged, this, [this](int index) {
        const QList<QWidget *> windows = m_group.windows();
        if (!m_refreshing && index >= 0 && index < windows.size())
            m_group.selectWindow(windows[index]);
    });
    connect(this, &QTabBar::tabMoved, this, [this](int from, int to) {
        if (!m_refreshing)
            m_group.moveTab(from, to);
    });
    connect(this, &QTabBar::tabCloseRequested, this, [this](int index) {
        const QList<QWidget *> windows = m_group.windows();
        if (index >= 0 && index < windows.size())
            windows[index]->close();
    });
}

void BWWindowTabBar::refresh()
{
    const bool wasRefreshing = std::exchange(m_refreshing, true);
    const QList<QWidget *> windows = m_group.windows();
    while (count() > windows.size())
        removeTab(count() - 1);
    while (count() < windows.size())
        addTab(QString());
    for (int index = 0; index < windows.size(); ++index) {
        setTabText(index, windows[index]->windowTitle());
        setTabToolTip(index, windows[index]->windowTitle());
    }
    setCurrentIndex(int(windows.indexOf(m_group.selectedWindow())));
    m_refreshing = wasRefreshing;
}
