#include "html/htmlWriterState.h"

#include "bwHtmlSupport.h"
#include "bwLog.h"
#include "document/textFetch.h"
#include "html/htmlMarkers.h"
#include "knots/knot.h"
#include "lists/listMarker.h"
#include "properties/propertyFetch.h"
#include "styles/style.h"
#include "text/runWalk.h"

#include <algorithm>

// The walk over the text: block knots (lists, tables, dividers) as their
// elements, every other paragraph as a "p", or an "li" inside a list. A
// paragraph's start tag goes out with its first content, so that a paragraph
// that holds only a divider leaves no empty paragraph behind. Character runs
// that differ from the reference characters are spans of their record's
// class.

namespace {

void EmitAffix(HtmlWriterState &state, const uint16_t *affix)
{
    const uint16_t count = std::min<uint16_t>(affix[0], 4);
    if (count == 0)
        return;
    _EnsureParagraphOpen(state);
    _EmitEscaped(state, QStringView(reinterpret_cast<const char16_t *>(affix + 1), count));
    state.paragraphHasContent = true;
}

// Ends the line of an item's text before a structural line.
void EndItemLine(HtmlWriterState &state)
{
    if (!state.list.itemInline)
        return;
    state.output += QLatin1Char('\n');
    state.list.itemInline = false;
}

void CloseItem(HtmlWriterState &state)
{
    HtmlListState::Open &innermost = state.list.open.back();
    if (!innermost.itemOpen)
        return;
    if (!state.list.itemInline)
        _EmitTabs(state);
    state.output += QLatin1String("</li>\n");
    state.list.itemInline = false;
    innermost.itemOpen = false;
}

void OpenItem(HtmlWriterState &state, const char *marker)
{
    _EmitTabs(state);
    state.output += QLatin1String("<li style=\"list-style-type:");
    state.output += QLatin1String(marker);
    state.output += QLatin1String(";\">");
    state.list.open.back().itemOpen = true;
}

// A list goes inside an item of the list around it: one without markers
// when the level skips the list's own items. The list states its level's
// marker as well as each item: readers that take it from the list alone
// find it there.
void OpenList(HtmlWriterState &state, const ListMarker &marker)
{
    if (!state.list.open.empty() && !state.list.open.back().itemOpen) {
        OpenItem(state, "none");
        state.list.itemInline = true;
    }
    EndItemLine(state);
    _EmitTabs(state);
    const bool numbered = marker.markerType == kMarkerNumber;
    state.output += numbered ? QLatin1String("<ol") : QLatin1String("<ul");
    state.output += QLatin1String(" style=\"list-style-type:");
    state.output += QLatin1String(ListStyleNameForMarker(marker));
    state.output += QLatin1String(";\">\n");
    state.list.open.push_back({numbered, false});
    ++state.indentDepth;
}

void CloseList(HtmlWriterState &state)
{
    CloseItem(state);
    --state.indentDepth;
    _EmitTabs(state);
    state.output += state.list.open.back().numbered ? QLatin1String("</ol>\n") : QLatin1String("</ul>\n");
    state.list.open.pop_back();
}

// Opens and closes lists until `level` is the innermost open one.
void ListsToLevel(HtmlWriterState &state, int32_t level)
{
    while (int32_t(state.list.open.size()) > level + 1)
        CloseList(state);
    while (int32_t(state.list.open.size()) < level + 1) {
        OpenList(state, state.list.levels.markers[state.list.open.size()]);
    }
}

void OpenListItem(HtmlWriterState &state)
{
    const int32_t level = ListLevelOfStyle(state.document, state.paragraph.props.paraProps.styleIndex);
    ListsToLevel(state, std::max(level, 0));
    CloseItem(state);
    OpenItem(state, level >= 0 ? ListStyleNameForMarker(state.list.levels.markers[level]) : "none");
    state.inListItem = true;
}

void OpenParagraph(HtmlWriterState &state)
{
    _EmitTabs(state);
    state.output += QLatin1String("<p class=\"");
    state.output += _ClassName(state, 'p', _ClassIndexFor(state, state.paragraph));
    if (state.referenceCharClass != kNoIndex) {
        state.output += QLatin1Char(' ');
        state.output += _ClassName(state, 'c', state.referenceCharClass);
    }
    state.output += QLatin1String("\">");
    state.inListItem = false;
}

void EndParagraph(HtmlWriterState &state)
{
    _EnsureParagraphOpen(state);
    EmitAffix(state, state.paragraph.props.paraProps.suffix);
    _CloseSpan(state);
    if (!state.paragraphHasContent)
        state.output += QLatin1String("<br/>");
    // An item stays open: a deeper list may follow inside it.
    if (state.inListItem)
        state.list.itemInline = true;
    else
        state.output += QLatin1String("</p>\n");
    state.paragraphOpen = false;
}

// The span of a run's record; none for the reference characters.
void SpanForRun(HtmlWriterState &state, const PropertyRecord &characters)
{
    const uint32_t wanted = PropertyRecordsEqual(characters, state.referenceChar) ? kNoIndex
                                                                                  : _ClassIndexFor(state, characters);
    if (wanted == state.openSpanClass)
        return;
    _CloseSpan(state);
    if (wanted == kNoIndex)
        return;
    state.output += QLatin1String("<span class=\"");
    state.output += _ClassName(state, 'c', wanted);
    state.output += QLatin1String("\">");
    state.openSpanClass = wanted;
}

// One paragraph from cp, up to the limit; answers where the next begins.
int32_t EmitParagraph(HtmlWriterState &state, int32_t cp, int32_t limit)
{
    LumaretDoc *document = state.document;
    DocRange paragraph;
    FetchParaProps(document, &state.pane, cp, &paragraph, &state.paragraph);
    state.paragraphOpen = false;
    state.paragraphHasContent = false;
    const int32_t markCp = paragraph.limitCp - 1;
    KinkEntry mark;
    const bool dividerMark = KinkEntryAtCp(document, markCp, &mark) && mark.knotType == kKnotDivider;
    _EmitRuns(state, cp, std::min(markCp, limit));
    if (paragraph.limitCp > limit) {
        // The range ends inside the paragraph: it ends with the range.
        EndParagraph(state);
        return limit;
    }
    if (dividerMark) {
        // A divider is a paragraph of its own; text before it ends there.
        if (state.paragraphOpen) {
            BW_ASSERT_FAILED("Divider within paragraph");
            EndParagraph(state);
        }
        _EmitDivider(state);
    } else {
        EndParagraph(state);
    }
    return std::max(cp + 1, paragraph.limitCp);
}

} // namespace

void _EmitRange(HtmlWriterState &state, int32_t first, int32_t limit)
{
    for (int32_t cp = first; cp < limit && state.success;) {
        KnotInfo knot;
        if (BlockKnotStartsAt(state.document, cp, &knot)) {
            if (knot.kink.knotType == kKnotTable)
                _EmitTable(state, knot);
            else if (knot.kink.knotType == kKnotList)
                _EmitList(state, knot);
            // Chapters and contents tables hold nothing a page shows.
            cp = knot.limitCp;
            continue;
        }
        cp = EmitParagraph(state, cp, limit);
    }
}

void _EmitRuns(HtmlWriterState &state, int32_t first, int32_t limit)
{
    WalkRuns(
        state.document, first, limit,
        [&state, limit](const KnotInfo &knot) { return state.success ? _EmitInlineKnot(state, knot) : limit; },
        [&state](int32_t from, int32_t to, const PropertyRecord &characters) {
            if (!state.success || characters.props.charProps.hidden)
                return;
            _EnsureParagraphOpen(state);
            SpanForRun(state, characters);
            _EmitEscaped(state, RawTextString(state.document, from, to));
            state.paragraphHasContent = true;
        });
}

void _EnsureParagraphOpen(HtmlWriterState &state)
{
    if (state.paragraphOpen)
        return;
    state.paragraphOpen = true;
    if (state.list.active)
        OpenListItem(state);
    else
        OpenParagraph(state);
    // A list shows its own markers in place of a prefix.
    if (!state.list.active)
        EmitAffix(state, state.paragraph.props.paraProps.prefix);
}

void _CloseSpan(HtmlWriterState &state)
{
    if (state.openSpanClass == kNoIndex)
        return;
    state.output += QLatin1String("</span>");
    state.openSpanClass = kNoIndex;
}

void _EmitEscaped(HtmlWriterState &state, QStringView text)
{
    qsizetype plainFrom = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        QLatin1String escaped = EscapeCharacterForHtml(unit);
        if (escaped.isNull() && (unit == 0xFFFE || unit == 0xFFFF || (QChar::isSurrogate(unit) &&
                                  !(QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                                  && !(QChar::isLowSurrogate(unit) && i > 0 && text[i - 1].isHighSurrogate()))))
            escaped = QLatin1String("&#xFFFD;");  // no XML document may hold it
        if (escaped.isNull())
            continue;
        state.output += text.mid(plainFrom, i - plainFrom);
        state.output += escaped;
        plainFrom = i + 1;
    }
    state.output += text.mid(plainFrom);
}

void _EmitTabs(HtmlWriterState &state)
{
    state.output += QString(std::max(state.indentDepth, 0), QLatin1Char('\t'));
}

void _CloseLists(HtmlWriterState &state)
{
    while (!state.list.open.empty())
        CloseList(state);
}
