#include "rtf/rtfWriterState.h"

#include "BWArrayCP.h"
#include "bwLog.h"
#include "document/textFetch.h"
#include "knots/knot.h"
#include "lists/listMarker.h"
#include "properties/property.h"
#include "properties/propertyFetch.h"
#include "rtf/rtfKeys.h"
#include "styles/style.h"

#include <algorithm>

// The walk over the text: chapters with their heads, paragraphs and their
// starts, runs of characters. A paragraph start resets the formatting
// (\pard\plain) and establishes its style's characters; a run whose
// formatting differs from what is established opens a group of its own, so
// that closing it returns to the paragraph's style.

namespace {

PropertyRecord ClearedParagraph(const ParaProperties &desired)
{
    PropertyRecord record{};
    record.propType = kPropPara;
    ParaProperties &paragraph = record.props.paraProps;
    paragraph.styleIndex = uint16_t(kNoStyle);
    paragraph.borderInfo.lineKolor = kBlackKolor;
    paragraph.borderInfo.innerKolor = kNoKolor;
    paragraph.borderInfo.backgroundKolor = kNoKolor;
    if (desired.borderInfo.borderKind != 0) {
        // A border always states its line.
        paragraph.borderInfo.lineStyle = 7;
        paragraph.borderInfo.lineWidth = 0x7ffffffe;
    }
    return record;
}

PropertyRecord ClearedCharacters()
{
    PropertyRecord record{};
    record.propType = kPropChar;
    record.props.charProps.fontIndex = 0xFFFF;
    record.props.charProps.textKolor = kBlackKolor;
    record.props.charProps.backgroundKolor = kNoKolor;
    return record;
}

void CloseFormatGroups(RtfWriterState &state)
{
    for (; state.openFormatGroups > 0; --state.openFormatGroups)
        _EmitStructure(state, "}");
    state.emittedChar = state.styleCharBaseline;
}

// A paragraph of the list being written names the list, and, in a list
// level's style, its level; its indents are the level's, as the list shows
// them. A paragraph without a level names the list too: when it comes first,
// that is what opens the list for a reader.
void EmitListLevel(RtfWriterState &state)
{
    LumaretDoc *document = state.range.lumaretDoc;
    ParaProperties &paragraph = state.desiredPara.props.paraProps;
    if (state.currentListId < 0)
        return;
    _EmitControlAndValue(state, RtfKey("ls"), state.currentListId);
    const int32_t level = ListLevelOfStyle(document, paragraph.styleIndex);
    if (level < 0)
        return;
    _EmitControlAndValue(state, RtfKey("ilvl"), level);
    const int32_t indent = state.currentList.indent;
    paragraph.firstIndent = -indent;
    paragraph.leftIndent = (level + 1 + (state.currentList.flushLeft ? 0 : 1)) * indent;
}

// The marker a paragraph of a list shows, for readers that do not number.
void EmitListText(RtfWriterState &state, int32_t paragraphCp)
{
    LumaretDoc *document = state.range.lumaretDoc;
    _EmitStructure(state, "{");
    _EmitControlWord(state, RtfKey("listtext"));
    const uint32_t level = uint32_t(std::max(0, ListLevelOfStyle(document, state.desiredPara.props.paraProps.styleIndex)));
    const QString marker =
        ListEntryMarker(document, &state.pane, nullptr, paragraphCp, state.currentListCp, level, state.currentList);
    if (marker.isNull()) {
        _EmitCharPossiblyUnicode(state, char16_t(9633));
    } else {
        for (const QChar unit : marker)
            _EmitCharPossiblyUnicode(state, unit.unicode());
    }
    _EmitControlWord(state, RtfKey("tab"));
    _EmitStructure(state, "}");
}

void StartParagraph(RtfWriterState &state)
{
    LumaretDoc *document = state.range.lumaretDoc;
    _EmitControlWord(state, RtfKey("pard"));
    if (state.inTable)
        _EmitControlWord(state, RtfKey("intbl"));
    EmitListLevel(state);
    _EmitControlWord(state, RtfKey("plain"));
    state.emittedPara = ClearedParagraph(state.desiredPara.props.paraProps);
    state.emittedChar = ClearedCharacters();
    const uint16_t style = state.desiredPara.props.paraProps.styleIndex;
    if ((state.options & kRtfNoStyles) && ListLevelOfStyle(document, style) < 0)
        state.emittedPara.props.paraProps.styleIndex = style;
    _EmitProps(state, state.desiredPara, state.emittedPara);
    state.emittedPara = state.desiredPara;
}

// A relative size is written with the size it shows, stepped from its
// paragraph style's (a style definition: Normal's), for readers that know
// only sizes.
void StepRelativeSize(RtfWriterState &state, uint32_t mode)
{
    CharProperties &desired = state.desiredChar.props.charProps;
    if (desired.relativeSize == 0 || desired.relativeSize == state.emittedChar.props.charProps.relativeSize)
        return;
    LumaretDoc *document = state.range.lumaretDoc;
    const int16_t base = (mode & kRtfStyleDefinition)
                             ? StoredRecordAt(document, StyleEntryAt(document, 0).secondFormatting).props.charProps.quarto
                             : state.styleCharBaseline.props.charProps.quarto;
    desired.quarto = int16_t(RelativeFontSize(base / 4, desired.relativeSize) * 4);
}

bool CharactersDiffer(RtfWriterState &state, uint32_t mode)
{
    StepRelativeSize(state, mode);
    if (state.options & kRtfNoStyles)
        state.desiredChar.props.charProps.styleIndex = state.emittedChar.props.charProps.styleIndex;
    return !PropertyRecordsEqual(state.desiredChar, state.emittedChar);
}

void EmitParaStart(RtfWriterState &state, const PropertyRecord &paragraph, int32_t cp)
{
    LumaretDoc *document = state.range.lumaretDoc;
    const StyleEntry style = StyleEntryAt(document, paragraph.props.paraProps.styleIndex);
    state.styleCharBaseline = StoredRecordAt(document, style.secondFormatting);
    state.desiredChar = state.styleCharBaseline;
    state.desiredPara = paragraph;
    _EmitFormatting(state, kRtfBody | kRtfParagraphStart);
    if (state.currentListId >= 0 && !(state.options & kRtfPlainLists))
        EmitListText(state, cp);
    const Kolor background = paragraph.props.paraProps.borderInfo.backgroundKolor;
    if (KolorIsValid(background)) {
        // Other readers shade the paragraph with \cb; ours leaves it out.
        const int32_t index = _ColourIndex(state, background);
        _EmitControlAndValue(state, RtfKey("cfpat"), index);
        _EmitControlWord(state, RtfKey("lumrignore"));
        _EmitControlAndValue(state, RtfKey("cb"), index);
    }
    state.emittedChar.props.charProps.backgroundKolor = state.styleCharBaseline.props.charProps.backgroundKolor;
}

// The runs of a paragraph up to its mark; answers the type of the last knot
// written, or kKnotAny.
uint32_t EmitRuns(RtfWriterState &state, int32_t cp, int32_t limit)
{
    LumaretDoc *document = state.range.lumaretDoc;
    uint32_t lastKnot = kKnotAny;
    while (cp < limit) {
        DocRange run;
        FetchCharProps(document, cp, &run, &state.desiredChar);
        _EmitFormatting(state, kRtfBody);
        const int32_t knot = NextKnotCp(document, cp);
        if (knot == cp) {
            cp = _EmitKnot(state, cp, &lastKnot);
            continue;
        }
        int32_t end = std::min(run.limitCp, limit);
        if (knot != kNoCp && knot < end)
            end = knot;
        _EmitDocText(state, cp, end);
        lastKnot = kKnotAny;
        cp = end;
    }
    return lastKnot;
}

void EmitParagraphEnd(RtfWriterState &state, int32_t paragraphLimit, int32_t limit, bool beganAtKnot,
                      uint32_t lastKnot)
{
    if (paragraphLimit > limit || lastKnot == kKnotRow) {
        CloseFormatGroups(state);
        return;
    }
    LumaretDoc *document = state.range.lumaretDoc;
    const int32_t markCp = paragraphLimit - 1;
    PropertyRecord mark;
    FetchCharProps(document, markCp, nullptr, &mark);
    if (!beganAtKnot || !PropertyRecordsEqual(mark, state.desiredChar)) {
        CloseFormatGroups(state);
        if (!PropertyRecordsEqual(mark, state.styleCharBaseline)) {
            state.desiredChar = mark;
            _EmitFormatting(state, kRtfBody);
        }
    }
    _EmitParagraphMark(state);
    const char16_t unit = CharacterAtCp(document, markCp);
    if (state.inTable) {
        // Breaks are no business of a cell.
    } else if (unit == 0x000C)
        _EmitControlWord(state, RtfKey("column"));
    else if (unit == 0x000B)
        _EmitControlWord(state, RtfKey("page"));
    CloseFormatGroups(state);
}

// Knots whose paragraph starts after their first kink.
bool ParagraphStartsAfterKink(uint32_t knotType)
{
    switch (knotType) {
    case kKnotBookmark:
    case kKnotChapter:
    case kKnotLink:
    case kKnotNote:
    case kKnotShort:
    case kKnotTag:
    case kKnotTocEntry: return true;
    default: return false;
    }
}

// Knots that are whole paragraphs and write their own.
bool IsBlockKnot(uint32_t knotType)
{
    return knotType == kKnotList || knotType == kKnotTable || knotType == kKnotRow || knotType == kKnotToc;
}

// One paragraph from cp, up to the limit; answers where the next begins.
int32_t EmitParagraph(RtfWriterState &state, int32_t cp, int32_t limit)
{
    LumaretDoc *document = state.range.lumaretDoc;
    DocRange paragraph;
    PropertyRecord record;
    FetchParaProps(document, &state.pane, cp, &paragraph, &record);
    KinkEntry kink;
    const bool atKnot = KinkEntryAtCp(document, cp, &kink)
                        && (kink.kinkRole == kKinkStart || kink.kinkRole == kKinkSingle);
    if (atKnot && IsBlockKnot(kink.knotType))
        return _EmitKnot(state, cp);
    int32_t textFrom = cp;
    uint32_t lastKnot = kKnotAny;
    if (atKnot) {
        const int32_t start = ParagraphStartsAfterKink(kink.knotType) ? cp + 1 : cp;
        EmitParaStart(state, record, paragraph.firstCp);
        FetchCharProps(document, start, nullptr, &state.desiredChar);
        _EmitFormatting(state, kRtfBody);
        textFrom = _EmitKnot(state, cp, &lastKnot);
    } else {
        EmitParaStart(state, record, paragraph.firstCp);
    }
    // A knot's kink can end a paragraph in place of a mark (a divider after
    // text): it is written as the knot, before the mark the reader takes
    // with it.
    const bool endsAtKink = paragraph.limitCp - 1 > cp && CharacterAtCp(document, paragraph.limitCp - 1) == 0x0001
                            && KinkEntryAtCp(document, paragraph.limitCp - 1, &kink) && kink.kinkRole == kKinkSingle;
    const int32_t runsLimit = std::min(paragraph.limitCp - (endsAtKink ? 0 : 1), limit);
    if (textFrom < runsLimit)
        lastKnot = EmitRuns(state, textFrom, runsLimit);
    EmitParagraphEnd(state, paragraph.limitCp, limit, atKnot, lastKnot);
    return std::max(textFrom, std::min(paragraph.limitCp, limit));
}

// A story of the chapter knot: the text after its middle kink `part`.
void EmitStory(RtfWriterState &state, const KnotInfo &chapter, uint32_t part, uint32_t row)
{
    const int32_t first = chapter.kinkCps[part] + 1;
    const int32_t limit = chapter.kinkCps[part + 1];
    if (limit - first >= 2)
        _EmitText(state, row, first, limit);
}

void EmitChapterHead(RtfWriterState &state, const KnotInfo &chapter)
{
    LumaretDoc *document = state.range.lumaretDoc;
    const bool first = document->chapterKnots->count() == 0 || document->chapterKnots->cpAtIndex(0) == chapter.firstCp;
    if (!first)
        _EmitControlWord(state, RtfKey("sect"));
    _EmitControlWord(state, RtfKey("sectd"));
    if ((state.options & kRtfNoDocumentProperties) || chapter.kinkCount < 8)
        return;
    state.inChapterHead = true;
    const int32_t nameFirst = chapter.kinkCps[0] + 1;
    const int32_t nameLimit = chapter.kinkCps[1];
    if (nameLimit > nameFirst) {
        if (first)
            _EmitStructure(state, "\n");
        _EmitStructure(state, "{\\*");
        _EmitControlWord(state, RtfKey("lumrchap"));
        _EmitDocText(state, nameFirst, nameLimit);
        _EmitStructure(state, "}");
    }
    PropertyRecord properties;
    FetchChapterProps(document, chapter.firstCp, nullptr, &properties);
    if (state.options & kRtfNoStyles)
        properties.props.chapterProps.styleIndex = 0;
    PropertyRecord cleared{};
    cleared.propType = kPropChapter;
    _EmitProps(state, properties, cleared);
    const bool facing = document->docProps.diffRightHeaders != 0;
    if (facing) {
        EmitStory(state, chapter, 3, RtfKey("headerl"));
        EmitStory(state, chapter, 4, RtfKey("footerl"));
    }
    EmitStory(state, chapter, 1, facing ? RtfKey("header") : RtfKey("headerr"));
    EmitStory(state, chapter, 2, facing ? RtfKey("footer") : RtfKey("footerr"));
    if (properties.props.chapterProps.titlePage) {
        EmitStory(state, chapter, 5, RtfKey("headerf"));
        EmitStory(state, chapter, 6, RtfKey("footerf"));
    }
    _EmitStructure(state, "\n");
    state.inChapterHead = false;
}

} // namespace

void _EmitFormatting(RtfWriterState &state, uint32_t mode)
{
    const bool paragraphStart = mode & kRtfParagraphStart;
    const bool definition = mode & kRtfStyleDefinition;
    if (paragraphStart && !definition)
        StartParagraph(state);
    else if (paragraphStart)
        _EmitProps(state, state.desiredPara, state.emittedPara);

    if (paragraphStart || definition) {
        BW_ASSERT(state.openFormatGroups == 0, "Format group not closed");
        if (CharactersDiffer(state, mode))
            _EmitProps(state, state.desiredChar, state.emittedChar);
    } else {
        while (CharactersDiffer(state, mode)) {
            if (state.openFormatGroups == 0) {
                _EmitStructure(state, "{");
                ++state.openFormatGroups;
                _EmitProps(state, state.desiredChar, state.emittedChar);
                break;
            }
            CloseFormatGroups(state);
        }
    }
    const Kolor background = state.desiredChar.props.charProps.backgroundKolor;
    if (KolorIsValid(background) && background != kWhiteKolor
        && background != state.emittedChar.props.charProps.backgroundKolor) {
        // Other readers shade characters with the fill colour of a clear
        // shading; the pattern colour would not show. White shading reads as
        // none (other writers mark unshaded text so): \cb alone carries it.
        _EmitControlAndValue(state, RtfKey("chshdng"), 0);
        _EmitControlAndValue(state, RtfKey("chcbpat"), _ColourIndex(state, background));
    }
    if (!definition)
        state.emittedChar = state.desiredChar;
}

void _EmitText(RtfWriterState &state, uint32_t destinationRow, int32_t firstCp, int32_t limitCp)
{
    LumaretDoc *document = state.range.lumaretDoc;
    if (destinationRow != 0) {
        CloseFormatGroups(state);
        _EmitStructure(state, "{");
        _EmitControlWord(state, destinationRow);
        _EmitStructure(state, "\n");
    }
    const bool topLevel = destinationRow == 0 && !state.inChapterHead && state.nestedWalks == 0;
    for (int32_t cp = firstCp; cp < limitCp;) {
        int32_t limit = limitCp;
        if (topLevel) {
            DocRange chapterRange;
            FetchChapterProps(document, cp, &chapterRange, nullptr);
            KnotInfo chapter;
            if (FetchKnot(document, chapterRange.firstCp, &chapter, kKnotChapter) && cp < chapter.limitCp) {
                EmitChapterHead(state, chapter);
                cp = chapter.limitCp;
                continue;
            }
            limit = std::min(limitCp, chapterRange.limitCp);
        }
        cp = EmitParagraph(state, cp, limit);
    }
    if (destinationRow != 0) {
        CloseFormatGroups(state);
        _EmitStructure(state, "}\n");
    }
}

void _EmitNestedText(RtfWriterState &state, int32_t firstCp, int32_t limitCp)
{
    ++state.nestedWalks;
    _EmitText(state, 0, firstCp, limitCp);
    --state.nestedWalks;
}

void _EmitParagraphStartAt(RtfWriterState &state, int32_t cp)
{
    PropertyRecord record;
    FetchParaProps(state.range.lumaretDoc, &state.pane, cp, nullptr, &record);
    EmitParaStart(state, record, cp);
    CloseFormatGroups(state);
}

