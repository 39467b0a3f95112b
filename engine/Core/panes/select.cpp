/*
 * Keeps a pane's text selection: sets it, adjusts it to what the pane can show, and works out the
 * properties that typing at a caret will use. SelectCpsCore is the main path. It has
 * _StartSelection reset the record and fit the cps to visible text, then widens the range over
 * whole lists and surrogate pairs, scrolls, redraws and tells the host. The state lives in the
 * pane's SelectState, which these functions change in place, so a reference to it sees new values
 * after a call. The remaining functions test or reshape a selection for pictures, knots, dragging
 * and table cells.
 */
#include "panes/select.h"

#include "host/engineState.h"
#include "host/LumaretHost.h"
#include "bwLog.h"
#include "panes/display.h"
#include "edit/editRange.h"
#include "knots/knot.h"
#include "knots/knotVisibility.h"
#include "layout/locator.h"
#include "properties/property.h"
#include "properties/propertyFetch.h"
#include "panes/selectionShow.h"
#include "styles/style.h"
#include "tables/table.h"
#include "document/textFetch.h"

#include <algorithm>

namespace {

uint16_t CharacterStyleAt(LumaretDoc *document, int32_t cp)
{
    PropertyRecord record;
    FetchCharProps(document, cp, nullptr, &record);
    return record.props.charProps.styleIndex;
}

} // namespace

// Reads the character before the caret, or the one at the caret when it stands at its paragraph's
// first visible cp, so that typing there does not take on the previous paragraph's look. A range
// is left alone.
void SetInsertionPropsFromText(LumaretDoc *document, Pane *pane)
{
    SelectState &selection = pane->selectState;
    if (selection.firstCp != selection.limitCp)
        return;
    const bool mainText = pane->displayOptions.paneContents < 2;
    DocRange paragraph;
    FetchParaProps(document, pane, selection.firstCp, &paragraph, nullptr);
    int32_t cp = selection.firstCp;
    if (cp != FirstVisibleCpInPara(document, pane, paragraph.firstCp))
        --cp;

    // Both bounds are excluded from the loop, so a cp on either one is used as it stands.
    const int32_t lowest = mainText ? KnotLimitCp(document, 0) : 0;
    const int32_t highest = document->userLength - 1;
    DocRange knot;
    while (cp > lowest && cp < highest) {
        if (mainText && CpIsWithinKnot(document, cp, kKnotNote, &knot, false)) {
            // Only a strictly earlier cp counts as progress; without this test the loop could stay
            // in the same note for good.
            const int32_t before = _VisibleCpCore(document, pane, knot.firstCp - 1, false, false);
            if (before >= cp)
                break;
            cp = before;
        } else if (CpIsWithinKnot(document, cp, kKnotLink, &knot, false)
                   && CharacterStyleAt(document, cp) != 0) {
            cp = knot.firstCp - 1;
        } else {
            break;
        }
    }
    // Stepping out of a link can pass the lower bound: a link at cp 0 gives -1, which becomes 0
    // here.
    cp = std::max(lowest, std::min(cp, highest));
    PropertyRecord record;
    FetchCharProps(document, cp, nullptr, &record);
    if ((document->lineEditor && cp == highest) || HasLinkStyle(document, record.props.charProps))
        SetDefaultProperties(document, kPropChar, &record);
    selection.charProps = record.props.charProps;
}

void _StartSelection(LumaretDoc *document, Pane *pane, int32_t firstCp, int32_t limitCp,
                     const CharProperties *insertionProps)
{
    // This comes before any field changes, while the record still describes the old range.
    TurnOffSel(document, pane);
    SelectState &selection = pane->selectState;
    const int32_t previousFirst = selection.firstCp;
    const int32_t contents = pane->displayOptions.paneContents;
    // With userLength 100, contents 1 end at 100 and contents 3 at 99. A first cp is held one
    // below that end, while a limit may reach it.
    const int32_t paneEnd =
        document->userLength - (contents == 0 || contents == 1 || contents == 4 ? 0 : 1);

    selection.on = 0;
    selection.endOfLine = 0;
    selection.collapsedToIP = 0;
    selection.endIsActive = 23;
    selection.frameIndex = kTextSelection;
    selection.firstColumnIndex = kNoIndex;
    selection.limitColumnIndex = kNoIndex;
    selection.units = 0;

    const int32_t first = _VisibleCpCore(document, pane, std::min(firstCp, paneEnd - 1), true, false);
    int32_t limit = first;
    if (limitCp != firstCp) {
        limit = std::max(std::min(limitCp, paneEnd), first);
        // A limit never lies after hidden text.
        const int32_t visible = _VisibleCpCore(document, pane, limit, false, false);
        // The limit stands if it is visible itself or directly follows a visible cp. With 15 to 20
        // hidden, a limit of 20 finds 14 and becomes 15. The last visible cp can lie before first,
        // hence the second clamp.
        if (visible != limit && visible != limit - 1)
            limit = visible + 1;
        limit = std::max(limit, first);
    }
    selection.firstCp = first;
    selection.limitCp = limit;
    BW_ASSERT(first < paneEnd, "firstCp beyond pane end");
    BW_ASSERT(limit <= paneEnd, "limitCp beyond pane end");

    selection.x = -1.0f;
    // An unset value takes the new first cp; otherwise the replaced one is kept, so moving from 5
    // to 9 stores 5.
    pane->lastInsertionPoint = pane->lastInsertionPoint != kNoCp ? previousFirst : first;
    if (IsInsertionPoint(selection)) {
        if (insertionProps)
            selection.charProps = *insertionProps;
        else
            SetInsertionPropsFromText(document, pane);
    }
}

// Tells whether a range reaches a list's edges closely enough to stand for the whole list. For a
// list at 10..20, either first is 11 and limit at least 19, or first is at most 10 and limit is 19
// or 20.
bool _SelectStreamEdge(LumaretDoc *document, const SelectState &selection, KnotInfo *knot)
{
    KnotInfo list;
    const int32_t first = selection.firstCp;
    const int32_t limit = selection.limitCp;
    bool edge = false;
    DocRange range{};
    if (CpIsWithinKnot(document, first, kKnotList, &range, false))
        edge = first == range.firstCp + 1 && limit >= range.limitCp - 1;
    if (!edge && limit > 0 && CpIsWithinKnot(document, limit - 1, kKnotList, &range, false))
        edge = limit >= range.limitCp - 1 && first <= range.firstCp;
    if (!edge)
        return false;
    // The range still holds the list of whichever test matched.
    if (knot && FetchKnot(document, range.firstCp, &list, kKnotList))
        *knot = list;
    return true;
}

void SelectCpsCore(LumaretDoc *document, Pane *pane, int32_t firstCp, int32_t limitCp, bool scroll,
                   bool endOfLine, const CharProperties *insertionProps)
{
    BW_ASSERT(OnMainThread(), "Not safe on secondary thread", return);
    // In a line editor of length 100, a caret asked for at 100 goes on as 100..99, and
    // _StartSelection makes it a caret at 99 if that cp is visible.
    if (document->lineEditor && limitCp == document->userLength)
        --limitCp;
    _StartSelection(document, pane, firstCp, limitCp, insertionProps);
    SelectState &selection = pane->selectState;
    // Set only now because _StartSelection clears it.
    selection.endOfLine = endOfLine ? 1 : 0;

    KnotInfo list;
    // A selection of 11..19 in a list at 10..20 becomes 10..20. Insertion points are kept out
    // because a caret at 11 in an empty list at 10..12 would pass the edge test and turn into a
    // range.
    if (!IsInsertionPoint(selection) && _SelectStreamEdge(document, selection, &list)) {
        selection.firstCp = std::min(selection.firstCp, list.firstCp);
        selection.limitCp = std::max(selection.limitCp, list.limitCp);
    }
    // Neither end splits a surrogate pair.
    DocRange whole{document, selection.firstCp, selection.limitCp};
    ExpandDocRange(&whole, pane, kExpandSurrogates);
    selection.firstCp = whole.firstCp;
    selection.limitCp = whole.limitCp;

    const bool shown = document->window != nullptr;
    bool caretDrawn = false;
    if (scroll && !(g_suppressSelectScroll & 1) && shown && pane->hostView) {
        PointLocator locator;
        locator.doc = document;
        locator.pane = pane;
        locator.cp = selection.firstCp;
        IsLocationVisible(&locator, nullptr, true);
        if (IsInsertionPoint(selection)) {
            selection.on = 0;
            TurnOnSel(document, pane);
            caretDrawn = true;
        }
    }
    // Panes of chapter stories select too: only the paragraph cache goes.
    ResetParaCache(pane);
    if (shown && !document->undoing && !caretDrawn)
        InvalidateSel(document, pane);
    // The host hears last, once the range is final and the paragraph cache is empty, even for a
    // document without a window.
    if (LumaretHost *host = CurrentLumaretHost())
        host->NoteSelectionChanged(document);
}

// Widens a selection over a knot of the given type that it cuts into. With a knot at 10..20,
// 15..17 becomes 10..20 and 5..12 becomes 5..20. The far end is examined only when the first cp
// lies in no such knot.
void _FixBookmarkSelection(LumaretDoc *document, SelectState *selection, uint32_t knotType)
{
    DocRange knot{};
    if (CpIsWithinKnot(document, selection->firstCp, knotType, &knot, false)) {
        selection->firstCp = knot.firstCp;
    } else if (selection->limitCp - selection->firstCp >= 2
               && CpIsWithinKnot(document, selection->limitCp - 1, knotType, &knot, false)) {
        selection->firstCp = std::min(selection->firstCp, knot.firstCp);
    } else {
        return;
    }
    selection->limitCp = std::max(selection->limitCp, knot.limitCp);
}

bool IsSelectionPicture(LumaretDoc *document, const Pane *pane, uint32_t *pictureIndex)
{
    const SelectState &selection = pane->selectState;
    if (selection.frameIndex != kTextSelection || selection.limitCp != selection.firstCp + 1)
        return false;
    KinkEntry kink;
    if (!KinkEntryAtCp(document, selection.firstCp, &kink) || kink.knotType != kKnotPicture)
        return false;
    if (pictureIndex)
        *pictureIndex = kink.value;
    return true;
}

// Moves one end of a dragged range to cp while the anchor holds the other. The range lives in the
// caller's variables, not in the pane's record, and false means it has become empty.
bool ChangeTextSelection(LumaretDoc *document, Pane *pane, int32_t cp, int32_t *anchor, int32_t *first,
                         int32_t *limit, int32_t anchorFirst, int32_t anchorLimit)
{
    // Only the cps whose highlight changes are redrawn.
    const auto mark = [&](int32_t a, int32_t b) {
        if (a != b)
            _MarkCps(document, pane, std::min(a, b), std::max(a, b));
    };
    // With the unit 10..15 and the anchor at 10, dragging to 20 gives 10..20. Dragging on to 5
    // moves the anchor to 15 and gives 5..15; returning to 18 moves it back to 10 and gives
    // 10..18.
    if (cp >= *anchor) {
        if (*first < *anchor) {
            // The range grew backward: it shrinks back to the anchor unit.
            *anchor = std::max(*first, anchorFirst);
            mark(*first, *anchor);
            *first = *anchor;
        }
        // The old limit must still be in place here, since the cps between it and cp are the ones
        // to redraw.
        mark(cp, *limit);
        *limit = cp;
    } else {
        if (*limit > *anchor) {
            *anchor = std::min(*limit, anchorLimit);
            mark(*anchor, *limit);
            *limit = *anchor;
        }
        mark(cp, *first);
        *first = cp;
    }
    return *limit > *first;
}

// Turns a block of cells into a caret at the start of its first cell, or of the cell after its
// last.
void CollapseColumnSelection(LumaretDoc *document, Pane *pane, bool toStart)
{
    const SelectState &selection = pane->selectState;
    if (!IsColumnSelection(selection))
        return;
    KnotInfo row;
    FetchTable(document, selection.firstCp, nullptr, &row, nullptr);
    if (row.kinkCount < 2)
        return;
    const int32_t column = int32_t(toStart ? selection.firstColumnIndex : selection.limitColumnIndex);
    int32_t cp = row.limitCp;
    // The kinks bound the cells, so 4 kinks make cells 0 to 2. A limit column of 3 has no cell to
    // go to, and the caret takes the row's limit instead.
    if (column != int32_t(row.kinkCount) - 1) {
        DocRange cell;
        if (IndexAndRangeForCell(nullptr, &row, kNoCp, column, &cell) < 0)
            return;
        cp = cell.firstCp;
    }
    SelectCpsCore(document, pane, cp, cp, true, false);
}
