/*
 * Brings a page on screen, or loads it afresh, in the window of the notebook that holds it.
 * Everything ends in selectPage, which climbs from page to section to notebook, has the window
 * load the page and then posts a notification to that window. The page's forceReload flag links
 * the two ways in: forceElementLoad sets it, and selectPage reads it to decide whether a page
 * already shown may be left alone.
 */
#include "Controllers/NBNotebookManager.h"

#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "NotificationCenter.h"
#include "bwLog.h"

#include <algorithm>

namespace {

// Compares addresses, not guids, so another object with the same guid doesn't count.
bool HoldsChild(const NBElement &parent, const NBElement *child)
{
    const auto &children = parent.children();
    return std::any_of(children.begin(), children.end(),
                       [child](const std::shared_ptr<NBElement> &each) { return each.get() == child; });
}

} // namespace

// Returns false if the page has no section, notebook or window. A page already shown and not
// marked for reload only has its window raised, unless hidden, and the navigator notified.
bool NBNotebookManager::selectPage(const std::shared_ptr<NBPage> &page)
{
    if (!page)
        return false;
    const auto section = std::dynamic_pointer_cast<NBSection>(page->parent());
    const auto notebook = section ? std::dynamic_pointer_cast<NBNotebook>(section->parent()) : nullptr;
    NBNotebookWindow *window = notebook ? notebook->windowController() : nullptr;
    if (!window)
        return false;
    platform::NotificationCenter &center = platform::NotificationCenter::defaultCenter();
    const bool reload = page->forceReload();
    if (!reload && window->shownPageGuid() == page->guid()) {
        if (!notebook->hideWindow())
            m_shell->bringToFront(*notebook);
        center.postNotification(QStringLiteral("hfquilo.selectNavigator"), window);
        return true;
    }
    // A parent link alone isn't enough: both parents must still list the child, or a page taken
    // out of its notebook could be loaded.
    if (!HoldsChild(*notebook, section.get()) || !HoldsChild(*section, page.get()))
        return false;
    if (!notebook->hideWindow())
        m_shell->bringToFront(*notebook);
    window->reloadPage(page->guid(), true);
    notebook->updateNavigator();
    if (reload)
        center.postNotification(QStringLiteral("hfquilo.itemRename"), window,
                                {{QStringLiteral("renamedItem"), page->guid()}});
    else
        center.postNotification(QStringLiteral("hfquilo.selectNavigator"), window);
    return true;
}

bool NBNotebookManager::selectPageByGuid(const QString &guid)
{
    return selectPage(std::dynamic_pointer_cast<NBPage>(elementForGuid(guid, kElementPage)));
}

// Accepts the guid of a page, section or notebook and picks one page to reload. For a section with
// pages A and B, B is reloaded if it is showing; if a page elsewhere is showing, A is.
void NBNotebookManager::forceElementLoad(const QString &guid)
{
    const std::shared_ptr<NBElement> element = elementForGuid(guid, 0);
    if (!element)
        return;
    std::shared_ptr<NBPage> page = std::dynamic_pointer_cast<NBPage>(element);
    if (!page) {
        if (element->elementType() != kElementSection && element->elementType() != kElementNotebook) {
            LogString("Unknown object to be loaded");
            return;
        }
        // The page shown stays when it lies inside the element.
        NBNotebookRegistry *registry = element->notebook();
        auto *notebook = dynamic_cast<NBNotebook *>(registry);
        NBNotebookWindow *window = notebook ? notebook->windowController() : nullptr;
        const QString shown = window ? window->shownPageGuid() : QString();
        page = std::dynamic_pointer_cast<NBPage>(notebook ? notebook->elementForGuid(shown, kElementPage) : nullptr);
        const auto inside = [&](const std::shared_ptr<NBPage> &candidate) {
            if (!candidate)
                return false;
            const std::shared_ptr<NBElement> section = candidate->parent();
            // The first test matches a section, the second a notebook, one level further up.
            return section && (section == element || section->parent() == element);
        };
        if (!inside(page)) {
            // A notebook stands for its first child here; if that has no pages, nothing is loaded.
            const auto section = std::dynamic_pointer_cast<NBSection>(
                element->elementType() == kElementSection ? element
                                                          : (element->children().empty() ? nullptr : element->children().front()));
            const std::vector<std::shared_ptr<NBPage>> pages = section ? section->pages() : std::vector<std::shared_ptr<NBPage>>();
            page = pages.empty() ? nullptr : pages.front();
        }
    }
    if (!page)
        return;
    // Must precede selectPage, which would otherwise leave a page already shown as it is.
    page->setForceReload(true);
    selectPage(page);
}
