/*
 * Sets up the panes that text look-ups run against and maps a cp to the display line that holds
 * it.
 */
#include "panes/display.h"

#include "BWArrayCP.h"
#include "bwLog.h"
#include "panes/paneRecords.h"

#include <algorithm>

void OverridePaneContents(Pane *pane, int32_t contents)
{
    const int32_t current = pane->displayOptions.paneContents;
    BW_ASSERT((current == 1 || current == 4) && (contents == 1 || contents == 4),
              "Bad PaneContents");
    ResetParaCache(pane);
}

void ResetParaCache(Pane *pane)
{
    pane->paraCacheStart = kNoCp;
    pane->paraCacheLimit = kNoCp;
}

Pane WholeDocumentPane(LumaretDoc *document)
{
    Pane pane{};
    // The copy shares the current pane's line table and line cache by pointer, so it must not be
    // freed as a pane of its own.
    if (const Pane *current = CurrentPane(document))
        pane = *current;
    pane.displayOptions.paneContents = 4;
    pane.displayOptions.showEverything = 0;
    ResetParaCache(&pane);
    return pane;
}

uint64_t _SafeIndexOfCp(const BWArrayCP *displayLines, int32_t cp, bool clamp)
{
    const uint64_t count = displayLines->count();
    if (count != 0 && displayLines->cpAtIndex(0) <= cp && cp < displayLines->cpAtIndex(count)) {
        // The first line that starts at or after the cp.
        const uint64_t index = displayLines->indexOfCpAfter(cp);
        if (index == 0)
            return 0;
        if (index < count && displayLines->cpAtIndex(index) == cp)
            return index;
        return index - 1;
    }
    if (!clamp || cp < displayLines->cpAtIndex(0))
        return 0;
    // This is one past the last line, so callers must check it before reading an entry.
    return count;
}
