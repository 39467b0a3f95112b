#include "tables/tableKeyMoves.h"

#include "layout/draftLayout.h"

int32_t KeyMoveUpOrDownInTable(LumaretDoc *, Pane *, int32_t, float, bool)
{
    return kTableMoveNotHandled;
}

int32_t KeyLineEdgeInTable(LumaretDoc *document, Pane *pane, int32_t cp, int32_t mode)
{
    return DraftLineStart(document, pane, cp, mode);
}
