/*
 * Tells the shared window-tab manager about notebook windows, using the notebook's file path to
 * find a window's saved group. Only windows with an entry in m_windows are given automatic
 * tabbing.
 */
#include "Controllers/NBAppController.h"

#include "BWPreferences.h"
#include "BWWindowTabGroup.h"
#include "Controllers/NBWindowController.h"
#include "Model/NBNotebook.h"
#include "Views/NBWindow.h"

// Notebook windows grouped as tabs: which windows take part, and when the
// window-tab manager reads, applies and records the saved groups.

std::optional<QString> NBAppController::controllerFilePath(const QWidget *window) const
{
    for (const auto &[notebook, shown] : m_windows)
        if (shown.controller && shown.controller->window() == window)
            return shown.controller->filePath();
    // No value means "not a notebook window", which differs from a notebook window whose path is
    // empty. allowTabbing relies on this, as it tests only whether there is a value.
    return std::nullopt;
}

void NBAppController::allowTabbing(QWidget *window)
{
    if (controllerFilePath(window))
        BWWindowTabGroup::setTabbingMode(window, BWTabbingMode::Automatic);
}

void NBAppController::loadWindowTabs()
{
    BWWindowTabManager::sharedInstance().loadWindowTabDicts(m_manager->preferences());
}

void NBAppController::restoreWindowTabs()
{
    BWWindowTabManager::sharedInstance().restoreFrontmostTabbedWindows();
}

void NBAppController::prepareToSaveWindowTabs()
{
    BWWindowTabManager::sharedInstance().prepareToSaveState();
}

void NBAppController::registerWindowTab(NBNotebook &notebook)
{
    if (QWidget *window = windowForNotebook(notebook))
        BWWindowTabManager::sharedInstance().registerWindowTab(window, notebook.notebookPath());
}

void NBAppController::placeInTabGroup(NBNotebook &notebook, QWidget *window)
{
    BWWindowTabManager &tabs = BWWindowTabManager::sharedInstance();
    const QString path = notebook.notebookPath();
    // Handed to tabDictForFile to be filled in. The window gets the identifier even when no saved
    // group is found; only joining a group needs the entry.
    std::optional<QString> tabIdentifier;
    const std::optional<QVariantMap> group = tabs.tabDictForFile(path, tabIdentifier);
    tabs.setTabIdentifier(tabIdentifier, window);
    if (group)
        tabs.assignWindow(window, *group, tabIdentifier, path);
}
