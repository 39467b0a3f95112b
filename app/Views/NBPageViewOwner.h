#pragma once

#include <QPoint>

class NBNotebookWindow;
class NBPage;
class NBPageView;
class QMenu;
class QMimeData;
class QWidget;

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
    // The workbench's format pane, when open, turns to the note domain.
    virtual void ensureNoteDomain() = 0;
    // Whether a colour well of the window's format workbench is active: the
    // colour panel's colours are then the well's, not the text's.
    virtual bool isColorWellActive() const = 0;
    // Escape reaches the navigator: it stops renaming or its mouse gesture.
    virtual void cancelNavigatorOperation() = 0;
    // Whether the progress window of long file work shows: the page then
    // takes no clicks and offers no menu.
    virtual bool fileStatusShowing() const = 0;
    // Zooms the page by the factor as one gesture; a negative factor starts
    // a new gesture.
    virtual void increaseZoomBy(double factor) = 0;
    // The view of the window's page container at the point of the window.
    virtual QWidget *viewForPoint(const QPoint &windowPoint) = 0;
    // The menu of a right click on empty page.
    virtual QMenu *pageContextMenu() = 0;
    // Pastes the zidir archive of the pasteboard into the page shown.
    virtual void pasteZidir(const QMimeData & /*pasteboard*/) {}
    // The note clipboard's commands on the selected zidir of the page shown,
    // and Paste of what a pasteboard holds for a note.
    virtual void copyZidir() {}
    virtual void cutZidir() {}
    virtual void pasteForNote(const QMimeData & /*pasteboard*/) {}
    virtual void pasteAsPlainText(const QMimeData & /*pasteboard*/) {}
    // Select All on the page: every unlocked note.
    virtual void selectAllZidir() {}
};
