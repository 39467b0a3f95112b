#pragma once

#include "host/LumaretHost.h"

#include <QSet>
#include <QString>

#include <memory>

class NBFileRef;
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

// What the engine asks of the notebook model: whether a note's text may be
// changed, the colour behind it, the user's default font, pictures by GUID
// and the tags inside text. A note's document carries its note as owner
// (NBLumaretDocument); documents without a note are neither locked nor have
// a background.
//
// The views and the text undo of notes belong to the page view and the
// notebook's text undo, which are not built yet: until they are there is no
// view to ask (empty rectangles, nothing to redraw or scroll), and an edit
// opens the engine's record of its change, so that it reports what it
// changed to its note, without a step in the notebook's undo manager.
class NBEngineHost : public LumaretHost
{
public:
    // Undo.
    void SetUndo(const UndoRange &range, int32_t action, int32_t descriptor, uint32_t undoID) override;
    void SetUndoDescription(uint64_t) override {}
    void *NotebookForOwner(uint64_t) override { return nullptr; }
    BWUndoManager *UndoManagerForNotebook(void *) override { return nullptr; }
    uint32_t CurrentUndoID(uint64_t owner) override;
    void SetCurrentUndoID(uint64_t owner, uint32_t undoID) override;

    // Reports: every edit of a note's text ends in its note's update.
    void DocumentWasChanged(uint64_t owner, int32_t descriptor) override;
    void NoteSelectionChanged(LumaretDoc *) override {}
    int32_t NoteNewScrollPosition(LumaretDoc *, Pane *) override { return 0; }
    void UpdateRulers(LumaretDoc *) override {}

    // Views.
    QRectF ViewRectForPane(LumaretDoc *, Pane *) override { return {}; }
    QRectF VisibleRectForPane(void *, bool) override { return {}; }
    bool ViewIsFocused(void *) override { return false; }
    bool IsNoteSelectionShown(LumaretDoc *) override { return false; }
    void InvalView(Pane *) override {}
    void InvalViewRect(Pane *, const QRectF &) override {}
    void DocumentHeightChanged(LumaretDoc *) override {}
    void ScrollRectToCenter(Pane *, const QRectF &) override {}
    void AutoScroll(Pane *, int32_t, int32_t) override {}
    void HidePointerUntilMoved() override {}
    void FollowLink(const QString &, bool) override {}

    // Documents and fonts.
    bool IsDocumentLocked(LumaretDoc *document) override;
    Kolor DocumentBackgroundKolor(LumaretDoc *document, Pane *pane) override;
    int32_t SetDefaultFont(CharProperties &properties) override;

    // Pictures and tags.
    LumaretObject *CreateImageFromGuid(const QString &guid) override;
    QString PathToResourceFile(const QString &name, const QString &guid) override;
    void RegisterPictureFile(const QString &path, const QString &guid) override;
    void RecordTagFromRtf(const KnotInfo &knot) override;
};
