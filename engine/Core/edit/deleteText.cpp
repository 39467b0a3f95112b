#include "edit/deleteText.h"

#include "host/LumaretHost.h"
#include "bwCharacters.h"
#include "bwLog.h"
#include "document/document.h"
#include "edit/editChange.h"
#include "host/engineState.h"
#include "knots/knotVisibility.h"
#include "host/lumaretConfig.h"
#include "properties/propertyFetch.h"
#include "edit/registeredRange.h"
#include "edit/replaceRangeCore.h"
#include "edit/selectionEnum.h"
#include "tables/table.h"
#include "document/textFetch.h"
#include "text/clusters.h"
#include "text/typingHistory.h"
#include "edit/undoRecord.h"
#include "text/words.h"

#include <algorithm>
#include <iterator>

namespace {

// Units after which a word may go together with the space before it.
constexpr char16_t kClosingCharacters[] = {
    0x000B, 0x000C, 0x0021, 0x0029, 0x002C, 0x002D, 0x002E, 0x002F, 0x003A, 0x003B, 0x003D,
    0x003E, 0x005C, 0x005D, 0x005F, 0x007D, 0x007E, 0x00AD, 0x00BB, 0x2010, 0x2011, 0x2012,
    0x2013, 0x2014, 0x2015, 0x2019, 0x201D, 0x2026, 0x2028, 0x203A, 0x207D, 0x208D, 0x2329,
    0x275C, 0x275E, 0x2769, 0x276B, 0x276C, 0x276D, 0x276E, 0x276F, 0x2771, 0x2773, 0x2775,
    0x27E7, 0x27E9, 0x27EB, 0x27ED, 0x27EE, 0xFE58, 0xFE63, 0xFF0D,
};

bool IsClosingCharacter(char16_t unit)
{
    return std::find(std::begin(kClosingCharacters), std::end(kClosingCharacters), unit)
           != std::end(kClosingCharacters);
}

// The range an insertion point of the pane at cp deletes; false when there is none.
bool RangeAtInsertionPoint(LumaretDoc *document, Pane *pane, int32_t cp, bool forward, DocRange *range)
{
    if (forward) {
        if (cp >= document->userLength - 1) {
            DocRange paragraph;
            FetchParaProps(document, pane, cp, &paragraph, nullptr);
            if (paragraph.firstCp != cp || cp <= FirstVisibleCp(document, pane))
                return false;
        }
        const int32_t visible = _VisibleCpCore(document, pane, cp, true, false);
        *range = {document, cp, std::max(NextClusterBoundary(document, visible), visible + 1)};
        return true;
    }
    if (cp == 0)
        return false;
    const int32_t previous = _VisibleCpCore(document, pane, cp - 1, false, false);
    if (previous >= cp || previous < FirstVisibleCp(document, pane))
        return false;
    const int32_t start = std::max(BackspaceStart(document, previous + 1), FirstVisibleCp(document, pane));
    *range = {document, std::min(start, previous), previous + 1};
    return true;
}

// A word deleted before a closing character, at the end of the text or at the
// end of its sentence takes the spaces before it within its paragraph.
void TakeSpacesBeforeWord(LumaretDoc *document, Pane *pane, DocRange *range)
{
    const int32_t limit = range->limitCp;
    bool smart = limit >= document->userLength || IsClosingCharacter(CharacterAtCp(document, limit));
    if (!smart) {
        int32_t last = limit - 1;
        while (last > range->firstCp) {
            const CharType type = TypeOfChar(CharacterAtCp(document, last));
            if (type != kCharSpace && type != kCharPunctuation)
                break;
            --last;
        }
        smart = SentenceLimit(document, pane, last) == limit;
    }
    if (!smart)
        return;
    DocRange paragraph;
    FetchParaProps(document, pane, range->firstCp, &paragraph, nullptr);
    int32_t first = range->firstCp;
    while (first > paragraph.firstCp && CharacterAtCp(document, first - 1) == u' ')
        --first;
    if (first == range->firstCp)
        return;
    range->firstCp = first;
    FollowEdit(SelectChange(document, pane, range->firstCp, range->limitCp, false));
}

// Deletes the pane's selection stretch by stretch (a block of table
// cells cell by cell), adding each deletion to the report; false at the first refusal.
bool DeleteSelectionStretches(LumaretDoc *document, Pane *pane, EditChange *report)
{
    SelectionEnum walk;
    InitSelectionEnum(document, pane, &walk, false);
    while (NextSelectionRange(&walk)) {
        DocRange stretch = walk.range;
        if (stretch.firstCp < stretch.limitCp && !DeleteTextInRange(&stretch, pane, report))
            return false;
    }
    return true;
}

} // namespace

bool DeleteText(LumaretDoc *document, Pane *pane, bool forward, bool byWord, int32_t descriptor)
{
    const SelectState &selection = pane->selectState;
    const bool insertionPoint = selection.firstCp == selection.limitCp;
    DocRange range{document, selection.firstCp, selection.limitCp};
    if (insertionPoint && !RangeAtInsertionPoint(document, pane, selection.firstCp, forward, &range))
        return false;
    if (byWord) {
        const int32_t first = WordStart(document, pane, range.firstCp);
        range.limitCp = WordLimit(document, pane, std::max(range.firstCp, range.limitCp - 1), false);
        range.firstCp = first;
    }
    if (!insertionPoint && g_lumaretConfig.smartCopyPaste && selection.units == 5)
        TakeSpacesBeforeWord(document, pane, &range);

    const int32_t oldUserLength = document->userLength;
    if (descriptor)
        SetUndoForRange(range, pane, kUndoReplaceRange, UndoDescriptor(descriptor));
    FollowEdit(HideSelectionChange(document, pane));
    RegisteredRange registered(&range, 0);
    bool deleted;
    EditChange told;
    {
        const EphemeralClear clear(descriptor == kUndoNameDelete);
        if (insertionPoint) {
            DocRange deletion = range;
            deleted = DeleteTextInRange(&deletion, pane, &told);
        } else {
            deleted = DeleteSelectionStretches(document, pane, &told);
        }
    }

    const int32_t insertion =
        std::min(told.postReplaceCp != kNoCp ? told.postReplaceCp : range.firstCp, oldUserLength - 1);
    FollowEdit(SelectChange(document, pane, insertion, insertion, true));
    pane->selectState.caretPosition = -1.0f;
    if (LumaretHost *host = CurrentLumaretHost())
        host->NoteNewScrollPosition(document, pane);
    RestartTypingHistory();
    if (descriptor)
        CommitUndoForRange(deleted ? &range : nullptr);
    return deleted;
}

bool DeleteColumnText(LumaretDoc *document, Pane *pane, DocRange *range)
{
    const SelectState &selection = pane->selectState;
    BW_ASSERT(selection.units == 1, "Not a column selection", return false);
    KnotInfo row;
    FetchTable(document, selection.firstCp, nullptr, &row, nullptr);
    DocRange cell{};
    IndexAndRangeForCell(nullptr, &row, -1, int32_t(selection.firstColumnIndex), &cell);
    range->firstCp = range->limitCp = cell.firstCp;
    return DeleteSelectionStretches(document, pane, nullptr);
}
