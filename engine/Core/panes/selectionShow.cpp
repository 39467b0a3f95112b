/*
 * Turns changes in a pane's selection into redraw requests to the host, and keeps the selection's
 * drawn flag and the caret's recorded x in step with them. The on and off calls decide whether a
 * flip is due and leave the flip to ToggleSel, which sends an insertion point to _FlashIP and a
 * range of text to _MarkCps. Both of these read the pane's display lines, so the result depends on
 * the current layout. The calls that bring the selection into view work separately, through
 * IsLocationVisible.
 */
#include "panes/selectionShow.h"

#include "BWArrayCP.h"
#include "host/LumaretHost.h"
#include "host/engineState.h"
#include "host/lumaretConfig.h"
#include "layout/draftLayout.h"
#include "layout/formatLine.h"
#include "layout/locator.h"
#include "panes/display.h"
#include "panes/select.h"
#include "layout/cellLines.h"
#include "layout/rowGeometry.h"

#include <algorithm>

namespace {

// The frame holds x, y, width and height in that order, as the QRectF constructor takes them.
QRectF LineFrame(const DisplayLine &line)
{
    return {line.frame[0], line.frame[1], line.frame[2], line.frame[3]};
}

// Marks the lines of the row's cells that show the range: the row is laid
// out again and each cell that meets the range has its lines formatted at the
// cell's width; a line ending before the range is left alone.
void MarkRowCells(LumaretDoc *document, Pane *pane, int32_t lineCp, const QRectF &frame, int32_t firstCp,
                  int32_t limitCp, LumaretHost *host)
{
    // Without a format state, or when the line does not come out as a table row, the whole row
    // frame is redrawn instead: too much, but nothing stale stays behind. Once FormatLine has run,
    // each way out must release the line's runs.
    FormatLineState state;
    if (!InitFormatLine(document, pane, &state, 0)) {
        host->InvalViewRect(pane, frame);
        return;
    }
    FormatLine(lineCp, DraftWidth(document, pane), &state);
    RowGeometry geometry;
    if (state.breakKind != kBreakTableRow || !_GetRowRectangles(state, &geometry)) {
        host->InvalViewRect(pane, frame);
        _ReleaseLineRuns(&state);
        return;
    }
    for (int32_t column = 0; column < geometry.columns(); ++column) {
        const DocRange text = geometry.cellText(column);
        // Both ranges are half-open, so touching is not meeting: for a cell 10..15 and a range
        // 15..20 the cell is skipped.
        if (text.firstCp >= limitCp || text.limitCp <= firstCp)
            continue;
        const auto at = static_cast<std::size_t>(column);
        // Cell positions are already in points, but indents and text widths are in EMU and must be
        // divided before they are added. CellLines takes the undivided width.
        const double left = frame.x() + geometry.cells[at].x() + geometry.indents(column).left / double(kEmuPerPoint);
        const double top = frame.y() + geometry.textTop(column);
        const double width = geometry.textWidths[at] / double(kEmuPerPoint);
        CellLines lines(document, pane, 0, text, geometry.textWidths[at]);
        while (lines.next()) {
            if (lines.line().limitCp >= firstCp)
                host->InvalViewRect(pane, QRectF(left, top + lines.top(), width, lines.line().height));
        }
    }
    _ReleaseLineRuns(&state);
}

} // namespace

void _MarkCps(LumaretDoc *document, Pane *pane, int32_t firstCp, int32_t limitCp)
{
    // A pane that has no layout yet has nothing drawn to refresh.
    if (!pane || !pane->displayLines)
        return;
    LumaretHost *host = CurrentLumaretHost();
    if (!host)
        return;
    // A block of table columns is not one run of text, so the cps given are ignored and the whole
    // view is redrawn.
    if (pane->selectState.firstColumnIndex != kNoIndex) {
        host->InvalView(pane);
        return;
    }
    const DisplayLines lines = pane->displayLines;
    const uint64_t count = lines->count();
    if (count == 0)
        return;
    // Clamps the range to the text that is laid out; cpAtIndex(count) is the limit of the last
    // line. With lines over 100..300, a range 50..120 becomes 100..120, and 10..60 becomes
    // 100..60, which is empty and returns below.
    firstCp = std::max(firstCp, lines->cpAtIndex(0));
    limitCp = std::min(limitCp, lines->cpAtIndex(count));
    if (firstCp >= limitCp)
        return;
    for (uint64_t index = _SafeIndexOfCp(lines, firstCp, false);
         index < count && lines->cpAtIndex(index) < limitCp; ++index) {
        const DisplayLine line = lines.valueAt(index);
        const int32_t lineFirst = lines->cpAtIndex(index);
        const int32_t lineLimit = lines->cpAtIndex(index + 1);
        // An ordinary line is redrawn whole. A row takes one of three ways; for a row 40..80, the
        // range 45..60 redraws the view, 30..90 redraws the row's frame, and 30..60 redraws only
        // the cells it meets.
        if (line.breakKind != kBreakTableRow) {
            host->InvalViewRect(pane, LineFrame(line));
            continue;
        }
        // A range within one row may reach into several of its cells.
        if (lineFirst <= firstCp && lineLimit >= limitCp) {
            // The range ends within this row, so no later line needs marking.
            host->InvalView(pane);
            return;
        }
        // A row the range covers whole changes its look (a borderless table
        // shows its grid), not only its text.
        if (firstCp <= lineFirst && limitCp >= lineLimit)
            host->InvalViewRect(pane, LineFrame(line));
        else
            MarkRowCells(document, pane, lineFirst, LineFrame(line), firstCp, limitCp, host);
    }
}

void _FlashIP(LumaretDoc *document, Pane *pane)
{
    if (!document->window || document->undoing)
        return;
    SelectState &selection = pane->selectState;
    // The end of a wrapped line and the start of the next share one cp. The flag tells them apart:
    // for a caret at cp 50 shown at the line end, cp 49 is located and its right edge used.
    const bool atLineEnd = selection.endOfLine && IsInsertionPoint(selection);
    PointLocator locator;
    locator.doc = document;
    locator.pane = pane;
    locator.cp = atLineEnd ? selection.firstCp - 1 : selection.firstCp;
    QRectF rect;
    // A line-end caret at cp 0 would ask for cp -1, which has no place.
    if (locator.cp < 0)
        return;
    // Lines are calculated here only when there are none, the pane is not at full height and
    // display is not suppressed; otherwise a failed lookup is final.
    if (!GetRectContainingCp(&locator, false, &rect)) {
        // A scroll that just threw the lines away (Ctrl+End) leaves them to be
        // laid out again: the caret's place is taken from the new lines, never
        // kept from the old ones, where it would be drawn and left behind.
        const bool relaid = pane->displayLines->count() == 0 && !pane->fullHeight && document->suppressDisplay == 0
                            && CalculateLines(document, pane, nullptr);
        // Clears the index left by the failed lookup, so that the second one searches the new
        // lines.
        locator.lineIndex = -1;
        if (!relaid || !GetRectContainingCp(&locator, false, &rect)) {
            // A negative x records that the caret has no place; no rectangle is redrawn in that
            // case.
            selection.caretPosition = -1.0f;
            return;
        }
    }
    // The caret stands one unit left of its character but never left of the pane's line edge. With
    // a line edge of 10 at zoom 2 the limit is 5, so a character starting at 5 gets its caret at
    // 5, not 4.
    const double x = atLineEnd ? rect.right()
                               : std::max(rect.left() - 1.0,
                                          static_cast<double>(pane->lineLeftEdge / pane->zoomValue));
    selection.caretPosition = static_cast<float>(x);
    // Dividing by the zoom keeps the caret equally thick on screen. At zoom 2 a thin caret is 0.5
    // wide, and the rectangle below runs from x - 1.0 to x + 1.5.
    const double width = (g_lumaretConfig.thickInsertionPoint ? 3.0 : 1.0) / pane->zoomValue;
    // Twice the width on either side covers the antialiased edges.
    if (LumaretHost *host = CurrentLumaretHost())
        host->InvalViewRect(pane, QRectF(x - 2.0 * width, rect.top(), 5.0 * width, rect.height()));
}

void ToggleSel(LumaretDoc *document, Pane *pane)
{
    if (!document->window || document->undoing || !pane->paneReady)
        return;
    SelectState &selection = pane->selectState;
    if (IsInsertionPoint(selection)) {
        // Taken before the flip, because the test below needs to know whether this call hides the
        // caret or shows it.
        const bool wasOn = selection.on;
        selection.on = selection.on ? 0 : 1;
        // An inactive document can hide its caret but never shows it.
        if (document->active || wasOn)
            _FlashIP(document, pane);
        return;
    }
    // A range does not alternate: it comes out of here drawn, whatever its state was. TurnOffSel
    // relies on clearing the flag afterwards.
    selection.on = 1;
    if (selection.frameIndex == kTextSelection)
        _MarkCps(document, pane, selection.firstCp, selection.limitCp);
}

// A caret that is already hidden must skip the toggle, which would show it.
void TurnOffSel(LumaretDoc *document, Pane *pane)
{
    SelectState &selection = pane->selectState;
    if (!(IsInsertionPoint(selection) && !selection.on))
        ToggleSel(document, pane);
    // Needed after the toggle, which sets the flag for a range and leaves it untouched when it
    // returns early.
    selection.on = 0;
}

// A visible caret in text is left alone because toggling would hide it; a range goes through each
// time and is marked again.
void TurnOnSel(LumaretDoc *document, Pane *pane)
{
    const SelectState &selection = pane->selectState;
    if (selection.frameIndex != kTextSelection || !selection.on || !IsInsertionPoint(selection))
        ToggleSel(document, pane);
}

// Only the range branch keeps the drawn flag as it was; the other one ends with it cleared.
void InvalidateSel(LumaretDoc *document, Pane *pane)
{
    const SelectState &selection = pane->selectState;
    if (selection.frameIndex != kTextSelection || IsInsertionPoint(selection))
        TurnOffSel(document, pane);
    else
        _MarkCps(document, pane, selection.firstCp, selection.limitCp);
}

bool ShowSelection(LumaretDoc *document, Pane *pane, bool restoreLastInsertionPoint, bool flash)
{
    const int32_t last = pane->lastInsertionPoint;
    // Must come before the locator is filled, which reads the selection's first cp.
    if (restoreLastInsertionPoint && last != kNoCp)
        SelectCpsCore(document, pane, last, last, false, false);
    PointLocator locator;
    locator.doc = document;
    locator.pane = pane;
    locator.cp = pane->selectState.firstCp;
    // The first call only asks, the second scrolls. In the other order the answer would describe
    // the view after scrolling.
    const bool wasVisible = IsLocationVisible(&locator, nullptr, false);
    IsLocationVisible(&locator, nullptr, true);
    LumaretHost *host = CurrentLumaretHost();
    if (flash && host)
        host->FlashSelection(pane->hostView);
    return wasVisible;
}

void EnsureSelVisible(LumaretDoc *document, Pane *pane)
{
    // A null pane is accepted here, unlike in ShowSelection.
    if (!pane)
        return;
    PointLocator locator;
    locator.doc = document;
    locator.pane = pane;
    locator.cp = pane->selectState.firstCp;
    IsLocationVisible(&locator, nullptr, true);
}
