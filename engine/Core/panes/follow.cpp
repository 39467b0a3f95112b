#include "edit/editChange.h"

#include "BWArrayCP.h"
#include "bwLog.h"
#include "edit/registeredRange.h"
#include "edit/replaceRange.h"
#include "host/engineState.h"
#include "host/LumaretHost.h"
#include "layout/draftLayout.h"
#include "layout/lineCache.h"
#include "panes/display.h"
#include "panes/select.h"
#include "panes/selectionShow.h"

#include <algorithm>

namespace {

// Flags for layout every display line of every shown pane that meets
// start..limit; a document without a window only forgets its kept lines.
void FlagLines(LumaretDoc *document, int32_t start, int32_t limit)
{
    if (!document->window) {
        ForgetCachedLines(document);
        return;
    }
    for (uint32_t i = 0; i < std::min(document->paneCount, kMaxPanes); ++i) {
        Pane &pane = document->panes[i];
        DropCachedLines(&pane, start, limit + 1);
        const DisplayLines lines = pane.displayLines;
        if (!pane.hostView || !lines)
            continue;
        const uint64_t count = lines->count();
        if (count == 0 || lines->cpAtIndex(0) > limit)
            continue;
        const uint64_t high = std::min(_SafeIndexOfCp(lines, limit + 1, true) + 1, count);
        if (lines->cpAtIndex(high) < start)
            continue;
        uint64_t low = _SafeIndexOfCp(lines, start, false);
        if (low >= count)
            continue;
        // An edit within the characters that could move back onto a line
        // before; a short line can lie wholly inside those of the line above it.
        while (low > 0 && start < lines->cpAtIndex(low) + lines.valueAt(low - 1).pullBack)
            --low;
        for (uint64_t j = low; j < high; ++j) {
            DisplayLine line = lines.valueAt(j);
            line.invalid = 1;
            lines.setValueAt(j, line);
        }
    }
}

// Moves every pane's kept lines, display lines, selection and paragraph cache
// with text replaced in edit and moved by delta after it.
void MovePanes(LumaretDoc *document, const DocRange &edit, int32_t delta)
{
    for (uint32_t i = 0; i < std::min(document->paneCount, kMaxPanes); ++i) {
        Pane &pane = document->panes[i];
        ShiftCachedLines(&pane, edit.firstCp, edit.limitCp, delta);
        if (!document->window || !pane.hostView) {
            pane.paraCacheStart = pane.paraCacheLimit = -1;
            continue;
        }
        EditChange gone;
        DeleteEntriesInRange(edit, pane.displayLines, true, kDeletedMarks, &gone);
        if (gone.relayFirstCp != kNoCp)
            FlagLines(document, gone.relayFirstCp, gone.relayLimitCp);
        ShiftAfterEdit(pane.displayLines, edit.firstCp, delta);
        SelectState &select = pane.selectState;
        if (select.frameIndex == kTextSelection) {
            DocRange selection{document, select.firstCp, select.limitCp};
            AdjustRange(&selection, edit, delta, kRegisterCollapsed);
            select.firstCp = selection.firstCp;
            select.limitCp = selection.limitCp;
            select.x = -1.0f;
            pane.lastInsertionPoint = -1;
        }
        if (pane.paraCacheStart < 0 || edit.firstCp >= pane.paraCacheLimit)
            continue;
        if (edit.limitCp < pane.paraCacheStart) {
            pane.paraCacheStart += delta;
            pane.paraCacheLimit += delta;
        } else if (edit.limitCp < pane.paraCacheLimit - 1 && document->editHasNoPara) {
            pane.paraCacheLimit += delta;
        } else {
            pane.paraCacheStart = pane.paraCacheLimit = -1;
        }
    }
}

}  // namespace

void FollowEdit(const EditChange &change)
{
    LumaretDoc *document = change.document;
    if (!document)
        return;
    // What the edit does to a selection is done to the pane it names: a
    // change that names none moves only lines.
    Pane *pane = change.pane;
    BW_ASSERT(pane || !(change.hideSelection || change.noteScroll || change.selectFirstCp != kNoCp
                        || change.showSelection || change.insertionPropsFromText),
              "Change without its pane");
    if (pane && change.hideSelection)
        TurnOffSel(document, pane);
    if (pane && change.noteScroll) {
        if (LumaretHost *host = CurrentLumaretHost())
            host->NoteNewScrollPosition(document, pane);
    }
    // The lines are flagged where the edit found them, before they move.
    if (change.relayFirstCp != kNoCp)
        FlagLines(document, change.relayFirstCp, change.relayLimitCp);
    if (change.firstCp != kNoCp)
        MovePanes(document, {document, change.firstCp, change.limitCp}, change.delta);
    if (change.layOut)
        InvalAfterEdit(document);
    if (pane && change.selectFirstCp != kNoCp)
        SelectCpsCore(document, pane, change.selectFirstCp, change.selectLimitCp, change.selectScroll, false,
                      change.selectInsertionProps ? &*change.selectInsertionProps : nullptr);
    if (pane && change.showSelection)
        ShowSelection(document, pane, false, true);
    if (pane && change.insertionPropsFromText)
        SetInsertionPropsFromText(document, pane);
}
