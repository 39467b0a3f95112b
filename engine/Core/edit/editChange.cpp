#include "edit/editChange.h"

#include "document/textFetch.h"

#include <algorithm>

EditChange RelayChange(const DocRange &range, bool paraStart)
{
    LumaretDoc *document = range.lumaretDoc;
    // The line before the range is laid out again as well: its end may move
    // back onto it.
    int32_t start = range.firstCp > 0 ? range.firstCp - 1 : 0;
    if (paraStart) {
        // Back to the paragraph's start, a piece of text at a time.
        start = range.firstCp;
        while (start > 0) {
            int32_t pieceStart = 0;
            const char16_t *atStart = DocumentTextPtrBackward(document, start, &pieceStart);
            if (pieceStart >= start) {
                // An empty piece, in the middle of an edit: one unit at a time there.
                if (EndsParagraph(CharacterAtCp(document, start - 1)))
                    break;
                --start;
                continue;
            }
            const char16_t *units = atStart - (start - pieceStart);
            while (start > pieceStart && !EndsParagraph(units[start - 1 - pieceStart]))
                --start;
            if (start > pieceStart)
                break;
        }
    }
    EditChange change;
    change.document = document;
    change.relayFirstCp = start;
    change.relayLimitCp = range.limitCp;
    return change;
}

void AddRelayRange(EditChange *change, const DocRange &range)
{
    const EditChange added = RelayChange(range, false);
    change->document = range.lumaretDoc;
    if (change->relayFirstCp == kNoCp) {
        change->relayFirstCp = added.relayFirstCp;
        change->relayLimitCp = added.relayLimitCp;
        return;
    }
    // The ranges an edit gathers all meet its first cp, so their lines are one run.
    change->relayFirstCp = std::min(change->relayFirstCp, added.relayFirstCp);
    change->relayLimitCp = std::max(change->relayLimitCp, added.relayLimitCp);
}

void AddEditReport(EditChange *into, const EditChange &step)
{
    if (step.postReplaceCp != kNoCp)
        into->postReplaceCp = step.postReplaceCp;
    if (step.redrawReason != kRedrawNone)
        into->redrawReason = step.redrawReason;
    into->deletedTables |= step.deletedTables;
}

EditChange LayOutChange(LumaretDoc *document)
{
    EditChange change;
    change.document = document;
    change.layOut = true;
    return change;
}

EditChange HideSelectionChange(LumaretDoc *document, Pane *pane)
{
    EditChange change;
    change.document = document;
    change.pane = pane;
    change.hideSelection = true;
    return change;
}

EditChange SelectChange(LumaretDoc *document, Pane *pane, int32_t firstCp, int32_t limitCp, bool scroll)
{
    EditChange change;
    change.document = document;
    change.pane = pane;
    change.selectFirstCp = firstCp;
    change.selectLimitCp = limitCp;
    change.selectScroll = scroll;
    return change;
}

EditChange InsertionPropsChange(LumaretDoc *document, Pane *pane)
{
    EditChange change;
    change.document = document;
    change.pane = pane;
    change.insertionPropsFromText = true;
    return change;
}
