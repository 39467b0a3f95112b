#pragma once

#include "host/LumaretHost.h"

#include <QRectF>
#include <QSet>
#include <QString>

#include <memory>

class NBFileRef;
class QPainter;
class NBNotebook;
struct PictureEntry;

// The notebook into which pictures met in text are registered as file
// references and from which pictures are fetched by GUID. It is set only
// around one main-thread operation (pasting into a note, loading or saving a
// note's text, making a note from data, copying zidir between the notebooks
// of a sync) and is none otherwise: a scope sets it and puts the one before
// back when it ends.
NBNotebook *ImageSourceNotebook();
class NBImageSourceScope
{
public:
    explicit NBImageSourceScope(NBNotebook *notebook);
    ~NBImageSourceScope();
    NBImageSourceScope(const NBImageSourceScope &) = delete;
    NBImageSourceScope &operator=(const NBImageSourceScope &) = delete;

private:
    NBNotebook *m_previous;
};

// The custom tags met in a text while it is written as Lumx: a scope gathers
// them (the engine reports each tag knot to the host) and hands them out.
class NBEmbeddedTagScope
{
public:
    NBEmbeddedTagScope();
    ~NBEmbeddedTagScope();
    NBEmbeddedTagScope(const NBEmbeddedTagScope &) = delete;
    NBEmbeddedTagScope &operator=(const NBEmbeddedTagScope &) = delete;
    const QSet<QString> &tagGuids() const { return m_tagGuids; }

private:
    friend class NBEngineHost;
    QSet<QString> m_tagGuids;
    NBEmbeddedTagScope *m_previous;
};

// Prepares a new note document before text is imported into it: its first
// pane, and the Normal style in the user's default font and colour.
void SetupLumaretDocument(LumaretDoc *document);

// Makes sure a picture of a document has a file reference in the notebook:
// the notebook's reference under the entry's GUID, else a new one for the
// picture's file or image. The entry then names the reference: source
// "resource" and the GUID with the reference's extension as its file name.
// Null when the entry has neither a reference nor a file nor an image.
std::shared_ptr<NBFileRef> FileRefForPictureEntry(NBNotebook &notebook, PictureEntry &entry);

// Whether a note's document may not be changed: YES without a document,
// for a locked note and for a note whose page, section or notebook is locked
// (or that lies on no page).
bool IsNoteDocumentLocked(LumaretDoc *document);

// What the engine asks of the notebook model: whether a note's text may be
// changed, the colour behind it, the user's default font, pictures by GUID
// and the tags inside text, the text's undo steps (NBEngineHost_Undo.cpp,
// policy in NBTextUndo.h) and its views (NBEngineHost_Views.cpp). A note's
// document carries its note as owner (NBLumaretDocument); documents without
// a note are neither locked nor have a background.
class NBEngineHost : public LumaretHost
{
public:
    // Undo: the steps of a note's edits go to its notebook's undo stack.
    void SetUndo(const UndoRange &range, Pane *pane, int32_t action, int32_t descriptor,
                 uint32_t undoID) override;
    void SetUndoDescription(uint64_t owner, int32_t descriptor) override;
    void *NotebookForOwner(uint64_t owner) override;
    BWUndoManager *UndoManagerForNotebook(void *notebook) override;
    uint32_t CurrentUndoID(uint64_t owner) override;
    void SetCurrentUndoID(uint64_t owner, uint32_t undoID) override;

    // Reports: every edit of a note's text ends in its note's update.
    void DocumentWasChanged(uint64_t owner, Pane *pane, int32_t descriptor) override;
    // A note's selection changed: "lmb.selectionPriorityChange" when idle.
    void NoteSelectionChanged(LumaretDoc *document) override;
    // Empties the inspector's property cache.
    void ReleaseCachedProperties() override;
    // Answers the kind of window (NBHostViews::WindowType); only a text in
    // a window of the other kind scrolls in its own scroll view.
    int32_t NoteNewScrollPosition(LumaretDoc *document, Pane *pane) override;
    // "lmb.updateRuler" when idle.
    void UpdateRulers(LumaretDoc *document) override;

    // Views, answered through the interface's NBHostViews. A pane without a
    // view is laid out at its note's size (a text note's text reaches into
    // the inset on both sides).
    QRectF ViewRectForPane(LumaretDoc *document, Pane *pane) override;
    QRectF VisibleRectForPane(void *view, bool floater) override;
    bool ViewIsFocused(void *view) override;
    bool IsNoteSelectionShown(LumaretDoc *) override { return false; }
    void InvalView(Pane *pane) override;
    void InvalViewRect(Pane *pane, const QRectF &rect) override;
    // Each view whose full-height pane was laid out hears of it.
    void DocumentHeightChanged(LumaretDoc *document) override;
    void ScrollRectToCenter(Pane *pane, const QRectF &rect) override;
    void AutoScroll(Pane *pane, int32_t axis, int32_t part) override;
    void HidePointerUntilMoved() override {}
    // A link clicked in a note's text.
    void FollowLink(const QString &url, bool openDirectly) override;

    // Documents and fonts.
    bool IsDocumentLocked(LumaretDoc *document) override;
    Kolor DocumentBackgroundKolor(LumaretDoc *document, Pane *pane) override;
    int32_t SetDefaultFont(CharProperties &properties) override;

    // Pictures and tags.
    LumaretObject *CreateImageFromGuid(const QString &guid) override;
    QString PathToResourceFile(const QString &name, const QString &guid) override;
    void RegisterPictureFile(const QString &path, const QString &guid) override;
    // Looked up in every open notebook, not only the image-source one: a
    // copy or an export writes text without one.
    bool IsResourceFileRef(const QString &guid) override;
    void RecordTagFromRtf(const KnotInfo &knot) override;
    // A tag inside text: the tag manager draws its picture.
    bool DrawTag(QPainter *painter, const QString &guid, const QRectF &rect, bool small) override;
};
