#pragma once

#include "BWUndoManager.h"
#include "TestHost.h"

#include <QString>

#include <memory>
#include <vector>

// A host that keeps undo as a notebook would: each step is recorded with an
// undo manager whose delegate snapshots the document before the step and,
// when it is undone, after it; undo and redo put the snapshots back. A typing
// step that goes on where the last one ended continues it.
class SnapshotUndoHost : public TestHost, private BWUndoDelegate
{
public:
    SnapshotUndoHost();
    ~SnapshotUndoHost() override;

    BWUndoManager manager;
    bool locked = false;
    std::vector<int32_t> changeReports;  // descriptors handed to DocumentWasChanged

    void SetUndo(const UndoRange &range, Pane *pane, int32_t action, int32_t descriptor,
                 uint32_t undoID) override;
    void DocumentWasChanged(uint64_t owner, Pane *pane, int32_t descriptor) override;
    void *NotebookForOwner(uint64_t) override { return &m_notebook; }
    BWUndoManager *UndoManagerForNotebook(void *notebook) override
    {
        return notebook == &m_notebook ? &manager : nullptr;
    }

    // The menu title of the step that Undo would undo.
    QString undoTitle();

private:
    struct Step;

    bool setUndoAction(int32_t action, int32_t descriptor, void *data, uint64_t context) override;
    bool undoOrRedo(int32_t *action, int32_t descriptor, void *data, bool isRedo) override;
    QString undoActionName(int32_t descriptor, const void *data) override;
    bool coalesceUndoAction(int32_t action, int32_t descriptor, void *data, uint64_t context) override;
    void freeUndoAction(int32_t action, int32_t descriptor, void *data, bool freeAll) override;

    Step *stepOf(const void *data);

    int m_notebook = 0;
    std::vector<std::unique_ptr<Step>> m_steps;
};
