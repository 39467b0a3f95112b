#include "panes/display.h"

#include "BWArrayCP.h"
#include "bwLog.h"
#include "host/engineState.h"
#include "knots/knotVisibility.h"
#include "layout/draftLayout.h"
#include "layout/lineCache.h"
#include "host/lumaretConfig.h"
#include "panes/select.h"
#include "edit/editChange.h"

#include <algorithm>

// Not file-local in name: its assertion reports this function.
static Pane *PaneAtIndex(LumaretDoc *document, uint32_t index)
{
    BW_ASSERT(index < kMaxPanes, "Invalid pane index", index = 0);
    return &document->panes[index];
}

Pane *CurrentPane(LumaretDoc *document)
{
    if (!document)
        return nullptr;
    if (document->overridePane)
        return document->overridePane;
    if (document->paneCount == 0) {
        document->currentPaneIndex = 0;
        if (!SetupPane(document, nullptr)) {
            delete _failsafeWindowPane.displayLines;
            FreeLineCache(&_failsafeWindowPane);
            _failsafeWindowPane = Pane{};
            _InitPane(document, &_failsafeWindowPane, nullptr);
            return &_failsafeWindowPane;
        }
    }
    if (document->currentPaneIndex >= document->paneCount)
        document->currentPaneIndex = 0;
    return PaneAtIndex(document, document->currentPaneIndex);
}

bool SetupPane(LumaretDoc *document, void *view)
{
    BW_ASSERT(document->paneCount < kMaxPanes, "Too many panes", return false);
    const uint32_t previous = document->currentPaneIndex;
    const uint32_t index = document->paneCount;
    document->currentPaneIndex = index;
    Pane *pane = &document->panes[index];
    *pane = Pane{};
    ++document->paneCount;
    if (!_InitPane(document, pane, view)) {
        // A pane that could not be made is not kept.
        delete pane->displayLines;
        FreeLineCache(pane);
        *pane = Pane{};
        --document->paneCount;
        document->currentPaneIndex = previous;
        return false;
    }
    return true;
}

bool _InitPane(LumaretDoc *document, Pane *pane, void *view)
{
    if (!pane)
        return false;
    *pane = Pane{};
    pane->hostView = view;
    pane->zoomValue = 1.0f;
    pane->displayOptions.paneContents = 1;
    pane->paraCacheStart = kNoCp;
    pane->paraCacheLimit = kNoCp;
    pane->displayIndex = kNoIndex;
    SelectState &selection = pane->selectState;
    selection = EmptySelectState();
    selection.firstCp = _VisibleCpCore(document, pane, 0, true, false);
    selection.limitCp = selection.firstCp;
    pane->displayLines = NewDisplayLineTable(document->userLength).release();
    if (!pane->displayLines)
        return false;
    SetInsertionPropsFromText(document, pane);
    ResetParaCache(pane);
    if (!g_lumaretConfig.textMargins || document->lineEditor)
        pane->lineLeftEdge = 0.0f;
    else if (document->docType == 1)
        pane->lineLeftEdge = 12.0f;
    else
        pane->lineLeftEdge = g_lumaretConfig.textMarginWidth;
    return true;
}

void FreePane(LumaretDoc *document, uint32_t index)
{
    if (index >= document->paneCount)
        return;
    Pane *pane = PaneAtIndex(document, index);
    index = static_cast<uint32_t>(pane - document->panes);
    delete pane->displayLines;
    FreeLineCache(pane);
    *pane = Pane{};
    const uint32_t used = std::min(document->paneCount, kMaxPanes);
    --document->paneCount;
    for (uint32_t i = index; i + 1 < used; ++i)
        document->panes[i] = document->panes[i + 1];
    if (index + 1 < used)
        document->panes[used - 1] = Pane{};
    if (index == used - 1)
        --document->currentPaneIndex;  // may become -1; CurrentPane resets it
}

void FreeAllPanes(LumaretDoc *document)
{
    for (uint32_t i = document->paneCount; i-- > 0;)
        FreePane(document, i);
    document->currentPaneIndex = 0;
    document->paneCount = 0;
}

uint32_t PaneIndexForView(const LumaretDoc *document, const void *view)
{
    for (uint32_t i = std::min(document->paneCount, kMaxPanes); i-- > 0;) {
        if (document->panes[i].hostView == view)
            return i;
    }
    return kNoIndex;
}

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
    return count;
}

void InvalText(const DocRange &range, bool paraStart)
{
    FollowEdit(RelayChange(range, paraStart));
}
