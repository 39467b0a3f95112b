#include "panes/selectionShow.h"

#include "panes/display.h"

namespace {

bool IsCaret(const SelectState &selection)
{
    return selection.frameIndex == kTextSelection && selection.firstCp == selection.limitCp;
}

} // namespace

void ToggleSel(LumaretDoc *document)
{
    Pane *pane = CurrentPane(document);
    if (!document->window || document->undoing || !pane->paneReady)
        return;
    SelectState &selection = pane->selectState;
    if (IsCaret(selection))
        selection.on = selection.on ? 0 : 1;
    else
        selection.on = 1;
}

void TurnOffSel(LumaretDoc *document)
{
    SelectState &selection = CurrentPane(document)->selectState;
    if (!(IsCaret(selection) && !selection.on))
        ToggleSel(document);
    selection.on = 0;
}

void TurnOnSel(LumaretDoc *document)
{
    const SelectState &selection = CurrentPane(document)->selectState;
    if (selection.frameIndex != kTextSelection || !selection.on || !IsCaret(selection))
        ToggleSel(document);
}

void InvalidateSel(LumaretDoc *document)
{
    const SelectState &selection = CurrentPane(document)->selectState;
    if (selection.frameIndex != kTextSelection || IsCaret(selection))
        TurnOffSel(document);
}
