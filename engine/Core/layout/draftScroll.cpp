/*
 * Scrolls a one-column pane by line, by page or to a cp. The position is a pair: displayStart, the
 * cp of the first line shown, and partialScroll, how far that line is pushed above the view's top.
 * Moves inside a tall line change partialScroll and end in _PostScrollCheck, which re-lays from
 * the first line; the others find a new first cp and end in ShowFromCp, which discards the table.
 * Lines above the view are not in the table, so backward moves measure them with
 * _GetParaLineHeights, after _SetupBackwardScroll has prepared the FormatLineState and the
 * starting cps.
 */
#include "layout/draftScroll.h"

#include "BWArrayCP.h"
#include "bwFonts.h"
#include "bwLog.h"
#include "document/document.h"
#include "host/LumaretHost.h"
#include "knots/knot.h"
#include "knots/knotRecords.h"
#include "knots/knotVisibility.h"
#include "layout/draftLayout.h"
#include "layout/fonts.h"
#include "layout/locator.h"
#include "panes/display.h"
#include "properties/propertyFetch.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace {

// Lines at least this high may be scrolled through in steps.
constexpr float kTallLine = 56.0f;

// Without a host the rectangle is empty, so callers then work with a view height of 0.
QRectF ViewRect(LumaretDoc *document, Pane *pane)
{
    LumaretHost *host = CurrentLumaretHost();
    return host ? host->ViewRectForPane(document, pane) : QRectF();
}

// The height of one line of the font at cp.
float FontLine(LumaretDoc *document, int32_t cp)
{
    PropertyRecord record;
    DocRange range{document, cp, cp};
    FetchCharProps(document, cp, &range, &record);
    const QFontMetricsF metrics(FontForProperties(record.props.charProps), TypesettingDevice());
    return std::ceil(static_cast<float>(metrics.ascent() + metrics.descent() + metrics.leading()));
}

// 0 for an empty table, which _TallLinePartialScroll treats as a line too low to step through.
float FirstLineHeight(const Pane *pane)
{
    const DisplayLines lines = pane->displayLines;
    return lines->count() > 0 ? static_cast<float>(lines.valueAt(0).frame[3]) : 0.0f;
}

// Lays the table out when it is empty; false when it stays empty.
bool HaveLines(LumaretDoc *document, Pane *pane)
{
    uint64_t count = pane->displayLines->count();
    return count > 0 || (CalculateLines(document, pane, &count) && count > 0);
}

// The last step of every scroll that reaches one: the pane shows a new first line.
void ShowFromCp(LumaretDoc *document, Pane *pane, int32_t firstCp)
{
    // Cleared before the early returns, so a scroll that finds no new line still ends page
    // scrolling.
    document->pageScroll = 0;
    // A cp at or past the last character falls back to the start of the line holding that
    // character, so the pane never starts after the text. DraftLineStart may fail here, hence the
    // kNoCp test that follows.
    if (firstCp != kNoCp && firstCp >= document->userLength - 1)
        firstCp = DraftLineStart(document, pane, document->userLength - 1, 0);
    if (firstCp == kNoCp || firstCp == pane->displayStart)
        return;
    // The first visible line is kept as 0 even when hidden text precedes it, the same form
    // StoredLineStart gives.
    if (_VisibleCpCore(document, pane, firstCp, true, false) == FirstVisibleCp(document, pane))
        firstCp = 0;
    // The offset belonged to the old first line, and the table was laid out from the old
    // displayStart, so both go together with it.
    pane->displayStart = firstCp;
    pane->partialScroll = 0.0f;
    TrashDraft(document, pane);
    if (LumaretHost *host = CurrentLumaretHost())
        host->InvalView(pane);
}

// A full-height pane: the page view that holds it brings the cp's caret into view.
void CentreCp(LumaretDoc *document, Pane *pane, int32_t cp)
{
    if (!HaveLines(document, pane))
        return;
    const DisplayLines lines = pane->displayLines;
    const uint64_t index = _SafeIndexOfCp(lines, cp, true);
    // Rejects a cp above the first laid-out line as well as an index past the last one.
    if (index >= lines->count() || cp < lines->cpAtIndex(0))
        return;
    const DisplayLine line = lines.valueAt(index);
    // Starts as the whole line's frame, which supplies the vertical position; XAndWidthForCp then
    // places it at the cp, and the fixed width of 2 turns it into a caret.
    QRectF rect(line.frame[0], line.frame[1], line.frame[2], line.frame[3]);
    PointLocator locator;
    locator.doc = document;
    locator.pane = pane;
    locator.cp = cp;
    locator.lineIndex = static_cast<int32_t>(index);
    XAndWidthForCp(&locator, cp, &rect);
    rect.setWidth(2.0);
    if (LumaretHost *host = CurrentLumaretHost())
        host->ScrollRectToCenter(pane, rect);
}

}  // namespace

float _TallLinePartialScroll(LumaretDoc *document, Pane *pane, int32_t cp, float height)
{
    if (cp < 0 || height < kTallLine)
        return 0.0f;
    BW_ASSERT(pane, "Layout without its pane", return 0.0f);
    DocRange row{document, cp, cp};
    // A table row has no single font to step by: it moves by a quarter of the view, and only when
    // it is at least as high as the view.
    if (CpIsWithinKnot(document, cp, kKnotRow, &row, false)) {
        const float viewHeight = static_cast<float>(ViewRect(document, pane).height());
        return height >= viewHeight ? 0.25f * viewHeight : 0.0f;
    }
    const float fontLine = FontLine(document, cp);
    DocRange paragraph{document, cp, cp};
    PropertyRecord record;
    FetchParaProps(document, pane, cp, &paragraph, &record);
    const ParaProperties &properties = record.props.paraProps;
    float text = height;
    // 12700 means single spacing. Only the part above single is taken off, so that wide spacing
    // alone does not make a line count as tall; tighter spacing changes nothing.
    if (properties.scaledHeight != 0 && properties.scaledHeight != 12700) {
        const float multiple = properties.scaledHeight / 12700.0f;
        if (multiple > 1.0f)
            text -= (multiple - 1.0f) * fontLine;
    }
    const DisplayLines lines = pane->displayLines;
    // Space after counts only if the table's first line ends the paragraph, that is, if the next
    // entry starts at or beyond its limit. Dividing by 12700 turns EMU into points.
    if (properties.spaceAfter != 0 && lines->count() > 0 && lines->cpAtIndex(1) >= paragraph.limitCp)
        text -= properties.spaceAfter / 12700.0f;
    if (properties.spaceBefore != 0 && pane->displayStart == paragraph.firstCp)
        text -= properties.spaceBefore / 12700.0f;
    return text >= 2.0f * fontLine ? fontLine : 0.0f;
}

// Not a pure test: on true it has already advanced partialScroll by one step. With height 80 and
// step 20 the offset goes 20, 40, 60; the next call finds 60 + 20 >= 80, leaves it alone and
// answers false, so the caller moves to the next line.
bool _IsTallFirstLine(LumaretDoc *document, Pane *pane)
{
    BW_ASSERT(pane, "Layout without its pane", return false);
    if (pane->displayLines->count() == 0)
        return false;
    const float height = FirstLineHeight(pane);
    const float step = _TallLinePartialScroll(document, pane, pane->displayStart, height);
    if (step == 0.0f || pane->partialScroll + step >= height)
        return false;
    pane->partialScroll += step;
    return true;
}

void _PostScrollCheck(LumaretDoc *document, Pane *pane)
{
    BW_ASSERT(pane, "Layout without its pane", return);
    LumaretHost *host = CurrentLumaretHost();
    // A nonzero offset is reported before the lines are re-laid, a zero one after. An empty table
    // returns before the second report.
    if (pane->partialScroll != 0.0f && host)
        host->NoteNewScrollPosition(document, pane);
    const DisplayLines lines = pane->displayLines;
    if (lines->count() == 0) {
        TrashDraft(document, pane);
        return;
    }
    // valueAt fills a local copy, so the flag reaches the table only through setValueAt.
    // InvalAfterEditDraft then finds the first line flagged and re-lays it.
    DisplayLine first = lines.valueAt(0);
    first.invalid = 1;
    lines.setValueAt(0, first);
    InvalAfterEditDraft(document, pane);
    if (pane->partialScroll == 0.0f && host)
        host->NoteNewScrollPosition(document, pane);
}

// Gives the cp to measure from and the limit above which lines are wanted. If the first line at
// 120 opens its paragraph, *startCp is 119, inside the paragraph before; if it lies in a paragraph
// that began at 100, both stay 120 and the lines from 100 to 120 get measured. A null startCp only
// prepares the state; otherwise firstCp must be given too. True is also answered at the top of the
// text, where *firstCp is 0.
bool _SetupBackwardScroll(LumaretDoc *document, Pane *pane, FormatLineState *state,
                          int32_t *startCp, int32_t *firstCp)
{
    BW_ASSERT(pane, "Layout without its pane", return false);
    if (!InitFormatLine(document, pane, state, kDraftLines))
        return false;
    if (!startCp)
        return true;
    const DisplayLines lines = pane->displayLines;
    if (lines->count() == 0)
        CalculateLines(document, pane, nullptr);
    // Nothing is above the first visible line, however its start is kept.
    const int32_t first = lines->count() > 0 ? StoredLineStart(document, pane, lines->cpAtIndex(0)) : 0;
    *startCp = *firstCp = first;
    DocRange table{document, first, first};
    if (CpIsWithinKnot(document, first, kKnotTable, &table, false)) {
        // Moves the cp off the table's own boundaries so that the row lookup lands inside a row:
        // for a table 100..200, first 100 becomes 101.
        const int32_t inner = std::clamp(first, table.firstCp + 1, std::max(table.firstCp + 1, table.limitCp - 2));
        DocRange row{document, inner, inner};
        CpIsWithinKnot(document, inner, kKnotRow, &row, false);
        // Only a line that opens the table or a row steps back. The limit of 2 stops a row at cp
        // 1, in a table at cp 0, from stepping back.
        if ((first == table.firstCp || first == row.firstCp) && row.firstCp >= 2)
            --*startCp;
        return true;
    }
    DocRange paragraph{document, first, first};
    PropertyRecord record;
    FetchParaProps(document, pane, first, &paragraph, &record);
    if (paragraph.firstCp == first && first != 0)
        --*startCp;
    return true;
}

// Measures the paragraph above up to the first line shown; the last entry is then the line
// directly above. When there is none it answers kNoCp and leaves *height at 0.
int32_t _PrecedingLineCp(LumaretDoc *document, Pane *pane, float *height)
{
    *height = 0.0f;
    BW_ASSERT(pane, "Layout without its pane", return kNoCp);
    FormatLineState state;
    int32_t start = 0;
    int32_t first = 0;
    if (!_SetupBackwardScroll(document, pane, &state, &start, &first))
        return kNoCp;
    int32_t answer = kNoCp;
    ParaLineHeights heights;
    float total = 0.0f;
    if (first != 0 && _GetParaLineHeights(document, pane, start, first, &state, &total, &heights) != kNoCp
        && heights->count() > 0) {
        answer = heights->cpAtIndex(heights->count() - 1);
        *height = heights.valueAt(heights->count() - 1);
    }
    _ReleaseLineRuns(&state);
    return answer;
}

// Walks upward from limitCp, adding whole paragraphs while they stay under pageHeight, then splits
// the first one that does not. With a page of 300 and paragraphs of 120, 100 and 140 in five lines
// of 28, the total reaches 220, then 248 and 276; the next line would make 304, so the answer is
// the start of the fourth line.
int32_t _PrecedingPageCpCore(LumaretDoc *document, Pane *pane, int32_t startCp, int32_t limitCp,
                             FormatLineState *state, float *height, float pageHeight)
{
    BW_ASSERT(pane, "Layout without its pane", return kNoCp);
    const int32_t top = FirstVisibleCpInPara(document, pane, 0);
    ParaLineHeights heights;
    float total = 0.0f;
    bool tookWhole = false;
    int32_t answer = kNoCp;
    for (;;) {
        float paragraphHeight = 0.0f;
        const int32_t first = _GetParaLineHeights(document, pane, startCp, limitCp, state,
                                                  &paragraphHeight, &heights);
        if (first == kNoCp)
            break;
        if (total + paragraphHeight < pageHeight) {
            // The top of the visible text is reached with room to spare, so the page starts at 0.
            if (first <= top) {
                answer = 0;
                total += paragraphHeight;
                break;
            }
            total += paragraphHeight;
            tookWhole = true;
            // The next round measures the paragraph that ends where this one begins.
            limitCp = first;
            startCp = first - 1;
            continue;
        }
        const uint64_t count = heights->count();
        if (heights->cpAtIndex(count) <= top) {
            answer = 0;
        } else if (total + paragraphHeight == pageHeight) {
            answer = first;
            total += paragraphHeight;
        } else {
            // Lines from the paragraph's last upward, while they fit.
            int32_t below = limitCp;
            bool startOfTaken = false;
            for (uint64_t k = count; k-- > 0;) {
                const float line = heights.valueAt(k);
                const int32_t lineStart = heights->cpAtIndex(k);
                // The line nearest the limit is taken even if it is higher than the page, provided
                // no whole paragraph was taken; otherwise one huge line would stop the scroll.
                if (total + line < pageHeight || (!tookWhole && k + 1 == count)) {
                    total += line;
                    below = lineStart;
                    startOfTaken = true;
                    if (k == 0) {
                        answer = first;
                        break;
                    }
                    continue;
                }
                if (total + line == pageHeight) {
                    total += line;
                    answer = lineStart;
                    startOfTaken = true;
                } else if (k != 0) {
                    answer = below;
                } else {
                    // If just the paragraph's first line is left over, it is taken too, and total
                    // may then exceed pageHeight.
                    total += line;
                    answer = first;
                    startOfTaken = true;
                }
                break;
            }
            // A caller that wants no height gets the boundary below the split paragraph instead of
            // a line inside it.
            if (!height && startOfTaken)
                answer = limitCp;
        }
        break;
    }
    if (height)
        *height = total;
    _ReleaseLineRuns(state);
    return answer;
}

// Fills the view from the end of the text upward. Unlike _PrecedingPageCpCore, a line that fits
// exactly is taken, and the very last line is taken whatever its height, so a text that can be
// measured has an answer.
int32_t LastPageStartDraft(LumaretDoc *document, Pane *pane)
{
    BW_ASSERT(pane, "Layout without its pane", return kNoCp);
    FormatLineState state;
    if (document->userLength <= 0 || !InitFormatLine(document, pane, &state, kDraftLines))
        return kNoCp;
    const float room = static_cast<float>(ViewRect(document, pane).height()) - DraftTopMargin(document, pane);
    const int32_t top = FirstVisibleCpInPara(document, pane, 0);
    ParaLineHeights heights;
    int32_t answer = kNoCp;
    float used = 0.0f;
    bool full = false;
    // Paragraph by paragraph from the end, its lines from the last, while they fit.
    for (int32_t limit = document->userLength; !full;) {
        float total = 0.0f;
        const int32_t first = _GetParaLineHeights(document, pane, limit - 1, limit, &state, &total, &heights);
        // A paragraph start that does not lie before limit would repeat the same round forever.
        if (first == kNoCp || first >= limit)
            break;
        for (uint64_t k = heights->count(); k-- > 0;) {
            const float height = heights.valueAt(k);
            if (answer != kNoCp && used + height > room) {
                full = true;
                break;
            }
            used += height;
            answer = heights->cpAtIndex(k);
        }
        if (first <= top)
            break;
        limit = first;
    }
    _ReleaseLineRuns(&state);
    return answer == kNoCp ? kNoCp : StoredLineStart(document, pane, answer);
}

// For kScrollToCp, amount is a cp; otherwise only its sign matters. A line scroll turns into a
// page scroll while pageScroll is set.
void ScrollVertDraft(LumaretDoc *document, Pane *pane, int32_t amount, int32_t unit)
{
    BW_ASSERT(pane, "Layout without its pane", return);
    // Here amount is taken as a cp whatever the unit.
    if (pane->fullHeight) {
        CentreCp(document, pane, amount);
        return;
    }
    const DisplayLines lines = pane->displayLines;
    const QRectF view = ViewRect(document, pane);
    const float viewHeight = static_cast<float>(view.height());
    const bool byPage = unit != kScrollToCp && (unit != kScrollLines || document->pageScroll != 0);
    int32_t newFirst = kNoCp;
    if (unit == kScrollToCp) {
        newFirst = DraftLineStart(document, pane, amount, 0);
    } else if (!byPage && amount > 0) {
        if (!HaveLines(document, pane))
            return;
        const bool oneLine = lines->count() == 1;
        if (_IsTallFirstLine(document, pane)) {
            _PostScrollCheck(document, pane);
            return;
        }
        // A single line that still overflows the view moves by a view height, even where
        // _TallLinePartialScroll gave no step.
        if (oneLine && FirstLineHeight(pane) - pane->partialScroll > viewHeight) {
            pane->partialScroll += viewHeight;
            _PostScrollCheck(document, pane);
            return;
        }
        // With one line in the table, entry 1 is where that line ends; ShowFromCp pulls it back if
        // the text ends there.
        newFirst = lines->cpAtIndex(1);
    } else if (!byPage) {
        // Going up first undoes the offset in the current line. With step 20, an offset of 60 goes
        // to 40, then 20, then 0.
        if (pane->partialScroll != 0.0f) {
            const float step = lines->count() > 0 ? _TallLinePartialScroll(document, pane, pane->displayStart,
                                                                           FirstLineHeight(pane))
                                                  : 0.0f;
            if (step != 0.0f && pane->partialScroll > step)
                pane->partialScroll -= step;
            else
                pane->partialScroll = std::max(pane->partialScroll - viewHeight, 0.0f);
            _PostScrollCheck(document, pane);
            return;
        }
        float height = 0.0f;
        const int32_t above = _PrecedingLineCp(document, pane, &height);
        const float step = _TallLinePartialScroll(document, pane, above, height);
        if (step == 0.0f) {
            newFirst = above;
        } else {
            // Enters a tall line from its bottom: height 80 and step 20 give an offset of 60, the
            // last position that scrolling down through it reaches.
            pane->displayStart = StoredLineStart(document, pane, above);
            pane->partialScroll = height - step;
            _PostScrollCheck(document, pane);
            return;
        }
    } else if (amount < 0 || document->pageScroll == 1) {
        if (pane->partialScroll != 0.0f) {
            pane->partialScroll = std::max(pane->partialScroll - viewHeight, 0.0f);
            _PostScrollCheck(document, pane);
            return;
        }
        FormatLineState state;
        int32_t start = 0;
        int32_t first = 0;
        if (_SetupBackwardScroll(document, pane, &state, &start, &first) && first != 0) {
            const float firstHeight = FirstLineHeight(pane);
            // Leaves room for the current first line at the bottom of the new page: a view of 600
            // and a line of 20 measure 580 upward. A line as high as the view leaves no such room,
            // so the full height is used.
            const float page = viewHeight > firstHeight ? viewHeight - firstHeight : viewHeight;
            float height = 0.0f;
            newFirst = _PrecedingPageCpCore(document, pane, start, first, &state, &height, page);
        }
        _ReleaseLineRuns(&state);
    } else {
        if (!HaveLines(document, pane))
            return;
        const uint64_t count = lines->count();
        if (count == 1) {
            if (viewHeight >= FirstLineHeight(pane) - pane->partialScroll) {
                newFirst = lines->cpAtIndex(1);
            } else {
                pane->partialScroll += viewHeight;
                _PostScrollCheck(document, pane);
                return;
            }
        } else {
            uint64_t last = count - 1;
            const DisplayLine line = lines.valueAt(last);
            // The last line shown becomes the first of the next page, or the one before it if the
            // last is cut off at the bottom. With two lines, stepping back would give the current
            // first line again, hence the minimum of 3.
            if (count >= 3 && line.frame[1] + line.frame[3] > view.top() + viewHeight)
                --last;
            newFirst = lines->cpAtIndex(last);
        }
    }
    ShowFromCp(document, pane, newFirst);
}
