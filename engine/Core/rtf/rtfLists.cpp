#include "rtf/rtfLists.h"

#include "bwLog.h"
#include "edit/insertText.h"
#include "edit/replaceRangeCore.h"
#include "knots/knot.h"
#include "lists/listEdit.h"
#include "properties/propertyFetch.h"
#include "rtf/rtfText.h"
#include "styles/style.h"

#include <algorithm>

// Lists in the text. The list knot is made with one empty paragraph; the
// list's paragraphs go in before it, and it goes when the list closes.

namespace {

// A list knot as made: its start kink, the empty paragraph, its end kink.
constexpr int32_t kEmptyListKnotLength = 3;

// Nothing but the kinks of knots (the end of a list before it) lies between
// the paragraph's start and the insertion point.
bool AtParagraphStart(RtfParseState &state)
{
    DocRange paragraph;
    FetchMainTextParaProps(state.document, InsertionCp(state), &paragraph, nullptr);
    KinkEntry kink{};
    for (int32_t cp = paragraph.firstCp; cp < InsertionCp(state); ++cp) {
        if (!KinkEntryAtCp(state.document, cp, &kink))
            return false;
    }
    return true;
}

// A list knot at the insertion point, which then goes inside it.
bool OpenList(RtfParseState &state, int32_t list)
{
    LumaretDoc *document = state.document;
    if (!AtParagraphStart(state)) {
        const char16_t mark = u'\n';
        if (!InsertNewText(&state.target, &state.pane, &mark, 1, _GetCurrentCharProps(state), 0, false))
            return false;
        state.afterParagraphMark = true;
    }
    // The knot goes where the first insertion would have replaced the user's text.
    if (!_DeleteUnreplacedText(state))
        return false;
    const PropertyRecord record = StoredRecordAt(document, state.lists[size_t(list)].propertyIndex);
    state.pane.selectState.firstCp = state.pane.selectState.limitCp = InsertionCp(state);
    if (!InsertList(document, &state.pane, &record, false, false, false))
        return false;
    DocRange knot{};
    if (!CpIsWithinKnot(document, state.pane.selectState.firstCp, kKnotList, &knot, true))
        return false;
    state.listKnot = knot;
    state.target = {document, knot.firstCp + 1, knot.firstCp + 1};
    state.openList = list;
    return true;
}

bool ListIsOpen(const RtfParseState &state)
{
    return state.openList >= 0 || state.ownListOpen;
}

// Whether the paragraph's list level (the first while no ilvl named one) shows no marker.
bool LevelShowsNoMarker(const RtfParseState &state, const RtfList &list)
{
    const int32_t level = state.pendingListStyleId < 0 ? 0 : state.pendingListStyleId - kRtfListOneStyleId;
    return list.levelsWithoutMarker & (1u << level);
}

// The paragraph joined a list, and an ilvl after its ls names a level without
// marker: the paragraph keeps out of the list, as when ilvl comes first. A
// knot that holds nothing but the paragraph it was made with goes; a list
// with items closes when the text comes. Once the paragraph has text in the
// list, it stays there.
bool LeaveListBeforeText(RtfParseState &state)
{
    if (!AtParagraphStart(state))
        return true;
    state.group.inListParagraph = false;
    state.group.heldListOverride = state.lists[size_t(state.openList)].override;
    const DocRange knot = state.listKnot;
    const bool holdsOnlyItsOwnParagraph = knot.limitCp - knot.firstCp == kEmptyListKnotLength;
    if (!holdsOnlyItsOwnParagraph)
        return true;
    DocRange made = knot;
    if (!DeleteTextInRange(&made, &state.pane)) {
        _SetRtfError(state, kRtfMemoryMessage);
        return false;
    }
    state.target = {state.document, knot.firstCp, knot.firstCp};
    state.listKnot = DocRange{};
    state.openList = -1;
    return true;
}

} // namespace

bool _OwnListIsOpen(const RtfParseState &state)
{
    return state.ownListOpen;
}

void _MarkOwnList(RtfParseState &state)
{
    if (state.origin != RtfOrigin::kLumaret)
        BW_ASSERT_FAILED("Lumaret is confused");
    state.ownListOpen = true;
}

bool _JoinList(RtfParseState &state, int32_t override)
{
    state.group.inListParagraph = true;
    state.group.heldListOverride.reset();
    // Our own list is opened by its first paragraph's ls, after lumrlist;
    // its later paragraphs stay in it.
    if (state.ownListOpen && state.openList >= 0)
        return true;
    const auto found = std::find_if(state.lists.begin(), state.lists.end(), [&](const RtfList &list) {
        return list.override == override && list.propertyIndex != kNoPropertyIndex;
    });
    if (found == state.lists.end()) {
        state.group.inListParagraph = false;
        return true;
    }
    // A level without marker numbers nothing (headings outlined without
    // numbers): the paragraph keeps its style, unless an ilvl after the ls
    // names a level that shows one.
    if (LevelShowsNoMarker(state, *found)) {
        state.group.inListParagraph = false;
        state.group.heldListOverride = override;
        return true;
    }
    // Other programs write ilvl before ls as well as after it: a level named already stays.
    if (state.origin != RtfOrigin::kLumaret && state.pendingListStyleId < 0)
        state.pendingListStyleId = kRtfListOneStyleId;
    const int32_t list = int32_t(found - state.lists.begin());
    if (list == state.openList)
        return true;
    const bool own = state.ownListOpen;
    if (!_FinishList(state))
        return false;
    state.ownListOpen = own;
    if (!OpenList(state, list)) {
        state.group.inListParagraph = false;
        _SetRtfError(state, kRtfMemoryMessage);
        return false;
    }
    return true;
}

bool _ListLevelNamed(RtfParseState &state)
{
    if (state.group.heldListOverride)
        return _JoinList(state, *state.group.heldListOverride);
    if (!state.group.inListParagraph || state.ownListOpen || state.openList < 0
        || !LevelShowsNoMarker(state, state.lists[size_t(state.openList)]))
        return true;
    return LeaveListBeforeText(state);
}

bool _FinishList(RtfParseState &state)
{
    if (state.listKnot.lumaretDoc) {
        LumaretDoc *document = state.document;
        if (state.listKnot.limitCp - state.listKnot.firstCp > kEmptyListKnotLength) {
            DocRange created{document, state.listKnot.limitCp - 2, state.listKnot.limitCp - 1};
            if (!DeleteTextInRange(&created, &state.pane)) {
                _SetRtfError(state, kRtfMemoryMessage);
                return false;
            }
        }
        state.target = {document, state.listKnot.limitCp, state.listKnot.limitCp};
        state.listKnot = DocRange{};
    }
    state.openList = -1;
    state.ownListOpen = false;
    return true;
}

bool _ListBeforeText(RtfParseState &state, std::u16string_view *text)
{
    if (!state.group.inListParagraph)
        return !ListIsOpen(state) || _FinishList(state);
    // The system's RTF writes the list's marker text as tabs before the item.
    if (state.origin == RtfOrigin::kSystem && state.pendingListStyleId >= 0
        && ((state.listKnot.lumaretDoc && InsertionCp(state) == state.listKnot.firstCp + 1)
            || AtParagraphStart(state))) {
        const size_t tabs = std::min(text->find_first_not_of(u'\t'), text->size());
        text->remove_prefix(tabs);
    }
    return true;
}

bool _ListBeforeParagraph(RtfParseState &state)
{
    return state.group.inListParagraph || !ListIsOpen(state) || _FinishList(state);
}

bool _ApplyListLevelStyle(RtfParseState &state, ParaProperties *paragraph)
{
    if (!state.group.inListParagraph || state.pendingListStyleId < 0)
        return true;
    const uint32_t style = StyleIndexForStyleId(state.document, uint32_t(state.pendingListStyleId), true);
    if (style == kNoIndex)
        return false;
    paragraph->styleIndex = uint16_t(style);
    return true;
}
