#include "panes/paneRecords.h"

#include "BWArrayCP.h"
#include "bwLog.h"
#include "document/LumaretDoc.h"
#include "host/engineState.h"
#include "host/lumaretConfig.h"
#include "knots/knotVisibility.h"
#include "layout/lineCache.h"
#include "panes/display.h"
#include "panes/select.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace {

// Lines that re-layout must visit one by one, the marks of the table: invalid
// lines, and lines whose height is not a whole number of points or is negative.
bool MustVisitLine(const void *data)
{
    const auto *bytes = static_cast<const uint8_t *>(data);
    if (bytes[offsetof(DisplayLine, invalid)])
        return true;
    double height;
    std::memcpy(&height, bytes + offsetof(DisplayLine, frame) + 3 * sizeof(double), sizeof height);
    return !(height >= 0.0) || std::floor(height) != height;
}

// The room a pane leaves left of its lines, from the user's settings and the document's kind.
float LineLeftEdge(const LumaretDoc *document)
{
    if (!g_lumaretConfig.textMargins || document->lineEditor)
        return 0.0f;
    return document->docType == kDocBare ? 12.0f : g_lumaretConfig.textMarginWidth;
}

// Clears a pane as a new one for the view over an empty table of lines:
// zoom 1, main text, an insertion point at caretCp that types with insertionProps.
void ResetPane(LumaretDoc *document, Pane *pane, void *view, DisplayLines lines, int32_t caretCp,
               const CharProperties &insertionProps)
{
    FreeLineCache(pane);
    *pane = Pane{};
    pane->hostView = view;
    pane->zoomValue = 1.0f;
    pane->displayOptions.paneContents = 1;
    pane->displayIndex = kNoIndex;
    SelectState &selection = pane->selectState;
    selection = EmptySelectState();
    selection.firstCp = caretCp;
    selection.limitCp = caretCp;
    selection.charProps = insertionProps;
    pane->displayLines = lines;
    ResetParaCache(pane);
    pane->lineLeftEdge = LineLeftEdge(document);
}

// As ResetPane, the insertion point at the first visible cp with the insertion
// properties of the text before it.
void ClearPane(LumaretDoc *document, Pane *pane, void *view, DisplayLines lines)
{
    ResetPane(document, pane, view, lines, 0, CharProperties{});
    SelectState &selection = pane->selectState;
    selection.firstCp = _VisibleCpCore(document, pane, 0, true, false);
    selection.limitCp = selection.firstCp;
    SetInsertionPropsFromText(document, pane);
    // The look-ups above may have kept the paragraph they read.
    ResetParaCache(pane);
}

// A new pane with an empty table of lines, made current; null when the table
// cannot be made. The caller clears it.
Pane *AddPane(LumaretDoc *document)
{
    BW_ASSERT(document->paneCount < kMaxPanes, "Too many panes", return nullptr);
    std::unique_ptr<BWArrayCP> lines = NewDisplayLineTable(document->userLength);
    if (!lines)
        return nullptr;
    const uint32_t index = document->paneCount++;
    document->currentPaneIndex = index;
    Pane *pane = &document->panes[index];
    pane->displayLines = lines.release();
    return pane;
}

// The first view takes the pane a document has without a view, with its
// selection; edits made without a view leave the selection where they put it,
// so one outside the text now starts the pane afresh.
void AdoptPane(LumaretDoc *document, Pane *pane, void *view)
{
    pane->displayLines->setCount(0, document->userLength);
    const SelectState &selection = pane->selectState;
    const bool inText = 0 <= selection.firstCp && selection.firstCp <= selection.limitCp
                        && selection.limitCp <= document->userLength;
    if (!inText) {
        ClearPane(document, pane, view, pane->displayLines);
        return;
    }
    FreeLineCache(pane);
    pane->hostView = view;
    SetInsertionPropsFromText(document, pane);
    ResetParaCache(pane);
    pane->lineLeftEdge = LineLeftEdge(document);
}

} // namespace

// Not file-local in name: its assertion reports this function.
static Pane *PaneAtIndex(LumaretDoc *document, uint32_t index)
{
    BW_ASSERT(index < kMaxPanes, "Invalid pane index", index = 0);
    return &document->panes[index];
}

Pane *CurrentPane(LumaretDoc *document)
{
    if (!document || document->paneCount == 0)
        return nullptr;
    if (document->currentPaneIndex >= document->paneCount)
        document->currentPaneIndex = 0;
    return PaneAtIndex(document, document->currentPaneIndex);
}

Pane *ViewlessPane(LumaretDoc *document)
{
    if (!document || document->paneCount == 0)
        return nullptr;
    BW_ASSERT(document->paneCount == 1 && !document->panes[0].hostView, "Document shown in a view", return nullptr);
    return &document->panes[0];
}

bool IsCurrentPane(LumaretDoc *document, const Pane *pane)
{
    return pane && pane == CurrentPane(document);
}

bool CurrentPaneFloats(LumaretDoc *document)
{
    const Pane *current = CurrentPane(document);
    return current && current->floater;
}

bool SetupPane(LumaretDoc *document, void *view)
{
    if (document->paneCount == 1 && !document->panes[0].hostView) {
        document->currentPaneIndex = 0;
        AdoptPane(document, &document->panes[0], view);
        return true;
    }
    Pane *pane = AddPane(document);
    if (!pane)
        return false;
    ClearPane(document, pane, view, pane->displayLines);
    return true;
}

bool SetupFirstPane(LumaretDoc *document, int32_t caretCp, const CharProperties &insertionProps)
{
    BW_ASSERT(document->paneCount == 0, "Document has a pane", return false);
    Pane *pane = AddPane(document);
    if (!pane)
        return false;
    ResetPane(document, pane, nullptr, pane->displayLines, caretCp, insertionProps);
    return true;
}

void FreePane(LumaretDoc *document, uint32_t index)
{
    if (index >= document->paneCount)
        return;
    Pane *pane = PaneAtIndex(document, index);
    index = static_cast<uint32_t>(pane - document->panes);
    if (document->paneCount == 1) {
        document->currentPaneIndex = 0;
        pane->displayLines->setCount(0, document->userLength);
        ClearPane(document, pane, nullptr, pane->displayLines);
        return;
    }
    delete pane->displayLines.get();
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
}

void DestroyPanes(LumaretDoc *document)
{
    for (uint32_t i = 0; i < std::min(document->paneCount, kMaxPanes); ++i) {
        delete document->panes[i].displayLines.get();
        FreeLineCache(&document->panes[i]);
        document->panes[i] = Pane{};
    }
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

std::unique_ptr<BWArrayCP> NewDisplayLineTable(int32_t maxCp)
{
    // Room for the lines of a short note, small enough for the allocator's
    // quick sizes (a notebook makes a pane for every note); longer text grows it.
    constexpr uint64_t kInitialLines = 16;
    std::unique_ptr<BWArrayCP> lines = BWArrayCP::create(sizeof(DisplayLine), kInitialLines, maxCp,
                                                         BWArrayCP::kSharedCps, g_lineTableBlockSlots);
    if (lines) {
        lines->setShiftedField(offsetof(DisplayLine, frame) + sizeof(double));
        lines->setMarkTest(MustVisitLine);
    }
    return lines;
}
