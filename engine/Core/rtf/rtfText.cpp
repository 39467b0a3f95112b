/*
 * Writes what the reader has parsed into the document at state.target: runs of text, paragraph
 * marks and knots of one kink. Text and marks first pass through the list and structure code, then
 * go in with the group's resolved character properties. Paragraph properties come after the mark,
 * because they are applied to the paragraph it has just ended. The flag afterParagraphMark ties
 * the calls together: _GetCurrentCharProps clears it, _InsertParagraph sets it, and
 * _FinishDocument reads it to settle how the last paragraph ends.
 */
#include "rtf/rtfText.h"

#include "bwLog.h"
#include "edit/insertText.h"
#include "edit/replaceRange.h"
#include "edit/replaceRangeCore.h"
#include "knots/knot.h"
#include "knots/knotEdit.h"
#include "properties/property.h"
#include "properties/propertyFetch.h"
#include "rtf/rtfDeclarations.h"
#include "rtf/rtfLists.h"
#include "rtf/rtfStructures.h"
#include "styles/style.h"
#include "styles/styleApply.h"

#include <algorithm>
#include <string>
#include <utility>

namespace {

PropertyRecord CharRecord(const CharProperties &properties)
{
    PropertyRecord record{};
    record.propType = kPropChar;
    record.tableIndex = kNoIndex;
    record.usedMark = kNoIndex;
    record.props.charProps = properties;
    return record;
}

PropertyRecord ParaRecord(const ParaProperties &properties)
{
    PropertyRecord record{};
    record.propType = kPropPara;
    record.tableIndex = kNoIndex;
    record.usedMark = kNoIndex;
    record.props.paraProps = properties;
    return record;
}

// Text goes into the user's text, never after its last paragraph mark.
void KeepInsertionInText(RtfParseState &state)
{
    const int32_t userLength = state.document->userLength;
    if (InsertionCp(state) < userLength)
        return;
    BW_ASSERT_FAILED("Insert after EOD");
    // Both ends move, so the target becomes an empty range just before the last mark: with a
    // userLength of 10, an insertion at 10 goes to 9.
    state.target.firstCp = state.target.limitCp = userLength - 1;
}

// The first text of a pass sets the Normal style's font and size: for a note
// or the pasteboard those the RTF starts with, so that its text is plain in
// its new home; a clip document keeps the engine's.
bool SetNormalFromFirstText(RtfParseState &state, const CharProperties &text)
{
    LumaretDoc *document = state.document;
    const StyleEntry normal = StyleEntryAt(document, 0);
    const PropertyRecord paragraph = StoredRecordAt(document, normal.firstFormatting);
    // A copy of the stored record: the changes below reach the document only through ChangeStyle.
    PropertyRecord characters = StoredRecordAt(document, normal.secondFormatting);
    CharProperties &properties = characters.props.charProps;
    if (document->docType != kDocClip || state.paste) {
        bool substituted = false;
        // When the RTF gives no font here, the first text's own font is taken; the size comes from
        // that text either way.
        const uint32_t declared = _RemapRtfFont(state, 0, &substituted);
        properties.fontIndex = uint16_t(declared != kRtfNoFont ? declared : text.fontIndex);
        properties.quarto = text.quarto;
    } else {
        properties.fontIndex = 0;
        properties.quarto = kFallbackQuarto;
    }
    return RebuildStyleList(document)
           && ChangeStyle(document, 0, kPropPara, normal.basedOn, normal.nextStyle, paragraph, characters);
}

// When the input ended with a paragraph mark, the document's own last mark
// goes, so that the input's last paragraph ends the document.
bool DeleteOwnParagraphMark(RtfParseState &state)
{
    // The insertion point stands just past the input's last mark, on the document's own: after
    // "ab" and a mark inserted at 0 it is 3, and the character from 3 to 4 goes.
    DocRange own{state.document, InsertionCp(state), InsertionCp(state) + 1};
    return DeleteTextInRange(&own, &state.pane);
}

// An empty last paragraph goes back to its style; otherwise its mark takes the
// formatting of the text before it, unless that text is a link's: the link's
// formatting belongs to the link, and the mark stays as it is.
bool FinishLastParagraph(RtfParseState &state)
{
    LumaretDoc *document = state.document;
    const int32_t mark = document->userLength - 1;
    DocRange last;
    FetchParaProps(document, &state.pane, mark, &last, nullptr);
    if (last.firstCp == mark) {
        state.pane.selectState.firstCp = last.firstCp;
        state.pane.selectState.limitCp = last.limitCp;
        return ReturnToStyle(document, &state.pane);
    }
    DocRange link;
    // The paragraph holds more than its mark here, so mark - 1 is one of its own characters and
    // cannot be negative.
    if (CpIsWithinKnot(document, mark - 1, kKnotLink, &link, false))
        return true;
    PropertyRecord before;
    PropertyRecord atMark;
    FetchCharProps(document, mark - 1, nullptr, &before);
    FetchCharProps(document, mark, nullptr, &atMark);
    if (PropertyRecordsEqual(before, atMark))
        return true;
    DocRange markRange{document, mark, mark + 1};
    return ApplyPropsToRange(&markRange, &state.pane, before);
}

} // namespace

// Call this only when something is about to be inserted or formatted: besides answering the
// properties it resolves pending formats, fills in the default font when that is unset, and
// records that the input no longer ends with a paragraph mark.
CharProperties _GetCurrentCharProps(RtfParseState &state)
{
    _ResolvePendingFormats(state);
    if (!state.defaultFont) {
        bool substituted = false;
        uint32_t font = _RemapRtfFont(state, 0, &substituted);
        if (font == kRtfNoFont) {
            if (!state.textOnly)
                BW_ASSERT_FAILED("No font table");
            font = 0;
        }
        state.defaultFont = font;
    }
    state.afterParagraphMark = false;
    return state.group.charProps;
}

RtfCode _InsertText(RtfParseState &state)
{
    if (state.group.charProps.hidden)
        return kRtfContinue;
    std::u16string_view text = state.tokenText;
    // The view goes by address, so the list code can change what is left to insert; an empty run
    // ends at the test below.
    if (!_ListBeforeText(state, &text))
        return RtfCode::kFailure;
    _StructuresBeforeText(state, text);
    if (text.empty())
        return kRtfContinue;
    // A cell breaks no page or column: a break there only ends its paragraph.
    std::u16string cellText;
    if (state.group.inTable && text.find_first_of(u"\v\f") != std::u16string_view::npos) {
        // The view will point into this string, so it is declared outside the block: it has to
        // live until InsertNewText has run.
        cellText = text;
        std::replace_if(cellText.begin(), cellText.end(), [](char16_t unit) { return unit == u'\v' || unit == u'\f'; },
                        u'\n');
        text = cellText;
    }
    const CharProperties properties = _GetCurrentCharProps(state);
    KeepInsertionInText(state);
    if (!InsertNewText(&state.target, &state.pane, text.data(), int32_t(text.size()), properties, 0, false))
        return _Failure(state);
    if (std::exchange(state.firstTextPending, false) && !SetNormalFromFirstText(state, properties))
        return _Failure(state);
    return kRtfContinue;
}

bool _InsertParagraph(RtfParseState &state)
{
    if (!_StructuresBeforeParagraph(state))
        return false;
    if (!_ListBeforeParagraph(state))
        return false;
    // Unlike in _InsertText, the hidden test follows the structure and list code, so a hidden
    // paragraph still reaches both.
    if (state.group.charProps.hidden)
        return true;
    KeepInsertionInText(state);
    if (!state.suppressNextParagraphMark) {
        const CharProperties properties = _GetCurrentCharProps(state);
        if (!InsertNewText(&state.target, &state.pane, &state.single, 1, properties, 0, false)) {
            _SetRtfError(state, kRtfMemoryMessage);
            return false;
        }
    }
    // Has to follow _GetCurrentCharProps, which clears the flag.
    state.afterParagraphMark = true;
    state.suppressNextParagraphMark = false;
    return _ApplyParaProps(state, InsertionCp(state) - 1, true);
}

bool _ApplyParaProps(RtfParseState &state, int32_t cp, bool newParagraph)
{
    LumaretDoc *document = state.document;
    DocRange paragraph;
    FetchParaProps(document, &state.pane, cp, &paragraph, nullptr);
    // A copy of the group's properties, so the list level, tabs, border and indent set below do
    // not carry over into later paragraphs.
    PropertyRecord record = ParaRecord(state.group.paraProps);
    ParaProperties &properties = record.props.paraProps;
    bool done = _ApplyListLevelStyle(state, &properties);
    // The system's RTF repeats the tab stops of a paragraph that uses none.
    if (newParagraph && state.origin == RtfOrigin::kSystem) {
        if (!state.tabSeen) {
            properties.tabCount = 0;
            std::fill(std::begin(properties.tabs), std::end(properties.tabs), 0u);
        }
        state.tabSeen = false;
    }
    properties.borderInfo = state.border;
    // The first line may start no further left than the margin: with a left indent of 36, a first
    // indent of -50 becomes -36.
    properties.firstIndent = std::max(properties.firstIndent, -properties.leftIndent);
    done = done && ApplyPropsToRange(&paragraph, &state.pane, record);
    if (!done)
        _SetRtfError(state, kRtfMemoryMessage);
    return done;
}

RtfCode _InsertKnot(RtfParseState &state, KnotType knotType, const KinkEntry &data)
{
    if (state.textOnly)
        return kRtfContinue;
    if (knotType != kKnotCheckbox && knotType != kKnotDivider && knotType != kKnotTag) {
        BW_ASSERT_FAILED("Unknown knotType");
        return kRtfContinue;
    }
    _ExitTableIfColsExceeded(state);
    // A working copy, which the insertion takes by address and the later steps read as the knot's
    // range; state.target moves past the knot only when they have succeeded.
    DocRange knot = state.target;
    if (!InsertKnotCore(&knot, &state.pane, knotType, 0, 0, nullptr, 1, &data, false))
        return _Failure(state);
    if (!_ApplyCharPropsToRange(state, knot))
        return RtfCode::kFailure;
    if (knotType == kKnotDivider && !_ApplyParaProps(state, knot.firstCp, false))
        return RtfCode::kFailure;
    state.target = {state.document, knot.limitCp, knot.limitCp};
    return kRtfContinue;
}

bool _ApplyCharPropsToRange(RtfParseState &state, DocRange range)
{
    // Fetching the properties also clears afterParagraphMark, so a knot after the last mark counts
    // as content of an open paragraph.
    if (ApplyPropsToRange(&range, &state.pane, CharRecord(_GetCurrentCharProps(state))))
        return true;
    _SetRtfError(state, kRtfMemoryMessage);
    return false;
}

bool _DeleteUnreplacedText(RtfParseState &state)
{
    if (state.target.firstCp < state.target.limitCp && !DeleteTextInRange(&state.target, &state.pane)) {
        _SetRtfError(state, kRtfMemoryMessage);
        return false;
    }
    state.target.limitCp = state.target.firstCp;
    return true;
}

RtfCode _FinishDocument(RtfParseState &state)
{
    // After a mark the last paragraph already has its properties from _InsertParagraph; text or a
    // knot since then has left an open paragraph that still needs them.
    if (state.afterParagraphMark) {
        if (state.document->docType != kDocClip && !DeleteOwnParagraphMark(state))
            return _Failure(state);
    } else if (!_ApplyParaProps(state, InsertionCp(state) - 1, false)) {
        return RtfCode::kFailure;
    }
    const RtfCode structures = _FinishStructures(state);
    if (structures != kRtfContinue)
        return structures;
    // This engine's own RTF says what its last paragraph is.
    if (state.origin != RtfOrigin::kLumaret && !FinishLastParagraph(state))
        return _Failure(state);
    return RtfCode::kEnd;
}
