#pragma once

#include "Controllers/NBSearchController.h"
#include "Core/searchResults.h"
#include "Views/NBWorkbenchOwner.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// The workbench's search results: the pages a search across notebooks found,
// grouped by date, section or first letter of their names (in one "Other"
// group while the search runs). Choosing one shows its page with the found
// text selected, and every occurrence on the page marked a moment later.
// The window's own lists (bookmarks, pages by date) come through the same
// entry points without a search; then the refresh button asks the window
// for the list again.
//
// The pane keeps every record received; the categories shown are rebuilt
// from them on a change of sort or scope, which narrows by filtering alone.
// A record of a password-protected section or notebook is dropped when any
// notebook closes or a section is locked again, so that no later rebuild
// shows its extract without the password.
class NBWorkbenchSearchVC : public QWidget, public NBSearchPanel
{
    Q_OBJECT

public:
    explicit NBWorkbenchSearchVC(NBWorkbenchOwner *owner, QWidget *parent = nullptr);
    ~NBWorkbenchSearchVC() override;

    // NBSearchPanel.
    QString shownPageGuid() const override;
    void clearFindResults() override;
    void setSearchSort(int32_t sort) override;
    void setTextSearch(bool textSearch) override { m_textSearch = textSearch; }
    void searchWillStart() override;
    void setSearchScope(int32_t scope) override;
    void newResultsAvailable(const QList<NBFoundPage> &results) override;
    void updateStatus(float percent) override { m_searchProgress = percent; }
    void searchDidEnd() override;
    void setSearchController(NBSearchController *search) override;

    // The search the pane shows and reruns; it stays with the pane after it
    // ended, for the refresh button.
    const std::shared_ptr<NBSearchController> &search() const { return m_search; }
    void setSearch(std::shared_ptr<NBSearchController> search);
    // What the refresh button does without a search: the window's list again.
    void setRefreshAction(std::function<void()> action) { m_refreshAction = std::move(action); }
    // Shows a copy of another window's results and selects the row.
    void showSearchResults(const NBSearchResultsCopy &copy);

    // The buttons' actions.
    void stopSearch();
    void restartSearch();
    // Sort and scope chosen in the pane: stored as the user's, the list
    // rebuilt; a wider scope searches again.
    void changeSort(int32_t sort);
    void changeScope(int32_t scope);
    // The next (or previous) result, across categories and round the ends.
    void navigateResults(bool next);

    int32_t searchSort() const { return m_searchSort; }
    int32_t searchScope() const { return m_searchScope; }
    bool searchInProgress() const { return m_searchInProgress; }
    float searchProgress() const { return m_searchProgress; }
    int resultCount() const { return m_resultCount; }
    const QList<NBFoundPage> &searchResults() const { return m_searchResults; }
    const std::vector<NBResultCategory> &categories() const { return m_categories; }
    QTreeWidget *resultsOutline() const { return m_outline; }
    QLabel *countLabel() const { return m_countLabel; }
    QLabel *countField() const { return m_countField; }
    QToolButton *stopButton() const { return m_stopButton; }
    QComboBox *sortPopup() const { return m_sortPopup; }
    QComboBox *scopePopup() const { return m_scopePopup; }

protected:
    // The tag summary lists zidir, compares them its own way and shows a
    // tag column; it shows a result without marking the page.
    NBWorkbenchSearchVC(NBWorkbenchOwner *owner, NBResultList list, QWidget *parent);

private:
    void setUp();
    // Rebuilds the categories from every record (none: all), or adds a batch.
    void updateOutline(const QList<NBFoundPage> *batch);
    bool keptByScope(const NBFoundPage &record) const;
    void reloadOutline();
    void selectionChanged();
    void showResult(const NBFoundPage &record);
    void selectRow(QTreeWidgetItem *item);
    void dropProtectedResults();
    void updateStopButton();

    NBWorkbenchOwner *m_owner;
    NBResultList m_list;
    QTreeWidget *m_outline = nullptr;
    QToolButton *m_stopButton = nullptr;
    QLabel *m_countLabel = nullptr;
    QLabel *m_countField = nullptr;
    QToolButton *m_previousButton = nullptr;
    QToolButton *m_nextButton = nullptr;
    QComboBox *m_sortPopup = nullptr;
    QComboBox *m_scopePopup = nullptr;

    QList<NBFoundPage> m_searchResults;
    // Whether each record came from a password-protected section or notebook.
    std::vector<bool> m_protected;
    std::vector<NBResultCategory> m_categories;
    std::shared_ptr<NBSearchController> m_search;
    std::function<void()> m_refreshAction;
    NBCategoryTimes m_categoryTimes{};
    int32_t m_searchScope = 0;
    int32_t m_searchSort = 0;
    bool m_searchInProgress = false;
    bool m_restartingSearch = false;
    bool m_sensitiveResults = false;
    bool m_textSearch = false;
    bool m_dying = false;
    bool m_showingResult = false;
    float m_searchProgress = 0;
    int m_resultCount = 0;
};
