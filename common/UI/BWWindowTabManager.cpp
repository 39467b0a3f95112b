#include "BWWindowTabManager.h"

#include "BWActionHandler.h"
#include "BWPreferences.h"
#include "BWWindowTabGroup.h"
#include "bwGeometryText.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

const QString kTab = QStringLiteral("tab");
const QString kGroup = QStringLiteral("group");
const QString kPaths = QStringLiteral("paths");
const QString kFrame = QStringLiteral("frame");
const QString kActive = QStringLiteral("active");

// A window alone is a group of its own, as the window itself.
qulonglong _groupIdentity(const QWidget *window)
{
    if (const BWWindowTabGroup *group = BWWindowTabGroup::groupOf(window))
        return qulonglong(quintptr(group));
    return qulonglong(quintptr(window));
}

// A window standing alone gets the automatic mode back after this long.
constexpr int kAllowTabbingMs = 1000;
// Each group's front tab comes forward this long after the launch reopened the windows.
constexpr int kRestoreFrontMs = 750;

}  // namespace

BWWindowTabManager &BWWindowTabManager::sharedInstance()
{
    static BWWindowTabManager manager;
    return manager;
}

void BWWindowTabManager::loadWindowTabDicts(const BWPreferences &store)
{
    const std::optional<QVariantList> saved = store.arrayForKey(kPreferencesKey);
    if (!saved)
        return;
    m_windowTabDicts = QVariantList();
    for (const QVariant &entry : *saved) {
        QVariantMap group = entry.toMap();
        group.remove(kTab);
        group.remove(kGroup);
        m_windowTabDicts->append(group);
    }
}

std::optional<QVariantMap> BWWindowTabManager::tabDictForFile(const QString &path,
                                                              std::optional<QString> &tabIdentifier) const
{
    tabIdentifier.reset();
    for (const QVariant &entry : m_windowTabDicts.value_or(QVariantList())) {
        const QVariantMap group = entry.toMap();
        if (!group.value(kPaths).toStringList().contains(path))
            continue;
        if (group.contains(kTab))
            tabIdentifier = group.value(kTab).toString();
        return group;
    }
    bool shouldJoin = false;
    const std::optional<QString> front = mainWindowTabIdentifier(shouldJoin);
    if (shouldJoin)
        tabIdentifier = front;
    return std::nullopt;
}

void BWWindowTabManager::setTabIdentifier(const std::optional<QString> &tabIdentifier, QWidget *window)
{
    if (tabIdentifier) {
        BWWindowTabGroup::setTabbingIdentifier(window, *tabIdentifier);
        BWWindowTabGroup::setTabbingMode(window, BWTabbingMode::Preferred);
        return;
    }
    // A window opened on its own does not fall into the frontmost group.
    BWWindowTabGroup::setTabbingMode(window, BWTabbingMode::Disallowed);
    const QPointer<QWidget> later = window;
    QTimer::singleShot(kAllowTabbingMs, qApp, [this, later] {
        if (later && m_client)
            m_client->allowTabbing(later);
    });
}

void BWWindowTabManager::assignWindow(QWidget *window, const QVariantMap &group,
                                      const std::optional<QString> &tabIdentifier, const QString &path)
{
    const QStringList paths = group.value(kPaths).toStringList();
    if (!tabIdentifier) {
        // The first reopened window of a group names it for the others.
        for (QVariant &entry : *m_windowTabDicts) {
            QVariantMap saved = entry.toMap();
            if (saved.value(kPaths).toStringList().contains(path)) {
                saved.insert(kTab, BWWindowTabGroup::tabbingIdentifier(window));
                entry = saved;
                break;
            }
        }
    } else if (canTabWindows() && m_client) {
        // Beside the nearest open neighbour in the saved order, so that the
        // tabs come back in order whatever order the files reopen in.
        const qsizetype at = paths.indexOf(path);
        bool placed = false;
        for (qsizetype before = at - 1; before >= 0 && !placed; --before)
            if (QWidget *open = m_client->windowForFile(paths[before])) {
                BWWindowTabGroup::addTabbedWindow(open, window, true);
                placed = true;
            }
        for (qsizetype after = at + 1; at >= 0 && after < paths.size() && !placed; ++after)
            if (QWidget *open = m_client->windowForFile(paths[after])) {
                BWWindowTabGroup::addTabbedWindow(open, window, false);
                placed = true;
            }
    }
    if (const std::optional<QRectF> content = ExactRectFromText(group.value(kFrame).toString())) {
        QRect frame = content->toRect();
        if (paths.size() >= 2)
            frame.setTop(frame.top() - BWWindowTabGroup::tabBarHeight());
        window->setGeometry(frame);
    }
}

void BWWindowTabManager::restoreFrontmostTabbedWindows()
{
    QStringList fronts;
    for (const QVariant &entry : m_windowTabDicts.value_or(QVariantList()))
        if (const QString active = entry.toMap().value(kActive).toString(); !active.isEmpty())
            fronts.append(active);
    if (m_windowTabDicts)
        m_windowTabDicts->clear();
    QTimer::singleShot(kRestoreFrontMs, qApp, [this, fronts] {
        for (const QString &path : fronts) {
            QWidget *window = m_client ? m_client->windowForFile(path) : nullptr;
            if (BWWindowTabGroup *group = BWWindowTabGroup::groupOf(window)) {
                group->selectWindow(window);
            } else if (window) {
                window->raise();
                window->activateWindow();
            }
        }
    });
}

void BWWindowTabManager::prepareToSaveState()
{
    m_windowTabDicts = QVariantList();
}

void BWWindowTabManager::registerWindowTab(QWidget *window, const QString &path)
{
    if (path.isEmpty() || !m_windowTabDicts || !window)
        return;
    const QString identifier = BWWindowTabGroup::tabbingIdentifier(window);
    const qulonglong identity = _groupIdentity(window);
    for (auto entry = m_windowTabDicts->rbegin(); entry != m_windowTabDicts->rend(); ++entry) {
        QVariantMap saved = entry->toMap();
        if (saved.value(kTab).toString() != identifier || saved.value(kGroup).toULongLong() != identity)
            continue;
        QStringList paths = saved.value(kPaths).toStringList();
        if (!paths.contains(path)) {
            paths.append(path);
            saved.insert(kPaths, paths);
            *entry = saved;
        }
        return;
    }

    const QList<QWidget *> tabbed = BWWindowTabGroup::tabbedWindows(window);
    const BWWindowTabGroup *group = BWWindowTabGroup::groupOf(window);
    QWidget *front = group ? group->selectedWindow() : nullptr;
    if (!front || !m_client || !m_client->controllerFilePath(front))
        front = window;
    QVariantMap saved = {{kTab, identifier}, {kGroup, identity}};
    saved.insert(kFrame, RectText(BWWindowTabGroup::contentRect(front)));
    const std::optional<QString> frontPath = m_client ? m_client->controllerFilePath(front) : std::nullopt;
    if (front == window)
        saved.insert(kActive, path);
    else if (frontPath && !frontPath->isEmpty())
        saved.insert(kActive, *frontPath);
    QStringList paths;
    if (tabbed.isEmpty())
        paths.append(path);
    for (QWidget *tab : tabbed) {
        const std::optional<QString> tabPath =
            tab == window ? std::optional<QString>(path) : m_client ? m_client->controllerFilePath(tab) : std::nullopt;
        if (tabPath && !tabPath->isEmpty())
            paths.append(*tabPath);
    }
    saved.insert(kPaths, paths);
    m_windowTabDicts->append(saved);
}

void BWWindowTabManager::saveStateToPrefs(BWPreferences &store)
{
    if (m_windowTabDicts && !m_windowTabDicts->isEmpty())
        store.setObject(*m_windowTabDicts, kPreferencesKey);
}

std::optional<QString> BWWindowTabManager::mainWindowTabIdentifier(bool &shouldJoin) const
{
    shouldJoin = false;
    if (!m_client)
        return std::nullopt;
    for (QWidget *window : BWActionHandler::sharedInstance().orderedWindows()) {
        if (!m_client->controllerFilePath(window))
            continue;
        shouldJoin = shouldTabWithWindow();
        return BWWindowTabGroup::tabbingIdentifier(window);
    }
    return std::nullopt;
}

bool BWWindowTabManager::canTabWindows() const
{
    return m_tabOverride == AlwaysTab;
}

bool BWWindowTabManager::shouldTabWithWindow() const
{
    // No desktop setting exists here: following it is tabbing on request.
    return m_tabOverride == AlwaysTab ? !alternateHeld() : alternateHeld();
}

bool BWWindowTabManager::alternateHeld() const
{
    const bool launching = m_client && m_client->launching();
    return !launching && QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
}
