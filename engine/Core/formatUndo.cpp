/*
 * Both ends of the bracket go through the current host and do nothing without one; closing reads
 * only the range's document, not its cps.
 */
#include "formatUndo.h"

#include "LumaretHost.h"

void OpenFormatUndo(const DocRange &range, int32_t descriptor, uint32_t undoID)
{
    if (LumaretHost *host = CurrentLumaretHost())
        host->SetUndo(UndoRange{range.lumaretDoc, range.firstCp, range.limitCp, -1}, kFormatUndoAction,
                      descriptor, undoID);
}

void CloseFormatUndo(const DocRange &range, int32_t descriptor)
{
    if (LumaretHost *host = CurrentLumaretHost())
        host->DocumentWasChanged(range.lumaretDoc->bridgeContext, descriptor);
}
