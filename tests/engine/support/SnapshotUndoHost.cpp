/*
 * Gives engine tests undo and redo by keeping whole copies of the document. SetUndo opens the
 * engine's undo record and then tells the manager, which calls back here: setUndoAction clones the
 * document before the edit and leaves the step's index in the manager's buffer. Undoing clones the
 * present state for a later redo and puts the first clone back; redoing puts back the second.
 */
#include "SnapshotUndoHost.h"

#include "document/document.h"
#include "edit/undoRecord.h"

#include <cstring>

// The document is borrowed and must outlive the step. The second clone stays null until the step
// is undone.
struct SnapshotUndoHost::Step
{
    LumaretDoc *document;
    LumaretDocPtr before;
    LumaretDocPtr after;
};

namespace {

// Puts a copy of the snapshot's contents into the live document, which keeps
// its identity, panes, window and owner.
bool RestoreDocument(LumaretDoc *live, const LumaretDoc *snapshot)
{
    LumaretDocPtr copy = snapshot ? CloneDocument(snapshot) : nullptr;
    if (!copy)
        return false;
    DestroyPanes(copy.get());  // the live document keeps its own
    // The old state waits here until it is handed to the copy at the end, so the steps between
    // must all run: they trade the contents of the two documents.
    LumaretDoc kept = *live;
    *live = *copy;
    live->window = kept.window;
    live->bridgeContext = kept.bridgeContext;
    live->currentPaneIndex = kept.currentPaneIndex;
    live->paneCount = kept.paneCount;
    // The knot caches came with the copy and name it; the live document answers for them now.
    live->tableKnotCache.document = live;
    live->rowKnotCache.document = live;
    for (uint32_t i = 0; i < kMaxPanes; ++i) {
        live->panes[i] = kept.panes[i];
        // The cached paragraph belonged to the old text; -1 for both ends marks the range as
        // empty.
        live->panes[i].paraCacheStart = live->panes[i].paraCacheLimit = -1;
        // The panes now belong to the live document alone. Blanking them here keeps the copy from
        // destroying them when it goes.
        kept.panes[i] = Pane{};
    }
    // The copy takes the live document's old tables and frees them.
    kept.paneCount = 0;
    *copy = kept;
    return true;
}

} // namespace

SnapshotUndoHost::SnapshotUndoHost()
{
    manager.setDelegate(this);
    // The buffer of a step has room for its index in m_steps and nothing else.
    manager.setBufferSize(sizeof(uint32_t));
}

SnapshotUndoHost::~SnapshotUndoHost()
{
    // Done while m_steps still exists, since freeing the steps comes back to freeUndoAction.
    manager.clearUndo();
}

void SnapshotUndoHost::SetUndo(const UndoRange &range, Pane *pane, int32_t action, int32_t descriptor,
                               uint32_t undoID)
{
    const bool recordable = !locked && range.lumaretDoc && range.lumaretDoc->docType == kDocNote;
    // The engine's record is opened for every edit, but the manager hears only of recordable ones.
    // It comes first because coalesceUndoAction compares the engine's entries.
    OpenUndoRecord(range, pane, action, descriptor, &m_notebook, recordable, manager.okToGroup());
    if (recordable)
        manager.setUndoID(undoID, action, descriptor, reinterpret_cast<uint64_t>(range.lumaretDoc));
}

void SnapshotUndoHost::DocumentWasChanged(uint64_t, Pane *, int32_t descriptor)
{
    changeReports.push_back(descriptor);
}

QString SnapshotUndoHost::undoTitle()
{
    QString title;
    manager.validateState(true, &title);
    return title;
}

SnapshotUndoHost::Step *SnapshotUndoHost::stepOf(const void *data)
{
    uint32_t index;
    std::memcpy(&index, data, sizeof index);
    // Null stands both for an index out of range and for a step already freed.
    return index < m_steps.size() ? m_steps[index].get() : nullptr;
}

bool SnapshotUndoHost::setUndoAction(int32_t, int32_t, void *data, uint64_t context)
{
    auto *document = reinterpret_cast<LumaretDoc *>(context);
    auto step = std::make_unique<Step>(Step{document, CloneDocument(document), nullptr});
    if (!step->before)
        return false;
    const uint32_t index = uint32_t(m_steps.size());
    m_steps.push_back(std::move(step));
    std::memcpy(data, &index, sizeof index);
    return true;
}

bool SnapshotUndoHost::undoOrRedo(int32_t *, int32_t, void *data, bool isRedo)
{
    Step *step = stepOf(data);
    if (!step)
        return false;
    if (isRedo)
        return RestoreDocument(step->document, step->after.get());
    // Cloned at the undo rather than after the edit, so it includes typing that later joined the
    // step. If cloning fails, the live document is left as it is.
    step->after = CloneDocument(step->document);
    return step->after && RestoreDocument(step->document, step->before.get());
}

QString SnapshotUndoHost::undoActionName(int32_t descriptor, const void *)
{
    switch (descriptor) {
    case kUndoNameTyping:
        return QStringLiteral("Typing");
    case kUndoNamePaste:
        return QStringLiteral("Paste");
    case kUndoNameDelete:
    case kUndoNameDeleteForward:
    case kUndoNameDeleteBackward:
        return QStringLiteral("Delete");
    case kUndoNameReplace:
    case kUndoNameReplaceAll:
        return QStringLiteral("Replace");
    case kUndoNameInsert:
    case kUndoNameParagraphBefore:
    case kUndoNameParagraphAfter:
        return QStringLiteral("Insert");
    case kUndoNameInsertTable:
        return QStringLiteral("Insert Table");
    case kUndoNameConvertTable:
        return QStringLiteral("Convert Table");
    case kUndoNameAddRow:
    case kUndoNameInsertRows:
        return QStringLiteral("Insert Rows");
    case kUndoNameDeleteRows:
        return QStringLiteral("Delete Rows");
    case kUndoNameInsertColumns:
        return QStringLiteral("Insert Columns");
    case kUndoNameDeleteColumns:
        return QStringLiteral("Delete Columns");
    case kUndoNameColumnWidth:
        return QStringLiteral("Resize Column");
    case kUndoNameCellColour:
    case kUndoNameTableFormat:
    case kUndoNameTableLeft:
    case kUndoNameTableRight:
        return QStringLiteral("Table Properties");
    case kUndoNameColumnCheckboxes:
        return QStringLiteral("Column Checkboxes");
    default:
        return QStringLiteral("Formatting");
    }
}

bool SnapshotUndoHost::coalesceUndoAction(int32_t action, int32_t, void *, uint64_t)
{
    // Typing that goes on where the previous typing ended continues its step,
    // whose entry the engine keeps building.
    TextUndoEntry *current = CurrentTextUndoEntry();
    const TextUndoEntry *previous = PreviousTextUndoEntry();
    // The new typing must be at an insertion point, not over a selection: after typing that ended
    // at 12, typing at 12 joins the step and typing at 11 starts another.
    if (action != kUndoTyping || previous->action != kUndoTyping
        || previous->document != current->document || current->range.firstCp != current->range.limitCp
        || previous->rangeAfter.limitCp != current->range.firstCp)
        return false;
    *current = *previous;
    // Set after the copy above, which would overwrite it.
    current->typingContinues = 1;
    return true;
}

void SnapshotUndoHost::freeUndoAction(int32_t action, int32_t, void *data, bool)
{
    if (!action)
        return;  // a free slot
    uint32_t index;
    std::memcpy(&index, data, sizeof index);
    // The slot is emptied but not removed, so the indexes held for other steps stay right.
    if (index < m_steps.size())
        m_steps[index].reset();
}
