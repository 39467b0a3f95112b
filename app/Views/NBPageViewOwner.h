#pragma once

class NBNotebookWindow;
class NBPage;
class NBPageView;

// What the page view asks of the notebook window that holds it: the window
// controller implements it; tests answer with their own. In notifications
// the window controller is named by its NBNotebookWindow, as the model
// names it.
class NBPageViewOwner
{
public:
    virtual ~NBPageViewOwner() = default;

    virtual NBNotebookWindow *notebookWindow() = 0;
    virtual NBPageView *pageView() = 0;
    // Whether the application has finished launching.
    virtual bool launchComplete() const = 0;
    // The toolbar's zoom control shows the zoom.
    virtual void setZoom(double zoom) = 0;
    // The navigation history records the visit.
    virtual void noteRecentPageVisit(NBPage &page) = 0;
    virtual void updateToolbar() = 0;
    // The window's title follows the page shown.
    virtual void setWindowTitle() = 0;
    // Deletes the selected zidir of the page shown, as the Delete command does.
    virtual void deleteSelection() = 0;
};
