#include "layout/draftLayout.h"

#include "BWArrayCP.h"
#include "bwLog.h"
#include "document/document.h"
#include "edit/editChange.h"
#include "host/LumaretHost.h"
#include "host/engineState.h"
#include "host/lumaretConfig.h"
#include "knots/knot.h"
#include "knots/knotRecords.h"
#include "knots/knotVisibility.h"
#include "layout/lineCache.h"
#include "lists/listMarker.h"
#include "properties/propertyFetch.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace {

// Lines are never narrower than this, so that a caret on them shows.
constexpr double kMinLineWidth = 3.0;

float LineLeft(const Pane *pane, const QRectF &view)
{
    return static_cast<float>(view.left() + pane->lineLeftEdge / pane->zoomValue);
}

// The table entry of the line just formatted, its top at y.
DisplayLine LineRecord(const FormatLineState &state, float x, float y)
{
    DisplayLine line{};
    line.breakKind = state.breakKind;
    line.pullBack = static_cast<uint16_t>(state.pullBack);
    line.invalid = 0;
    line.frame[0] = x;
    line.frame[1] = y;
    line.frame[2] = std::max(static_cast<double>(state.lineWidth), kMinLineWidth);
    line.frame[3] = state.height;
    return line;
}

// The top of the line after one: tops are summed in single precision.
float NextTop(const DisplayLine &line)
{
    return static_cast<float>(line.frame[1] + line.frame[3]);
}

QRectF FrameRect(const DisplayLine &line)
{
    return {line.frame[0], line.frame[1], line.frame[2], line.frame[3]};
}

// The knot of a kind at cp 0 (the header and footer stories) ends where the body starts.
int32_t BodyStart(const LumaretDoc *document)
{
    const BWArrayCP *knots = document->knots;
    if (!knots || knots->count() == 0 || knots->cpAtIndex(0) != 0)
        return 0;
    const int32_t limit = KnotLimitCp(document, 0);
    return limit == kNoCp ? 0 : limit;
}

// The range one laid-out unit covers: a paragraph, or the row of a table that
// holds cp (the first row taking the table's start kink, the last its end).
DocRange ParagraphOrRow(LumaretDoc *document, Pane *pane, int32_t cp, bool *inTable,
                        DocRange *table)
{
    *table = DocRange{document, cp, cp};
    *inTable = CpIsWithinKnot(document, cp, kKnotTable, table, false);
    if (*inTable) {
        const int32_t inner = std::clamp(cp, table->firstCp + 1, std::max(table->firstCp + 1,
                                                                           table->limitCp - 2));
        DocRange row{document, inner, inner};
        CpIsWithinKnot(document, inner, kKnotRow, &row, false);
        if (row.firstCp == table->firstCp + 1)
            row.firstCp = table->firstCp;
        if (row.limitCp == table->limitCp - 1)
            row.limitCp = table->limitCp;
        return row;
    }
    DocRange paragraph{document, cp, cp};
    PropertyRecord record;
    FetchParaProps(document, pane, cp, &paragraph, &record);
    return paragraph;
}

// Removes the entries from index on that an edit left behind the line just laid
// (limitCp): the old entry at index when it started before that limit, then
// every invalid entry and every entry reaching below bottomLimit, up to the
// first valid one in view. Their frames join repaint. With keepIndex the entry
// at index is being rewritten in place and stays.
void RemoveStaleLines(DisplayLines lines, uint64_t index, int32_t limitCp, float bottomLimit,
                      bool keepIndex, QRectF *repaint)
{
    const uint64_t count = lines->count();
    if (index >= count)
        return;
    uint64_t scan = lines->cpAtIndex(index) < limitCp ? index + 1 : index;
    for (; scan < count; ++scan) {
        const DisplayLine line = lines.valueAt(scan);
        if (!line.invalid && line.frame[1] + line.frame[3] <= bottomLimit)
            break;
        *repaint |= FrameRect(line);
    }
    const uint64_t first = keepIndex ? index + 1 : index;
    if (scan > first)
        lines->deleteEntries(scan - first, first);
}

// Tops and heights are whole numbers below this: single precision holds them
// and their sums exactly.
constexpr double kExactLimit = 16777216.0;

bool IsWhole(double value)
{
    return std::floor(value) == value;
}

// Collects repaint rectangles of neighbouring lines into one request.
class RepaintBatch
{
public:
    RepaintBatch(LumaretHost *host, Pane *pane) : m_host(host), m_pane(pane) {}
    ~RepaintBatch() { flush(); }
    RepaintBatch(const RepaintBatch &) = delete;
    RepaintBatch &operator=(const RepaintBatch &) = delete;

    void add(const QRectF &rect)
    {
        if (!m_pending.isNull() && (rect.top() > m_pending.bottom() || rect.bottom() < m_pending.top()))
            flush();
        m_pending = m_pending.isNull() ? rect : (m_pending | rect);
    }
    void flush()
    {
        if (!m_pending.isNull() && m_host)
            m_host->InvalViewRect(m_pane, m_pending);
        m_pending = QRectF();
    }

private:
    LumaretHost *m_host;
    Pane *m_pane;
    QRectF m_pending;
};

// Moving lines together. Once a valid line of a full-height pane needs only
// moving, every valid line after it moves by the same distance, up to the
// first line the walk must visit (a mark of the table). Such a run is moved in
// one step: the table takes the distance as a pending shift of whole blocks,
// and the repaint rectangles of its lines are joined into the one rectangle
// the repaint batch would have made of them (each overlaps the next). This
// gives what moving each line on its own gives. The formatter rounds each line
// height up to a whole point; the lines of a table follow each other without
// gaps, each top the bottom of the line before, and valid lines start at
// ascending cps (an edit flags every line it reaches); so from a whole top,
// every top of the run is a whole number and the heights being not negative,
// none lies beyond the first and the last. Below kExactLimit the single-
// precision sums the walk computes are then exact: a line's new top is its old
// top plus the distance, whatever order the sums are made in. The last line of
// the run is left to the walk, which removes stale lines after it as after any
// moved line. Answers how many lines were moved, 0 when the run is too short
// or leaves exact numbers or the bottom limit.
uint64_t MoveLinesTogether(DisplayLines lines, uint64_t index, const DisplayLine &first, float top,
                           float bottomLimit, const QRectF &view, RepaintBatch *repaint)
{
    const uint64_t stop = lines->indexOfMark(index);
    if (stop < index + 2)
        return 0;
    const uint64_t last = stop - 1;
    const DisplayLine end = lines.valueAt(last);
    const double distance = static_cast<double>(top) - first.frame[1];
    const double bottom = end.frame[1] + end.frame[3];
    if (!IsWhole(first.frame[1]) || !IsWhole(distance)
        || std::min(first.frame[1], first.frame[1] + distance) <= -kExactLimit
        || std::max(bottom, bottom + distance) >= kExactLimit || end.frame[1] + distance >= bottomLimit
        || bottom > bottomLimit)
        return 0;
    const DisplayLine lastMoved = lines.valueAt(last - 1);
    DisplayLine moved = lastMoved;
    moved.frame[1] += distance;
    DisplayLine placed = first;
    placed.frame[1] = top;
    QRectF rect = FrameRect(first) | FrameRect(placed) | FrameRect(lastMoved) | FrameRect(moved);
    rect.setLeft(view.left());
    rect.setWidth(view.width());
    repaint->add(rect);
    lines->shiftField(index, last, distance);
    return last - index;
}

}  // namespace

float DraftTopMargin(const LumaretDoc *document, const Pane *pane)
{
    if (!g_lumaretConfig.textMargins && document->docType != 1)
        return 0.0f;
    return g_lumaretConfig.textMarginHeight / pane->zoomValue;
}

int32_t DraftWidth(LumaretDoc *document, Pane *pane)
{
    BW_ASSERT(pane, "Layout without its pane", return 0);
    const DocProperties &properties = document->docProps;
    if (properties.ignoreMargins) {
        LumaretHost *host = CurrentLumaretHost();
        const QRectF view = host ? host->ViewRectForPane(document, pane) : QRectF();
        const float margin = 2.0f * pane->lineLeftEdge / pane->zoomValue;
        const float width = static_cast<float>(view.width() - margin);
        return static_cast<int32_t>(width * 12700.0f);
    }
    const int64_t paper = static_cast<int64_t>(static_cast<float>(document->paperWidth) * 12700.0f);
    return static_cast<int32_t>(paper - properties.margins.left - properties.margins.right);
}

int32_t _GetParaLineHeights(LumaretDoc *document, Pane *pane, int32_t cp, int32_t limitCp,
                            FormatLineState *state, float *total, ParaLineHeights *heights)
{
    BW_ASSERT(pane, "Layout without its pane", return kNoCp);
    if (!*heights)
        *heights = ParaLineHeights::create(20, document->userLength, 0);
    const TableOf<float, BWArrayCP> list = heights->borrowed();
    if (!list)
        return kNoCp;
    bool inTable = false;
    DocRange table;
    DocRange range = ParagraphOrRow(document, pane, cp, &inTable, &table);
    if (!inTable)
        range.limitCp = std::max(std::min(limitCp, range.limitCp), range.firstCp + 1);
    // The body's first paragraph is found with or without the hidden stories
    // before it, as the pane's range cache happens to hold it; either way its
    // lines start at the body.
    range.firstCp = std::max(range.firstCp, std::min(FirstVisibleCp(document, pane), range.limitCp - 1));
    list->setCount(0, range.firstCp);
    *total = 0.0f;
    BW_ASSERT(range.limitCp > range.firstCp, "No cp range", return range.firstCp);
    const int32_t width = DraftWidth(document, pane);
    int32_t at = range.firstCp;
    while (at < range.limitCp) {
        FormatLine(at, width, state);
        if (!list.insertEntry(state->height, list->count(), at))
            return kNoCp;
        *total += state->height;
        if (state->limitCp <= at)
            break;
        at = state->limitCp;
    }
    list->setMaxCp(at);
    return range.firstCp;
}

int32_t StoredLineStart(LumaretDoc *document, Pane *pane, int32_t lineStart)
{
    return lineStart == FirstVisibleCp(document, pane) ? 0 : lineStart;
}

int32_t DraftLineStart(LumaretDoc *document, Pane *pane, int32_t cp, int32_t mode)
{
    BW_ASSERT(pane, "Layout without its pane", return kNoCp);
    cp = _VisibleCpCore(document, pane, cp, true, false);
    if (cp == 0 && mode == 0)
        return 0;
    DocRange table{document, cp, cp};
    if (CpIsWithinKnot(document, cp, kKnotTable, &table, false)) {
        if (mode == 1)
            return table.limitCp - 1;
        if (mode == 2)
            return table.limitCp - 2;
        bool inTable = false;
        return ParagraphOrRow(document, pane, cp, &inTable, &table).firstCp;
    }
    FormatLineState state;
    if (!InitFormatLine(document, pane, &state, kDraftLines))
        return kNoCp;
    ParaLineHeights heights;
    float total = 0.0f;
    int32_t answer = kNoCp;
    if (_GetParaLineHeights(document, pane, cp, document->userLength, &state, &total, &heights)
        != kNoCp) {
        const uint64_t index = heights->indexOfCp(cp);
        if (mode == 0) {
            answer = heights->cpAtIndex(std::min(index, heights->count()));
        } else if (mode == 1) {
            answer = heights->cpAtIndex(std::min(index + 1, heights->count()));
        } else {
            FormatLine(cp, DraftWidth(document, pane), &state);
            answer = state.limitCp;
            if (state.stopCode >= kStopDocumentEnd && state.stopCode <= kStopColumnBreak + 1)
                answer -= state.atListEnd ? 2 : 1;
        }
    }
    _ReleaseLineRuns(&state);
    return answer;
}

uint64_t _DrawNewLines(LumaretDoc *document, Pane *pane, FormatLineState *state, int32_t *cp,
                       const DisplayLine &previous, bool insertBeforeFirst, float bottomLimit)
{
    BW_ASSERT(pane, "Layout without its pane", return 0);
    const DisplayLines lines = pane->displayLines;
    LumaretHost *host = CurrentLumaretHost();
    const QRectF view = host ? host->ViewRectForPane(document, pane) : QRectF();
    const float x = LineLeft(pane, view);
    const int32_t width = DraftWidth(document, pane);
    const bool before = insertBeforeFirst && lines->count() > 0;
    uint64_t index = before ? 0 : lines->count();
    const int32_t limit = before ? lines->cpAtIndex(0) : document->userLength;
    float top = NextTop(previous);
    int32_t at = *cp;
    while (at < limit && top < bottomLimit) {
        FormatLine(at, width, state);
        const DisplayLine line = LineRecord(*state, x, top);
        if (!lines.insertEntry(line, index, at))
            break;
        ++index;
        top = NextTop(line);
        if (state->limitCp <= at)
            break;
        at = state->limitCp;
    }
    *cp = at;
    if (top >= bottomLimit && index > 0)
        lines->setCount(index, at);
    else if (index == lines->count())
        lines->setMaxCp(at);
    return index;
}

bool CalculateLines(LumaretDoc *document, Pane *pane, uint64_t *count)
{
    BW_ASSERT(pane, "Layout without its pane", return false);
    FormatLineState state;
    if (!InitFormatLine(document, pane, &state, kDraftFill))
        return false;
    pane->displayLines->setCount(0, document->userLength);
    LumaretHost *host = CurrentLumaretHost();
    const QRectF view = host ? host->ViewRectForPane(document, pane) : QRectF();
    DisplayLine previous{};
    previous.frame[1] = static_cast<float>(view.top() + DraftTopMargin(document, pane));
    int32_t cp = pane->displayStart;
    {
        const ListCountPass pass;
        _DrawNewLines(document, pane, &state, &cp, previous, false,
                      static_cast<float>(view.top() + view.height()));
    }
    if (count)
        *count = pane->displayLines->count();
    _ReleaseLineRuns(&state);
    return true;
}

void TrashDraft(LumaretDoc *document, Pane *pane)
{
    BW_ASSERT(pane, "Layout without its pane", return);
    if (!document->window)
        return;
    if (pane->displayStart >= document->userLength)
        pane->displayStart = 0;
    pane->partialScroll = 0.0f;
    if (pane->displayLines)
        pane->displayLines->setCount(0, document->userLength);
    if (LumaretHost *host = CurrentLumaretHost()) {
        host->InvalView(pane);
        host->NoteNewScrollPosition(document, pane);
    }
    pane->trashed = pane->fullHeight;
}

bool _ShouldSetNewFirstCp(LumaretDoc *document, Pane *pane, int32_t firstCp, int32_t limitCp,
                          bool store)
{
    BW_ASSERT(pane, "Layout without its pane", return false);
    const DisplayLines lines = pane->displayLines;
    const int32_t start = pane->displayStart;
    const bool inRange = firstCp <= start && start < limitCp;
    const bool firstValid = lines->count() > 0 && !lines.valueAt(0).invalid;
    if (inRange && firstValid)
        return false;
    const int32_t candidate = DraftLineStart(document, pane, inRange ? start : firstCp, 0);
    if (candidate == kNoCp
        || (inRange && StoredLineStart(document, pane, start) == StoredLineStart(document, pane, candidate)))
        return false;
    pane->displayStart = candidate;
    pane->partialScroll = 0.0f;
    if (store && lines->count() > 0)
        lines->replaceCp(candidate, 0);
    return true;
}

// Lines are walked from the first in view. A line is laid out again when it is
// invalid or out of place; an out-of-place line that is still valid (its cp
// matches and no edit flagged it) is not formatted again but moved: a line's
// layout depends only on its first cp, the column width and the text and
// properties from there, none of which changed for a valid line (text
// invalidation flags every line an edit reaches, including the line before
// whose pull-back characters it touched), so formatting it again would give
// the same cps, break and height and differ only in the top. Moving it keeps
// the table, the repaint rectangles and the reported height exactly what
// laying it out again would give, at the cost of a copy per moved line; in a
// full-height pane, where every line below an edit may move, runs of them move
// together instead (MoveLinesTogether), so that an edit costs what it changed.
// For the same reason a full-height pane steps over the lines in place before
// an edit a run at a time: the unmarked lines after a line in place were laid
// out or moved together with it, so they are in place too, and the walk goes
// on at the next marked line (the table counts its marks by block).
void InvalAfterEditDraft(LumaretDoc *document, Pane *pane)
{
    BW_ASSERT(pane, "Layout without its pane", return);
    if (pane->trashed)
        return;
    const DisplayLines lines = pane->displayLines;
    FormatLineState state;
    if (document->drasticUpdate || !lines || lines->count() == 0
        || !InitFormatLine(document, pane, &state, kDraftRelay)) {
        TrashDraft(document, pane);
        return;
    }
    const bool startChanged =
        !pane->fullHeight && _ShouldSetNewFirstCp(document, pane, 0, document->userLength, true);
    LumaretHost *host = CurrentLumaretHost();
    const QRectF view = host ? host->ViewRectForPane(document, pane) : QRectF();
    float top = pane->fullHeight ? static_cast<float>(view.top())
                                 : static_cast<float>(view.top() - pane->partialScroll);
    const float bottomLimit = pane->fullHeight ? 1e9f : static_cast<float>(view.bottom());
    top = static_cast<float>(top + DraftTopMargin(document, pane));
    const DisplayLine last = lines.valueAt(lines->count() - 1);
    double oldBottom = last.invalid ? -1.0 : last.frame[1] + last.frame[3];

    const float x = LineLeft(pane, view);
    const int32_t width = DraftWidth(document, pane);
    RepaintBatch repaint(host, pane);
    const ListCountPass pass;
    uint64_t index = 0;
    int32_t cp = pane->displayStart;
    while (cp < document->userLength && top < bottomLimit) {
        const bool past = index >= lines->count();
        DisplayLine old{};
        int32_t oldCp = lines->cpAtIndex(std::min(index, lines->count()));
        if (past) {
            old.invalid = 1;
            old.frame[0] = view.left();
            old.frame[1] = top;
            old.frame[2] = view.width();
            old.frame[3] = view.bottom() - top;
        } else {
            old = lines.valueAt(index);
        }
        if (!past && !old.invalid && oldCp == cp && old.frame[1] == top) {
            const uint64_t next = pane->fullHeight ? lines->indexOfMark(index + 1) : index + 1;
            top = next == index + 1 ? NextTop(old) : NextTop(lines.valueAt(next - 1));
            index = next;
            cp = lines->cpAtIndex(index);
            continue;
        }
        if ((!old.invalid && old.frame[1] != top) || (old.invalid && oldCp != cp))
            oldBottom = -1.0;
        const bool move = !past && !old.invalid && oldCp == cp;
        if (move && pane->fullHeight) {
            const uint64_t moved = MoveLinesTogether(lines, index, old, top, bottomLimit, view, &repaint);
            if (moved > 0) {
                index += moved;
                cp = lines->cpAtIndex(index);
                top = NextTop(lines.valueAt(index - 1));
                continue;
            }
        }
        DisplayLine line = old;
        int32_t limitCp = 0;
        if (move) {
            line.frame[1] = top;
            limitCp = lines->cpAtIndex(index + 1);
        } else {
            FormatLine(cp, width, &state);
            line = LineRecord(state, x, top);
            limitCp = state.limitCp;
        }
        QRectF rect = FrameRect(old) | FrameRect(line);
        if (!past)
            RemoveStaleLines(lines, index, limitCp, bottomLimit, move, &rect);
        rect.setLeft(view.left());
        rect.setWidth(view.width());
        repaint.add(rect);
        if (move) {
            lines.setValueAt(index, line);
        } else if (!lines.insertEntry(line, index, cp)) {
            break;
        }
        ++index;
        top = NextTop(line);
        if (limitCp <= cp)
            break;
        cp = limitCp;
    }
    repaint.flush();
    lines->setCount(std::min(index, lines->count()), cp);
    _ReleaseLineRuns(&state);

    double newBottom = -1.0;
    if (lines->count() > 0) {
        const DisplayLine end = lines.valueAt(lines->count() - 1);
        newBottom = end.frame[1] + end.frame[3];
    }
    const bool bottomChanged = newBottom != oldBottom;
    if (!host)
        return;
    if (pane->fullHeight && bottomChanged)
        host->DocumentHeightChanged(document);
    if (startChanged || bottomChanged)
        host->NoteNewScrollPosition(document, pane);
}

float DocumentTotalHeight(LumaretDoc *document, Pane *pane)
{
    BW_ASSERT(pane, "Layout without its pane", return 16.0f);
    FormatLineState state;
    if (!InitFormatLine(document, pane, &state, kDraftMeasure))
        return 16.0f;
    const DisplayLines lines = pane->displayLines;
    lines->setCount(0, document->userLength);
    LumaretHost *host = CurrentLumaretHost();
    const QRectF view = host ? host->ViewRectForPane(document, pane) : QRectF();
    const float x = LineLeft(pane, view);
    const int32_t width = DraftWidth(document, pane);
    const float first = static_cast<float>(view.top());
    float top = first;
    {
        const ListCountPass pass;
        for (int32_t cp = 0; cp < document->userLength;) {
            FormatLine(cp, width, &state);
            const DisplayLine line = LineRecord(state, x, top);
            if (!lines.insertEntry(line, lines->count(), cp))
                break;
            top = NextTop(line);
            if (state.limitCp <= cp)
                break;
            cp = state.limitCp;
        }
    }
    _ReleaseLineRuns(&state);
    // The table now holds every line: a full-height pane no longer waits for
    // the drawing pass, and edits update it in place again.
    pane->trashed = 0;
    return top - first;
}

float NaturalFillWidth(LumaretDoc *document, Pane *pane, float width)
{
    BW_ASSERT(pane, "Layout without its pane", return width);
    FormatLineState state;
    if (!InitFormatLine(document, pane, &state, kDraftMeasure))
        return width;
    const int32_t start = BodyStart(document);
    int32_t end = start;
    if (start < document->userLength) {
        DocRange paragraph{document, start, start};
        PropertyRecord record;
        FetchParaProps(document, pane, start, &paragraph, &record);
        int32_t reach = paragraph.limitCp;
        if (paragraph.limitCp < document->userLength) {
            DocRange next{document, paragraph.limitCp, paragraph.limitCp};
            FetchParaProps(document, pane, paragraph.limitCp, &next, &record);
            reach = next.limitCp;
        }
        end = std::min(std::max(start + 2048, reach), document->userLength);
    }
    const int32_t emu = static_cast<int32_t>(width * 12700.0f);
    const float fill = 0.9f * width;
    float widest = 0.0f;
    for (int32_t cp = start; cp < end;) {
        FormatLine(cp, emu, &state);
        if (state.naturalRight >= fill) {
            widest = width;
            break;
        }
        widest = std::max(widest, state.naturalRight);
        if (state.limitCp <= cp)
            break;
        cp = state.limitCp;
    }
    _ReleaseLineRuns(&state);
    return widest;
}

void InvalAfterEdit(LumaretDoc *document)
{
    if (!document || !document->window)
        return;
    for (uint32_t i = 0; i < std::min(document->paneCount, kMaxPanes); ++i) {
        if (document->panes[i].paneReady)
            InvalAfterEditDraft(document, &document->panes[i]);
    }
}

void InvalDoc(LumaretDoc *document)
{
    document->drasticUpdate = 1;
    ForgetCachedLines(document);
    FollowEdit(RelayChange({document, BodyStart(document), document->userLength}, false));
    if (LumaretHost *host = CurrentLumaretHost())
        host->UpdateRulers(document);
    InvalAfterEdit(document);
    document->drasticUpdate = 0;
}
