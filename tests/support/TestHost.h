#pragma once

#include "host/LumaretHost.h"

#include <QString>

#include <map>
#include <set>

// A host that answers like an application with no windows, in a default font
// that a test may choose.
class TestHost : public LumaretHost
{
public:
    QString defaultFontName = QStringLiteral("Helvetica");
    int16_t defaultQuarto = 48;
    int selectionChanges = 0;  // NoteSelectionChanged calls

    void SetUndo(const UndoRange &, Pane *, int32_t, int32_t, uint32_t) override {}
    void SetUndoDescription(uint64_t, int32_t) override {}
    void *NotebookForOwner(uint64_t) override { return nullptr; }
    BWUndoManager *UndoManagerForNotebook(void *) override { return nullptr; }
    void DocumentWasChanged(uint64_t, Pane *, int32_t) override {}
    void NoteSelectionChanged(LumaretDoc *) override { ++selectionChanges; }
    int32_t NoteNewScrollPosition(LumaretDoc *, Pane *) override { return 0; }
    int rulerUpdates = 0;
    void UpdateRulers(LumaretDoc *) override { ++rulerUpdates; }
    QRectF ViewRectForPane(LumaretDoc *, Pane *) override { return {}; }
    QRectF VisibleRectForPane(void *, bool) override { return {}; }
    bool ViewIsFocused(void *) override { return false; }
    bool IsNoteSelectionShown(LumaretDoc *) override { return true; }
    void InvalView(Pane *) override {}
    void InvalViewRect(Pane *, const QRectF &) override {}
    void DocumentHeightChanged(LumaretDoc *) override {}
    void ScrollRectToCenter(Pane *, const QRectF &) override {}
    void AutoScroll(Pane *, int32_t, int32_t) override {}
    int pointerHides = 0;  // HidePointerUntilMoved calls
    void HidePointerUntilMoved() override { ++pointerHides; }
    bool IsDocumentLocked(LumaretDoc *document) override { return !document; }
    Kolor DocumentBackgroundKolor(LumaretDoc *, Pane *) override { return kNoKolor; }
    int32_t SetDefaultFont(CharProperties &properties) override;
    // Pictures by GUID, kept alive by the test; each answer is a new reference.
    std::map<QString, LumaretObject *> imagesByGuid;
    LumaretObject *CreateImageFromGuid(const QString &guid) override;
    QString PathToResourceFile(const QString &, const QString &) override { return {}; }
    void RegisterPictureFile(const QString &, const QString &) override {}
    // The GUIDs of file references among the application's resources.
    std::set<QString> resourceGuids;
    bool IsResourceFileRef(const QString &guid) override { return resourceGuids.contains(guid); }
    void FollowLink(const QString &, bool) override {}
    void RecordTagFromRtf(const KnotInfo &) override {}
    uint32_t CurrentUndoID(uint64_t) override { return currentUndoID; }
    void SetCurrentUndoID(uint64_t, uint32_t undoID) override { currentUndoID = undoID; }

    uint32_t currentUndoID = 0;
};
