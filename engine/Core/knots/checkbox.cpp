#include "knots/checkbox.h"

#include "edit/editChange.h"
#include "BWArrayCP.h"
#include "bwLog.h"
#include "edit/undoRecord.h"

void ToggleCheckbox(const KnotInfo &checkbox, Pane *pane)
{
    LumaretDoc *document = checkbox.document;
    BWArrayCP *knots = document->knots;
    KinkEntry kink{};
    const bool found = checkbox.kinkIndex < knots->count()
                       && knots->cpGetEntry(&kink, checkbox.kinkIndex) == checkbox.firstCp
                       && kink.knotType == kKnotCheckbox;
    BW_ASSERT(found, "Expected knot not found", return);
    const DocRange range{document, checkbox.firstCp, checkbox.firstCp + 1};
    SetUndoForRange(range, pane, kUndoReplaceRange, kUndoNameToggleCheckbox);
    const bool checked = (kink.value & 0xFFu) == 1u;
    kink.value = (kink.value & ~0xFFu) | (checked ? 0u : 1u);
    knots->replaceEntryAtIndex(checkbox.kinkIndex, &kink);
    FollowEdit(RelayChange(range, false));
    FollowEdit(SelectChange(document, pane, range.firstCp, range.limitCp, false));
    CommitUndoForRange(&range);
}
