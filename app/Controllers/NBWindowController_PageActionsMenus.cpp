/*
 * Fills the page, section and notebook menus from tables of titles and actions, hands them to the
 * navigator and wires the add buttons to the same window methods. The page menu also holds a block
 * of recent templates, rebuilt whenever the menu is about to show. A disabled heading and the
 * separator after it mark where that block starts and ends.
 */
#include "Controllers/NBWindowController.h"

#include "Controllers/NBWindowControllerHost.h"
#include "Model/NBTemplateStore.h"
#include "Views/NBMenuBar.h"
#include "Views/NBNavigationBar.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QMenu>
#include <QToolButton>

#include <functional>

// The navigator's three context menus and the window's add buttons: each item
// runs one of the window's actions on pages and sections. The navigator
// chooses the menu and selects the tab's page or section first.

namespace {

// The page-options menu's item after which the recent templates stand.
constexpr int64_t kRecentTemplatesTag = 2001;

struct MenuItem {
    const char *title;  // none: a separator
    // Holds a member function pointer, called on the controller passed in, or a lambda where the
    // call needs an argument, as newPage(true) does. Separators leave it empty, and MakeMenu skips
    // them before connecting.
    std::function<void(NBWindowController &)> action;
};

// The parent owns the menu. The controller is the receiver of the connections, so Qt drops them
// when it is destroyed and the captured reference is not used after that.
QMenu *MakeMenu(NBWindowController &controller, QWidget *parent, std::initializer_list<MenuItem> items)
{
    auto *menu = new QMenu(parent);
    for (const MenuItem &item : items) {
        if (!item.title) {
            menu->addSeparator();
            continue;
        }
        QAction *action = menu->addAction(QObject::tr(item.title));
        // The action is copied into the lambda because the rows live only until the menu is built,
        // long before an item is chosen.
        QObject::connect(action, &QAction::triggered, &controller,
                         [&controller, run = item.action] { run(controller); });
    }
    return menu;
}

} // namespace

// Run this once per window: a second call would connect the add buttons again, and one click would
// then add two pages or sections.
void NBWindowController::installPageActionControls()
{
    NBWindow *shown = window();
    connect(shown->addPageButton(), &QAbstractButton::clicked, this, [this] { newPage(true); });
    connect(shown->addSectionButton(), &QAbstractButton::clicked, this, [this] { newSection(); });

    const MenuItem separator{nullptr, {}};
    QMenu *pageMenu = MakeMenu(*this, shown,
                               {{"New Page", [](NBWindowController &c) { c.newPage(true); }},
                                {"Duplicate Page", &NBWindowController::duplicatePage},
                                separator,
                                {"Cut Page", &NBWindowController::cutPage},
                                {"Copy Page", &NBWindowController::copyPage},
                                {"Paste", [](NBWindowController &c) { c.paste(); }},
                                {"Delete Page", &NBWindowController::deletePage},
                                separator,
                                {"Rename Page", &NBWindowController::renamePage},
                                {"Page Names from Titles", &NBWindowController::updatePageNames},
                                {"Increase Indent", &NBWindowController::increasePageIndent},
                                {"Decrease Indent", &NBWindowController::decreasePageIndent},
                                {"Sort Pages", &NBWindowController::sortSectionPages},
                                separator,
                                {"Lock Page", &NBWindowController::lockPage},
                                {"Convert Conflict Page", &NBWindowController::convertConflict}});
    QMenu *sectionMenu = MakeMenu(*this, shown,
                                  {{"New Section", &NBWindowController::newSection},
                                   {"Rename Section", &NBWindowController::renameSection},
                                   separator,
                                   {"Cut Section", &NBWindowController::cutSection},
                                   {"Copy Section", &NBWindowController::copySection},
                                   {"Paste", [](NBWindowController &c) { c.paste(); }},
                                   {"Delete Section", [](NBWindowController &c) { c.deleteSection(); }},
                                   separator,
                                   {"Sort Pages", &NBWindowController::sortSectionPages},
                                   {"Sort Sections", &NBWindowController::sortNotebookSections}});
    QMenu *notebookMenu = MakeMenu(*this, shown,
                                   {{"New Section", &NBWindowController::newSection},
                                    {"Sort Sections", &NBWindowController::sortNotebookSections}});
    // The application lists the open notebooks below the fixed items.
    connect(notebookMenu, &QMenu::aboutToShow, this,
            [this, notebookMenu] { m_host.updateNotebookMenu(*notebookMenu, true); });
    // The recent templates follow the item tagged 2001 up to the next
    // separator, the newest first. The status bar's page-options button
    // shows the same menu.
    pageMenu->addSeparator();
    QAction *recentStart = pageMenu->addAction(tr("Recent Templates"));
    NBMenuBar::setTag(*recentStart, kRecentTemplatesTag);
    recentStart->setEnabled(false);
    // Ends the template block: the clearing loop below stops here, so items added after this
    // separator survive a rebuild.
    pageMenu->addSeparator();
    connect(pageMenu, &QMenu::aboutToShow, this, [this, pageMenu, recentStart] {
        QList<QAction *> items = pageMenu->actions();
        // Deleting a QAction also removes it from its menu. The loop walks a copy of the list, so
        // the indexes hold while the menu shrinks; the copy then has dangling pointers, so it is
        // read again before the end is looked up.
        for (qsizetype index = items.indexOf(recentStart) + 1; index < items.size() && !items[index]->isSeparator(); ++index)
            delete items[index];
        items = pageMenu->actions();
        QAction *end = items.value(items.indexOf(recentStart) + 1);
        const std::vector<NBTemplate> &recent = NBTemplateLists::shared().recentTemplates();
        // Each item goes in just before the same separator, so walking from the last entry to the
        // first shows entries 0, 1, 2 as 2, 1, 0. An empty list inserts nothing.
        for (size_t index = recent.size(); index-- > 0;) {
            auto *item = new QAction(QStringLiteral("    ") + recent[index].name(), pageMenu);
            pageMenu->insertAction(end, item);
            connect(item, &QAction::triggered, this, [this, index] {
                // The item remembers a position in the store's list, not a template, and the Alt
                // key is read when the item is chosen.
                applyRecentTemplate(index, QGuiApplication::keyboardModifiers().testFlag(Qt::AltModifier));
            });
        }
    });
    shown->navigatorView()->setOptionMenus(pageMenu, sectionMenu, notebookMenu);
    if (auto *pageOptions = qobject_cast<QToolButton *>(shown->pageOptionsButton())) {
        pageOptions->setMenu(pageMenu);
        pageOptions->setPopupMode(QToolButton::InstantPopup);
    }
}
