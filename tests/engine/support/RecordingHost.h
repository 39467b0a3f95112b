#pragma once

#include "TestHost.h"

#include "panes/paneRecords.h"

#include <QRectF>

#include <map>
#include <utility>
#include <vector>

// A host that records the undo steps that edits open and the changes they report.
class RecordingHost : public TestHost
{
public:
    struct Step
    {
        int32_t firstCp;
        int32_t limitCp;
        int32_t action;
        int32_t descriptor;
        uint32_t undoID;
        const Pane *pane;  // the pane the edit was made for
    };
    std::vector<Step> steps;
    int changes = 0;

    void SetUndo(const UndoRange &range, Pane *pane, int32_t action, int32_t descriptor,
                 uint32_t undoID) override
    {
        steps.push_back({range.firstCp, range.limitCp, action, descriptor, undoID, pane});
    }
    void DocumentWasChanged(uint64_t, Pane *, int32_t) override { ++changes; }

    // Views: every pane's view is viewRect unless paneViewRects gives its view
    // one of its own; what the engine asks of it is recorded.
    QRectF viewRect{0, 0, 400, 300};
    std::map<const void *, QRectF> paneViewRects;
    std::vector<QRectF> repaints;  // InvalViewRect
    int viewInvalidations = 0;     // InvalView
    int heightChanges = 0;         // DocumentHeightChanged
    int scrollNotes = 0;           // NoteNewScrollPosition
    std::vector<const Pane *> scrolledPanes;  // the panes of those calls
    QRectF ViewRectForPane(LumaretDoc *, Pane *pane) override { return RectOfView(pane ? pane->hostView : nullptr); }
    QRectF VisibleRectForPane(void *view, bool) override { return RectOfView(view); }
    QRectF RectOfView(const void *view) const
    {
        const auto own = paneViewRects.find(view);
        return own == paneViewRects.end() ? viewRect : own->second;
    }
    void InvalView(Pane *) override { ++viewInvalidations; }
    void InvalViewRect(Pane *, const QRectF &rect) override { repaints.push_back(rect); }
    void DocumentHeightChanged(LumaretDoc *) override { ++heightChanges; }
    std::vector<QRectF> centred;  // ScrollRectToCenter
    void ScrollRectToCenter(Pane *, const QRectF &rect) override { centred.push_back(rect); }
    int32_t NoteNewScrollPosition(LumaretDoc *, Pane *pane) override
    {
        ++scrollNotes;
        scrolledPanes.push_back(pane);
        return 0;
    }
    void ForgetViewCalls()
    {
        repaints.clear();
        centred.clear();
        viewInvalidations = heightChanges = scrollNotes = 0;
        scrolledPanes.clear();
        autoScrolls.clear();
    }
    // AutoScroll requests: axis and part.
    std::vector<std::pair<int32_t, int32_t>> autoScrolls;
    void AutoScroll(Pane *, int32_t axis, int32_t part) override { autoScrolls.emplace_back(axis, part); }
    // The views whose selection was flashed ("lmb.flash").
    std::vector<void *> flashes;
    void FlashSelection(void *view) override { flashes.push_back(view); }

    // Notebook changes the engine reports: names posted, and how often the
    // inspector's cached properties were dropped.
    std::vector<QString> notebookNotices;
    int propertyReleases = 0;
    void NotifyNotebookChange(uint64_t, const QString &name, bool) override { notebookNotices.push_back(name); }
    void ReleaseCachedProperties() override { ++propertyReleases; }

    // Whether an element that holds the document (its page, section...) is locked.
    bool containerLocked = false;
    bool IsDocumentLocked(LumaretDoc *document) override
    {
        return containerLocked || TestHost::IsDocumentLocked(document);
    }
};
