#pragma once

#include "document/LumaretDoc.h"
#include "host/LumaretObject.h"
#include "bwKolor.h"

#include <QRectF>
#include <QString>

#include <cstdint>

class BWUndoManager;
class QPainter;

// What the engine asks of the application that hosts it: the one way from the
// engine to its surroundings. The notebook model implements it and installs it
// with SetLumaretHost before it makes the first document. Views and owners are
// opaque to the engine: a pane's hostView, a document's bridgeContext.
// Each group says who calls it: the edit code, or the display side (line
// layout, drawing, selection tracking and the text views), whose answers the
// host takes from the view that shows the pane.
class LumaretHost
{
public:
    virtual ~LumaretHost() = default;

    // Undo; called by the edit code. SetUndo opens the engine's text undo
    // record for the coming edit of the range, made for the pane (whose
    // selection the step restores), and records the step with the owner's
    // undo manager (undoID kNewUndoID starts a new step).
    // SetUndoDescription renames the current step by an engine descriptor.
    virtual void SetUndo(const UndoRange &range, Pane *pane, int32_t action, int32_t descriptor,
                         uint32_t undoID) = 0;
    virtual void SetUndoDescription(uint64_t owner, int32_t descriptor) = 0;
    // The notebook of a document's owner (null for none) and its undo manager:
    // the engine's undo records belong to a notebook and withdraw steps from it.
    virtual void *NotebookForOwner(uint64_t owner) = 0;
    virtual BWUndoManager *UndoManagerForNotebook(void *notebook) = 0;

    // Reports. DocumentWasChanged closes every text edit (edit code), with
    // the pane the edit was made for (null when the engine knows none).
    // NoteSelectionChanged, NoteNewScrollPosition and UpdateRulers follow a
    // change of the selection, of a pane's lines or first cp, or of what the
    // rulers show; the edit code and the display side call them.
    // NoteNewScrollPosition answers the kind of window that shows the pane.
    virtual void DocumentWasChanged(uint64_t owner, Pane *pane, int32_t descriptor) = 0;
    virtual void NoteSelectionChanged(LumaretDoc *document) = 0;
    virtual int32_t NoteNewScrollPosition(LumaretDoc *document, Pane *pane) = 0;
    virtual void UpdateRulers(LumaretDoc *document) = 0;

    // Views: the display side's group. Line layout, drawing, selection
    // tracking and scrolling call them (and typing hides the pointer); the host
    // answers from the text view that shows the pane.
    virtual QRectF ViewRectForPane(LumaretDoc *document, Pane *pane) = 0;
    virtual QRectF VisibleRectForPane(void *view, bool floater) = 0;
    virtual bool ViewIsFocused(void *view) = 0;
    // Whether a text note's selection shows on its page: the note is the page's
    // one selected note and the page view itself does not hold the focus.
    virtual bool IsNoteSelectionShown(LumaretDoc *document) = 0;
    virtual void InvalView(Pane *pane) = 0;
    // Redisplays a rectangle of the pane's view (view coordinates, points).
    virtual void InvalViewRect(Pane *pane, const QRectF &rect) = 0;
    // A full-height pane's text changed its height: the owner's note view resizes.
    virtual void DocumentHeightChanged(LumaretDoc *document) = 0;
    // Brings a rectangle of a full-height pane's view to the middle of the page
    // view that holds it, when not wholly visible; nothing without a page view.
    virtual void ScrollRectToCenter(Pane *pane, const QRectF &rect) = 0;
    // Axis 0 horizontal, 1 vertical; part 0 toward the end, 3 toward the start,
    // 4 a page down, 5 a page up.
    virtual void AutoScroll(Pane *pane, int32_t axis, int32_t part) = 0;
    // Hides the mouse pointer until the user moves the mouse: typing hides it.
    virtual void HidePointerUntilMoved() = 0;

    // Documents and fonts. IsDocumentLocked and DocumentBackgroundKolor are
    // also asked by the display side while it draws.
    virtual bool IsDocumentLocked(LumaretDoc *document) = 0;
    virtual Kolor DocumentBackgroundKolor(LumaretDoc *document, Pane *pane) = 0;
    // Sets the record's font index and size from the user's default font;
    // answers the size in quarter points.
    virtual int32_t SetDefaultFont(CharProperties &properties) = 0;

    // Pictures, links and tags; called by the edit code and the readers and
    // writers, FollowLink by the display side on a click on a link.
    // CreateImageFromGuid answers the image the application keeps for a
    // picture's GUID (a new reference, the caller's) or null;
    // PathToResourceFile the path of an application resource for a name that
    // begins with ".", else an empty path.
    virtual LumaretObject *CreateImageFromGuid(const QString &guid) = 0;
    virtual QString PathToResourceFile(const QString &name, const QString &guid) = 0;
    virtual void RegisterPictureFile(const QString &path, const QString &guid) = 0;
    // Whether the open notebooks hold a file reference with the GUID that
    // names one of the application's resources (domain 0); the writers name
    // such a picture's file as PathToResourceFile takes it back.
    virtual bool IsResourceFileRef(const QString &guid) = 0;
    virtual void FollowLink(const QString &url, bool openDirectly) = 0;
    virtual void RecordTagFromRtf(const KnotInfo &knot) = 0;

    // The current undo ID of the notebook of a document's owner, for the edit
    // code: steps opened with the current ID join the step before (repeated
    // case changes).
    virtual uint32_t CurrentUndoID(uint64_t owner) = 0;
    virtual void SetCurrentUndoID(uint64_t owner, uint32_t undoID) = 0;

    // Selection and focus; the display side calls them, the text views answer.
    // FlashSelection enqueues "lmb.flash" (object: the view) on the idle queue,
    // coalesced by name and sender. FocusView makes the view its window's
    // first responder when it is not. WindowControllerForView is the object of
    // the views' tool notices ("lmb.marksTool", "lmb.boundsTool").
    virtual void FlashSelection(void *) {}
    virtual void FocusView(void *) {}
    virtual void *WindowControllerForView(void *) { return nullptr; }
    // Whether the toolbar is being customised over the view (no cursors then).
    virtual bool IsCustomizingToolbarOver(void *) { return false; }

    // Tag images on a line: the application's tag manager draws the image of
    // the tag with that GUID into rect (its small image when small is set) and
    // answers true; false leaves the line drawing a placeholder.
    virtual bool DrawTag(QPainter *painter, const QString &guid, const QRectF &rect, bool small)
    {
        (void)painter, (void)guid, (void)rect, (void)small;
        return false;
    }

    // Changes of the notebook that the engine reports; dragging a table
    // column's border calls them. ReleaseCachedProperties drops the
    // inspector's cached properties of the selection. NotifyNotebookChange
    // posts the name with the note view of the document's owner as object and
    // the owner's notebook in the user info ("notebook"): enqueued on the idle
    // queue, coalesced by name and sender, when enqueue is set, else at once.
    virtual void ReleaseCachedProperties() {}
    virtual void NotifyNotebookChange(uint64_t owner, const QString &name, bool enqueue)
    {
        (void)owner, (void)name, (void)enqueue;
    }
};

inline constexpr uint32_t kNewUndoID = 0xFFFFFFFF;

// Installs the host (null removes it).
void SetLumaretHost(LumaretHost *host);

// The installed host; null after the assertion "No engine host" when none is.
LumaretHost *CurrentLumaretHost();
