#include "BWWindowTabGroup.h"

#include "BWActionHandler.h"
#include "BWWindowTabBar.h"

#include <QEvent>
#include <QVariant>
#include <QWidget>

#include <utility>

namespace {

constexpr char kGroupProperty[] = "bwWindowTabGroup";
constexpr char kIdentifierProperty[] = "bwTabbingIdentifier";
constexpr char kModeProperty[] = "bwTabbingMode";

BWTabbedWindowHost *_host(const QWidget *window)
{
    return dynamic_cast<BWTabbedWindowHost *>(const_cast<QWidget *>(window));
}

}  // namespace

// Lets a window of the Preferred mode join the frontmost group of its
// identifier, as its selected tab, when it is first shown on its own.
class BWWindowTabGroup::PreferredJoinWatch : public QObject
{
public:
    static PreferredJoinWatch &shared()
    {
        static auto *watch = new PreferredJoinWatch;
        return *watch;
    }

private:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show || event->spontaneous())
            return false;
        auto *window = static_cast<QWidget *>(watched);
        if (tabbingMode(window) != BWTabbingMode::Preferred || groupOf(window) || !_host(window))
            return false;
        const QString identifier = tabbingIdentifier(window);
        for (QWidget *front : BWActionHandler::sharedInstance().orderedWindows()) {
            if (front == window || !_host(front) || tabbingIdentifier(front) != identifier)
                continue;
            BWWindowTabGroup *group = groupOf(front);
            if (!group)
                group = new BWWindowTabGroup(front);
            group->insertWindow(window, int(group->m_windows.indexOf(front)) + 1);
            group->selectWindow(window);
            break;
        }
        return false;
    }
};

BWWindowTabGroup::BWWindowTabGroup(QWidget *first)
{
    insertWindow(first, 0);
    m_selected = first;
}

BWWindowTabGroup *BWWindowTabGroup::groupOf(const QWidget *window)
{
    return window ? qobject_cast<BWWindowTabGroup *>(window->property(kGroupProperty).value<QObject *>()) : nullptr;
}

QList<QWidget *> BWWindowTabGroup::tabbedWindows(const QWidget *window)
{
    const BWWindowTabGroup *group = groupOf(window);
    return group ? group->windows() : QList<QWidget *>();
}

void BWWindowTabGroup::addTabbedWindow(QWidget *host, QWidget *window, bool above)
{
    if (!host || !window || host == window || !_host(host) || !_host(window))
        return;
    if (BWWindowTabGroup *old = groupOf(window)) {
        if (old == groupOf(host))
            return;
        old->removeWindow(window);
    }
    BWWindowTabGroup *group = groupOf(host);
    if (!group)
        group = new BWWindowTabGroup(host);
    group->insertWindow(window, int(group->m_windows.indexOf(host)) + (above ? 1 : 0));
    // A tab that is not selected does not show.
    if (window != group->m_selected && window->isVisible()) {
        const bool wasSwitching = std::exchange(group->m_switching, true);
        window->hide();
        group->m_switching = wasSwitching;
    }
    group->showBars();
}

QString BWWindowTabGroup::tabbingIdentifier(const QWidget *window)
{
    const QVariant identifier = window->property(kIdentifierProperty);
    return identifier.isValid() ? identifier.toString() : QString::fromLatin1(window->metaObject()->className());
}

void BWWindowTabGroup::setTabbingIdentifier(QWidget *window, const QString &identifier)
{
    window->setProperty(kIdentifierProperty, identifier);
}

BWTabbingMode BWWindowTabGroup::tabbingMode(const QWidget *window)
{
    return BWTabbingMode(window->property(kModeProperty).toInt());
}

void BWWindowTabGroup::setTabbingMode(QWidget *window, BWTabbingMode mode)
{
    window->setProperty(kModeProperty, int(mode));
    if (mode == BWTabbingMode::Preferred)
        window->installEventFilter(&PreferredJoinWatch::shared());
    else
        window->removeEventFilter(&PreferredJoinWatch::shared());
}

QRect BWWindowTabGroup::contentRect(const QWidget *window)
{
    const BWTabbedWindowHost *host = _host(window);
    const BWWindowTabBar *bar = host ? host->windowTabBar() : nullptr;
    return window->geometry().adjusted(0, bar ? bar->height() : 0, 0, 0);
}

int BWWindowTabGroup::tabBarHeight()
{
    return BWWindowTabBar::kHeight;
}

QList<QWidget *> BWWindowTabGroup::windows() const
{
    QList<QWidget *> windows;
    for (const QPointer<QWidget> &window : m_windows)
        if (window)
            windows.append(window);
    return windows;
}

void BWWindowTabGroup::insertWindow(QWidget *window, int index)
{
    m_windows.insert(index, window);
    window->setProperty(kGroupProperty, QVariant::fromValue<QObject *>(this));
    window->installEventFilter(this);
    connect(window, &QObject::destroyed, this, [this, window] {
        m_windows.removeIf([window](const QPointer<QWidget> &tab) { return !tab || tab == window; });
        if ((!m_selected || m_selected == window) && !m_windows.isEmpty())
            selectWindow(m_windows.first());
        showBars();
        dissolveIfAlone();
    });
    connect(window, &QWidget::windowTitleChanged, this, &BWWindowTabGroup::showBars);
}

void BWWindowTabGroup::selectWindow(QWidget *window)
{
    if (!window || !m_windows.contains(window))
        return;
    const bool wasSwitching = std::exchange(m_switching, true);
    QWidget *previous = m_selected;
    m_selected = window;
    if (previous && previous != window) {
        // The group keeps its place on the screen whichever tab shows.
        if (previous->isMaximized())
            window->setWindowState(window->windowState() | Qt::WindowMaximized);
        else
            window->setGeometry(previous->geometry());
        window->show();
        previous->hide();
    } else if (!window->isVisible()) {
        window->show();
    }
    window->raise();
    window->activateWindow();
    m_switching = wasSwitching;
    showBars();
}

void BWWindowTabGroup::moveTab(int from, int to)
{
    if (from < 0 || to < 0 || from >= m_windows.size() || to >= m_windows.size())
        return;
    m_windows.move(from, to);
    showBars();
}

void BWWindowTabGroup::removeWindow(QWidget *window)
{
    m_windows.removeAll(nullptr);
    const qsizetype index = m_windows.indexOf(window);
    if (index < 0)
        return;
    m_windows.removeAt(index);
    window->removeEventFilter(this);
    disconnect(window, nullptr, this, nullptr);
    window->setProperty(kGroupProperty, QVariant());
    if (BWTabbedWindowHost *host = _host(window))
        host->setWindowTabBar(nullptr);
    if (m_selected == window) {
        m_selected = nullptr;
        if (!m_windows.isEmpty()) {
            QWidget *neighbour = m_windows[std::min(index, m_windows.size() - 1)];
            const bool wasSwitching = std::exchange(m_switching, true);
            m_selected = neighbour;
            neighbour->setGeometry(window->geometry());
            neighbour->show();
            m_switching = wasSwitching;
        }
    }
    showBars();
    dissolveIfAlone();
}

void BWWindowTabGroup::showBars()
{
    if (m_windows.size() < 2)
        return;
    for (QWidget *window : windows()) {
        BWTabbedWindowHost *host = _host(window);
        BWWindowTabBar *bar = host->windowTabBar();
        if (!bar) {
            bar = new BWWindowTabBar(*this);
            host->setWindowTabBar(bar);
        }
        bar->refresh();
    }
}

void BWWindowTabGroup::dissolveIfAlone()
{
    if (m_windows.size() >= 2)
        return;
    if (!m_windows.isEmpty() && m_windows.first())
        removeWindow(m_windows.first());
    deleteLater();
}

bool BWWindowTabGroup::eventFilter(QObject *watched, QEvent *event)
{
    if (m_switching || event->spontaneous() || !watched->isWidgetType())
        return false;
    auto *window = static_cast<QWidget *>(watched);
    if (event->type() == QEvent::Show && window != m_selected)
        selectWindow(window);
    else if (event->type() == QEvent::Hide && !window->isMinimized())
        removeWindow(window);
    return false;
}
