#pragma once

#include "Core/search.h"

#include <cstdint>
#include <memory>

class NBNotebookWindow;
class NBPageView;
class NBSearchController;

// The results of one window's search pane handed to another window's, whose
// pane then shows and selects the same (the search goes with them; none for
// a tag summary).
struct NBSearchResultsCopy {
    QList<NBFoundPage> records;
    int32_t scope = 0;
    int32_t sort = 0;
    bool textSearch = false;
    std::shared_ptr<NBSearchController> search;
    // The row to select, counted over the rows shown (categories included).
    int row = -1;
};

// What the workbench and its panes ask of the notebook window that holds
// them: the window controller implements it; tests answer with their own. In
// notifications the window controller is named by its NBNotebookWindow.
class NBWorkbenchOwner
{
public:
    virtual ~NBWorkbenchOwner() = default;

    virtual NBNotebookWindow *notebookWindow() = 0;
    virtual NBPageView *pageView() = 0;
    // The toolbar's workbench control shows the function shown.
    virtual void updateWorkbenchButton() = 0;
    // The search field shows the search across notebooks that the search
    // results pane shows.
    virtual void updateSearchField() = 0;
    // The format pane shows the domain (3 notes) opened at the panel (4 the
    // drawing's line).
    virtual void selectFormatDomain(int32_t domain, int32_t panel) = 0;
    // Whether the progress window of long file work shows: no context menus then.
    virtual bool fileStatusShowing() const = 0;
    // Opens the workbench on the search pane (the tag summary without a
    // search) showing the results.
    virtual void showSearchResults(const NBSearchResultsCopy &copy) = 0;
};
