#include "lists/listEdit.h"

#include "edit/editChange.h"
#include "BWAlertService.h"
#include "BWArrayCP.h"
#include "SystemBeep.h"
#include "bwFormatString.h"
#include "bwLog.h"
#include "edit/deferDisplay.h"
#include "edit/editRange.h"
#include "knots/knot.h"
#include "knots/knotEdit.h"
#include "knots/knotVisibility.h"
#include "lists/list.h"
#include "properties/property.h"
#include "properties/propertyFetch.h"
#include "edit/replaceRangeCore.h"
#include "styles/style.h"
#include "styles/styleApply.h"
#include "edit/undoRecord.h"

#include <algorithm>

namespace {

constexpr uint32_t kNoBound = 255;

const char *const kCantInsertList = "I can't insert a list there.";

void Alert(const QString &moreInfo)
{
    if (BWAlertService *service = BWAlertService::sharedService())
        service->giveAlertMessage(QString::fromLatin1(kCantInsertList), moreInfo);
}

bool IsListStyleId(uint32_t styleId)
{
    return styleId >= kFirstListStyleId && styleId <= kLastListStyleId;
}

// The paragraph at cp and the built-in id of its style.
uint32_t ParagraphStyleId(LumaretDoc *document, Pane *pane, int32_t cp, DocRange *paragraph)
{
    PropertyRecord record;
    FetchParaProps(document, pane, cp, paragraph, &record);
    return StyleEntryAt(document, record.props.paraProps.styleIndex).styleId;
}

bool SetParagraphStyleId(LumaretDoc *document, Pane *pane, const DocRange &paragraph, uint32_t styleId)
{
    const uint32_t styleIndex = styleId == 0 ? 0 : StyleIndexForStyleId(document, styleId, true);
    return styleIndex != kNoIndex && ApplyParaStyle(paragraph, pane, styleIndex);
}

// Whether a paragraph from first up to limit has a list style.
bool HoldsListStyle(LumaretDoc *document, Pane *pane, int32_t first, int32_t limit)
{
    for (int32_t cp = first; cp < limit;) {
        DocRange paragraph;
        if (IsListStyleId(ParagraphStyleId(document, pane, cp, &paragraph)))
            return true;
        if (paragraph.limitCp <= cp)
            break;
        cp = paragraph.limitCp;
    }
    return false;
}

void AddListPosition(LumaretDoc *document, int32_t listFirstCp)
{
    BWArrayCP *lists = document->listKnots;
    const uint64_t index = lists->indexOfCpAfter(listFirstCp);
    if (index != kBWNotFound && (index == lists->count() || lists->cpAtIndex(index) != listFirstCp))
        lists->insertEntry(nullptr, index, listFirstCp);
}

// A knot around cp that takes no list: one of a fixed set of kinks other than a
// chapter or a note.
bool InsideClosedKnot(LumaretDoc *document, int32_t cp)
{
    KnotInfo knot;
    for (bool found = FetchKnot(document, cp, &knot, kKnotAny); found; found = FindOuterKnot(knot, &knot)) {
        const uint32_t type = knot.kink.knotType;
        if (knot.firstCp < cp && KnotDescriptorFor(type).extentClass == 1 && type != kKnotChapter
            && type != kKnotNote)
            return true;
    }
    return false;
}

// Inside a list: the list takes the record, its paragraphs selected in the pane a level.
bool ChangeListProperties(LumaretDoc *document, Pane *pane, const DocRange &list,
                          const PropertyRecord &record, bool undo)
{
    const uint32_t index = IndexForProperties(document, record);
    if (index == kNoPropertyIndex)
        return false;
    if (undo)
        SetUndoForRange(list, pane, kUndoReplaceRange, kUndoNameListFormat);
    SetPropsOnKink(document, document->knots->indexOfCpAfter(list.firstCp), index);
    const SelectState &selection = pane->selectState;
    DocRange range{document, selection.firstCp, selection.limitCp};
    ExpandDocRange(&range, pane, kExpandParagraphs);
    range.limitCp = std::min(range.limitCp, list.limitCp - 1);
    _ForceRangeToList1(document, range, pane, true);
    FollowEdit(SelectChange(document, pane, range.firstCp, range.limitCp, false));
    FollowEdit(RelayChange(list, false));
    if (undo)
        CommitUndoForRange(&list);
    return true;
}

}  // namespace

void _ForceRangeToList1(LumaretDoc *document, const DocRange &range, Pane *pane, bool perParagraph)
{
    const int32_t examined = perParagraph ? range.limitCp - 1 : range.limitCp;
    if (HoldsListStyle(document, pane, range.firstCp, examined))
        return;
    DocRange whole = range;
    if (perParagraph)
        ApplyParaStyle(whole, pane, StyleIndexForStyleId(document, kFirstListStyleId, true));
    else
        ForceRangeToStyleId(&whole, pane, kFirstListStyleId);
}

void _ChangeIndent(LumaretDoc *document, Pane *pane, int32_t *cp, int32_t limit1, int32_t limit2, bool deeper,
                   uint32_t bound)
{
    const int32_t limit = std::min(limit1, limit2);
    while (*cp < limit) {
        DocRange paragraph;
        const uint32_t styleId = ParagraphStyleId(document, pane, *cp, &paragraph);
        if (paragraph.limitCp <= *cp)
            break;
        if (!IsListStyleId(styleId)) {
            // Paragraphs without a level only join a list at the top of the walk.
            if (bound == kNoBound && deeper)
                SetParagraphStyleId(document, pane, paragraph, kFirstListStyleId);
            *cp = paragraph.limitCp;
            continue;
        }
        if (bound != kNoBound && styleId <= bound)
            break;
        uint32_t moved = styleId;
        if (deeper)
            moved = styleId == kLastListStyleId ? styleId : styleId + 1;
        else
            moved = styleId == kFirstListStyleId ? 0 : styleId - 1;
        if (moved != styleId)
            SetParagraphStyleId(document, pane, paragraph, moved);
        *cp = paragraph.limitCp;
        // The paragraphs under a moved one move with it.
        if (bound == kNoBound && moved != styleId && IsListStyleId(moved))
            _ChangeIndent(document, pane, cp, limit1, limit1, deeper, styleId);
    }
}

bool InsertList(LumaretDoc *document, Pane *pane, const PropertyRecord *list, bool undo, bool makeList1,
                bool alert)
{
    if (document->lineEditor)
        return false;
    const PropertyRecord record = list ? *list : StoredRecordAt(document, document->normalListPropIndex);
    const SelectState selection = pane->selectState;
    DocRange around{document, selection.firstCp, selection.firstCp};
    if (CpIsWithinKnot(document, selection.firstCp, kKnotList, &around, false))
        return ChangeListProperties(document, pane, around, record, undo);

    DocRange range{document, selection.firstCp, selection.limitCp};
    if (range.limitCp <= range.firstCp) {
        const int32_t cp = _VisibleCpCore(document, pane, selection.firstCp, true, false);
        if (InsideClosedKnot(document, cp)) {
            if (alert)
                Alert(QStringLiteral("The selection lies within a link, list, TOC entry, or something "
                                     "similar. I can't put a list there."));
            return false;
        }
        range = {document, cp, cp};
    } else {
        ExpandDocRange(&range, pane, kExpandParagraphs);
        range.firstCp = _VisibleCpCore(document, pane, range.firstCp, true, false);
        QString reason;
        if (!IsLegalPasteForList(range, false, &reason)) {
            if (alert)
                Alert(FormatString(QStringLiteral("The selection contains %@. I can't convert it to a list."),
                                   reason));
            return false;
        }
    }

    if (undo)
        SetUndoForRange(range, pane, kUndoReplaceRange, kUndoNameInsertList);
    DeferDisplay();
    const bool empty = range.limitCp == range.firstCp;
    bool done = true;
    if (!empty) {
        // A list that would end its chapter or the text keeps a paragraph after it.
        DocRange chapter;
        FetchChapterProps(document, range.firstCp, &chapter, nullptr);
        if (range.limitCp >= document->userLength || range.limitCp >= chapter.limitCp) {
            const char16_t mark = u'\n';
            DocRange at{document, range.limitCp - 1, range.limitCp - 1};
            done = ReplaceRangeCore(&at, nullptr, nullptr, &mark, 1, true);
        }
    }
    done = done && InsertKnotCore(&range, pane, kKnotList, 2, 1, &record, 0, nullptr, true);
    if (done && empty) {
        const char16_t mark = u'\n';
        DocRange inside{document, range.firstCp + 1, range.firstCp + 1};
        done = ReplaceRangeCore(&inside, nullptr, nullptr, &mark, 1, true);
        range.limitCp += 1;
    }
    if (!done) {
        if (undo)
            CommitUndoForRange(nullptr);
        UndeferDisplay(2);
        return false;
    }
    const DocRange contents{document, range.firstCp + 1, range.limitCp - 1};
    if (makeList1) {
        if (empty)
            SetParagraphStyleId(document, pane, contents, kFirstListStyleId);
        else
            _ForceRangeToList1(document, contents, pane, true);
    }
    AddListPosition(document, range.firstCp);
    if (undo)
        CommitUndoForRange(&range);
    if (empty)
        FollowEdit(SelectChange(document, pane, contents.firstCp, contents.firstCp, false));
    else
        FollowEdit(SelectChange(document, pane, contents.firstCp, contents.limitCp, false));
    AccumulateDefer(range);
    UndeferDisplay(2);
    return true;
}

bool DeleteList(LumaretDoc *document, Pane *pane)
{
    KnotInfo knot;
    if (!FetchList(document, pane->selectState.firstCp, &knot, nullptr))
        return false;
    SetUndoForRange({document, knot.firstCp, knot.limitCp}, pane, kUndoReplaceRange, kUndoNameDeleteList);
    FollowEdit(HideSelectionChange(document, pane));
    DeleteKnot(&knot);
    const DocRange contents{document, knot.firstCp, knot.limitCp};
    if (contents.limitCp > contents.firstCp)
        ApplyParaStyle(contents, pane, 0);
    CommitUndoForRange(&contents);
    return true;
}

void ChangeListIndent(LumaretDoc *document, Pane *pane, bool deeper)
{
    const SelectState &selection = pane->selectState;
    const bool columns = selection.units == 1 && selection.firstColumnIndex != kNoIndex;
    if (selection.frameIndex != kTextSelection || columns) {
        platform::SystemBeep();
        return;
    }
    DocRange list{document, selection.firstCp, selection.firstCp};
    if (!CpIsWithinKnot(document, selection.firstCp, kKnotList, &list, false)) {
        if (deeper)
            InsertList(document, pane, nullptr, true, true, true);
        return;
    }
    DocRange range{document, selection.firstCp, selection.limitCp};
    ExpandDocRange(&range, pane, kExpandParagraphs);
    const int32_t endKink = list.limitCp - 1;
    if (!deeper && range.firstCp <= list.firstCp + 1 && range.limitCp >= endKink
        && !HoldsListStyle(document, pane, list.firstCp + 1, endKink)) {
        DeleteList(document, pane);
        return;
    }
    SetUndoForRange(range, pane, kUndoReplaceRange, kUndoNameListFormat);
    FollowEdit(HideSelectionChange(document, pane));
    DeferDisplay();
    int32_t cp = range.firstCp;
    _ChangeIndent(document, pane, &cp, endKink, range.limitCp, deeper, kNoBound);
    InvalListCache(list);
    CommitUndoForRange(&range);
    AccumulateDefer(list);
    UndeferDisplay(2);
}
