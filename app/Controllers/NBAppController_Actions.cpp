/*
 * Answers the menu commands that work whatever window is in front, and decides when each may run.
 * validateMenuItem gathers the application's state into a MenuState and performMenuAction runs the
 * command; both offer the action name to BWActionHandler first and then look it up in one table
 * that pairs a test with a deed. Many of the deeds are the methods further down, for favourites,
 * history, caches, choosing a notebook, units and passwords. Favourites are kept as a list of maps
 * in title order, the page history as a list with the newest entry last.
 */
#include "Controllers/NBAppController.h"

#include "BWActionHandler.h"
#include "BWAlertService.h"
#include "BWFileSystem.h"
#include "BWPasswordDialogs.h"
#include "BWPopoverBaseVC.h"
#include "BWSpeechManager.h"
#include "Controllers/NBPrefController.h"
#include "Controllers/NBWindowController.h"
#include "DialogControllers/NBBackupDialog.h"
#include "Core/fileSupport.h"
#include "DialogControllers/NBExportDialog.h"
#include "DialogControllers/NBSyncDialog.h"
#include "Model/NBLocks.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBPasswordScheme.h"
#include "Model/NBSection.h"
#include "Model/NBTemplateStore.h"
#include "NotificationCenter.h"
#include "SystemBeep.h"
#include "Views/NBMenuBar.h"
#include "bwFileSizes.h"
#include "bwLog.h"
#include "host/engineState.h"
#include "host/lumaretConfig.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <functional>
#include <vector>

// The commands the application answers whatever window is in front, and
// when each of them may run.

namespace {

// Called after the list has been altered, so that listeners who read it find the new state.
void PostFavorites()
{
    platform::Center().postNotification(QStringLiteral("hfquilo.favorites"));
}

// Whether the item may run: every state the application's items depend on.
struct MenuState {
    NBNotebook *notebook = nullptr;  // none: no notebook, or the scratchpad while its window is hidden
    // Set by busy(): a modal widget, file status showing, or a sheet on the current notebook's
    // window.
    bool busy = false;
    // Narrower than busy: a sheet alone doesn't set it, so commands that test this one instead,
    // such as choosing a notebook, stay enabled under a sheet.
    bool modal = false;
};

// One application command: when it may run, and what it does.
struct AppCommand {
    // Also sets the title or check mark of some items, so it is called for its effect as well as
    // its answer. The item may be null.
    std::function<bool(NBAppController &, const MenuState &, QAction *)> enabled;
    std::function<void(NBAppController &, QAction *)> perform;
};

bool NotBusy(NBAppController &, const MenuState &state, QAction *)
{
    return !state.busy;
}

void SetChecked(QAction *item, bool checked)
{
    if (!item)
        return;
    // Only a checkable action shows a check mark, so the item is made checkable each time it is
    // validated.
    item->setCheckable(true);
    item->setChecked(checked);
}

int64_t TagOf(QAction *item)
{
    // -1 lies outside every index range: openFavoriteByIndex beeps on it, openRecentlyEditedPage
    // logs it, and selectNotebook falls back to the scratchpad.
    return item ? NBMenuBar::tag(*item) : -1;
}

// Commands whose work comes with parts not built yet: in the menus, never enabled.
const QStringList &WaitingCommands()
{
    static const QStringList commands = {
        QStringLiteral("newWindowForTab")};
    return commands;
}

const QHash<QString, AppCommand> &AppCommands()
{
    using A = NBAppController;
    using S = MenuState;
    // Built once, on first use. The functions capture nothing and are handed the application at
    // each call, so the table also serves a later controller, as when tests make their own.
    static const QHash<QString, AppCommand> commands = {
        {QStringLiteral("newDocument"), {NotBusy, [](A &app, QAction *) { app.newDocument(false); }}},
        {QStringLiteral("newFloater"), {NotBusy, [](A &app, QAction *) { app.newFloater(); }}},
        {QStringLiteral("newSharedNotebook"), {NotBusy, [](A &app, QAction *) { app.newDocument(true); }}},
        {QStringLiteral("openDocument"), {NotBusy, [](A &app, QAction *) { app.openDocument(false); }}},
        {QStringLiteral("openSharedNotebook"), {NotBusy, [](A &app, QAction *) { app.openDocument(true); }}},
        {QStringLiteral("syncAllNotebooks"),
         {[](A &app, const S &state, QAction *) { return !state.busy && app.notebookManager().anySharedNotebooks(); },
          [](A &app, QAction *) { app.notebookManager().sync(std::nullopt); }}},
        {QStringLiteral("syncStatus"),
         {[](A &app, const S &state, QAction *) { return !state.busy && app.notebookManager().anySharedNotebooks(); },
          [](A &, QAction *) { NBSyncDialog::showSyncStatus(); }}},
        {QStringLiteral("export"),
         {[](A &, const S &state, QAction *) { return !state.busy && state.notebook; },
          [](A &, QAction *) { NBExportDialog::exportCurrent(); }}},
        {QStringLiteral("saveDocumentAs"),
         {[](A &, const S &state, QAction *) { return !state.busy && state.notebook; },
          [](A &app, QAction *) { app.doSavePanelForNew(false, false); }}},
        {QStringLiteral("stopSpeaking"),
         {[](A &, const S &, QAction *) { return BWSpeechManager::sharedInstance().isSpeaking(); },
          [](A &, QAction *) { BWSpeechManager::sharedInstance().stopSpeaking(); }}},
        {QStringLiteral("moveToNextNotebook"),
         {[](A &app, const S &state, QAction *) { return !state.busy && app.notebookManager().notebooks().size() >= 2; },
          [](A &app, QAction *) { app.moveToNextNotebook(); }}},
        {QStringLiteral("saveDocument"),
         {[](A &, const S &state, QAction *) { return !state.busy && state.notebook && !state.notebook->isLocked(); },
          [](A &app, QAction *) {
              // performMenuAction doesn't ask whether the command is enabled, so the notebook and
              // its lock are checked again here.
              if (NBNotebook *notebook = app.currentNotebook(); notebook && !notebook->isLocked())
                  app.notebookManager().saveNotebook(nullptr);
          }}},
        {QStringLiteral("sectionPassword"),
         {[](A &app, const S &state, QAction *item) {
              NBPage *page = app.currentPage();
              NBSection *section = page ? page->section() : nullptr;
              // The title is set before the answer is worked out, so a disabled item reads right
              // too. Without a section it offers to protect one.
              if (item)
                  item->setText(section && !section->password().isEmpty() ? QStringLiteral("Change Section Password\u2026")
                                                                           : QStringLiteral("Password Protect Section\u2026"));
              // A section password needs a notebook that has none. notebookPassword refuses the
              // reverse case, a new notebook password over protected sections, so these two
              // commands don't bring both kinds together.
              return !state.busy && state.notebook && !state.notebook->isLocked() &&
                     state.notebook->notebookType() != kNotebookTypeScratchpad && state.notebook->password().isEmpty() &&
                     section;
          },
          [](A &app, QAction *) { app.sectionPassword(); }}},
        {QStringLiteral("notebookPassword"),
         {[](A &, const S &state, QAction *item) {
              if (item)
                  item->setText(state.notebook && !state.notebook->password().isEmpty()
                                    ? QStringLiteral("Change Notebook Password\u2026")
                                    : QStringLiteral("Password Protect Notebook\u2026"));
              // Unlike saving, this stays enabled for a notebook locked by its own password, which
              // can thus be changed without unlocking first. Other lock reasons disable it.
              return !state.busy && state.notebook && state.notebook->notebookType() != kNotebookTypeScratchpad &&
                     (state.notebook->lockReason() == kLockReasonNone ||
                      state.notebook->lockReason() == kLockReasonPassword);
          },
          [](A &app, QAction *) { app.notebookPassword(); }}},
        {QStringLiteral("showPreferences"),
         {NotBusy, [](A &, QAction *) { NBPrefController::sharedInstance().showPreferences(-1); }}},
        {QStringLiteral("clearHistory"), {NotBusy, [](A &app, QAction *) { app.clearHistory(true); }}},
        {QStringLiteral("installTemplate"), {NotBusy, [](A &app, QAction *) { app.installTemplate(); }}},
        {QStringLiteral("openBackup"),
         {NotBusy, [](A &app, QAction *) {
              app.closeReturnDialog();
              NBBackupDialog::selectBackup();
          }}},
        {QStringLiteral("clearCaches"), {NotBusy, [](A &app, QAction *) { app.clearCaches(); }}},
        {QStringLiteral("openRecentlyEditedPage"),
         {NotBusy, [](A &app, QAction *item) { app.openRecentlyEditedPage(TagOf(item)); }}},
        {QStringLiteral("showQuiloHelp"), {NotBusy, [](A &app, QAction *) { app.showQuiloHelp(); }}},
        {QStringLiteral("showSpellingHelp"), {NotBusy, [](A &app, QAction *) { app.showSpellingHelp(); }}},
        {QStringLiteral("selectNotebook"),
         {[](A &, const S &state, QAction *) { return !state.modal; },
          [](A &app, QAction *item) { app.selectNotebook(TagOf(item)); }}},
        {QStringLiteral("terminate"), {NotBusy, [](A &app, QAction *) { app.terminate(); }}},
        {QStringLiteral("clearRecentEdits"),
         {[](A &app, const S &state, QAction *) { return !state.busy && !app.pageEditHistory().isEmpty(); },
          [](A &app, QAction *) { app.setPageEditHistory({}); }}},
        {QStringLiteral("addFavorite"),
         {[](A &, const S &state, QAction *) {
              // This test is what keeps the scratchpad and the help notebook out of the
              // favourites; addFavorite doesn't look at the type.
              return state.notebook && state.notebook->notebookType() == kNotebookTypeUser;
          },
          [](A &app, QAction *) { app.addFavorite(); }}},
        {QStringLiteral("removeFavorite"),
         {[](A &app, const S &, QAction *) { return app.favoriteIndex(app.currentNotebook()) >= 0; },
          [](A &app, QAction *) { app.removeFavorite(); }}},
        {QStringLiteral("clearFavorites"), {NotBusy, [](A &app, QAction *) { app.clearFavorites(); }}},
        {QStringLiteral("openFavorite"),
         {NotBusy, [](A &app, QAction *item) { app.openFavoriteByIndex(TagOf(item)); }}},
        {QStringLiteral("setMeasurementUnits"),
         {[](A &app, const S &state, QAction *item) {
              // Each unit's item carries the unit as its tag. With defaultUnits() at 1, the item
              // tagged 1 is checked and the one tagged 2 is cleared.
              SetChecked(item, TagOf(item) == app.preferences().defaultUnits());
              return !state.modal;
          },
          [](A &app, QAction *item) { app.setMeasurementUnits(int32_t(TagOf(item))); }}},
        {QStringLiteral("toggleSpellCheck"),
         {[](A &app, const S &, QAction *item) {
              SetChecked(item, app.preferences().checkSpelling());
              return true;
          },
          [](A &app, QAction *) {
              NBPrefController &preferences = app.preferences();
              preferences.setCheckSpelling(!preferences.checkSpelling());
          }}},
        {QStringLiteral("toggleAutoCorrect"),
         {[](A &app, const S &, QAction *item) {
              const NBPrefController &preferences = app.preferences();
              SetChecked(item, preferences.correctSpelling());
              // Correction needs checking. With checking off the item is disabled but still shows
              // its mark, so the user's choice survives until checking is on again.
              return preferences.checkSpelling();
          },
          [](A &app, QAction *) {
              NBPrefController &preferences = app.preferences();
              preferences.setCorrectSpelling(!preferences.correctSpelling());
          }}},
    };
    return commands;
}

} // namespace

// The modal widget and the file status count for the whole application, the sheet only for the
// current notebook's window: a sheet on another notebook's window leaves the commands enabled.
bool NBAppController::busy() const
{
    if (QApplication::activeModalWidget() || fileStatusShowing())
        return true;
    NBNotebook *notebook = currentNotebook();
    NBWindowController *controller = notebook ? windowController(*notebook) : nullptr;
    return controller && controller->hasAttachedSheet();
}

// Validation has effects: it closes the popovers and may change the item's title and check mark.
// The refusals come in order, file status first, then the commands still waiting, and only then is
// the handler or the table asked.
bool NBAppController::validateMenuItem(const QString &action, QAction *item)
{
    BWPopoverBaseVC::closePopovers();
    if (fileStatusShowing())
        return false;
    MenuState state;
    state.notebook = currentNotebook();
    // Without this, Export, Save As and the like would be offered for a scratchpad the user can't
    // see. Only the state passed to the tests changes; a command that calls currentNotebook()
    // itself still gets the scratchpad.
    if (state.notebook && state.notebook == m_manager->scratchpadNotebook()) {
        NBWindowController *controller = windowController(*state.notebook);
        if (!controller || !controller->isVisible())
            state.notebook = nullptr;
    }
    state.modal = QApplication::activeModalWidget() != nullptr;
    state.busy = busy();
    if (WaitingCommands().contains(action))
        return false;
    if (BWActionHandler::handles(action))
        return BWActionHandler::sharedInstance().validateMenuItem(action);
    const auto found = AppCommands().constFind(action);
    // A name the table doesn't know counts as enabled, and performMenuAction then does nothing
    // with it. The || also keeps the end iterator from being dereferenced.
    return found == AppCommands().constEnd() || found->enabled(*this, state, item);
}

// Runs the command without validating it, so the methods behind the table check their own indexes
// and null objects. The handler comes first here as in validateMenuItem, so that a name is tested
// and performed by the same side.
void NBAppController::performMenuAction(const QString &action, QAction *item)
{
    if (BWActionHandler::handles(action)) {
        BWActionHandler::sharedInstance().perform(action);
        return;
    }
    if (const auto found = AppCommands().constFind(action); found != AppCommands().constEnd())
        found->perform(*this, item);
}

void NBAppController::newDocument(bool shared)
{
    closeReturnDialog();
    platform::Center().postNotification(QStringLiteral("hfquilo.stopSearch"));
    m_manager->saveNotebook(nullptr);
    doSavePanelForNew(true, shared);
}

void NBAppController::openDocument(bool shared)
{
    closeReturnDialog();
    // The first false asks for notebook files rather than a folder; no window is passed because
    // nothing is being shared from one.
    getPathForFolder(false, shared, nullptr);
}

// Favourites.

QString NBAppController::favoriteTitle(const QVariantMap &favorite)
{
    // completeBaseName cuts at the last dot only: "Trip.May.HFquilo3" gives "Trip.May", where
    // baseName would give "Trip".
    return QFileInfo(favorite.value(QStringLiteral("path")).toString()).completeBaseName();
}

int64_t NBAppController::favoriteIndex(const NBNotebook *notebook) const
{
    // An entry without a GUID reads as an empty string, so a notebook with an empty GUID would
    // match it by mistake.
    if (!notebook || notebook->guid().isEmpty())
        return -1;
    // Matching by GUID rather than path keeps a moved or renamed notebook a favourite. The search
    // runs backwards, so of two equal entries the later one is found.
    for (qsizetype index = m_favoriteNotebooks.size() - 1; index >= 0; --index)
        if (m_favoriteNotebooks.at(index).toMap().value(QStringLiteral("guid")).toString() == notebook->guid())
            return index;
    return -1;
}

void NBAppController::addFavorite()
{
    NBNotebook *notebook = currentNotebook();
    if (!notebook || favoriteIndex(notebook) >= 0)
        return;
    // Finds the place after the titles that sort before or equal to the name, ignoring case. With
    // Atlas, Diary and Work in the list, "diary" passes the first two, stops at Work and goes in
    // at 2. The scan ends at the first greater title, so it relies on the list being in order
    // already.
    qsizetype place = 0;
    while (place < m_favoriteNotebooks.size() &&
           favoriteTitle(m_favoriteNotebooks.at(place).toMap()).compare(notebook->name(),
                                                                                   Qt::CaseInsensitive) <= 0)
        ++place;
    m_favoriteNotebooks.insert(place, m_manager->dictToRememberNotebook(*notebook));
    PostFavorites();
}

void NBAppController::removeFavorite()
{
    // The -1 for a notebook that is no favourite fails the range check in removeFavoriteAt, so
    // nothing is removed or posted.
    removeFavoriteAt(favoriteIndex(currentNotebook()));
}

void NBAppController::removeFavoriteAt(int64_t index)
{
    if (index < 0 || index >= m_favoriteNotebooks.size())
        return;
    m_favoriteNotebooks.removeAt(index);
    PostFavorites();
}

void NBAppController::clearFavorites()
{
    m_favoriteNotebooks.clear();
    PostFavorites();
}

void NBAppController::openFavoriteByIndex(int64_t index)
{
    closeReturnDialog();
    if (index < 0 || index >= m_favoriteNotebooks.size()) {
        platform::SystemBeep();
        return;
    }
    const QVariantMap favorite = m_favoriteNotebooks.at(index).toMap();
    if (const std::shared_ptr<NBNotebook> opened = m_manager->openRememberedNotebook(favorite)) {
        // The entry is written anew from the notebook just opened, so that a changed name or path
        // is remembered; its place in the list stays the same.
        m_favoriteNotebooks[index] = m_manager->dictToRememberNotebook(*opened);
        return;
    }
    const int32_t answer = BWAlertService::sharedService()->giveAlertMessage(
        QStringLiteral("Can't open favorite notebook."),
        QStringLiteral("I couldn't find or open the notebook \"%1\". Do you want to remove it from the favorites list?")
            .arg(favoriteTitle(favorite)),
        {QStringLiteral("OK"), QStringLiteral("Cancel")});
    // The answer is the index of the button, so 0 is OK. Cancel keeps the entry for a notebook
    // that is merely out of reach for now.
    if (answer == 0) {
        m_favoriteNotebooks.removeAt(index);
        PostFavorites();
    }
}

// History.

void NBAppController::openRecentlyEditedPage(int64_t position)
{
    if (position < 0 || position >= m_pageEditHistory.size()) {
        LogString("Bad page index");
        return;
    }
    // The list has its newest entry last while the position counts from the newest: with 10
    // entries, position 0 reads index 9 and position 9 reads index 0.
    const QVariantMap entry = m_pageEditHistory.at(m_pageEditHistory.size() - 1 - position).toMap();
    NBNotebook *notebook = findNotebook(entry.value(QStringLiteral("notebook")).toString());
    const auto page = notebook ? std::dynamic_pointer_cast<NBPage>(notebook->elementForGuid(
                                     entry.value(QStringLiteral("guid")).toString(), kElementPage))
                               : nullptr;
    // A notebook that isn't found, a page that no longer exists and an element that is no page all
    // end here. The history entry stays.
    if (!page) {
        platform::SystemBeep();
        return;
    }
    m_manager->selectPage(page);
}

void NBAppController::clearHistory(bool ask)
{
    closeReturnDialog();
    // When ask is false the && skips the alert and the clearing goes ahead; otherwise every answer
    // but button 0, OK, leaves the history whole.
    if (ask && BWAlertService::sharedService()->giveAlertMessage(
                   QStringLiteral("OK to clear all history?"),
                   QStringLiteral("Quilo will forget everything it knows about notebooks, pages, templates, and "
                                  "searches you have used recently. This may impair your ability to use links to "
                                  "notebooks that are not currently open.\n\nAre you sure you want to clear all "
                                  "history?"),
                   {QStringLiteral("OK"), QStringLiteral("Cancel")}) != 0)
        return;
    m_pageEditHistory.clear();
    NBTemplateLists::shared().setRecentTemplates({});
    clearFavorites();
    // Posted once the page edits, recent templates and favourites are gone, so listeners that look
    // at those find them empty.
    platform::Center().postNotification(QStringLiteral("hfquilo.clearHistory"));
    m_applicationHistory.clear();
}

void NBAppController::clearCaches()
{
    closeReturnDialog();
    BWFileSystem &files = BWFileSystem::defaultFileSystem();
    const QString cacheFolder = PathToCacheFolder().value_or(QString());
    // Files that open notebooks watch in the cache stay.
    QStringList watched;
    for (const std::shared_ptr<NBNotebook> &notebook : m_manager->notebooks()) {
        QStringList paths;
        if (notebook->fileController())
            notebook->fileController()->addObservedFilesToArray(paths);
        // absolutePath is the folder that holds the file. Bare names are enough to keep, because
        // the sweep below compares the names of entries in that same folder.
        for (const QString &path : paths)
            if (!cacheFolder.isEmpty() && QFileInfo(path).absolutePath() == cacheFolder)
                watched.append(QFileInfo(path).fileName());
    }
    int64_t removed = 0;
    uint64_t reclaimed = 0;
    // Used for two sweeps, the entries of the cache folder and then the folders under Notebooks in
    // the support folder. Both add to the same two totals, which the alert at the end reports.
    const auto removeItems = [&](const QString &folder, QDir::Filters filters, bool folders) {
        // QDir takes an empty path for the current directory, so without this check a missing
        // cache folder would have the working directory swept instead.
        if (folder.isEmpty())
            return;
        const QFileInfoList items = QDir(folder).entryInfoList(filters | QDir::Hidden | QDir::NoDotAndDotDot |
                                                               QDir::System, QDir::Name);
        // The entries were listed before the loop began, so deleting them doesn't disturb the
        // walk.
        for (auto item = items.crbegin(); item != items.crend(); ++item) {
            const QString name = item->fileName();
            // Names that begin with a dot stay even though hidden entries are listed. The
            // comparison ignores case, so a watched "Plan.pdf" also keeps "plan.pdf".
            if (name.startsWith(u'.') || watched.contains(name, Qt::CaseInsensitive))
                continue;
            const QString path = item->absoluteFilePath();
            // Measured before the removal, since afterwards there is nothing left to measure.
            const int64_t size = folders ? SizeOfFolderCore(files, path) : SizeOfFileCore(files, path);
            const bool gone = folders || item->isDir() ? QDir(path).removeRecursively() : QFile::remove(path);
            // What couldn't be deleted counts in neither total. A negative size counts as 0, as
            // its cast to unsigned would otherwise spoil the sum.
            if (gone) {
                ++removed;
                reclaimed += uint64_t(std::max<int64_t>(0, size));
            }
        }
    };
    removeItems(cacheFolder, QDir::AllEntries, false);
    const QString support = SupportFolderPath();
    // With an empty support path the joined path would be relative and lead to a Notebooks folder
    // in the working directory.
    if (!support.isEmpty())
        removeItems(QDir(support).filePath(QStringLiteral("Notebooks")), QDir::Dirs, true);
    BWAlertService *alerts = BWAlertService::sharedService();
    if (removed == 0)
        alerts->giveAlertMessage(QStringLiteral("Cache already cleared."), QStringLiteral("Nothing needed to be deleted."));
    else
        alerts->giveAlertMessage(QStringLiteral("Cache cleared."),
                                 QStringLiteral("%1 deleted. %2 reclaimed.")
                                     .arg(removed == 1 ? QStringLiteral("1 item") : QStringLiteral("%1 items").arg(removed),
                                          FileSizeString(reclaimed)));
}

// Notebooks.

void NBAppController::selectNotebook(int64_t index)
{
    const auto &notebooks = m_manager->notebooks();
    // With 3 notebooks open, 0 to 2 choose one of them, while 3, or the -1 of an item without a
    // tag, gives the scratchpad.
    NBNotebook *notebook = index >= 0 && index < int64_t(notebooks.size()) ? notebooks[size_t(index)].get()
                                                                            : m_manager->scratchpadNotebook();
    if (!notebook)
        return;
    notebook->setHidden(false);
    bringToFront(*notebook);
}

// Number 0 is the scratchpad; from 1 on the numbers follow the names in alphabetical order,
// ignoring case. With Beta, alpha and Gamma open, 1 brings up alpha, 2 Beta and 3 Gamma, and 4
// returns false with nothing changed.
bool NBAppController::selectNumberedNotebook(int64_t number)
{
    if (number == 0) {
        NBNotebook *scratchpad = m_manager->scratchpadNotebook();
        if (!scratchpad)
            return false;
        scratchpad->setHideWindow(false);
        bringToFront(*scratchpad);
        return true;
    }
    std::vector<NBNotebook *> listed;
    for (const auto &notebook : m_manager->notebooks()) {
        const int32_t type = notebook->notebookType();
        // Notebooks of other types get no number, so they don't shift the numbers of those listed.
        if (type == kNotebookTypeNone || type == kNotebookTypeHelp || type == kNotebookTypeUser)
            listed.push_back(notebook.get());
    }
    // The stable sort leaves notebooks of the same name in the manager's order, so their numbers
    // don't swap from one call to the next while that order holds.
    std::stable_sort(listed.begin(), listed.end(), [](const NBNotebook *a, const NBNotebook *b) {
        return a->name().compare(b->name(), Qt::CaseInsensitive) < 0;
    });
    // Zero was dealt with above, so number - 1 is a valid index once this check has passed. An
    // empty list refuses every number.
    if (number < 0 || number > int64_t(listed.size()))
        return false;
    NBNotebook *chosen = listed[size_t(number - 1)];
    chosen->setHidden(false);
    bringToFront(*chosen);
    return true;
}

void NBAppController::moveToNextNotebook()
{
    // When nothing follows the current notebook, the manager is asked again without a starting
    // point, so that repeated use goes round. A second null means there is nothing to move to.
    NBNotebook *next = m_manager->nextNotebook(currentNotebook());
    if (!next)
        next = m_manager->nextNotebook(nullptr);
    if (!next)
        return;
    next->setHidden(false);
    bringToFront(*next);
}

void NBAppController::showQuiloHelp()
{
    NBNotebook *help = m_manager->helpNotebook();
    if (!help) {
        // The shared pointer ends with this block while help is used after it, so this relies on
        // the manager keeping the notebook it has opened.
        const std::shared_ptr<NBNotebook> opened = m_manager->openHelpNotebook(QString(), kNotebookTypeHelp);
        help = opened.get();
    }
    if (!help) {
        LogString("Help notebook not found");
        return;
    }
    bringToFront(*help);
}

void NBAppController::setMeasurementUnits(int32_t unit)
{
    // The engine's unit and the preference are both set before the notification goes out, so
    // listeners that measure again already use the new unit.
    g_lumaretConfig.distanceUnit = unit;
    preferences().setDefaultUnits(unit);
    platform::Center().postNotification(QStringLiteral("lmb.unitChange"));
}

// Passwords.

namespace {

// Gives the notebook or section the password the sheet answered.
void PasswordSet(NBContainerElement *element, int returnCode, const BWPasswordResult &result)
{
    // Return code 1 is the sheet's consent; another code keeps the old password. The element is
    // null when it could no longer be found by its GUID.
    if (!element || returnCode != 1)
        return;
    // The keychain is written only after the element has accepted the password, so a refused one
    // doesn't replace the stored one. A result without a password reaches the keychain as an empty
    // string.
    if (element->setNewPassword(result.password, result.hint.value_or(QString())))
        element->storePasswordInKeychain(result.password.value_or(QString()));
}

} // namespace

// Takes one of three ways: the change sheet when the notebook has a password, the set sheet when
// neither it nor a section has one, and otherwise just an alert naming the sections that stand in
// the way.
void NBAppController::notebookPassword()
{
    NBNotebook *notebook = currentNotebook();
    NBWindowController *controller = notebook ? windowController(*notebook) : nullptr;
    if (!controller)
        return;
    // The completion keeps the GUID rather than the pointer, because the notebook may be closed
    // while the sheet is up. The lookup then yields null and PasswordSet does nothing.
    const QString guid = notebook->guid();
    const auto completion = [this, guid](QWidget *, int returnCode, BWPasswordResult &result) {
        PasswordSet(m_manager->notebookForGuid(guid), returnCode, result);
    };
    if (!notebook->password().isEmpty()) {
        BWPasswordChangeDialog::changePassword(notebook->passwordFromKeychain(), notebook->password(),
                                               kPasswordCryptSetting, notebook->passwordHint(), completion,
                                               controller->window(), 0);
        return;
    }
    QStringList protectedSections;
    for (const std::shared_ptr<NBElement> &child : notebook->children())
        if (const auto *section = dynamic_cast<const NBSection *>(child.get()); section && !section->password().isEmpty())
            protectedSections.append(section->safeName());
    if (protectedSections.isEmpty()) {
        BWPasswordSetDialog::setPassword(
            QStringLiteral("Do you want to protect the contents of notebook\n\"%1\"?").arg(notebook->name()),
            completion, controller->window(), 0);
        return;
    }
    QString more;
    if (protectedSections.size() == 1) {
        more = QStringLiteral("The section \"%1\" is password-protected. The section password must be removed "
                              "before you can set a notebook password.")
                   .arg(protectedSections.front());
    } else {
        more = QStringLiteral("The following sections are password-protected. The section passwords must be "
                              "removed before you can set a notebook password.\n");
        for (const QString &name : protectedSections)
            more += QStringLiteral("\t%1\n").arg(name);
    }
    BWAlertService::sharedService()->giveAlertMessage(QStringLiteral("Can't protect notebook."), more);
}

void NBAppController::sectionPassword()
{
    NBNotebook *notebook = currentNotebook();
    NBWindowController *controller = notebook ? windowController(*notebook) : nullptr;
    NBPage *page = currentPage();
    NBSection *section = page ? page->section() : nullptr;
    if (!controller || !section)
        return;
    const QString notebookGuid = notebook->guid();
    const QString guid = section->guid();
    // Read before the sheet opens, for setting the password may change the lock status before the
    // completion gets to look at it.
    const bool wasLocked = section->lockStatus() == kLockStatusSectionLocked;
    const auto completion = [this, notebookGuid, guid, wasLocked](QWidget *, int returnCode, BWPasswordResult &result) {
        NBNotebook *owner = m_manager->notebookForGuid(notebookGuid);
        // Notebook and section are both looked up afresh, as either may have gone while the sheet
        // was open.
        const auto changed = owner ? std::dynamic_pointer_cast<NBSection>(owner->elementForGuid(guid, kElementSection))
                                   : nullptr;
        PasswordSet(changed.get(), returnCode, result);
        // A window showing a page of a section that was locked has to load it again to match the
        // new state. A non-null changed implies a non-null owner, so owner needs no test of its
        // own.
        if (changed && returnCode == 1 && wasLocked && owner->windowController())
            owner->windowController()->reloadPage(owner->windowController()->shownPageGuid(), false);
    };
    if (!section->password().isEmpty()) {
        BWPasswordChangeDialog::changePassword(section->passwordFromKeychain(), section->password(),
                                               kPasswordCryptSetting, section->passwordHint(), completion,
                                               controller->window(), 0);
        return;
    }
    BWPasswordSetDialog::setPassword(
        QStringLiteral("Do you want to protect the contents of section\n\"%1\"?").arg(section->safeName()),
        completion, controller->window(), 0);
}
