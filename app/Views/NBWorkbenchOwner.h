#pragma once

#include <cstdint>

class NBNotebookWindow;
class NBPageView;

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
};
