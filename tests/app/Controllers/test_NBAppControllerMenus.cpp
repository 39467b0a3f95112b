#include "Controllers/NBAppController.h"
#include "Controllers/NBPrefController.h"
#include "Controllers/NBPrefWindow.h"
#include "Controllers/NBWindowController.h"
#include "Controllers/Q3FileController.h"
#include "DialogControllers/NBFileStatusDialog.h"
#include "FileRefTestHost.h"
#include "ManagerFixture.h"
#include "Model/NBFileRef.h"
#include "Model/NBLinkNote.h"
#include "Model/NBNoteClipboard.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "Model/NBTagManager.h"
#include "Model/NBUndo.h"
#include "NotificationCenter.h"
#include "Views/NBMenuBar.h"
#include "Views/NBWindow.h"
#include "host/engineState.h"
#include "host/lumaretConfig.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QMenu>
#include <QTest>

// The application's menus over the test's own manager, preferences and tags,
// with notebooks shown in windows.
class AppMenusTest : public ManagerTest
{
protected:
    // A notebook of the name, open in a window of its own.
    std::shared_ptr<NBNotebook> openWithWindow(const QString &name)
    {
        const QString path = notebookPath(name);
        if (std::shared_ptr<NBNotebook> made = makeNotebook(path))
            manager.closeNotebook(made.get(), false);
        return manager.openNotebook(path, kNotebookTypeUser, true);
    }

    void bringToFront(NBNotebook &notebook)
    {
        manager.shell().bringToFront(notebook);
        runIdle();
    }

    NBMenuBar *menuBarOf(const NBNotebook &notebook)
    {
        auto *window = qobject_cast<NBWindow *>(controller.windowForNotebook(notebook));
        return window ? qobject_cast<NBMenuBar *>(window->menuBar()) : nullptr;
    }

    // The titles of the menu's items, "-" for a separator, "*" after a checked one.
    static QStringList titles(const QMenu &menu)
    {
        QStringList titles;
        for (const QAction *item : menu.actions())
            titles.append(item->isSeparator() ? QStringLiteral("-")
                                              : item->text() + (item->isChecked() ? QStringLiteral("*") : QString()));
        return titles;
    }

    static QList<int64_t> tagsOf(const QMenu &menu, const QString &action)
    {
        QList<int64_t> tags;
        for (const QAction *item : menu.actions())
            if (NBMenuBar::actionName(*item) == action)
                tags.append(NBMenuBar::tag(*item));
        return tags;
    }

    NBPrefController preferencesController{preferences};
    NBTagManager tags{preferences};
    NBAppController controller{&manager, &preferencesController, &tags};
};

// The notebook menus list the open notebooks that are not hidden, with their
// places in the manager's list as tags and the current one checked; the
// navigator's notebook menu (a context menu) lists the scratchpad as well.
// Each update rebuilds the items.
TEST_F(AppMenusTest, NotebookMenusListTheVisibleNotebooks)
{
    const std::shared_ptr<NBNotebook> scratchpad = manager.openScratchpad();
    ASSERT_TRUE(scratchpad);
    const std::shared_ptr<NBNotebook> alpha = openWithWindow(QStringLiteral("Alpha"));
    const std::shared_ptr<NBNotebook> hidden = openWithWindow(QStringLiteral("Hidden"));
    const std::shared_ptr<NBNotebook> gamma = openWithWindow(QStringLiteral("Gamma"));
    ASSERT_TRUE(alpha && hidden && gamma);
    hidden->setHidden(true);

    QMenu menu;
    menu.addAction(NBMenuBar::makeItem(controller.applicationCommands(), QStringLiteral("Scratchpad"),
                                       QStringLiteral("selectNotebook"), -1, &menu));
    // No notebook window shows: the scratchpad is current.
    controller.updateDockMenu(menu, false);
    EXPECT_EQ(titles(menu), QStringList({"Scratchpad*", "-", "Alpha", "Gamma"}));
    EXPECT_EQ(tagsOf(menu, QStringLiteral("selectNotebook")), QList<int64_t>({-1, 1, 3}));

    bringToFront(*gamma);
    for (int pass = 0; pass < 2; ++pass)
        controller.updateDockMenu(menu, false);
    EXPECT_EQ(titles(menu), QStringList({"Scratchpad", "-", "Alpha", "Gamma*"}));

    controller.updateDockMenu(menu, true);
    EXPECT_EQ(tagsOf(menu, QStringLiteral("selectNotebook")), QList<int64_t>({-1, 0, 1, 3}));

    // Picking an item brings its notebook to the front, unhidden.
    hidden->setHidden(false);
    controller.updateDockMenu(menu, false);
    menu.actions().at(3)->trigger();
    runIdle();
    EXPECT_EQ(controller.currentNotebook(), hidden.get());
}

// The recent-pages menu lists the newest pages first, as many as the history
// holds up to the preference's count, above a separator and its fixed items;
// a page of an open notebook shows its live names, one of a closed notebook
// the names remembered; the top item opens the newest page.
TEST_F(AppMenusTest, RecentPagesListTheNewestPagesFirst)
{
    const std::shared_ptr<NBNotebook> notebook = openWithWindow(QStringLiteral("Diary"));
    ASSERT_TRUE(notebook);
    const QString firstPage = notebook->firstPageGuid();
    notebook->makeNewSection();
    runIdle();
    const auto entry = [](const QString &guid, const QString &notebookGuid, const QString &page) {
        return QVariantMap{{"guid", guid},
                           {"notebook", notebookGuid},
                           {"page_name", page},
                           {"section_name", QStringLiteral("Old section")},
                           {"notebook_name", QStringLiteral("Old notebook")}};
    };
    const auto page = std::dynamic_pointer_cast<NBPage>(notebook->elementForGuid(firstPage, kElementPage));
    ASSERT_TRUE(page);
    page->setName(QStringLiteral("Live page"));
    controller.setPageEditHistory({entry(QStringLiteral("gone-1"), QStringLiteral("nb-gone"), QStringLiteral("One")),
                                   entry(QStringLiteral("gone-2"), QStringLiteral("nb-gone"), QStringLiteral("Two")),
                                   entry(firstPage, notebook->guid(), QStringLiteral("Stored name"))});
    preferencesController.setCountOfRecentPages(10);

    QMenu menu;
    menu.addAction(NBMenuBar::makeItem(controller.applicationCommands(), QStringLiteral("Clear Recent Pages"),
                                       QStringLiteral("clearRecentEdits"), 0, &menu));
    for (int pass = 0; pass < 2; ++pass)
        controller.updateRecentPageMenu(menu);
    const QString section = page->section()->safeName();
    EXPECT_EQ(titles(menu), QStringList({QStringLiteral("Live page \u2014 Diary/") + section,
                                         "Two \u2014 Old notebook/Old section", "One \u2014 Old notebook/Old section",
                                         "-", "Clear Recent Pages"}));

    preferencesController.setCountOfRecentPages(2);
    controller.updateRecentPageMenu(menu);
    EXPECT_EQ(menu.actions().size(), 4);

    // The newest page, shown from another page, comes back.
    dynamic_cast<NBWindowController *>(notebook->windowController())->moveToAdjacentSection(true);
    runIdle();
    ASSERT_NE(notebook->windowController()->shownPageGuid(), firstPage);
    controller.updateFavoriteMenu(menu);  // leaves a menu without favourites alone
    menu.actions().at(0)->trigger();
    runIdle();
    EXPECT_EQ(notebook->windowController()->shownPageGuid(), firstPage);

    // A page whose notebook is gone beeps and shows nothing else.
    controller.openRecentlyEditedPage(2);
    EXPECT_EQ(notebook->windowController()->shownPageGuid(), firstPage);
}

// Favourites stay sorted by name whatever the case and hold a notebook once;
// the favourites menu lists them before its last item above a separator, and
// clearing them leaves the fixed items only.
TEST_F(AppMenusTest, FavouritesStaySortedAndClearingKeepsTheFixedItems)
{
    QMenu *menu = nullptr;
    for (const char *name : {"beta", "Alpha", "gamma"}) {
        const std::shared_ptr<NBNotebook> notebook = openWithWindow(QString::fromLatin1(name));
        ASSERT_TRUE(notebook);
        bringToFront(*notebook);
        controller.addFavorite();
        controller.addFavorite();
        menu = menuBarOf(*notebook)->menuNamed(QStringLiteral("favorites"));
    }
    ASSERT_TRUE(menu);
    const QStringList fixed = titles(*menu);
    EXPECT_EQ(fixed, QStringList({"Add to Favorites", "Remove from Favorites", "-", "Clear Favorites"}));
    ASSERT_EQ(controller.favoriteNotebooks().size(), 3);

    controller.updateFavoriteMenu(*menu);
    controller.updateFavoriteMenu(*menu);
    EXPECT_EQ(titles(*menu), QStringList({"Add to Favorites", "Remove from Favorites", "-", "Alpha", "beta", "gamma",
                                          "-", "Clear Favorites"}));
    EXPECT_EQ(tagsOf(*menu, QStringLiteral("openFavorite")), QList<int64_t>({0, 1, 2}));
    EXPECT_EQ(controller.favoriteIndex(controller.currentNotebook()), 2);

    controller.clearFavorites();
    controller.updateFavoriteMenu(*menu);
    EXPECT_EQ(titles(*menu), fixed);
}

// A favourite that can't be opened any more is offered for removal.
TEST_F(AppMenusTest, AFavouriteThatCantBeOpenedIsOfferedForRemoval)
{
    const std::shared_ptr<NBNotebook> notebook = openWithWindow(QStringLiteral("Moved"));
    ASSERT_TRUE(notebook);
    bringToFront(*notebook);
    controller.addFavorite();
    const QString path = notebook->notebookPath();
    manager.closeNotebook(notebook.get(), true);
    ASSERT_TRUE(QFile::rename(path, path + QStringLiteral(".away")));

    alerts.answers = {1};  // Cancel keeps it
    controller.openFavoriteByIndex(0);
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].message, QStringLiteral("Can't open favorite notebook."));
    EXPECT_TRUE(alerts.alerts[0].moreInfo.contains(QStringLiteral("\"Moved\"")));
    EXPECT_EQ(controller.favoriteNotebooks().size(), 1);
    alerts.answers = {0};
    controller.openFavoriteByIndex(0);
    EXPECT_TRUE(controller.favoriteNotebooks().isEmpty());
}

// Clearing the history from the menu asks first; the application itself
// clears without asking.
TEST_F(AppMenusTest, ClearingTheHistoryAsksOnlyFromTheMenu)
{
    const QVariantList history = {QVariantMap{{"guid", "page"}, {"notebook", "nb"}}};
    controller.setPageEditHistory(history);
    alerts.answers = {1};
    controller.clearHistory(true);
    EXPECT_EQ(controller.pageEditHistory(), history);
    controller.clearHistory(false);
    EXPECT_TRUE(controller.pageEditHistory().isEmpty());
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].message, QStringLiteral("OK to clear all history?"));
}

// Clearing caches reports what went, or that nothing needed to go.
TEST_F(AppMenusTest, ClearingCachesReportsWhatWasRemoved)
{
    const QString cache = PathToCacheFolder().value_or(QString());
    ASSERT_FALSE(cache.isEmpty());
    ASSERT_TRUE(QDir().mkpath(cache));
    for (const QString &entry : QDir(cache).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
        QDir(cache).remove(entry) || QDir(QDir(cache).filePath(entry)).removeRecursively();
    QFile file(QDir(cache).filePath(QStringLiteral("thumb.jpg")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(2000, 'x'));
    file.close();
    QFile hidden(QDir(cache).filePath(QStringLiteral(".keep")));
    ASSERT_TRUE(hidden.open(QIODevice::WriteOnly));
    hidden.close();

    controller.clearCaches();
    controller.clearCaches();
    ASSERT_EQ(alerts.alerts.size(), 2u);
    EXPECT_EQ(alerts.alerts[0].message, QStringLiteral("Cache cleared."));
    EXPECT_EQ(alerts.alerts[0].moreInfo, QStringLiteral("1 item deleted. 2 KB reclaimed."));
    EXPECT_EQ(alerts.alerts[1].message, QStringLiteral("Cache already cleared."));
    EXPECT_TRUE(hidden.exists());
}

// While a menu is open the caret's blink is held; it resumes when the menu closes.
TEST_F(AppMenusTest, AnOpenMenuHoldsTheCaretBlink)
{
    const std::shared_ptr<NBNotebook> notebook = openWithWindow(QStringLiteral("Blink"));
    ASSERT_TRUE(notebook);
    const int32_t before = g_lumaretConfig.menuTrackingCount;
    QMenu menu;
    menu.addAction(QStringLiteral("Item"));
    menu.popup(QPoint(10, 10));
    EXPECT_EQ(g_lumaretConfig.menuTrackingCount, before + 1);
    menu.hide();
    EXPECT_EQ(g_lumaretConfig.menuTrackingCount, before);
    {
        QMenu closedByDeletion;
        closedByDeletion.addAction(QStringLiteral("Item"));
        closedByDeletion.popup(QPoint(10, 10));
    }
    EXPECT_EQ(g_lumaretConfig.menuTrackingCount, before);
}

// Which application items may run, by state.
TEST_F(AppMenusTest, ItemsAreEnabledByState)
{
    // FileStatusHidden: long file work whose window was closed by its close box.
    enum class State { Plain, Modal, Locked, TwoNotebooks, NotebookPassword, FileStatus, FileStatusHidden };
    struct Case {
        State state;
        const char *action;
        bool enabled;
        const char *title;
    };
    const Case cases[] = {
        {State::Plain, "saveDocument", true, nullptr},
        {State::Modal, "saveDocument", false, nullptr},
        {State::Locked, "saveDocument", false, nullptr},
        {State::Plain, "moveToNextNotebook", false, nullptr},
        {State::TwoNotebooks, "moveToNextNotebook", true, nullptr},
        {State::Plain, "showAbout", true, nullptr},
        {State::Modal, "showAbout", false, nullptr},
        {State::Modal, "checkUpdates", false, nullptr},
        {State::Modal, "visitWebsite", true, nullptr},
        {State::Plain, "stopSpeaking", false, nullptr},  // nothing is being said
        {State::Plain, "clearRecentEdits", false, nullptr},
        {State::Plain, "addFavorite", true, nullptr},
        {State::Plain, "removeFavorite", false, nullptr},
        {State::Plain, "selectNotebook", true, nullptr},
        {State::Modal, "selectNotebook", false, nullptr},
        {State::Modal, "clearHistory", false, nullptr},
        {State::Plain, "notebookPassword", true, "Password Protect Notebook\u2026"},
        {State::Plain, "sectionPassword", true, "Password Protect Section\u2026"},
        {State::NotebookPassword, "notebookPassword", true, "Change Notebook Password\u2026"},
        {State::NotebookPassword, "sectionPassword", false, "Change Section Password\u2026"},
        {State::Plain, "export", true, nullptr},
        {State::FileStatus, "export", false, nullptr},
        {State::Plain, "newWindowForTab", false, nullptr},
        {State::Plain, "terminate", true, nullptr},
        {State::FileStatus, "terminate", false, nullptr},
        {State::FileStatus, "selectNotebook", false, nullptr},
        {State::FileStatusHidden, "terminate", false, nullptr},
        {State::FileStatusHidden, "selectNotebook", false, nullptr},
    };
    const std::shared_ptr<NBNotebook> notebook = openWithWindow(QStringLiteral("State"));
    ASSERT_TRUE(notebook);
    bringToFront(*notebook);
    const auto page = std::dynamic_pointer_cast<NBPage>(
        notebook->elementForGuid(notebook->windowController()->shownPageGuid(), kElementPage));
    ASSERT_TRUE(page && page->section());
    for (const Case &test : cases) {
        SCOPED_TRACE(test.action);
        SCOPED_TRACE(int(test.state));
        std::shared_ptr<NBNotebook> second;
        QDialog modal;
        switch (test.state) {
        case State::Plain:
            break;
        case State::Modal:
            modal.setModal(true);
            modal.show();
            break;
        case State::Locked:
            notebook->setLocked(true);
            break;
        case State::TwoNotebooks:
            second = openWithWindow(QStringLiteral("Second"));
            break;
        case State::NotebookPassword:
            notebook->setPassword(QStringLiteral("hash"));
            notebook->setPasswordUnlocked(true);
            page->section()->setPassword(QStringLiteral("hash"));
            break;
        case State::FileStatus:
        case State::FileStatusHidden:
            manager.shell().startProgress(QStringLiteral("Work"), QStringLiteral("Item"));
            if (test.state == State::FileStatusHidden)
                NBFileStatusDialog::sharedInstance().close();
            break;
        }
        QAction item;
        item.setProperty("tag", 0);
        EXPECT_EQ(controller.validateMenuItem(QString::fromLatin1(test.action), &item), test.enabled);
        if (test.title) {
            EXPECT_EQ(item.text(), QString::fromUtf8(test.title));
        }
        if (test.state == State::FileStatus || test.state == State::FileStatusHidden)
            manager.shell().stopProgress();
        notebook->setLocked(false);
        notebook->setPassword(QString());
        page->section()->setPassword(QString());
        if (second)
            manager.closeNotebook(second.get(), true);
    }
}

namespace {

// Records the commands the menu bar's items run.
class RecordingCommands : public NBMenuCommands
{
public:
    explicit RecordingCommands(QStringList &performed) : m_performed(performed) {}
    bool validateMenuItem(const QString &, QAction *) override { return true; }
    void performMenuAction(const QString &action, QAction *) override { m_performed.append(action); }
    void menuNeedsUpdate(QMenu &) override {}

private:
    QStringList &m_performed;
};

} // namespace

// Every key the menus list runs its command from the keyboard; the keys of
// Cut, Copy, Paste and Select All stay with the focused view. The desktop's
// standard keys are the items' own.
TEST_F(AppMenusTest, EachKeyRunsItsCommand)
{
    const std::pair<const char *, const char *> keys[] = {
        {"Ctrl+N", "newDocument"},          {"Ctrl+O", "openDocument"},
        {"Ctrl+W", "performClose"},         {"Ctrl+S", "saveDocument"},
        {"Ctrl+Shift+S", "saveDocumentAs"}, {"Ctrl+P", "print"},
        {"Ctrl+Q", "terminate"},            {"Ctrl+Z", "undo"},
        {"Ctrl+Shift+Z", "redo"},           {"Ctrl+F", "find"},
        {"Ctrl+,", "showPreferences"},      {"Ctrl+Shift+N", "newSection"},
        {"Ctrl+Shift+P", "newPage"},        {"Ctrl+D", "duplicatePage"},
        {"Ctrl+PgDown", "nextPage"},        {"Ctrl+PgUp", "previousPage"},
        {"Ctrl+Shift+PgDown", "nextSection"}, {"Ctrl+Shift+PgUp", "previousSection"},
        {"Alt+Left", "goBack"},             {"Alt+Right", "goForward"},
        {"Ctrl+]", "increasePageIndent"},   {"Ctrl+[", "decreasePageIndent"},
        {"Ctrl+Shift+L", "toggleNavigator"}, {"Ctrl+M", "performMiniaturize"},
        {"Ctrl+`", "moveToNextNotebook"},   {"Ctrl+C", nullptr},
        {"Ctrl+V", nullptr},                {"Ctrl+X", nullptr},
        {"Ctrl+A", nullptr},
    };
    QStringList performed;
    QWidget window;
    auto *bar = new NBMenuBar(std::make_unique<RecordingCommands>(performed), &window);
    window.resize(400, 300);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    for (const auto &[key, action] : keys) {
        SCOPED_TRACE(key);
        performed.clear();
        QTest::keySequence(&window, QKeySequence(QString::fromLatin1(key)));
        EXPECT_EQ(performed, action ? QStringList(QString::fromLatin1(action)) : QStringList());
        if (action) {
            ASSERT_TRUE(bar->item(QString::fromLatin1(action)));
            const QList<QKeySequence> keys = bar->item(QString::fromLatin1(action))->shortcuts();
            EXPECT_TRUE(keys.contains(QKeySequence(QString::fromLatin1(key))));
        }
    }
    // Where the desktop has a standard key for a command, the item takes it
    // with the other keys the desktop binds to it.
    const std::pair<QKeySequence::StandardKey, const char *> standard[] = {
        {QKeySequence::New, "newDocument"},     {QKeySequence::Open, "openDocument"},
        {QKeySequence::Close, "performClose"},  {QKeySequence::Save, "saveDocument"},
        {QKeySequence::Print, "print"},         {QKeySequence::Undo, "undo"},
        {QKeySequence::Redo, "redo"},           {QKeySequence::Cut, "cut"},
        {QKeySequence::Copy, "copy"},           {QKeySequence::Paste, "paste"},
        {QKeySequence::SelectAll, "selectAll"}, {QKeySequence::Find, "find"},
        {QKeySequence::Bold, "setBold"},        {QKeySequence::Italic, "setItalic"},
        {QKeySequence::Underline, "setUnderline"},
    };
    for (const auto &[key, action] : standard) {
        SCOPED_TRACE(action);
        ASSERT_TRUE(bar->item(QString::fromLatin1(action)));
        EXPECT_EQ(bar->item(QString::fromLatin1(action))->shortcuts(), QKeySequence::keyBindings(key));
    }
}

// In a notebook's window New Section and New Page work from the keyboard;
// in a locked notebook they don't.
TEST_F(AppMenusTest, NewSectionAndNewPageWorkFromTheKeyboard)
{
    const std::shared_ptr<NBNotebook> notebook = openWithWindow(QStringLiteral("Keys"));
    ASSERT_TRUE(notebook);
    bringToFront(*notebook);
    QWidget *window = controller.windowForNotebook(*notebook);
    ASSERT_TRUE(window && menuBarOf(*notebook));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    const size_t sections = notebook->children().size();

    QTest::keySequence(window, QKeySequence(QStringLiteral("Ctrl+Shift+N")));
    runIdle();
    ASSERT_EQ(notebook->children().size(), sections + 1);
    const auto page = std::dynamic_pointer_cast<NBPage>(
        notebook->elementForGuid(notebook->windowController()->shownPageGuid(), kElementPage));
    ASSERT_TRUE(page && page->section());
    const size_t pages = page->section()->children().size();
    QTest::keySequence(window, QKeySequence(QStringLiteral("Ctrl+Shift+P")));
    runIdle();
    EXPECT_EQ(page->section()->children().size(), pages + 1);

    notebook->setLocked(true);
    QTest::keySequence(window, QKeySequence(QStringLiteral("Ctrl+Shift+N")));
    runIdle();
    EXPECT_EQ(notebook->children().size(), sections + 1);
    notebook->setLocked(false);
}

// The Tags menu of a notebook's window, as it shows, tags the selected note
// through the window; the item checks the note's tag.
TEST_F(AppMenusTest, TheWindowsTagMenuTagsTheSelectedNote)
{
    const std::shared_ptr<NBNotebook> notebook = openWithWindow(QStringLiteral("Tagging"));
    ASSERT_TRUE(notebook);
    bringToFront(*notebook);
    NBMenuBar *bar = menuBarOf(*notebook);
    ASSERT_TRUE(bar);
    const auto page = std::dynamic_pointer_cast<NBPage>(
        notebook->elementForGuid(notebook->windowController()->shownPageGuid(), kElementPage));
    ASSERT_TRUE(page);
    const std::shared_ptr<NBNote> note = page->createNote(QString(), kNoteTypeDrawing);
    note->setFrame(QRectF(100, 100, 80, 80));
    notebook->windowController()->reloadPage(page->guid(), false);
    note->setSelected(true);

    QMenu *tags = bar->menuNamed(QStringLiteral("tags"));
    ASSERT_TRUE(tags);
    // The menu makes its tag items anew each time it shows.
    const auto ideaItem = [tags]() -> QAction * {
        Q_EMIT tags->aboutToShow();
        for (QAction *item : tags->actions())
            if (item->text() == QLatin1String("Idea"))
                return item;
        return nullptr;
    };
    QAction *idea = ideaItem();
    ASSERT_TRUE(idea);
    EXPECT_TRUE(idea->isEnabled());
    EXPECT_FALSE(idea->isChecked());
    idea->trigger();
    EXPECT_EQ(note->tagGuid(), *NBTagManager::defaultTagForIndex(3));
    idea = ideaItem();
    ASSERT_TRUE(idea);
    EXPECT_TRUE(idea->isChecked());
    Q_EMIT tags->aboutToHide();
}

// The tag menus list the tags; with the number keys applying tags the first
// ones take Ctrl and a digit. A note context menu's "Note Tag" submenu is
// built once unless forced; a menu without one is logged and left alone.
TEST_F(AppMenusTest, TagMenusListTheTags)
{
    settings.commandNumber = 4;
    QMenu tagMenu;
    controller.updateTagMenu(tagMenu, kTagMenuAssignShortcuts);
    controller.updateTagMenu(tagMenu, kTagMenuAssignShortcuts);
    ASSERT_EQ(tagMenu.actions().size(), kStandardTagCount);
    EXPECT_EQ(NBMenuBar::actionName(*tagMenu.actions().front()), QStringLiteral("assignTag"));
    EXPECT_EQ(tagMenu.actions().front()->shortcut(), QKeySequence(QStringLiteral("Ctrl+1")));
    EXPECT_FALSE(tagMenu.actions().front()->icon().isNull()) << "each tag shows its picture";

    QMenu noteMenu;
    noteMenu.addAction(QStringLiteral("Copy"));
    QMenu *noteTags = noteMenu.addMenu(QStringLiteral("Note Tag"));
    controller.updateContextTagSubmenu(noteMenu, false);
    ASSERT_EQ(noteTags->actions().size(), kStandardTagCount);
    noteTags->actions().front()->setText(QStringLiteral("kept"));
    controller.updateContextTagSubmenu(noteMenu, false);
    EXPECT_EQ(noteTags->actions().front()->text(), QStringLiteral("kept"));
    controller.updateContextTagSubmenu(noteMenu, true);
    EXPECT_NE(noteTags->actions().front()->text(), QStringLiteral("kept"));
    EXPECT_EQ(noteTags->actions().front()->shortcut(), QKeySequence());

    QMenu withoutTags;
    withoutTags.addAction(QStringLiteral("Copy"));
    controller.updateContextTagSubmenu(withoutTags, true);
    EXPECT_TRUE(log.records().join(u'\n').contains(QStringLiteral("No tag submenu")));
}

// Every note kind has its context menu, with the note's commands and, where
// the kind carries tags, a "Note Tag" submenu that launch fills once and
// every change of the tags fills anew.
TEST_F(AppMenusTest, ContextMenusByKindCarryTheirCommandsAndTags)
{
    using Getter = QMenu *(NBAppController::*)() const;
    struct Case {
        Getter menu;
        const char *command;  // one of the kind's own commands
        bool tags;
    };
    const Case cases[] = {
        {&NBAppController::drawingNoteMenu, "lockNote", true},
        {&NBAppController::fileNoteMenu, "showInFinder", true},
        {&NBAppController::floatingTextMenu, "selectAll", false},
        {&NBAppController::floatingPictureMenu, "selectAll", false},
        {&NBAppController::imageNoteMenu, "copyFileLink", true},
        {&NBAppController::linkNoteMenu, "openNoteFile", true},
        {&NBAppController::pdfNoteMenu, "saveNoteFile", true},
        {&NBAppController::textNoteMenu, "emailText", true},
        {&NBAppController::pictureMenu, "copyNoteLink", true},
        {&NBAppController::videoNoteMenu, "import", true},
        {&NBAppController::webPageNoteMenu, "bringToFront", false},
    };
    const auto tagSubmenu = [](const QMenu &menu) -> QMenu * {
        for (const QAction *item : menu.actions())
            if (item->menu() && item->text() == QLatin1String("Note Tag"))
                return item->menu();
        return nullptr;
    };
    controller.updateTagMenus(false);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        QMenu *menu = (controller.*c.menu)();
        ASSERT_TRUE(menu);
        EXPECT_TRUE(tagsOf(*menu, QLatin1String(c.command)).size() == 1);
        QMenu *tags = tagSubmenu(*menu);
        EXPECT_EQ(tags != nullptr, c.tags);
        if (tags)
            EXPECT_EQ(tags->actions().size(), kStandardTagCount);
    }
    // Only the menus without tags are told of, each time.
    EXPECT_TRUE(log.records().filter(QStringLiteral("No tag submenu")).isEmpty());
    controller.updateContextTagSubmenu(*controller.webPageNoteMenu(), true);
    EXPECT_EQ(log.records().filter(QStringLiteral("No tag submenu")).size(), 1);

    QMenu &textTags = *tagSubmenu(*controller.textNoteMenu());
    textTags.actions().front()->setText(QStringLiteral("kept"));
    controller.updateTagMenus(false);
    EXPECT_EQ(textTags.actions().front()->text(), QStringLiteral("kept"));
    platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("hfquilo.tagUpdate"), nullptr);
    EXPECT_NE(textTags.actions().front()->text(), QStringLiteral("kept"));
    EXPECT_EQ(textTags.actions().size(), kStandardTagCount);
}

// The page's own menu comes with the window's menu bar and runs the window's
// commands.
TEST_F(AppMenusTest, ThePageMenuRunsTheWindowsCommands)
{
    const std::shared_ptr<NBNotebook> notebook = openWithWindow(QStringLiteral("Paged"));
    ASSERT_TRUE(notebook);
    auto *owner = dynamic_cast<NBPageViewOwner *>(notebook->windowController());
    ASSERT_TRUE(owner);
    QMenu *menu = owner->pageContextMenu();
    ASSERT_TRUE(menu);
    const QString before = notebook->windowController()->shownPageGuid();
    Q_EMIT menu->aboutToShow();
    QAction *newPage = nullptr;
    for (QAction *item : menu->actions())
        if (NBMenuBar::actionName(*item) == QLatin1String("newPage"))
            newPage = item;
    ASSERT_TRUE(newPage);
    EXPECT_TRUE(newPage->isEnabled());
    newPage->trigger();
    runIdle();
    EXPECT_NE(notebook->windowController()->shownPageGuid(), before);
}

// The window's highlight-customising command opens the preferences on the
// pane of the highlighters, whichever pane was shown before.
TEST_F(AppMenusTest, CustomizingHighlightsOpensTheColorsPane)
{
    const std::shared_ptr<NBNotebook> notebook = openWithWindow(QStringLiteral("Highlighted"));
    ASSERT_TRUE(notebook);
    NBMenuBar *menuBar = menuBarOf(*notebook);
    ASSERT_TRUE(menuBar);
    NBPrefController &shared = NBPrefController::sharedInstance();
    shared.showPreferences(5);
    shared.prefWindow()->close();

    EXPECT_TRUE(menuBar->commands().validateMenuItem(QStringLiteral("customizeHighlight"), nullptr));
    menuBar->commands().performMenuAction(QStringLiteral("customizeHighlight"), nullptr);
    EXPECT_EQ(shared.currentPane(), 1);
    EXPECT_TRUE(shared.prefWindow()->isVisible());
    shared.prefWindow()->close();
}

// The window's note commands act on the selected zidir of the page: Copy
// Note and Delete Note on all of them, Open File and Import File on a single
// note that has a file; none on a locked page.
TEST_F(AppMenusTest, TheNoteCommandsActOnTheSelectedZidir)
{
    FileRefTestHost files;
    const std::shared_ptr<NBNotebook> notebook = openWithWindow(QStringLiteral("Zidir"));
    ASSERT_TRUE(notebook);
    bringToFront(*notebook);
    auto *window = dynamic_cast<NBWindowController *>(notebook->windowController());
    NBMenuBar *menuBar = menuBarOf(*notebook);
    ASSERT_TRUE(window && menuBar);
    const auto page = std::dynamic_pointer_cast<NBPage>(notebook->elementForGuid(window->shownPageGuid(), kElementPage));
    ASSERT_TRUE(page);
    const QString path = folders.home.filePath(QStringLiteral("agenda.txt"));
    QFile outside(path);
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly) && outside.write("agenda") == 6);
    outside.close();
    const std::shared_ptr<NBNote> fileNote = page->createNote(QString(), kNoteTypeFile);
    fileNote->setFileRef(NBFileRef::fileRefWithPath(path, *notebook, QString(), QString()));
    fileNote->setFrame(QRectF(40, 60, 120, 40));
    const auto linkNote = std::dynamic_pointer_cast<NBLinkNote>(page->createNote(QString(), kNoteTypeLink));
    linkNote->setUrlOnly(QStringLiteral("https://example.org/"));
    linkNote->setFrame(QRectF(40, 160, 120, 40));
    window->reloadPage(page->guid(), false);
    const auto select = [&](bool file, bool link) {
        fileNote->setSelected(file);
        linkNote->setSelected(link);
    };
    NBMenuCommands &commands = menuBar->commands();

    const struct {
        const char *selection;
        bool file, link, lockedPage;
        bool copy, remove, open, import;
    } cases[] = {
        {"nothing", false, false, false, false, false, false, false},
        {"the file note", true, false, false, true, true, true, true},
        {"a link note to a web page", false, true, false, true, true, false, false},
        {"both", true, true, false, true, true, false, false},
        {"both on a locked page", true, true, true, false, false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.selection);
        select(c.file, c.link);
        page->setLocked(c.lockedPage);
        EXPECT_EQ(commands.validateMenuItem(QStringLiteral("copyNote"), nullptr), c.copy);
        EXPECT_EQ(commands.validateMenuItem(QStringLiteral("deleteEntireNote"), nullptr), c.remove);
        EXPECT_EQ(commands.validateMenuItem(QStringLiteral("openNoteFile"), nullptr), c.open);
        EXPECT_EQ(commands.validateMenuItem(QStringLiteral("import"), nullptr), c.import);
    }
    page->setLocked(false);

    select(true, false);
    commands.performMenuAction(QStringLiteral("openNoteFile"), nullptr);
    EXPECT_EQ(files.opened, QStringList{path});
    commands.performMenuAction(QStringLiteral("import"), nullptr);
    Q3FileController *store = notebook->fileController();
    ASSERT_TRUE(store);
    store->waitForWorkOrders();
    store->processFinishedWorkOrders();
    const auto reference = std::dynamic_pointer_cast<NBFileRef>(fileNote->fileRef());
    ASSERT_TRUE(reference);
    EXPECT_EQ(reference->domain(), kFileDomainStore);
    EXPECT_EQ(reference->copyFileContents(nullptr), QByteArray("agenda"));

    select(true, true);
    QGuiApplication::clipboard()->clear();
    commands.performMenuAction(QStringLiteral("copyNote"), nullptr);
    const QMimeData *copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(copied && copied->hasFormat(QLatin1String(kZidirPasteboardType)));
    const QByteArray archive = copied->data(QLatin1String(kZidirPasteboardType));
    EXPECT_TRUE(archive.contains(fileNote->guid().toLatin1()) && archive.contains(linkNote->guid().toLatin1()));

    commands.performMenuAction(QStringLiteral("deleteEntireNote"), nullptr);
    EXPECT_FALSE(notebook->elementForGuid(fileNote->guid(), kElementNote));
    EXPECT_FALSE(notebook->elementForGuid(linkNote->guid(), kElementNote));
    ASSERT_TRUE(UndoEdit(*notebook));
    EXPECT_TRUE(notebook->elementForGuid(fileNote->guid(), kElementNote));
    EXPECT_TRUE(notebook->elementForGuid(linkNote->guid(), kElementNote));
}

// Alt gives the window's keys to its menu bar, which takes the focus until
// the menu closes: the items chosen meanwhile are for the widget that had it.
TEST_F(AppMenusTest, MenusOpenedByTheKeysCommandTheWidgetThatHadThem)
{
    const std::shared_ptr<NBNotebook> notebook = openWithWindow(QStringLiteral("Keys"));
    ASSERT_TRUE(notebook);
    bringToFront(*notebook);
    NBMenuBar *menuBar = menuBarOf(*notebook);
    ASSERT_TRUE(menuBar);
    QWidget *window = menuBar->window();
    auto *field = new QLineEdit(QStringLiteral("renamed"), window);
    field->show();
    field->setFocus();
    field->deselect();
    ASSERT_EQ(QApplication::focusWidget(), field);

    menuBar->setFocus(Qt::MenuBarFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), menuBar);
    EXPECT_EQ(NBMenuBar::commandFocus(*window), field);
    NBMenuCommands &commands = menuBar->commands();
    EXPECT_TRUE(commands.validateMenuItem(QStringLiteral("selectAll"), nullptr));
    commands.performMenuAction(QStringLiteral("selectAll"), nullptr);
    EXPECT_EQ(field->selectedText(), QStringLiteral("renamed"));
    // A menu of the bar (a window of its own) that had the focus hands it
    // back to the bar.
    QMenu menu;
    Q_EMIT qApp->focusChanged(&menu, menuBar);
    EXPECT_EQ(NBMenuBar::commandFocus(*window), field);

    // Once the field is gone, the bar answers for nobody else.
    delete field;
    EXPECT_EQ(NBMenuBar::commandFocus(*window), window->focusWidget());
}
