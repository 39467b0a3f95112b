/*
 * Starts searches and page listings for a window and brings up the workbench pane that shows them.
 * Text, tag and bookmark searches end the old search, obtain a new search object from NBFindDialog
 * and go through runSearch, which ties search, window and pane together before starting it. The
 * lists of recent edits, dated pages and conflicts need no search object: they gather records
 * themselves and hand them to showPageList, with the method to call again on refresh. Both routes
 * take their pane from showSearchPane, which switches or opens the workbench when needed.
 */
#include "Controllers/NBWindowController.h"

#include "Controllers/NBNotebookManager.h"
#include "Controllers/NBPrefController.h"
#include "Controllers/NBWindowControllerHost.h"
#include "Controllers/NBSearchController.h"
#include "DialogControllers/NBFindDialog.h"
#include "DialogControllers/NBFindOnPageDialog.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "Views/NBPageView.h"
#include "Views/NBWorkbenchSearchVC.h"
#include "Views/NBWorkbenchView.h"

#include "NotificationCenter.h"
#include "SystemBeep.h"
#include "bwLog.h"

// The window keeps the search it made as its current search and shows its
// results in the workbench's search pane (the tag summary for tags); the
// pane keeps it too, for its refresh button. A new search, the window's
// closing and the workbench showing another pane end it.

namespace {

// The cast gives null when the workbench currently shows some other kind of pane, so the result
// has to be tested.
NBWorkbenchSearchVC *SearchPane(const NBWorkbenchView *workbench)
{
    return workbench ? qobject_cast<NBWorkbenchSearchVC *>(workbench->currentController()) : nullptr;
}

// A page for which NewFoundPageDict yields an empty record is left out of the list.
void AppendPageRecord(QList<NBFoundPage> &records, const NBElement &page)
{
    NBFoundPage record = NewFoundPageDict(page.guid());
    if (!record.isEmpty())
        records.append(std::move(record));
}

} // namespace

void NBWindowController::setCurrentSearch(std::shared_ptr<NBSearchController> search)
{
    // Setting the search that is already current must not stop it; a different one is stopped
    // before its pointer is replaced.
    if (m_currentSearch && m_currentSearch != search)
        m_currentSearch->stop();
    m_currentSearch = std::move(search);
}

void NBWindowController::releaseSearch()
{
    if (m_currentSearch)
        m_currentSearch->stop();
    m_currentSearch.reset();
}

NBWorkbenchSearchVC *NBWindowController::showSearchPane(int32_t function)
{
    // An open workbench that already shows the wanted function is left as it is.
    if (!workbenchIsOpen() || m_workbench->workbenchFunction() != function) {
        // The code is put to closed first, so the switch starts from the closed state even if the
        // workbench held this same function while shut.
        m_workbench->setWorkbenchFunctionCode(kWorkbenchClosed);
        m_workbench->setWorkbenchFunction(function, false);
        if (!workbenchIsOpen())
            setWorkbenchOpen(true);
    }
    // Read only after the switch, as the current controller depends on the function just set.
    NBWorkbenchSearchVC *pane = SearchPane(m_workbench.get());
    BW_ASSERT(pane, "Search controller not loaded", return nullptr);
    return pane;
}

void NBWindowController::runSearch(std::shared_ptr<NBSearchController> search, int32_t function)
{
    NBWorkbenchSearchVC *pane = showSearchPane(function);
    // Without a pane the search is neither kept nor started.
    if (!pane)
        return;
    // Window, pane and search are linked before the start, so that results arriving at once
    // already have a pane to go to.
    setCurrentSearch(search);
    pane->setSearch(search);
    search->setSearchPaneController(pane);
    search->start();
}

void NBWindowController::showFindPanel(FindSender sender, const QString &fieldText)
{
    // The old search ends even if none follows, as when the field is empty or the dialog yields no
    // search.
    releaseSearch();
    NBPrefController &preferences = NBPrefController::sharedInstance();
    std::unique_ptr<NBSearchController> search;
    switch (sender) {
    case FindSender::Window:
        preferences.setSearchTagGuid(QString());
        search = NBFindDialog::searchWithString(preferences.searchString());
        break;
    case FindSender::MenuItem: search = NBFindDialog::searchUsingDialog(window()); break;
    case FindSender::SearchField:
        if (fieldText.isEmpty())
            return;
        preferences.setSearchString(fieldText);
        preferences.setSearchTagGuid(QString());
        search = NBFindDialog::searchWithString(fieldText);
        // Toolbars that observe this reload their search field from the preference, which is why
        // the string is stored first.
        platform::Center().postNotification(QStringLiteral("hfquilo.updateSearch"));
        break;
    }
    if (search)
        runSearch(std::move(search), kWorkbenchSearch);
}

void NBWindowController::showTagSummary()
{
    listEveryMark(false);
}

void NBWindowController::showBookmarks()
{
    listEveryMark(true);
}

void NBWindowController::listEveryMark(bool bookmarks)
{
    releaseSearch();
    NBPrefController::sharedInstance().setSearchTagGuid(QString());
    std::shared_ptr<NBSearchController> search = NBFindDialog::searchWithString(QString());
    if (bookmarks)
        search->setSearchBookmarks(true);
    else
        search->setSearchTags(true);
    // Flags and scope have to be set before runSearch, because it starts the search straight away.
    search->setSearchScope(0);
    runSearch(std::move(search), bookmarks ? kWorkbenchSearch : kWorkbenchTags);
}

void NBWindowController::showRecentEdits()
{
    QList<NBFoundPage> records;
    // The history's entries are already record maps, so they are taken over in its order, without
    // the filter for empty ones.
    for (const QVariant &entry : m_host.pageEditHistory())
        records.append(entry.toMap());
    showPageList(records, &NBWindowController::showRecentEdits, 0, 1);
}

void NBWindowController::showPagesByDate()
{
    // Covers only this window's notebook, whereas showConflicts goes through those of the manager.
    QList<NBFoundPage> records;
    for (const std::shared_ptr<NBElement> &section : m_notebook->children())
        for (const std::shared_ptr<NBElement> &page : section->children())
            AppendPageRecord(records, *page);
    showPageList(records, &NBWindowController::showPagesByDate, 1, 0);
}

void NBWindowController::showConflicts()
{
    QList<NBFoundPage> records;
    if (NBNotebookManager *manager = NBNotebookManager::current()) {
        for (const std::shared_ptr<NBNotebook> &notebook : manager->notebooks()) {
            const auto &sections = notebook->children();
            // Sections and pages are walked from last to first: with sections A and B, the
            // conflicts in B are listed before those in A.
            for (auto section = sections.crbegin(); section != sections.crend(); ++section) {
                const auto &pages = (*section)->children();
                for (auto page = pages.crbegin(); page != pages.crend(); ++page)
                    if ((*page)->conflict())
                        AppendPageRecord(records, **page);
            }
        }
    }
    showPageList(records, &NBWindowController::showConflicts, 0, 3);
}

void NBWindowController::showPageList(const QList<NBFoundPage> &records, void (NBWindowController::*refresh)(),
                                      int32_t scope, int32_t sort)
{
    releaseSearch();
    NBWorkbenchSearchVC *pane = showSearchPane(kWorkbenchSearch);
    if (!pane)
        return;
    // No search stands behind the list, so the pane's links to one are cleared and refresh runs
    // the method that gathers the records anew.
    pane->setSearch(nullptr);
    pane->setSearchController(nullptr);
    pane->setRefreshAction([this, refresh] { (this->*refresh)(); });
    pane->setTextSearch(false);
    // The pane goes through start, results and end within this one call, with scope and sort set
    // before it gets the records.
    pane->searchWillStart();
    pane->setSearchScope(scope);
    pane->setSearchSort(sort);
    pane->newResultsAvailable(records);
    pane->searchDidEnd();
}

void NBWindowController::findAgain()
{
    NBPageView *view = pageView();
    // The view is asked last, so the beep stands for no page view, no stored string or a search in
    // the view that failed.
    if (!view || NBPrefController::sharedInstance().searchString().isEmpty() || !view->findAgain(true, true))
        platform::SystemBeep();
}

void NBWindowController::findOnPage()
{
    NBFindOnPageDialog::showFindOnPage();
}

void NBWindowController::showSearchResults(const NBSearchResultsCopy &copy)
{
    // A copy whose search member is unset goes to the tag summary pane.
    if (NBWorkbenchSearchVC *pane = showSearchPane(copy.search ? kWorkbenchSearch : kWorkbenchTags))
        pane->showSearchResults(copy);
}
