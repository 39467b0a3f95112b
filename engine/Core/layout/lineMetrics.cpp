/*
 * Turns the totals gathered while a line was scanned into the finished line record, and answers
 * where a cp stands in it. _FinishLine drives the work: ascent, descent, pen and limits come from
 * the LineCursor, and height, baseline, edges and runs end up in the FormatLineState. Content runs
 * carry the widths; backgrounds, underlines, marks and highlights take their places from them
 * through LineXFromCpCore. That function adds up widths in logical order, or reads run.x once
 * visualOrder is set, so content must be ordered before anything is laid over it.
 * _ApplyParagraphBorder has to come before _FinishLine, which relies on the edges it moved in.
 */
#include "BWArrayCP.h"
#include "bwLog.h"
#include "borders/paragraphBorder.h"
#include "bwFonts.h"
#include "document/textFetch.h"
#include "knots/knot.h"
#include "layout/fonts.h"
#include "layout/lineCursor.h"

#include <algorithm>
#include <cmath>

#include <QGlyphRun>
#include <QHash>
#include <QTextLayout>

// The second half of laying out a line: its height and spacing, how far the
// next line's first words reach back, alignment, the highlight runs, and the
// order and x positions of the runs.

namespace {

// Indexed by run kind. SortRuns puts lower classes first, so class 0 leads the runs and class 4
// follows class 3; within a class the run's order decides.
constexpr uint32_t kSortClass[kLineRunKindCount] = {0, 4, 3, 4, 1, 4, 3, 3, 2, 3, 3};
// Caps the units counted, not the cps passed: a skipped knot counts as one unit however long it
// is, and some kinks are not counted.
constexpr int32_t kMaxPullBackUnits = 100;

// The kinds that take up room along the line. Code that adds up widths or looks for a cp must skip
// the others, which lie over the content and would otherwise be counted as extra width.
bool IsContentRun(uint32_t kind)
{
    return kind == kRunCheckbox || kind == kRunSegment || kind == kRunPicture || kind == kRunTab
           || kind == kRunTag;
}

// White space here is Qt's notion, which includes the no-break space; the two code points at the
// end are the en dash and the em dash.
bool IsPullBackSeparator(char16_t unit)
{
    return QChar(unit).isSpace() || unit == u'-' || unit == u'/' || unit == u'=' || unit == u'|'
           || unit == 0x2013 || unit == 0x2014;
}

// The document's units read forward a few dozen at a time: a unit read
// alone costs a look-up of its piece.
class UnitWindow
{
public:
    explicit UnitWindow(const LumaretDoc *document) : m_document(document) {}

    // The unit at a cp below the document's length.
    char16_t at(int32_t cp)
    {
        // The window starts at the cp asked for and reaches forward, so reading onward reloads
        // once per window while stepping back reloads each time it leaves the window.
        if (cp < m_first || cp >= m_first + m_units.size()) {
            m_first = cp;
            m_units = _LineUnits(m_document, cp, m_document->documentLength, m_copied, kUnits);
            // An empty view leaves nothing to index, so this one unit is fetched by itself and the
            // next call tries to load again.
            if (m_units.isEmpty())
                return CharacterAtCp(m_document, cp);
        }
        return m_units[cp - m_first].unicode();
    }

private:
    static constexpr int32_t kUnits = 32;
    const LumaretDoc *m_document;
    int32_t m_first = 0;
    // Points either into the document's own text or into m_copied, so it holds only while the
    // document's text is unchanged and this object stays where it is.
    QStringView m_units;
    char16_t m_copied[kUnits]{};
};

// How many cps of the next line's first words could move back onto this line,
// plus one.
uint32_t PullBackCount(LumaretDoc *document, int32_t limitCp)
{
    UnitWindow units(document);
    int32_t cp = limitCp;
    int32_t counted = 0;
    bool separatorSeen = false;
    bool wordAfterSeparator = false;
    // The count runs through the first two words and the separator after the second. For "to be
    // or" the loop stops after the second space with cp six past limitCp, and the answer is 7.
    while (cp < document->userLength && counted < kMaxPullBackUnits) {
        const char16_t unit = units.at(cp);
        // Units 0 and 1 may stand for a kink. One without a kink entry is stepped over and not
        // counted.
        if (unit <= 1) {
            KinkEntry kink{};
            if (!KinkEntryAtCp(document, cp, &kink)) {
                ++cp;
                continue;
            }
            switch (kink.knotType) {
            case kKnotChapter:
            case kKnotTable:
            case kKnotRow:
                ++cp;
                // The opening or closing kink of a chapter, table or row ends the reach, with the
                // kink's own cp included; a middle kink is just passed.
                if (kink.kinkRole != kKinkMiddle)
                    return static_cast<uint32_t>(cp - limitCp) + 1;
                continue;
            case kKnotBookmark:
            case kKnotLink:
            case kKnotNote:
            case kKnotTag: {
                // The whole knot is passed as one counted unit and acts as part of a word. Taking
                // cp + 1 when the limit is not beyond cp keeps the loop moving.
                const int32_t end = KnotLimitCp(document, cp);
                cp = end > cp ? end : cp + 1;
                ++counted;
                if (separatorSeen)
                    wordAfterSeparator = true;
                continue;
            }
            case kKnotDivider:
                return static_cast<uint32_t>(cp + 1 - limitCp) + 1;
            default:
                ++cp;
                continue;
            }
        }
        // A hard line end stops the reach and is not included, so a next line that begins with one
        // gives 1.
        if (unit == u'\n' || unit == 0x000B || unit == 0x000C || unit == 0x2028)
            break;
        ++counted;
        ++cp;
        if (IsPullBackSeparator(unit)) {
            // Only a separator that follows a second word ends the count. In "a - b" the space,
            // hyphen and space act as one separator, because no word has begun between them.
            if (separatorSeen && wordAfterSeparator)
                break;
            separatorSeen = true;
        } else if (separatorSeen) {
            wordAfterSeparator = true;
        }
    }
    // A knot passed in one step can be far longer than the unit cap, hence the limit on the
    // result.
    return static_cast<uint32_t>(std::min(cp - limitCp + 1, 0xFFFF));
}

// Works on the ascent and descent alone, before paragraph spacing and borders are added. The
// forced height comes first, so a multiple scales the height that the forced step left.
void ApplyExactAndScaledHeight(FormatLineState *state, LineCursor *cursor)
{
    const ParaProperties &paragraph = *cursor->para;
    // A negative value is an exact height, a positive one a minimum. With exactly 12 points,
    // ascent 10 and descent 4 become 10 and 2, while an ascent of 15 is cut to 12 and leaves no
    // descent.
    if (paragraph.forcedHeight < 0) {
        const float exact = -paragraph.forcedHeight / float(kEmuPerPoint);
        cursor->ascent = std::min(cursor->ascent, exact);
        cursor->descent = exact - cursor->ascent;
    } else if (paragraph.forcedHeight > 0) {
        const float minimum = paragraph.forcedHeight / float(kEmuPerPoint);
        // The missing height goes below the baseline, so the ascent stays as the text gave it.
        if (cursor->ascent + cursor->descent < minimum)
            cursor->descent = minimum - cursor->ascent;
    }
    // The multiple is stored in units of kEmuPerPoint, so that value means one; zero means no
    // multiple is set.
    if (paragraph.scaledHeight == 0 || paragraph.scaledHeight == kEmuPerPoint
        || (state->flags & kFormatNoMultiple))
        return;
    const float factor = paragraph.scaledHeight / float(kEmuPerPoint);
    const float natural = cursor->ascent + cursor->descent;
    // A multiple above one adds room over the line and leaves the ascent and descent alone: 1.5 on
    // a height of 14 adds 7 to spaceAbove.
    if (factor > 1.0f) {
        state->spaceAbove += (factor - 1.0f) * natural;
        return;
    }
    // A multiple below one keeps that share of the height: the rest comes off
    // the descent first, then the ascent.
    float cut = (1.0f - factor) * natural;
    // With factor 0.5, ascent 10 and descent 4, the cut is 7: the descent gives up 4 and the
    // ascent the other 3, leaving 7 and 0.
    const float fromDescent = std::min(cut, cursor->descent);
    cursor->descent -= fromDescent;
    cut -= fromDescent;
    cursor->ascent = std::max(0.0f, cursor->ascent - cut);
}

// Adds the border's top and bottom thickness to the line's spacing. The kind is tested besides
// hasBorder because a background colour alone also sets hasBorder.
void ApplyBorderSpace(FormatLineState *state, LineCursor *cursor, bool firstLine, bool lastLine)
{
    const ParaProperties &paragraph = *cursor->para;
    if (!state->hasBorder || paragraph.borderInfo.borderKind == 0)
        return;
    // The edges are asked for again because the line's end is known now; _ApplyParagraphBorder had
    // to pass firstCp for both ends.
    GetParagraphBorderEdges(state->doc, state->pane, cursor->paragraph, paragraph, state->firstCp,
                            state->limitCp, &state->borderEdges);
    // Only the paragraph's first line keeps the top side and only its last line the bottom side.
    // The sides must be cleared before the thickness is taken from the edges.
    if (!firstLine)
        state->borderEdges.topBorderSide = 0;
    if (!lastLine)
        state->borderEdges.bottomBorderSide = 0;
    const QMarginsF thickness = BorderThickness(paragraph.borderInfo, state->borderEdges);
    state->spaceAbove += static_cast<float>(thickness.top());
    state->spaceBelow += static_cast<float>(thickness.bottom());
    // Where _ApplyParagraphBorder took the right thickness off rightBound, this adds it back, so
    // the pen reaches at least the border's outer edge and naturalRight includes it.
    cursor->penX = std::max(cursor->penX, state->rightBound + static_cast<float>(thickness.right()));
}

// Spreads the free room over the text segments in proportion to their widths. It needs the runs in
// logical order and the contentEnd from the scan.
void Justify(FormatLineState *state, LineCursor *cursor)
{
    // Only text after the last tab is stretched; stretching what stands before it would pull text
    // off its tab stops.
    std::size_t first = 0;
    for (std::size_t i = 0; i < state->runs.size(); ++i) {
        if (state->runs[i].kind == kRunTab)
            first = i + 1;
    }
    float sum = 0;
    float lastTrailing = 0;
    for (std::size_t i = first; i < state->runs.size(); ++i) {
        const LineRun &run = state->runs[i];
        if (run.kind != kRunSegment)
            continue;
        sum += run.width;
        lastTrailing = run.segment->trailingWhite;
    }
    // The white space that ends the line does not count as text to fill the line with. A line
    // holding nothing else is left as it is, which also avoids dividing by zero.
    const float natural = sum - lastTrailing;
    if (natural <= 0)
        return;
    const float extra = cursor->rightLimit - cursor->contentEnd;
    for (std::size_t i = first; i < state->runs.size(); ++i) {
        LineRun &run = state->runs[i];
        if (run.kind != kRunSegment)
            continue;
        const float trailing = run.segment->trailingWhite;
        // For one segment 210 wide with 10 of trailing white and 20 of free room, natural is 200,
        // the factor 1.1 and the target 220. The trailing white is kept out of the stretch and
        // added back to the width afterwards.
        JustifyLineSegment((run.width - trailing) * (1.0f + extra / natural), &run);
        run.width += trailing;
    }
    cursor->penX = cursor->rightLimit;
}

// Moves the left edge rather than the runs: run positions are relative to leftEdge, so the whole
// line follows. The pen moves by the same amount, because _FinishLine stores it as contentRight.
void Align(FormatLineState *state, LineCursor *cursor, bool mayJustify)
{
    // Left and right alignment are to the start and end edge: a right-to-left
    // paragraph's "left" is its right. Its unjustified last line goes right.
    int32_t alignment = cursor->para->horzAlign;
    // In a right-to-left paragraph 0 and 3 change places, and a justified line that may not be
    // stretched becomes 3.
    if (cursor->rightToLeft && (alignment == 0 || alignment == 3 || (alignment == 2 && !mayJustify)))
        alignment = alignment == 3 ? 0 : 3;
    const float room = cursor->rightLimit - cursor->contentEnd;
    // With contentEnd 300 and rightLimit 400 the room is 100: centring (1) moves the line by 50,
    // alignment 3 by the full 100.
    if (alignment == 1) {
        state->leftEdge += room / 2;
        cursor->penX += room / 2;
    } else if (alignment == 3) {
        state->leftEdge += room;
        cursor->penX += room;
    } else if (alignment == 2 && mayJustify) {
        Justify(state, cursor);
    }
}

void AddHighlightRun(FormatLineState *state, const LineCursor &cursor, uint32_t kind, int32_t from,
                     int32_t to, float extra, float minimum)
{
    // In visual order a range of neighbouring cps can show as separate pieces, so one range may
    // give several runs that share the same cps.
    if (state->visualOrder) {
        // One run per visual stretch of the range; the end mark's part beyond
        // the line's logical end.
        std::vector<std::pair<float, float>> spans = LineSpansOfCps(*state, from, to);
        if (extra > 0) {
            const float end = LineXFromCpCore(*state, state->limitCp, nullptr);
            spans.emplace_back(state->rightToLeft ? end - extra : end, state->rightToLeft ? end : end + extra);
        }
        if (spans.empty()) {
            const float x = LineXFromCpCore(*state, from, nullptr);
            spans.emplace_back(x, x + minimum);
        }
        for (const auto &span : spans) {
            if (span.second <= span.first)
                continue;
            LineRun &run = _AddRun(state, cursor, kind, from, to);
            run.x = span.first;
            run.width = span.second - span.first;
        }
        return;
    }
    const float x = LineXFromCpCore(*state, from, nullptr);
    float width = LineXFromCpCore(*state, to, nullptr) - x + extra;
    // The minimum shows a range that has no width of its own. Find matches pass 0 and then get no
    // run; the selection passes 4.
    if (width == 0)
        width = minimum;
    if (width <= 0)
        return;
    LineRun &run = _AddRun(state, cursor, kind, from, to);
    run.x = x;
    run.width = width;
}

// Adds runs over the parts of find matches and the selection that fall on this line. It needs the
// content runs sorted and, for a line in visual order, placed; the runs it appends are out of
// order until the next SortRuns.
void AddHighlightRuns(FormatLineState *state, const LineCursor &cursor)
{
    LumaretDoc *document = state->doc;
    const bool endedAtLineEnd = EndedAtLineEnd(state->stopCode);
    if (document->findLocations) {
        const BWArrayCP &finds = *document->findLocations;
        for (uint64_t i = 0; i < finds.count(); ++i) {
            const int32_t first = finds.cpAtIndex(i);
            const uint32_t length = finds.valueAt<uint32_t>(i);
            const int32_t limit = first + static_cast<int32_t>(length);
            // Leaving at the first match past the line relies on the matches being in ascending cp
            // order.
            if (first >= state->limitCp)
                break;
            if (limit <= state->firstCp)
                continue;
            const int32_t from = std::max(first, state->firstCp);
            const int32_t to = std::min(limit, state->limitCp);
            // A match that runs up to or past the line's end also covers the end mark, but only
            // where a line-end character ended the line.
            AddHighlightRun(state, cursor, kRunFindMatch, from, to,
                            limit >= state->limitCp && endedAtLineEnd ? kEndMarkWidth : 0, 0);
        }
    }
    const Pane &pane = *state->pane;
    const SelectState &selection = pane.selectState;
    // An empty range, a selection that only touches the line's first or limit cp from outside, and
    // a printing pane all give no selection run.
    if (selection.frameIndex != kTextSelection || selection.units == 1
        || selection.firstCp >= selection.limitCp || pane.printing
        || (state->flags & kFormatNoSelection) || state->breakKind == kBreakDivider
        || selection.limitCp <= state->firstCp || selection.firstCp >= state->limitCp)
        return;
    const int32_t from = std::max(selection.firstCp, state->firstCp);
    int32_t to = std::min(selection.limitCp, state->limitCp);
    // At the end of a list it is enough for the selection to reach the cp before the line's limit
    // for the end mark to be covered.
    const bool pastEnd = (selection.limitCp >= state->limitCp && endedAtLineEnd)
                         || (state->atListEnd && selection.limitCp >= state->limitCp - 1);
    // For a cell's line that ends within two cps of the table's limit, the range may go on past
    // the line, but no further than the selection or the table.
    if ((state->flags & kFormatTableCell) && state->limitCp >= state->tableLimitCp - 2)
        to = std::max(to, std::min(selection.limitCp, state->tableLimitCp));
    AddHighlightRun(state, cursor, kRunSelection, from, to, pastEnd ? kEndMarkWidth : 0, 4.0f);
}

bool SameRunData(const LineRun &a, const LineRun &b)
{
    return a.fill == b.fill && a.secondFill == b.secondFill && a.subtype == b.subtype
           && a.strikeThrough == b.strikeThrough;
}

// _CompareLineRuns says whether its first run comes after its second, so the arguments are swapped
// to sort upwards. Stability keeps runs of equal class and order as they were added.
void SortRuns(FormatLineState *state)
{
    std::stable_sort(state->runs.begin(), state->runs.end(),
                     [](const LineRun &a, const LineRun &b) { return _CompareLineRuns(b, a); });
}

// The last cp before limit that is not white space.
int32_t WithoutTrailingWhite(LumaretDoc *document, int32_t first, int32_t limit)
{
    while (limit > first && QChar(CharacterAtCp(document, limit - 1)).isSpace())
        --limit;
    return limit;
}

// Needs sorted runs, and leftEdgeBefore must be the left edge from before Align. Highlight runs
// already have their places and are left alone.
void PositionRuns(FormatLineState *state, const LineCursor &cursor, float leftEdgeBefore)
{
    std::vector<LineRun> &runs = state->runs;
    // The scan can add runs beyond the point where the line was finally broken; those go. Runs
    // without a cp belong to no place in the text and stay.
    runs.erase(std::remove_if(runs.begin(), runs.end(),
                              [state](const LineRun &run) {
                                  return run.firstCp >= state->limitCp && run.firstCp != kNoCp;
                              }),
               runs.end());
    // Neighbouring backgrounds and underlines of equal data become one run.
    for (std::size_t i = 1; i < runs.size();) {
        LineRun &previous = runs[i - 1];
        const LineRun &run = runs[i];
        // After a merge the index stays, so the longer run is compared with its new neighbour:
        // 5..9, 9..14 and 14..20 of equal data end up as 5..20.
        if ((run.kind == kRunBackground || run.kind == kRunUnderline) && run.kind == previous.kind
            && previous.limitCp == run.firstCp && SameRunData(previous, run)) {
            previous.limitCp = run.limitCp;
            runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    float running = 0;
    for (LineRun &run : runs) {
        // OrderRunsVisually has already placed these; adding up widths here would put them back in
        // logical order.
        if (state->visualOrder && IsContentRun(run.kind))
            continue;
        switch (run.kind) {
        case kRunBackground:
        case kRunUnderline: {
            // A background or underline can reach past the line's end and is cut there. An
            // underline also stops before trailing white space, so one over nothing but white
            // space gets no width.
            int32_t limit = std::min(run.limitCp, state->limitCp);
            if (run.kind == kRunUnderline)
                limit = WithoutTrailingWhite(state->doc, run.firstCp, limit);
            run.limitCp = limit;
            run.x = LineXFromCpCore(*state, run.firstCp, nullptr);
            run.width = std::max(0.0f, LineXFromCpCore(*state, limit, nullptr) - run.x);
            break;
        }
        case kRunCheckbox:
        case kRunSegment:
        case kRunPicture:
        case kRunTag:
            run.x = running;
            running += run.width;
            break;
        case kRunTab:
            // The pen was recorded before alignment, so the old left edge is taken off; using the
            // moved edge would cancel the alignment for the tab.
            run.x = run.penX - leftEdgeBefore;
            running += run.width;
            break;
        case kRunMark:
            if (run.firstCp == state->limitCp - 1 && EndedAtLineEnd(state->stopCode)) {
                // After the content, which alignment moved with the left edge;
                // before it, at the left, in a right-to-left paragraph.
                run.x = state->rightToLeft ? -kEndMarkWidth : cursor.contentEnd - leftEdgeBefore;
                run.width = kEndMarkWidth;
            } else {
                // Any other mark lies over its own character and takes that character's place and
                // width.
                run.x = LineXFromCpCore(*state, run.firstCp, &run.width);
            }
            break;
        default:
            break;
        }
    }
}

// The text a content run stands for in its line: a text segment's measured
// units, a tab, else an object.
QString ContentRunText(const LineRun &run)
{
    if (run.kind == kRunTab)
        return QStringLiteral("\t");
    if (run.kind == kRunSegment && run.segment && (run.segment->line || run.segment->shared)) {
        const LineSegment &segment = *run.segment;
        const QTextLayout &layout = segment.line ? *segment.line : *segment.shared;
        // A layout may hold more text than this segment, so only the part from sharedOffset,
        // fitCount units long, belongs to it.
        const QString text = layout.text().mid(segment.sharedOffset, segment.fitCount);
        if (!text.isEmpty())
            return text;
    }
    // Each content run must add at least one character, because OrderRunsVisually asks for the
    // glyphs at the run's start index.
    return QString(QChar::ObjectReplacementCharacter);
}

// Places the content runs of a line with right-to-left text or direction from
// left to right in the order the bidirectional algorithm shows them. Each run
// moves as one piece: the line's whole text is laid out in the paragraph's
// direction, and a run goes where that layout shows the glyphs of its first
// character (a segment's own layout orders the text inside it).
void OrderRunsVisually(FormatLineState *state)
{
    // Set on both outcomes, since LineXFromCpCore and PositionRuns choose their way of measuring
    // by it.
    state->visualOrder = state->rightToLeft || LineHoldsRightToLeft(*state);
    if (!state->visualOrder)
        return;
    std::vector<LineRun *> content;
    QString text;
    std::vector<int32_t> starts;
    for (LineRun &run : state->runs) {
        if (!IsContentRun(run.kind))
            continue;
        content.push_back(&run);
        starts.push_back(static_cast<int32_t>(text.size()));
        text += ContentRunText(run);
    }
    if (content.size() > 1) {
        // This layout only decides the order, so the default font will do; the positions come from
        // the runs' own widths below.
        QTextLayout layout(text, QFont(), TypesettingDevice());
        QTextOption option;
        // Without wrapping the whole text lands in the single line created here, and each run can
        // be found in it.
        option.setWrapMode(QTextOption::NoWrap);
        option.setTextDirection(state->rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        layout.endLayout();
        std::vector<std::pair<qreal, std::size_t>> places;
        for (std::size_t i = 0; i < content.size(); ++i) {
            // The glyphs of the run's first character: where they stand and
            // which way they run.
            QRectF glyphs;
            bool rightToLeft = false;
            for (const QGlyphRun &glyphRun : line.glyphRuns(starts[i], 1)) {
                glyphs |= glyphRun.boundingRect();
                rightToLeft = glyphRun.isRightToLeft();
            }
            // For an object or tab that runs right to left, LineXFromCpCore then answers its right
            // side as the start.
            content[i]->reversed = rightToLeft;
            // A character whose glyphs give no box is placed by its cursor position. The index as
            // second member settles equal places in logical order.
            places.emplace_back(glyphs.isNull() ? line.cursorToX(starts[i]) : glyphs.center().x(), i);
        }
        std::stable_sort(places.begin(), places.end());
        std::vector<LineRun *> visual;
        for (const auto &place : places)
            visual.push_back(content[place.second]);
        content = std::move(visual);
    }
    float x = 0;
    for (LineRun *run : content) {
        run->x = x;
        x += run->width;
    }
}

} // namespace

// True when a belongs after b. A kind outside the table gets class 5 and so goes behind the known
// ones.
bool _CompareLineRuns(const LineRun &a, const LineRun &b)
{
    const uint32_t classA = a.kind < kLineRunKindCount ? kSortClass[a.kind] : 5;
    const uint32_t classB = b.kind < kLineRunKindCount ? kSortClass[b.kind] : 5;
    if (classA != classB)
        return classA > classB;
    return a.order > b.order;
}

// A negative baseline shift raises the text and adds to the ascent, a positive one adds to the
// descent. The line's values only grow, so the tallest segment decides.
void _UpdateLineHeight(LineCursor *cursor, const LineRun &run)
{
    const LineSegment &segment = *run.segment;
    const float shift = segment.baselineShift;
    const float ascent = segment.ascent + (shift < 0 ? -shift : 0.0f);
    float descent = segment.descent + (shift > 0 ? shift : 0.0f);
    // These two underline kinds can hang below the font's descent. For kind 3 with thickness 1 and
    // position 2 the reach is 2 + 1 + 2 = 5, so a descent of 4 grows by 1.
    if ((segment.underline == 3 || segment.underline == 6) && cursor->haveUnderlineProps) {
        float position = 0;
        const float thickness = FontUnderlineMetrics(cursor->underlineProps, &position);
        const float reach = segment.underline == 6 ? std::ceil(thickness) * thickness + position
                                                   : std::ceil(2 * thickness) + thickness + position;
        descent += std::max(0.0f, reach - segment.descent);
    }
    cursor->ascent = std::max(cursor->ascent, ascent);
    cursor->descent = std::max(cursor->descent, descent);
}

void _EnsureLineHeightSet(FormatLineState *state, LineCursor *cursor)
{
    (void)state;
    if (!cursor->chars)
        return;
    // A space's line in the run's font, typeset once per font: its height
    // follows from the font alone, and empty lines ask for it line after line.
    using SpaceKey = std::pair<QFont, bool>;
    // Kept per thread, so no lock is needed. The leading flag is part of the key because it is set
    // on the segment before it is measured.
    thread_local QHash<SpaceKey, std::pair<float, float>> spaceHeights;
    const bool ignoreLeading = cursor->chars->ignoreLeading != 0;
    const SpaceKey key{_CreateCharPropertyDict(*cursor->chars).font(), ignoreLeading};
    auto found = spaceHeights.constFind(key);
    if (found == spaceHeights.constEnd()) {
        LineRun space;
        space.kind = kRunSegment;
        BeginLineSegment(&space);
        static const char16_t kSpace = u' ';
        AddRunToLineSegment(&space, &kSpace, 1, kNoCp, kNoCp, *cursor->chars);
        space.segment->ignoreLeading = ignoreLeading;
        EndLineSegment(1000.0f, &space, kNoCp);
        found = spaceHeights.insert(key, {space.segment->ascent, space.segment->descent});
    }
    // No baseline shift or underline of its own: its ascent and descent as they are.
    cursor->ascent = std::max(cursor->ascent, found->first);
    cursor->descent = std::max(cursor->descent, found->second);
}

// The shift applies only to centred and baseline objects. Height 20 raised by 2 gives ascent 12
// and descent 8 when centred; on the baseline, lowered by 3, it gives 17 and 3.
void _RaiseForObject(LineCursor *cursor, float height, int32_t baselineShift, uint32_t alignment)
{
    const float up = baselineShift < 0 ? -baselineShift / float(kEmuPerPoint) : 0.0f;
    const float down = baselineShift > 0 ? baselineShift / float(kEmuPerPoint) : 0.0f;
    switch (alignment) {
    case 0:
        cursor->ascent = std::max(cursor->ascent, height);
        break;
    case 1:
        cursor->descent = std::max(cursor->descent, height);
        break;
    case 2:
        cursor->ascent = std::max(cursor->ascent, height / 2 + up - down);
        cursor->descent = std::max(cursor->descent, height / 2 + down - up);
        break;
    default:
        cursor->ascent = std::max(cursor->ascent, height + up - down);
        cursor->descent = std::max(cursor->descent, down);
        break;
    }
}

// Moves the line's edges inward by the border's side thickness, so it must run before text is
// fitted against rightLimit. Top and bottom thickness wait for ApplyBorderSpace.
void _ApplyParagraphBorder(FormatLineState *state, LineCursor *cursor)
{
    const ParaProperties &paragraph = *cursor->para;
    const BorderInfo &border = paragraph.borderInfo;
    cursor->borderLeft = 0;
    if (border.borderKind != 0) {
        // Border kind 4 in a document without print information is only drawn
        // after the chapter knot that the line's cp lies in.
        bool applies = true;
        if (border.borderKind == kBorderTop && state->doc->docProps.suppressPrintInfo) {
            KnotInfo chapter;
            // The border is left out only when the knot found is a chapter and the line starts
            // before that chapter's limit.
            applies = !FetchKnot(state->doc, state->firstCp, &chapter, kKnotAny)
                      || chapter.kink.knotType != kKnotChapter || state->firstCp >= chapter.limitCp;
        }
        if (applies) {
            state->hasBorder = 1;
            GetParagraphBorderEdges(state->doc, state->pane, cursor->paragraph, paragraph,
                                    state->firstCp, state->firstCp, &state->borderEdges);
            const QMarginsF thickness = BorderThickness(border, state->borderEdges);
            cursor->borderLeft = static_cast<float>(thickness.left());
            state->leftEdge += cursor->borderLeft;
            state->hangingX += cursor->borderLeft;
            cursor->rightLimit -= static_cast<float>(thickness.right());
            state->rightBound -= static_cast<float>(thickness.right());
        }
    }
    // A background alone marks the line as bordered but takes no room from its edges.
    if (KolorIsValid(border.backgroundKolor))
        state->hasBorder = 1;
}

// The order of steps matters: heights before their sum, the pull-back before alignment, and
// alignment before the runs are placed. A table row keeps the height it came with, apart from
// rounding up.
void _FinishLine(FormatLineState *state, LineCursor *cursor, bool lastLine, bool mayJustify)
{
    // A line may start at hidden cps before the paragraph's first visible one, hence the
    // comparison with "at or before".
    const bool firstLine = state->firstCp <= cursor->paragraphFirstVisibleCp;
    if (state->breakKind != kBreakTableRow) {
        ApplyExactAndScaledHeight(state, cursor);
        if (lastLine)
            state->spaceBelow += cursor->para->spaceAfter / float(kEmuPerPoint);
        if (firstLine)
            state->spaceAbove += cursor->para->spaceBefore / float(kEmuPerPoint);
        if (state->breakKind == kBreakOrdinary)
            ApplyBorderSpace(state, cursor, firstLine, lastLine);
        state->height = cursor->ascent + cursor->descent + state->spaceBelow + state->spaceAbove;
        state->baseline = cursor->ascent + state->spaceAbove;
        const float contentWidth = cursor->contentEnd + state->endMarkWidth;
        // A line editor's line is as wide as its content; elsewhere the line takes at least the
        // column's width.
        state->lineWidth = state->doc->lineEditor ? cursor->contentEnd
                                                  : std::max(state->width / float(kEmuPerPoint), contentWidth);
    } else {
        state->keepTogether = 0;
    }
    state->overflow = cursor->contentEnd > cursor->rightLimit;
    state->height = std::ceil(state->height);
    if (state->breakKind == kBreakOrdinary && !lastLine)
        state->pullBack = PullBackCount(state->doc, state->limitCp);
    const float leftEdgeBefore = state->leftEdge;
    // naturalRight is the pen before alignment, contentRight the pen after it.
    state->naturalRight = cursor->penX;
    if (state->breakKind == kBreakOrdinary && !cursor->noWrap)
        Align(state, cursor, mayJustify);
    if (state->breakKind != kBreakTableRow)
        state->contentRight = cursor->penX;
    // The first sort puts content in logical order for OrderRunsVisually. The second brings in the
    // highlight runs just appended, and PositionRuns then finds equal neighbours side by side.
    if (cursor->keepRuns) {
        SortRuns(state);
        OrderRunsVisually(state);
        AddHighlightRuns(state, *cursor);
        SortRuns(state);
        PositionRuns(state, *cursor, leftEdgeBefore);
    } else {
        _ReleaseLineRuns(state);
    }
    // A line must take up at least one cp, or laying out line after line from limitCp would never
    // move on.
    BW_ASSERT(state->limitCp > state->firstCp, "No advance", (void)0);
}

namespace {

// The string index of cp in a segment that holds it (fitCount at or past its
// last cp), and the index after its entry's character.
int32_t SegmentIndexOfCp(const LineSegment &segment, int32_t cp, int32_t *after)
{
    // Searching from the back finds the last entry that starts at or before cp. Entries with a
    // negative firstCp stand for no document text and are passed over.
    for (auto entry = segment.entries.rbegin(); entry != segment.entries.rend(); ++entry) {
        if (entry->firstCp < 0 || entry->firstCp > cp)
            continue;
        const auto next = entry.base();
        const int32_t entryEnd = next != segment.entries.end() ? static_cast<int32_t>(next->stringOffset)
                                                               : static_cast<int32_t>(segment.fitCount);
        // An entry at string offset 4 with first cp 20 puts cp 23 at index 7. A cp at or past the
        // entry's limit answers the end of the segment.
        const int32_t index = cp >= entry->limitCp ? static_cast<int32_t>(segment.fitCount)
                                                   : static_cast<int32_t>(entry->stringOffset) + (cp - entry->firstCp);
        // An entry for a single cp may show several characters, so its end is where the next entry
        // starts, not one index further.
        if (after)
            *after = entry->limitCp - entry->firstCp == 1 ? entryEnd : index + 1;
        return index;
    }
    return -1;
}

// The left of a content run: its place where the line is in visual order,
// else the widths of the runs before it.
float RunLeft(const FormatLineState &state, const LineRun &run, float running)
{
    return state.visualOrder ? run.x : running;
}

// Whether the next content run after runs[i] starts at cp.
bool NextContentRunStartsAt(const FormatLineState &state, std::size_t i, int32_t cp)
{
    for (++i; i < state.runs.size(); ++i) {
        if (IsContentRun(state.runs[i].kind))
            return state.runs[i].firstCp == cp;
    }
    return false;
}

} // namespace

// Answers x relative to the line's left edge, with the width at cp if asked for. Runs must be in
// logical order, since the search stops at the first content run that starts after cp.
float LineXFromCpCore(const FormatLineState &state, int32_t cp, float *width)
{
    float running = 0;
    bool anyRun = false;
    for (std::size_t i = 0; i < state.runs.size(); ++i) {
        const LineRun &run = state.runs[i];
        if (!IsContentRun(run.kind))
            continue;
        const float left = RunLeft(state, run, running);
        // A cp before the line's first content run answers the left end with no width.
        if (!anyRun && run.firstCp > cp) {
            if (width)
                *width = 0;
            return 0;
        }
        anyRun = true;
        if (run.kind != kRunSegment) {
            if (run.firstCp == cp) {
                if (width)
                    *width = run.width;
                return left + (run.reversed ? run.width : 0.0f);
            }
            if (run.firstCp > cp)
                break;
            running += run.width;
            continue;
        }
        const LineSegment &segment = *run.segment;
        // After right-to-left text its logical end may lie inside the segment.
        const bool endInside = segment.rightToLeft && cp == run.limitCp && run.firstCp >= 0
                               && !NextContentRunStartsAt(state, i, cp);
        // A segment without cps, or one that ends before cp, still takes up room, so its width is
        // added before going on.
        if (run.firstCp < 0 || (cp >= run.limitCp && !endInside) || cp < run.firstCp) {
            if (run.firstCp > cp)
                break;
            running += run.width;
            continue;
        }
        int32_t after = 0;
        const int32_t index = SegmentIndexOfCp(segment, cp, &after);
        if (index < 0) {
            running += run.width;
            continue;
        }
        const float x = index == 0 && !segment.rightToLeft ? 0.0f : PositionOfLineSegmentIndex(segment, index);
        if (width) {
            // The last cp of a left-to-right segment ends at the run's full width instead of a
            // position asked from the layout.
            const float next = cp == run.limitCp - 1 && !segment.rightToLeft
                                   ? run.width
                                   : PositionOfLineSegmentIndex(segment, after);
            *width = std::abs(next - x);
        }
        return left + x;
    }
    // The cp lies past the content or in a gap between runs: the answer is the end of what was
    // passed, with the end mark's width if a line-end character ended the line.
    if (width)
        *width = EndedAtLineEnd(state.stopCode) ? kEndMarkWidth : 0.0f;
    // The logical end of a right-to-left line is its left end.
    return state.visualOrder && state.rightToLeft ? 0.0f : running;
}

std::vector<std::pair<float, float>> LineSpansOfCps(const FormatLineState &state, int32_t first, int32_t limit)
{
    std::vector<std::pair<float, float>> spans;
    float running = 0;
    for (const LineRun &run : state.runs) {
        if (!IsContentRun(run.kind))
            continue;
        // Both ranges are half open, so a run that only touches first or limit adds no span.
        if (run.firstCp >= 0 && run.firstCp < limit && run.limitCp > first) {
            const float left = RunLeft(state, run, running);
            if (run.kind == kRunSegment && run.segment) {
                const LineSegment &segment = *run.segment;
                // When no entry holds the start, the span begins at the segment's first character.
                const int32_t from = std::max(SegmentIndexOfCp(segment, std::max(first, run.firstCp), nullptr), 0);
                const int32_t to = SegmentIndexOfCp(segment, std::min(limit, run.limitCp), nullptr);
                for (const auto &span : LineSegmentSpans(segment, from, to))
                    spans.emplace_back(left + span.first, left + span.second);
            } else {
                spans.emplace_back(left, left + run.width);
            }
        }
        running += run.width;
    }
    return JoinedSpans(std::move(spans));
}

bool LineHoldsRightToLeft(const FormatLineState &state)
{
    for (const LineRun &run : state.runs) {
        if (run.kind == kRunSegment && run.segment && run.segment->rightToLeft)
            return true;
    }
    return false;
}
