#include "Controllers/NBWindowController.h"

#include "Controllers/NBPrefController.h"
#include "Controllers/NBSearchController.h"
#include "DialogControllers/NBFindDialog.h"
#include "DialogControllers/NBFindOnPageDialog.h"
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

NBWorkbenchSearchVC *SearchPane(const NBWorkbenchView *workbench)
{
    return workbench ? qobject_cast<NBWorkbenchSearchVC *>(workbench->currentController()) : nullptr;
}

} // namespace

void NBWindowController::setCurrentSearch(std::shared_ptr<NBSearchController> search)
{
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
    if (!workbenchIsOpen() || m_workbench->workbenchFunction() != function) {
        m_workbench->setWorkbenchFunctionCode(kWorkbenchClosed);
        m_workbench->setWorkbenchFunction(function, false);
        if (!workbenchIsOpen())
            setWorkbenchOpen(true);
    }
    NBWorkbenchSearchVC *pane = SearchPane(m_workbench.get());
    BW_ASSERT(pane, "Search controller not loaded", return nullptr);
    return pane;
}

void NBWindowController::runSearch(std::shared_ptr<NBSearchController> search, int32_t function)
{
    NBWorkbenchSearchVC *pane = showSearchPane(function);
    if (!pane)
        return;
    setCurrentSearch(search);
    pane->setSearch(search);
    search->setSearchPaneController(pane);
    search->start();
}

void NBWindowController::showFindPanel(FindSender sender, const QString &fieldText)
{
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
        platform::Center().postNotification(QStringLiteral("hfquilo.updateSearch"));
        break;
    }
    if (search)
        runSearch(std::move(search), kWorkbenchSearch);
}

void NBWindowController::showTagSummary()
{
    releaseSearch();
    NBPrefController::sharedInstance().setSearchTagGuid(QString());
    std::shared_ptr<NBSearchController> search = NBFindDialog::searchWithString(QString());
    search->setSearchTags(true);
    search->setSearchScope(0);
    runSearch(std::move(search), kWorkbenchTags);
}

void NBWindowController::findAgain()
{
    NBPageView *view = pageView();
    if (!view || NBPrefController::sharedInstance().searchString().isEmpty() || !view->findAgain(true, true))
        platform::SystemBeep();
}

void NBWindowController::findOnPage()
{
    NBFindOnPageDialog::showFindOnPage();
}

void NBWindowController::showSearchResults(const NBSearchResultsCopy &copy)
{
    if (NBWorkbenchSearchVC *pane = showSearchPane(copy.search ? kWorkbenchSearch : kWorkbenchTags))
        pane->showSearchResults(copy);
}
