#pragma once

#include <QString>
#include <QVariantList>

#include <cstdint>

class NBContainerElement;
class NBNote;
class NBNotebook;
class NBPageHistory;
class NBWindowController;
class QMenu;

// What a notebook window's controller asks of the application: the
// application controller implements it; tests answer with their own.
class NBWindowControllerHost
{
public:
    virtual ~NBWindowControllerHost() = default;

    // Whether the application has finished launching: until then windows
    // stay hidden and the application shows them in their remembered order.
    virtual bool launchComplete() const = 0;
    // Whether notebooks may be saved now (not while the application starts,
    // quits or shows a modal dialog).
    virtual bool safeToSave() const = 0;
    // Whether the progress window of long file work shows.
    virtual bool fileStatusShowing() const = 0;
    // Closes the dialog that waits for the application to come back, when
    // one shows.
    virtual void closeReturnDialog() = 0;
    // The page history all windows share while the preference asks for one.
    virtual NBPageHistory &applicationHistory() = 0;
    // The notebook with the GUID, open or opened from where it was last
    // found, without asking the user; null when it cannot be found.
    virtual NBNotebook *findNotebook(const QString &guid) = 0;
    // Asks for the password of the notebook or section, from the keychain
    // when it holds one, else in a password sheet on the controller's
    // window; the answer goes to the controller's passwordValidated.
    virtual void verifyPassword(NBContainerElement &element, NBWindowController &controller) = 0;
    // Brings the navigator's notebook menu up to date before it shows: the
    // open notebooks listed after its fixed items (as a context menu: the
    // help notebook and the scratchpad too). Nothing is listed until the
    // application keeps those lists.
    virtual void updateNotebookMenu(QMenu & /*menu*/, bool /*forContextMenu*/) {}
    // The controller's window is made: the application gives it its menus.
    virtual void windowDidLoad(NBWindowController & /*controller*/) {}
    // Edits the note in a floating window: brings its floating window to the
    // front, or makes one for it.
    virtual void editNoteInFloater(NBNote & /*note*/) {}
    // The progress window of long file work, with its title and the item
    // worked on; drawn before the caller blocks.
    virtual void startProgress(const QString & /*title*/, const QString & /*item*/) {}
    virtual void stopProgress() {}
    // The recently edited pages, as page records, oldest first.
    virtual const QVariantList &pageEditHistory() const = 0;
    // Whether notebooks shared from now on copy whole files rather than merge.
    virtual bool simpleSync() const = 0;
    // Asks the user for a notebook or, with folder, for the folder from which
    // to share the notebook of the controller's window, which is then shared
    // there (shareNotebookTo).
    virtual void getPathForFolder(bool folder, bool shared, NBWindowController *controller) = 0;
    // Ctrl and a number chose a notebook: 0 the scratchpad (shown), n the
    // n-th open notebook (user and help notebooks, by name). False when
    // there is none.
    virtual bool selectNumberedNotebook(int64_t /*number*/) { return false; }
};
