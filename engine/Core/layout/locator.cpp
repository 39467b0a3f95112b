/*
 * Turns a point in a pane into a cp, and a cp back into a rectangle. A point goes through
 * LocatePointInDoc, which picks the display line and the zone, then CpFromLineX, then
 * LocateCpInLine or the table code, which finds the cp within the line. The way back starts from a
 * line's frame, which XAndWidthForCp narrows to the x and width of a range. The PointLocator
 * carries input and results between these steps, so a lineIndex other than -1 must belong to the
 * pane's current display lines.
 */
#include "layout/locator.h"

#include "BWArrayCP.h"
#include "bwLog.h"
#include "host/LumaretHost.h"
#include "host/engineState.h"
#include "host/lumaretConfig.h"
#include "knots/knotVisibility.h"
#include "layout/draftLayout.h"
#include "layout/draftScroll.h"
#include "layout/lineCache.h"
#include "panes/display.h"
#include "properties/propertyFetch.h"
#include "layout/tableLocate.h"

#include <QTextLine>

#include <algorithm>
#include <limits>
#include <memory>

namespace {

QRectF LineFrame(const DisplayLines &lines, uint64_t index)
{
    const DisplayLine line = lines.valueAt(index);
    return {line.frame[0], line.frame[1], line.frame[2], line.frame[3]};
}

// The display line that starts at cp, formatted with its runs.
std::shared_ptr<FormatLineState> FormattedDisplayLine(PointLocator *locator, int32_t cp)
{
    Pane *pane = locator->pane;
    return CachedFormattedLine(locator->doc, pane, cp, DraftWidth(locator->doc, pane));
}

// The last cp a click on the line may give: its closing kink of a list item
// and its line-end character are not the line's text.
int32_t LastCpOfLine(const FormatLineState &state)
{
    // limitCp is exclusive: a line of cps 10 to 20 gives 19, or 18 when it ends a list item.
    return state.limitCp - (state.atListEnd ? 2 : 1);
}

// The cp of a text segment at x (from the segment's left).
int32_t SegmentCp(const LineRun &run, float x, bool characterHit)
{
    const LineSegment &segment = *run.segment;
    if (!segment.line || segment.entries.empty())
        return run.firstCp;
    // Only the units that fitted on the line belong to it.
    const int32_t length = static_cast<int32_t>(segment.fitCount);
    const int32_t index = IndexOfLineSegmentX(segment, x, characterHit);
    std::size_t e = 0;
    while (e + 1 < segment.entries.size()
           && static_cast<int32_t>(segment.entries[e + 1].stringOffset) <= index)
        ++e;
    const SegmentEntry &entry = segment.entries[e];
    const int32_t start = static_cast<int32_t>(entry.stringOffset);
    const int32_t end = e + 1 < segment.entries.size()
                            ? static_cast<int32_t>(segment.entries[e + 1].stringOffset)
                            : length;
    if (index >= length)
        return run.limitCp;
    const float middle = (PositionOfLineSegmentIndex(segment, start)
                          + PositionOfLineSegmentIndex(segment, end)) / 2.0f;
    if (entry.firstCp >= 0) {
        // One cp drawn as several units cannot be split, so the nearer side of the whole stretch
        // decides: cp 40 shown as three units gives 40 left of its middle and 41 from there on. A
        // character hit gives 40 throughout.
        if (entry.limitCp - entry.firstCp == 1 && end - start > 1)
            return characterHit || x < middle ? entry.firstCp : entry.limitCp;
        // Otherwise units and cps run in step: an entry at offset 5 with firstCp 100 gives 102 for
        // index 7, cut to the entry's limit.
        return std::min(entry.firstCp + (index - start), entry.limitCp);
    }
    // A stretch without a cp hands the click on: its left half to the end of the nearest stretch
    // before it that has cps, its right half to the start of the nearest one after it. Failing
    // that, the run's own bounds serve.
    if (x < middle) {
        for (std::size_t k = e; k-- > 0;) {
            if (segment.entries[k].firstCp >= 0)
                return segment.entries[k].limitCp;
        }
        return run.firstCp;
    }
    for (std::size_t k = e + 1; k < segment.entries.size(); ++k) {
        if (segment.entries[k].firstCp >= 0)
            return segment.entries[k].firstCp;
    }
    return run.limitCp;
}

// Scrolls the pane so that its first line starts half a view above the cp (at
// the cp in a full-height pane, or when nothing lies above it).
void ScrollToShowCp(LumaretDoc *document, Pane *pane, int32_t cp, float visibleHeight)
{
    int32_t first = cp;
    FormatLineState state;
    if (!pane->fullHeight && InitFormatLine(document, pane, &state, kDraftLines)) {
        const int32_t above = _PrecedingPageCpCore(document, pane, cp, cp, &state, nullptr,
                                                   visibleHeight / 2.0f);
        _ReleaseLineRuns(&state);
        if (above != kNoCp)
            first = above;
    }
    ScrollVertDraft(document, pane, first, kScrollToCp);
}

}  // namespace

// Divider, past the end and before the start are settled first, so the run loop can take x to lie
// within the content. onPrefix is set here but not cleared; LocatePointInDoc does that beforehand.
int32_t LocateCpInLine(float x, PointLocator *locator, const FormatLineState &state)
{
    BW_ASSERT(state.breakKind != kBreakTableRow, "Bad line type", return state.firstCp);
    locator->endOfLine = 0;
    if (state.breakKind == kBreakDivider) {
        locator->cp = state.firstCp;
        // A divider has two caret places, split at the middle of its bounds: from 20 to 220, x 150
        // gives firstCp + 1. A character hit stays on firstCp.
        if (!locator->characterHit && x > (state.hangingX + state.rightBound) / 2.0f) {
            locator->cp = state.firstCp + 1;
            locator->endOfLine = 1;
        }
        return locator->cp;
    }
    const int32_t last = LastCpOfLine(state);
    // Right of a right-to-left line is its start, left of it its end.
    const bool beforeStart = state.rightToLeft ? x >= state.contentRight : x < state.leftEdge;
    const bool pastEnd = state.rightToLeft ? x < state.leftEdge : x >= state.contentRight;
    if (pastEnd) {
        locator->cp = last;
        if (state.stopCode == kStopParagraphEnd) {
            DocRange paragraph{locator->doc, state.firstCp, state.firstCp};
            PropertyRecord record;
            FetchParaProps(locator->doc, locator->pane, state.firstCp, &paragraph, &record);
            if (paragraph.limitCp < state.limitCp)
                locator->cp = paragraph.limitCp - 1;
        }
        return locator->cp;
    }
    if (beforeStart) {
        locator->cp = state.firstCp;
        return locator->cp;
    }
    x -= state.leftEdge;
    bool onCheckbox = false;
    int32_t cp = kNoCp;
    // Takes the first run that ends right of x and can give a cp. A run passed over with continue
    // leaves the click to a later one.
    for (const LineRun &run : state.runs) {
        // Runs in visual order are not sorted by x.
        if (x >= run.x + run.width || (state.visualOrder && x < run.x))
            continue;
        // The half after the run's start: its left half where it runs right to left.
        const bool secondHalf = !locator->characterHit && (x > run.x + run.width / 2.0f) != (run.reversed != 0);
        if (run.kind == kRunCheckbox) {
            cp = run.firstCp >= 0 ? run.firstCp : _VisibleCpCore(locator->doc, locator->pane,
                                                                  state.firstCp, true, false);
            onCheckbox = true;
            // Only a paragraph's own check box (no cp of its own) is a prefix:
            // a click on a check-box knot toggles that knot.
            locator->onPrefixCheckbox = run.firstCp < 0 ? 1 : 0;
        } else if (run.kind == kRunSegment && run.firstCp < 0) {
            // Text without a cp is a target only as a prefix, which leads to the run's limitCp, or
            // to the line's first cp if it has none.
            if (!run.segment || !run.segment->isPrefix || onCheckbox)
                continue;
            cp = run.limitCp >= 0 ? run.limitCp : state.firstCp;
            locator->onPrefix = 1;
        } else if (run.kind == kRunSegment && run.segment) {
            cp = SegmentCp(run, x - run.x, locator->characterHit);
        } else if (run.kind == kRunPicture || run.kind == kRunTag
                   || (run.kind == kRunTab && run.firstCp >= 0)) {
            cp = secondHalf ? run.limitCp : run.firstCp;
        } else {
            continue;
        }
        break;
    }
    if (cp == kNoCp) {
        locator->cp = last;
        locator->endOfLine = 1;
    } else {
        locator->cp = std::min(cp, last);
    }
    if (EndedAtLineEnd(state.stopCode))
        locator->endOfLine = 0;
    return locator->cp;
}

int32_t CpFromLineX(double x, double y, PointLocator *locator, bool restrict)
{
    BW_ASSERT(locator->pane, "Locating without its pane", return kNoCp);
    LumaretDoc *document = locator->doc;
    const DisplayLines lines = locator->pane->displayLines;
    locator->endOfLine = 0;
    locator->cp = lines->cpAtIndex(static_cast<uint64_t>(locator->lineIndex));
    if (locator->cp >= document->userLength - 1) {
        locator->cp = document->userLength - 1;
        return locator->cp;
    }
    const std::shared_ptr<FormatLineState> line = FormattedDisplayLine(locator, locator->cp);
    const FormatLineState &state = *line;
    if (restrict && !(x > 0 && x < state.contentRight))
        locator->cp = kNoCp;
    else if (state.breakKind == kBreakTableRow)
        LocateCpInTableRow(x, y, locator, state);
    else
        LocateCpInLine(static_cast<float>(x), locator, state);
    return locator->cp;
}

uint64_t IndexOfLineBelow(const DisplayLines &lines, double y)
{
    // Lines follow each other downward without gaps, so their bottoms ascend
    // and a binary search finds the line a walk from the first would.
    uint64_t index = 0;
    for (uint64_t high = lines->count(); index < high;) {
        const uint64_t middle = index + (high - index) / 2;
        // The comparison is strict, so a y on the edge two lines share picks the lower one: with
        // bottoms at 10, 20 and 30, y 20 gives index 2, and y 30 gives the count, 3.
        if (LineFrame(lines, middle).bottom() > y)
            high = middle;
        else
            index = middle + 1;
    }
    return index;
}

// The answer tells only whether the zone is text, so callers that need a cp must test it too. With
// kLocateNearest a cp can be set though the answer is false; without it, x inside the frame but
// outside the content can answer true with kNoCp.
bool LocatePointInDoc(double x, double y, PointLocator *locator, uint32_t options)
{
    locator->cp = kNoCp;
    locator->lineIndex = locator->columnEdge = locator->headerColumn = -1;
    locator->baseline = 0;
    locator->zone = kZoneOutside;
    locator->endOfLine = locator->onPrefixCheckbox = locator->onPrefix = 0;
    LumaretDoc *document = locator->doc;
    Pane *pane = locator->pane;
    BW_ASSERT(pane, "Locating without its pane", return false);
    LumaretHost *host = CurrentLumaretHost();
    if (!host)
        return false;
    const bool nearest = options & kLocateNearest;
    const QRectF visible = host->VisibleRectForPane(pane->hostView, pane->floater);
    const bool aboveMargin = y < g_lumaretConfig.textMarginHeight;
    // Outside the visible part the zone is settled here and not changed later, so such a point can
    // still get a cp but never the answer true.
    if (!visible.contains(x, y)) {
        if (!nearest)
            return false;
        if (aboveMargin)
            locator->zone = kZoneTopMargin;
    } else {
        locator->zone = aboveMargin ? kZoneTopMargin : kZoneUndecided;
        if (aboveMargin && !nearest)
            return false;
    }
    const DisplayLines lines = pane->displayLines;
    const uint64_t count = lines->count();
    const uint64_t index = IndexOfLineBelow(lines, y);
    if (index < count) {
        locator->lineIndex = static_cast<int32_t>(index);
        const QRectF frame = LineFrame(lines, index);
        const bool beside = x < frame.left() || x >= frame.right();
        if (locator->zone == kZoneUndecided)
            locator->zone = !beside ? kZoneText : (x < frame.left() ? kZoneLeft : kZoneRight);
        if (document->lineEditor && (locator->zone == kZoneLeft || locator->zone == kZoneRight))
            locator->zone = kZoneText;
        if (beside && !nearest)
            return false;
        // The half of the frame that x falls in decides from which end of the line a visible cp is
        // sought: with lines starting at 40 and 60, the right half starts from 59. The maximum
        // keeps that start within the line.
        if (nearest && (beside || !frame.contains(x, y))) {
            const int32_t first = lines->cpAtIndex(index);
            locator->cp = x < frame.center().x()
                              ? _VisibleCpCore(document, pane, first, true, false)
                              : _VisibleCpCore(document, pane,
                                               std::max(first, lines->cpAtIndex(index + 1) - 1),
                                               false, false);
        } else {
            CpFromLineX(x - frame.left(), y - frame.top(), locator, !nearest);
        }
    } else {
        if (locator->zone == kZoneUndecided)
            locator->zone = kZoneBelow;
        // cpAtIndex(count) is the limit of the laid-out lines, so this asks whether they reach the
        // document's end and the last one starts before the final cp.
        if (count > 0 && lines->cpAtIndex(count) >= document->userLength
            && lines->cpAtIndex(count - 1) < document->userLength - 1) {
            // Below the text's last line: its end, as right of a line's end.
            locator->lineIndex = static_cast<int32_t>(count - 1);
            CpFromLineX(std::numeric_limits<float>::max(), y - LineFrame(lines, count - 1).top(), locator, false);
        } else if (count > 0) {
            locator->lineIndex = static_cast<int32_t>(count - 1);
            const int32_t from = std::min(lines->cpAtIndex(count - 1), document->userLength - 1);
            locator->cp = _VisibleCpCore(document, pane, from, false, false);
            if (locator->cp != from) {
                // The visible cp may lie on an earlier line, so the line is looked up again. If
                // the cp is also where the next line starts, endOfLine tells that the end of the
                // found line is meant.
                const uint64_t holder = _SafeIndexOfCp(lines, locator->cp, true);
                locator->lineIndex = static_cast<int32_t>(std::min(holder, count - 1));
                locator->endOfLine = locator->cp == lines->cpAtIndex(holder + 1);
            }
        }
    }
    return locator->zone == kZoneText;
}

float XAndWidthForCpOnLine(const FormatLineState &state, int32_t cp, int32_t limitCp,
                           float *width, float offset)
{
    BW_ASSERT(limitCp >= cp, "Limit < given cp", limitCp = cp);
    const float x = LineXFromCpCore(state, cp, nullptr);
    *width = 0;
    if (limitCp != cp) {
        float limitX = LineXFromCpCore(state, limitCp, nullptr);
        // A limit that falls left of the cp gives no usable width, so the next cp is tried or, at
        // the line's limit, the line's full width: with x 50, a limit at 0 and lineWidth 200, the
        // width is 150.
        if (limitX < x)
            limitX = limitCp < state.limitCp
                         ? std::max(LineXFromCpCore(state, limitCp + 1, nullptr), x)
                         : state.lineWidth;
        *width = limitX - x;
    }
    return offset + x;
}

double XAndWidthForCp(PointLocator *locator, int32_t limitCp, QRectF *rect)
{
    BW_ASSERT(rect, "rect is required", return 0);
    Pane *pane = locator->pane;
    BW_ASSERT(pane, "Locating without its pane", return rect->x());
    const DisplayLines lines = pane->displayLines;
    // A lineIndex that is already set is kept, so it must go back to -1 when cp moves to another
    // line. The end of the last line still counts as on it here, unlike in IsLocationVisible.
    if (locator->lineIndex < 0 && lines->count() > 0
        && lines->cpAtIndex(0) <= locator->cp && locator->cp <= lines->cpAtIndex(lines->count()))
        locator->lineIndex = static_cast<int32_t>(_SafeIndexOfCp(lines, locator->cp, true));
    if (locator->lineIndex < 0 || static_cast<uint64_t>(locator->lineIndex) >= lines->count()) {
        rect->setWidth(0);
        return rect->x();
    }
    const std::shared_ptr<FormatLineState> line =
        FormattedDisplayLine(locator, lines->cpAtIndex(static_cast<uint64_t>(locator->lineIndex)));
    const FormatLineState &state = *line;
    locator->baseline = state.baseline;
    if (state.breakKind == kBreakTableRow) {
        TableXAndWidthForCp(locator, state, limitCp, rect);
        return rect->x();
    }
    float width = 0;
    // rect comes in with the line's frame: left 72, leftEdge 10 and a cp 30 points into the text
    // give x 112. Top and height stay the line's.
    const float x = XAndWidthForCpOnLine(state, locator->cp, limitCp, &width, state.leftEdge);
    rect->moveLeft(rect->x() + x);
    rect->setWidth(width);
    return rect->x();
}

bool IsLocationVisible(PointLocator *locator, QRectF *rect, bool scroll)
{
    LumaretDoc *document = locator->doc;
    Pane *pane = locator->pane;
    BW_ASSERT(pane, "Locating without its pane", return false);
    LumaretHost *host = CurrentLumaretHost();
    if (!document->window || !host)
        return false;
    BW_ASSERT(locator->cp != kNoCp, "No cp", return false);
    const int32_t cp = std::min(locator->cp, document->userLength - 1);
    const DisplayLines lines = pane->displayLines;
    const QRectF visible = host->VisibleRectForPane(pane->hostView, pane->floater);
    if (lines->count() > 0 && cp >= lines->cpAtIndex(0) && cp < lines->cpAtIndex(lines->count())) {
        const QRectF frame = LineFrame(lines, _SafeIndexOfCp(lines, cp, false));
        if (rect)
            *rect = frame;
        const bool overlaps = frame.top() < visible.bottom() && frame.bottom() > visible.top();
        if (!scroll)
            return overlaps;
        const bool whole = frame.top() >= visible.top() && frame.bottom() <= visible.bottom();
        // A line taller than the view can never be wholly visible, so showing part of it is
        // enough; otherwise it would be scrolled again on each call.
        if (whole || (overlaps && frame.height() > visible.height()))
            return true;
    } else if (!scroll) {
        return false;
    }
    // rect, if filled above, still holds the frame from before this scroll.
    ScrollToShowCp(document, pane, cp, static_cast<float>(visible.height()));
    return true;
}

bool GetRectContainingCp(PointLocator *locator, bool clip, QRectF *rect)
{
    Pane *pane = locator->pane;
    BW_ASSERT(pane, "Locating without its pane", return false);
    QRectF frame;
    const bool visible = IsLocationVisible(locator, &frame);
    if (!visible && locator->lineIndex < 0)
        return false;
    if (!visible)
        frame = LineFrame(pane->displayLines, static_cast<uint64_t>(locator->lineIndex));
    *rect = frame;
    XAndWidthForCp(locator, locator->cp + 1, rect);
    if (!clip)
        return true;
    QRectF view = CurrentLumaretHost()->ViewRectForPane(locator->doc, pane);
    if (rect->x() == view.right()) {
        rect->moveLeft(rect->x() - 1.0);
        return true;
    }
    // QRectF counts a rectangle without width as intersecting nothing, so a caret gets 1 point
    // before the test.
    if (rect->width() == 0)
        rect->setWidth(1.0);
    // The strip left of the lines does not count as view. Dividing by the zoom brings it to view
    // units: 30 at zoom 2 takes 15 off the left.
    view.setLeft(view.left() + pane->lineLeftEdge / pane->zoomValue);
    return rect->intersects(view);
}

QRectF RectOfCpRange(PointLocator *locator, int32_t *limitCp)
{
    BW_ASSERT(locator->pane, "Locating without its pane", return QRectF());
    const DisplayLines lines = locator->pane->displayLines;
    BW_ASSERT(locator->lineIndex >= 0 && static_cast<uint64_t>(locator->lineIndex) < lines->count(),
              "Bad lineIndex", return QRectF());
    QRectF rect = LineFrame(lines, static_cast<uint64_t>(locator->lineIndex));
    XAndWidthForCp(locator, *limitCp, &rect);
    *limitCp = std::min(*limitCp, lines->cpAtIndex(static_cast<uint64_t>(locator->lineIndex) + 1));
    return rect;
}
