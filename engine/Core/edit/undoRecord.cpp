#include "edit/undoRecord.h"

#include "BWArrayCP.h"
#include "BWUndoManager.h"
#include "host/engineState.h"
#include "host/LumaretHost.h"
#include "bwLog.h"

#include <algorithm>

namespace {

// Actions closed like replacing a range but never merged.
bool IsUnmergedRangeAction(int32_t action)
{
    return action == kUndoReplaceUnmerged || action == kUndoReplaceStructure;
}

// The start of the paragraph run after the one that holds cp.
int32_t NextParaRunStart(const LumaretDoc *document, int32_t cp)
{
    const BWArrayCP *runs = document->paraRuns;
    return runs->cpAtIndex(runs->indexOfCpSafe(cp) + 1);
}

int32_t LastUnit(int32_t first, int32_t limit)
{
    return std::max(first, limit - 1);
}

bool BookmarkStartsInside(const LumaretDoc *document, const DocRange &range)
{
    const BWArrayCP *bookmarks = document->bookmarkKnots;
    if (!bookmarks)
        return false;
    const uint64_t index = bookmarks->indexOfCpAfter(range.firstCp);
    return index < bookmarks->count() && bookmarks->cpAtIndex(index) < range.limitCp;
}


bool BelongsTo(const TextUndoEntry &entry, const LumaretDoc *document, const void *notebook)
{
    return entry.document && entry.document == document && entry.notebook == notebook;
}

// Tells the host of the change, made for the pane (null: for none the engine
// knows). A temporary working document is nobody's text, even when it was
// made from a note's (a search matching the note, an import still under
// way): its changes are no change of the note.
void ReportChange(LumaretDoc *document, Pane *pane, int32_t descriptor)
{
    if (document->docType == kDocMove)
        return;
    if (LumaretHost *host = CurrentLumaretHost())
        host->DocumentWasChanged(document->bridgeContext, pane, descriptor);
}

// Withdraws the step just recorded with the entry's notebook.
void PopStep(const TextUndoEntry &entry)
{
    LumaretHost *host = CurrentLumaretHost();
    BWUndoManager *manager = host ? host->UndoManagerForNotebook(entry.notebook) : nullptr;
    if (manager && manager->isUndoAvailable())
        manager->popUndo();
}

void RestorePreviousEntry()
{
    g_currentEntry = g_previousEntry;
    g_previousEntry = TextUndoEntry{};
}

void CancelPendingRecord()
{
    // A typing step that continued the one before it recorded nothing of its
    // own: withdrawing would take the earlier typing with it.
    if (!g_currentEntry.typingContinues)
        PopStep(g_currentEntry);
    RestorePreviousEntry();
}

// Merges a deletion that left nothing behind into the deletion before it.
void MergeDeletion(const DocRange &deleted)
{
    TextUndoEntry &previous = g_previousEntry;
    if (g_currentEntry.descriptor == kUndoNameDeleteBackward) {
        previous.range.firstCp = deleted.firstCp;
        previous.rangeAfter.firstCp = deleted.firstCp;
        previous.rangeAfter.limitCp = deleted.firstCp;
    } else {
        // Deleting forward removes text at the same cp: the result stays empty there.
        previous.range.limitCp += deleted.limitCp - deleted.firstCp;
    }
}

} // namespace

void *NotebookOf(const LumaretDoc *document)
{
    LumaretHost *host = CurrentLumaretHost();
    return host ? host->NotebookForOwner(document->bridgeContext) : nullptr;
}

BWUndoManager *UndoManagerOf(const LumaretDoc *document)
{
    LumaretHost *host = CurrentLumaretHost();
    return host ? host->UndoManagerForNotebook(NotebookOf(document)) : nullptr;
}

TextUndoEntry *CurrentTextUndoEntry()
{
    return &g_currentEntry;
}

TextUndoEntry *PreviousTextUndoEntry()
{
    return &g_previousEntry;
}

bool IsUndoPending()
{
    return g_pendingDocument != nullptr;
}

void OpenUndoRecord(const UndoRange &range, Pane *pane, int32_t action, int32_t descriptor,
                    void *notebook, bool recordable, bool okToGroup)
{
    BW_ASSERT(OnMainThread(), "Not safe on secondary thread", return);
    LumaretDoc *document = range.lumaretDoc;
    g_previousEntry = g_currentEntry;
    g_currentEntry = TextUndoEntry{};
    // The host hands the numbers back as it was given them.
    g_currentEntry.action = UndoAction(action);
    g_currentEntry.descriptor = UndoDescriptor(descriptor);
    g_currentEntry.notebook = notebook;

    BW_ASSERT(!g_pendingDocument, "Missing CommitUndo");
    BW_ASSERT(document && document->docType == kDocNote, "Undo for internal doc", return);
    if (!recordable)
        return;
    BW_ASSERT(pane, "Undo record without its pane", return);

    g_pendingDocument = document;
    g_pendingPane = pane;
    g_pendingDescriptor = descriptor;
    TextUndoEntry &entry = g_currentEntry;
    entry.range = {document, range.firstCp, range.limitCp};
    entry.extra = range.extra;
    entry.document = document;
    entry.selectionBefore[0] = pane->selectState.firstCp;
    entry.selectionBefore[1] = pane->selectState.limitCp;
    entry.displayOptions = pane->displayOptions;
    entry.selectState = pane->selectState;
    // The run that holds an insertion point goes on after it: only a range can
    // end where the next run starts.
    entry.endsAtParaRun = range.limitCp > range.firstCp
                          && range.limitCp == NextParaRunStart(document, LastUnit(range.firstCp, range.limitCp));

    // Deleting character after character builds one step: backward each range
    // ends where the step's range starts, forward each starts where it starts.
    const TextUndoEntry &previous = g_previousEntry;
    if (action == kUndoReplaceRange && okToGroup && !BookmarkStartsInside(document, entry.range)
        && previous.document == document && previous.notebook == notebook
        && previous.action == kUndoReplaceRange && previous.descriptor == descriptor
        && previous.rangeAfter.firstCp == previous.rangeAfter.limitCp) {
        entry.coalesceDeletion =
            (descriptor == kUndoNameDeleteBackward && range.limitCp == previous.range.firstCp)
            || (descriptor == kUndoNameDeleteForward && range.firstCp == previous.range.firstCp);
    }
    entry.nameDescriptor = uint32_t(descriptor);
    entry.wasDirty = document->dirty;
    document->dirty = 1;
}

void SetUndoForRange(const DocRange &range, Pane *pane, UndoAction action, UndoDescriptor descriptor,
                     uint32_t undoID)
{
    if (LumaretHost *host = CurrentLumaretHost())
        host->SetUndo({range.lumaretDoc, range.firstCp, range.limitCp, -1}, pane, action, descriptor, undoID);
}

void CommitUndo(const UndoRange *range)
{
    // An edit of another document inside the open record's edit (a working
    // copy made while the step is recorded) only reports its change.
    const bool otherDocument = range && range->lumaretDoc && range->lumaretDoc != g_pendingDocument;
    if (!g_pendingDocument || otherDocument) {
        if (range && range->lumaretDoc) {
            LumaretDoc *document = range->lumaretDoc;
            const bool own = BelongsTo(g_currentEntry, document, NotebookOf(document));
            ReportChange(document, nullptr, own ? g_currentEntry.descriptor : 0);
        }
        return;
    }
    LumaretDoc *pending = g_pendingDocument;
    Pane *pane = g_pendingPane;
    g_pendingDocument = nullptr;
    g_pendingPane = nullptr;
    BW_ASSERT(g_pendingDescriptor, "CommitUndo without SetUndo");
    g_pendingDescriptor = 0;
    if (!range) {
        CancelPendingRecord();
        return;
    }

    LumaretDoc *document = range->lumaretDoc ? range->lumaretDoc : pending;
    const DocRange result{document, range->firstCp, range->limitCp};
    TextUndoEntry &entry = g_currentEntry;
    if (!BelongsTo(entry, document, NotebookOf(document))) {
        ReportChange(document, pane, 0);
        return;
    }
    entry.documentAfter = document;
    entry.selectionAfter[0] = pane->selectState.firstCp;
    entry.selectionAfter[1] = pane->selectState.limitCp;

    if (entry.action == kUndoReplaceRange) {
        if (entry.coalesceDeletion && result.firstCp == result.limitCp
            && BelongsTo(g_previousEntry, document, entry.notebook)) {
            MergeDeletion(entry.range);
            PopStep(entry);
            RestorePreviousEntry();
            ReportChange(document, pane, g_currentEntry.descriptor);
            return;
        }
    } else if (entry.action == kUndoTyping) {
        if (entry.typingContinues) {
            entry.rangeAfter.limitCp = result.limitCp;
            ReportChange(document, pane, entry.descriptor);
            return;
        }
    } else if (!IsUnmergedRangeAction(entry.action)) {
        // Formatting and structure steps keep the range they were opened with.
        if (range->extra != -1 && entry.extra == -1)
            entry.extra = range->extra;
        ReportChange(document, pane, entry.descriptor);
        return;
    }

    entry.coalesceDeletion = 0;
    entry.rangeAfter = result;
    if (entry.endsAtParaRun) {
        const int32_t runStart = NextParaRunStart(document, LastUnit(result.firstCp, result.limitCp));
        if (result.limitCp < runStart)
            entry.rangeAfter.limitCp = runStart;
    }
    ReportChange(document, pane, entry.descriptor);
}

void CommitUndoForRange(const DocRange *range)
{
    if (!range) {
        CommitUndo(nullptr);
        return;
    }
    const UndoRange undoRange{range->lumaretDoc, range->firstCp, range->limitCp, -1};
    CommitUndo(&undoRange);
}

void ForgetUndoEntries(const LumaretDoc *document)
{
    if (g_pendingDocument == document) {
        g_pendingDocument = nullptr;
        g_pendingPane = nullptr;
        g_pendingDescriptor = 0;
    }
    for (TextUndoEntry *entry : {&g_currentEntry, &g_previousEntry}) {
        if (entry->document == document || entry->documentAfter == document)
            *entry = TextUndoEntry{};
    }
}
