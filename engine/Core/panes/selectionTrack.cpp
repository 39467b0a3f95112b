/*
 * Carries a mouse selection forward one step each time the pointer moves, working from the record
 * that hangs from the document. The record's selection type sends the step to a column resize, a
 * block of table cells or, for the other types, text. A text step locates the point, adjusts the
 * cp around knots, snaps it to the tracking unit and hands it to ChangeTextSelection together with
 * the anchor. The record carries the anchor, the last cp and the step flags from one call to the
 * next, so the first step behaves differently from the later ones.
 */
#include "panes/selectionTrack.h"

#include "BWArrayCP.h"
#include "host/LumaretHost.h"
#include "knots/knot.h"
#include "knots/knotRecords.h"
#include "panes/columnResize.h"
#include "panes/display.h"
#include "panes/select.h"
#include "panes/selectionShow.h"
#include "properties/propertyFetch.h"
#include "tables/table.h"
#include "text/words.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Option held: word selections leave the spaces after a word out.
constexpr uint32_t kOptionBit = 0x20;

// A drag past the end takes in the final paragraph mark; a knot of several
// kinks is never entered by its edge kink alone.
int32_t DragCp(LumaretDoc *document, const PointLocator &locator, int32_t anchor)
{
    int32_t cp = locator.cp;
    // With a userLength of 100, a point located at cp 99 but off the text gives 100, so the last
    // character is included.
    if (cp == document->userLength - 1 && locator.zone != kZoneText)
        cp = document->userLength;
    KnotInfo knot;
    // Going forward, taking in only a knot's first character is undone. For a knot 20..30 and an
    // anchor at 10, cp 21 goes back to 20.
    if (cp > 0 && cp < document->userLength && FetchKnot(document, cp - 1, &knot, kKnotAny)
        && knot.kinkCount > 1) {
        if (cp == knot.firstCp + 1 && cp > anchor)
            cp = knot.firstCp;
    }
    // The mirror case going backward: for the same knot and an anchor at 40, cp 29 moves to 30, so
    // the last character alone is not taken.
    if (cp >= 0 && cp < document->userLength && FetchKnot(document, cp, &knot, kKnotAny)
        && knot.kinkCount > 1 && cp == knot.limitCp - 1 && cp < anchor)
        cp = knot.limitCp;
    return cp;
}

// Scrolls the view when the point lies beyond one edge of the visible area
// (not beyond a corner).
void AutoScrollToward(Pane *pane, double x, double y)
{
    LumaretHost *host = CurrentLumaretHost();
    if (!host)
        return;
    QRectF visible = host->VisibleRectForPane(pane->hostView, pane->floater);
    // The space left of the pane's line edge counts as outside, so a point there scrolls too.
    visible.setLeft(std::max(visible.left(), static_cast<double>(pane->lineLeftEdge / pane->zoomValue)));
    const bool withinHeight = y >= visible.top() && y < visible.bottom();
    const bool withinWidth = x >= visible.left() && x < visible.right();
    // Exactly one of the two directions must be out of range. Past a corner both are, and neither
    // branch runs.
    if (withinHeight && !withinWidth)
        host->AutoScroll(pane, 0, x < visible.left() ? 3 : 0);
    else if (withinWidth && !withinHeight)
        host->AutoScroll(pane, 1, y < visible.top() ? 3 : 0);
}

// The cp snapped to the tracking unit, toward the side of the anchor it lies on.
int32_t SnapToUnit(LumaretDoc *document, Pane *pane, const MouseTrackState &state, int32_t cp,
                   int32_t lineIndex)
{
    const SelectState &selection = pane->selectState;
    // A cp equal to the anchor counts as after it and so snaps forward.
    const bool after = cp >= state.anchorCp;
    const DisplayLines lines = pane->displayLines;
    switch (state.unit) {
    case kUnitLines:
        // A point that lies on no line keeps its cp unsnapped.
        if (lineIndex < 0 || static_cast<uint64_t>(lineIndex) >= lines->count())
            return cp;
        // The limit of a line is the start of the next entry, which exists even for the last line.
        // With lines starting at 0, 40 and 90, index 1 gives 90 after the anchor and 40 before it.
        return lines->cpAtIndex(static_cast<uint64_t>(lineIndex) + (after ? 1 : 0));
    case kUnitParagraphs: {
        DocRange paragraph;
        // DragCp may answer userLength, which is past the last character, so the lookup uses the
        // character before it.
        FetchParaProps(document, pane, std::min(cp, document->userLength - 1), &paragraph, nullptr);
        return after ? paragraph.limitCp : paragraph.firstCp;
    }
    case kUnitSentences:
        return after ? SentenceLimit(document, pane, cp) : SentenceStart(document, pane, cp);
    case kUnitWords:
        // A cp already on an end of the selection stays, so that snapping does not push that end
        // on to another word.
        if (cp == selection.firstCp || cp == selection.limitCp)
            return cp;
        return after ? WordLimit(document, pane, cp, !(state.modifiers & kOptionBit))
                     : WordStart(document, pane, cp);
    default:
        return cp;
    }
}

void TrackCellBlock(LumaretDoc *document, Pane *pane, MouseTrackState *state, double x, double y)
{
    PointLocator locator;
    LocateMousePoint(document, pane, x, y, &locator);
    if (locator.cp == kNoCp)
        return;
    state->current = locator;
    SelectState &selection = pane->selectState;
    // A point over the header names its column directly; a negative value means the column must
    // come from the cell under the point.
    int32_t column = locator.headerColumn;
    if (column < 0) {
        // Outside the selected rows the block keeps its last shape.
        if (locator.cp < selection.firstCp || locator.cp >= selection.limitCp)
            return;
        KnotInfo table;
        KnotInfo row;
        FetchTable(document, locator.cp, &table, &row, nullptr);
        column = IndexAndRangeForCell(&table, &row, locator.cp, -1, nullptr);
        if (column < 0)
            return;
    }
    const int32_t anchor = state->origin.headerColumn;
    // The limit is exclusive and the anchor column is included on either side. Starting in column
    // 3 and moving to column 1 gives first 1 and limit 4.
    const uint32_t first = static_cast<uint32_t>(std::min(anchor, column));
    const uint32_t limit = static_cast<uint32_t>(std::max(anchor, column) + 1);
    // Moves within the same column end here, without a redraw.
    if (first == selection.firstColumnIndex && limit == selection.limitColumnIndex)
        return;
    selection.firstColumnIndex = first;
    selection.limitColumnIndex = limit;
    // With a column index set, _MarkCps redraws the whole view, which also clears columns that
    // have just left the block.
    _MarkCps(document, pane, selection.firstCp, selection.limitCp);
}

void TrackText(LumaretDoc *document, Pane *pane, MouseTrackState *state, double x, double y)
{
    SelectState &selection = pane->selectState;
    // These values serve the first step, which ignores x and y; later steps replace them with the
    // located point.
    int32_t cp = state->startCp;
    int32_t lineIndex = state->origin.lineIndex;
    if (!state->moved) {
        state->moved = 1;
    } else {
        PointLocator locator;
        const bool onText = LocateMousePoint(document, pane, x, y, &locator);
        if (locator.cp == kNoCp)
            return;
        if (!onText) {
            const bool beside = locator.zone == kZoneLeft || locator.zone == kZoneRight;
            // Beside the lines, line and paragraph units need only the line, so its first cp is
            // enough and the view does not scroll.
            if ((state->unit == kUnitLines || state->unit == kUnitParagraphs) && beside
                && locator.lineIndex >= 0) {
                locator.cp = pane->displayLines->cpAtIndex(static_cast<uint64_t>(locator.lineIndex));
            } else {
                selection.endOfLine = locator.endOfLine;
                AutoScrollToward(pane, x, y);
                // Scrolling may have put other text under the same view point, so the earlier
                // location can no longer be used.
                LocateMousePoint(document, pane, x, y, &locator);
                if (locator.lineIndex < 0 || locator.cp == kNoCp)
                    return;
                locator.cp = DragCp(document, locator, state->anchorCp);
            }
        } else {
            locator.cp = DragCp(document, locator, state->anchorCp);
        }
        state->current = locator;
        cp = locator.cp;
        lineIndex = locator.lineIndex;
    }
    // The first step passes startCp on unsnapped; from the second step on, the cp is snapped.
    if (!state->located) {
        // The first step selects exactly the unit the click made.
        state->located = 1;
    } else {
        OverridePaneContents(pane, state->savedPaneContents);
        cp = SnapToUnit(document, pane, *state, cp, lineIndex);
    }
    // A pointer moving within one unit snaps to the same cp again and stops here, leaving the
    // selection untouched.
    if (cp == state->lastCp)
        return;
    state->lastCp = cp;
    // The anchor is passed by address, so the call can move it; the clicked unit goes along as
    // anchorFirst and anchorLimit.
    const bool any = ChangeTextSelection(document, pane, cp, &state->anchorCp, &selection.firstCp,
                                         &selection.limitCp, state->anchorFirst, state->anchorLimit);
    // The caret stays hidden while dragging.
    selection.on = any ? 1 : 0;
}

} // namespace

bool LocateMousePoint(LumaretDoc *document, Pane *pane, double x, double y, PointLocator *locator)
{
    *locator = PointLocator{};
    // Set after the reset, which clears these two fields as well.
    locator->doc = document;
    locator->pane = pane;
    return LocatePointInDoc(x, y, locator, kLocateNearest);
}

void FreeTrackState(LumaretDoc *document)
{
    // Plain free matches the record's calloc and accepts null. Clearing the pointer makes a later
    // tracking step find no record and do nothing.
    free(document->mouseTrackState);
    document->mouseTrackState = nullptr;
}

QString ContinueTextSelectionTracking(LumaretDoc *document, Pane *pane, double x, double y)
{
    MouseTrackState *state = TrackState(document);
    // Without a mouse selection in progress there is nothing to extend, and the status text is
    // empty.
    if (!state)
        return {};
    switch (state->selectionType) {
    case kSelectColumnResize:
        return TrackColumnResize(document, pane, state, x);
    case kSelectCellBlock:
        TrackCellBlock(document, pane, state, x, y);
        return {};
    default:
        TrackText(document, pane, state, x, y);
        return {};
    }
}
