/*
 * Sorts table rows, list items or paragraphs by rewriting one stretch of the document. Sort asks
 * GetSortRange what the selection lies in, a Plan function settles the range to sort, and a
 * Collect function walks it and stores each item's cps beside its key. The items are ordered by
 * key, copied by CopySorted into a scratch document and put back by one deletion and one insertion
 * under a single undo record. The items hold plain cps that no edit adjusts, so all reading and
 * copying comes before the deletion.
 */
#include "sort/sort.h"

#include "BWAlertService.h"
#include "BWArrayString.h"
#include "document/document.h"
#include "document/tableOf.h"
#include "document/textFetch.h"
#include "edit/deferDisplay.h"
#include "edit/editChange.h"
#include "edit/editRange.h"
#include "edit/replaceRangeCore.h"
#include "edit/undoRecord.h"
#include "sort/sortKey.h"
#include "knots/knot.h"
#include "knots/knotEdit.h"
#include "layout/draftLayout.h"
#include "lists/list.h"
#include "properties/propertyFetch.h"
#include "styles/style.h"
#include "tables/table.h"
#include "text/visibleText.h"

#include <algorithm>

namespace {

// The cps of one item; its key is the string beside it.
struct SortItem
{
    int32_t firstCp;
    int32_t limitCp;
};

// The items with their keys, as the collecting procedures fill them.
using SortItems = TableOf<SortItem, BWArrayString>;

// What the items are taken from.
struct SortPlan
{
    int32_t kind;
    DocRange range;
    // Counts cells from 0: cell n lies between kinks n and n + 1 of its row.
    int32_t keyColumn = 0;  // of a table
    // Paragraphs deeper than this, or without a list style, stay with the item above.
    uint32_t topLevel = 1;  // of a list
};

DocRange ParagraphWithProps(LumaretDoc *document, Pane *pane, int32_t cp, PropertyRecord *record = nullptr)
{
    DocRange paragraph{};
    PropertyRecord own;
    FetchParaProps(document, pane, cp, &paragraph, record ? record : &own);
    return paragraph;
}

// 1 to 9 for a paragraph of the styles "list 1" to "list 9", else 0.
uint32_t ListLevel(LumaretDoc *document, const PropertyRecord &record)
{
    const uint32_t styleId = StyleEntryAt(document, record.props.paraProps.styleIndex).styleId;
    return styleId >= kFirstListStyleId && styleId <= kLastListStyleId ? styleId - kFirstListStyleId + 1 : 0;
}

// Appends raw text up to kSortTextLimit units: with 250 held, room is 5 and a longer stretch is
// cut to 5. Of the knots only a link with three kinks adds text, the part between its second and
// third kink. False means the text is full.
bool _StoreSortString(const DocRange &stretch, Pane *, const KnotInfo *knot, void *context)
{
    auto *text = static_cast<QString *>(context);
    const int32_t room = kSortTextLimit - int32_t(text->size());
    if (!knot)
        text->append(RawTextString(stretch.lumaretDoc, stretch.firstCp, std::min(stretch.limitCp, stretch.firstCp + room)));
    else if (knot->kink.knotType == kKnotLink && knot->kinkCount == 3)
        text->append(RawTextString(stretch.lumaretDoc, knot->kinkCps[1] + 1, knot->kinkCps[2]).left(room));
    return text->size() < kSortTextLimit;
}

// Dividers add nothing to the collected text, so ItemKey needs this walk over the knots to tell a
// divider paragraph from one without usable text.
bool HoldsDivider(LumaretDoc *document, int32_t first, int32_t limit)
{
    for (int32_t cp = NextKnotCp(document, first); cp != kNoCp && cp < limit; cp = NextKnotCp(document, cp + 1)) {
        KinkEntry entry;
        if (KinkEntryAtCp(document, cp, &entry) && entry.knotType == kKnotDivider)
            return true;
    }
    return false;
}

// The key of an item from its key paragraph, which starts at keyFirst and ends
// by keyBound at the latest; false when the item goes from the sorted text:
// a paragraph that holds nothing but its mark.
bool ItemKey(LumaretDoc *document, Pane *pane, const SortPlan &plan, const SortItem &item, int32_t keyFirst,
             int32_t keyBound, uint64_t options, QString *key)
{
    // The paragraph is cut at keyBound and loses its mark: cps 30 to 36 with a mark at 35 give a
    // key from 30 to 35.
    int32_t keyLimit = std::min(ParagraphWithProps(document, pane, keyFirst).limitCp, keyBound);
    if (keyLimit > keyFirst && EndsParagraph(CharacterAtCp(document, keyLimit - 1)))
        --keyLimit;
    key->clear();
    if (keyLimit <= keyFirst) {
        // Empty cells sink below every key either way: the highest key ascending, none descending.
        if (plan.kind == kSortTable && (options & kSortEmptyCellsSink) && !(options & kSortReverse))
            *key = QString::fromUtf16(u"\U000FFFFF");
        // A row stays even with an empty key. Elsewhere an item of one cp is a bare mark and goes,
        // while a longer one, such as an empty list item with deeper ones below, stays with an
        // empty key.
        return plan.kind == kSortTable || item.limitCp - item.firstCp > 1;
    }
    QString text;
    FetchVisibleText({document, keyFirst, keyLimit}, pane, _StoreSortString, &text);
    *key = SortKeyFromText(text, options & kSortUseStopList, options & kSortNumerically);
    // A divider counts as zero in a numeric sort, so it lands between negative and positive
    // numbers.
    if (key->isEmpty() && (options & kSortNumerically) && HoldsDivider(document, keyFirst, keyLimit))
        *key = ZeroSortKey();
    return true;
}

// A dropped item is a success; false means the entry could not be added, which ends the
// collection.
bool AddItem(SortItems items, LumaretDoc *document, Pane *pane, const SortPlan &plan, const SortItem &item,
             int32_t keyFirst, int32_t keyBound, uint64_t options)
{
    QString key;
    if (!ItemKey(document, pane, plan, item, keyFirst, keyBound, options, &key))
        return true;
    return items.addEntry(item, key) != kBWNotFound;
}

// The rows of the range, keyed by the paragraph that starts the key column's cell.
bool CollectRows(SortItems items, LumaretDoc *document, Pane *pane, const SortPlan &plan, uint64_t options)
{
    for (int32_t cp = plan.range.firstCp; cp < plan.range.limitCp;) {
        KnotInfo row;
        FetchTable(document, cp, nullptr, &row, nullptr);
        // A row needs two kinks to have a cell and must end past cp, or the loop would not
        // advance.
        if (row.kinkCount < 2 || row.limitCp <= cp)
            return false;
        const SortItem item{row.firstCp, row.limitCp};
        int32_t keyFirst = row.limitCp;
        int32_t keyBound = row.limitCp;
        // Four kinks make three cells, so key column 2 is the last. A row too short for the key
        // column keeps both cps at its limit and is treated as having an empty cell.
        if (plan.keyColumn < int32_t(row.kinkCount) - 1) {
            keyFirst = row.kinkCps[plan.keyColumn] + 1;
            keyBound = row.kinkCps[plan.keyColumn + 1];
        }
        if (!AddItem(items, document, pane, plan, item, std::min(keyFirst, keyBound), keyBound, options))
            return false;
        cp = row.limitCp;
    }
    return true;
}

// Each item of a list: a paragraph and the deeper paragraphs after it.
bool CollectListItems(SortItems items, LumaretDoc *document, Pane *pane, SortPlan plan, uint64_t options)
{
    for (int32_t cp = plan.range.firstCp; cp < plan.range.limitCp;) {
        PropertyRecord record;
        const DocRange first = ParagraphWithProps(document, pane, cp, &record);
        const uint32_t level = ListLevel(document, record);
        // plan is a copy, so topLevel can fall as shallower items turn up. From topLevel 2, levels
        // 2, 3, 2, 1, 2 give three items: the first two paragraphs, the third, and, with topLevel
        // now 1, the last two.
        if (level != 0 && level < plan.topLevel)
            plan.topLevel = level;
        int32_t limit = std::max(first.limitCp, cp + 1);
        while (limit < plan.range.limitCp) {
            const DocRange next = ParagraphWithProps(document, pane, limit, &record);
            const uint32_t nextLevel = ListLevel(document, record);
            // Level 0, a paragraph without a list style, joins the item above. The second test
            // ends the walk when a paragraph does not reach past limit, which would otherwise loop
            // forever.
            if ((nextLevel != 0 && nextLevel <= plan.topLevel) || next.limitCp <= limit)
                break;
            limit = next.limitCp;
        }
        limit = std::min(limit, plan.range.limitCp);
        if (!AddItem(items, document, pane, plan, {cp, limit}, cp, first.limitCp, options))
            return false;
        cp = limit;
    }
    return true;
}

// Paragraphs, and each list or table as one item keyed by its first paragraph.
bool CollectParagraphs(SortItems items, LumaretDoc *document, Pane *pane, const SortPlan &plan,
                       uint64_t options)
{
    for (int32_t cp = plan.range.firstCp; cp < plan.range.limitCp;) {
        // Both ranges start empty at cp. When a list and a table both hold cp, the one that starts
        // first wins, so a nested knot moves with its container.
        DocRange knot{document, cp, cp};
        DocRange table{document, cp, cp};
        const bool inList = CpIsWithinKnot(document, cp, kKnotList, &knot, false);
        if (CpIsWithinKnot(document, cp, kKnotTable, &table, false) && (!inList || table.firstCp < knot.firstCp))
            knot = table;
        const bool inKnot = inList || knot.limitCp > cp;
        const DocRange paragraph = ParagraphWithProps(document, pane, inKnot ? knot.firstCp : cp);
        const int32_t limit = std::max(inKnot ? knot.limitCp : paragraph.limitCp, cp + 1);
        const int32_t keyFirst = inKnot ? knot.firstCp : cp;
        if (!AddItem(items, document, pane, plan, {cp, limit}, keyFirst, paragraph.limitCp, options))
            return false;
        cp = limit;
    }
    return true;
}

// The rows to sort and the key column; false when the table cannot be read.
bool PlanTable(LumaretDoc *document, const SelectState &selection, const DocRange &tableRange, uint64_t options,
               SortPlan *plan)
{
    KnotInfo table;
    KnotInfo firstRow;
    TableProperties properties{};
    const int32_t selectionFirst = std::max(selection.firstCp, tableRange.firstCp + 1);
    FetchTable(document, selectionFirst, &table, &firstRow, &properties);
    if (table.kinkCount == 0 || firstRow.kinkCount < 2)
        return false;
    // Outside a column selection the key column is the cell of the first selected row that holds
    // the selection's start, or 0 when the index is negative.
    plan->keyColumn = IsColumnSelection(selection)
                          ? int32_t(selection.firstColumnIndex)
                          : std::max(0, IndexAndRangeForCell(nullptr, &firstRow,
                                                             std::clamp(selectionFirst, firstRow.firstCp,
                                                                        firstRow.limitCp),
                                                             -1, nullptr));
    // The table's first and last cp lie outside its rows: cps 100 to 200 give 101 to 199. A title
    // row stays on top because the range starts after it.
    if (options & kSortWholeDoc) {
        KnotInfo titleRow;
        FetchTable(document, table.firstCp + 1, nullptr, &titleRow, nullptr);
        const int32_t first = properties.titleRow ? titleRow.limitCp : table.firstCp + 1;
        plan->range = {document, first, table.limitCp - 1};
        return true;
    }
    KnotInfo lastRow;
    // limitCp - 1 is the last selected cp. For an insertion point at the start of a row 120 to 150
    // it is 119, in the row before, and the larger limit still gives 150.
    FetchTable(document, std::min(selection.limitCp - 1, table.limitCp - 2), nullptr, &lastRow, nullptr);
    plan->range = {document, firstRow.firstCp, std::max(lastRow.limitCp, firstRow.limitCp)};
    return true;
}

void PlanList(LumaretDoc *document, Pane *pane, const SelectState &selection, const DocRange &list,
              uint64_t options, SortPlan *plan)
{
    InvalListCache(list);
    // The list's closing kink stays where it is.
    const int32_t bodyFirst = list.firstCp + 1;
    const int32_t bodyLimit = list.limitCp - 1;
    if (options & kSortWholeDoc) {
        plan->range = {document, bodyFirst, bodyLimit};
        return;
    }
    PropertyRecord record;
    const DocRange first = ParagraphWithProps(document, pane, selection.firstCp, &record);
    const DocRange last = ParagraphWithProps(document, pane, std::min(selection.limitCp - 1, list.limitCp - 2));
    plan->range = {document, std::max(first.firstCp, bodyFirst), std::min(last.limitCp, bodyLimit)};
    // record still describes the first paragraph, since the second call got none to fill. Its
    // level decides where items begin, with 1 standing in for no list style.
    plan->topLevel = std::max(ListLevel(document, record), 1U);
}

void PlanText(LumaretDoc *document, const Pane *pane, const SelectState &selection, const DocRange &body,
              uint64_t options, SortPlan *plan)
{
    if (options & kSortWholeDoc) {
        plan->range = body;
        return;
    }
    // The range covers both expansions: knots at 40 to 80 and paragraphs at 30 to 60 give 30 to
    // 80, then cut to the body.
    DocRange knots{document, selection.firstCp, selection.limitCp};
    DocRange paragraphs = knots;
    ExpandRangeForKnots(&knots);
    ExpandDocRange(&paragraphs, pane, kExpandParagraphs);
    plan->range = {document, std::max(std::min(knots.firstCp, paragraphs.firstCp), body.firstCp),
                   std::min(std::max(knots.limitCp, paragraphs.limitCp), body.limitCp)};
}

void NothingToSort()
{
    if (BWAlertService *alerts = BWAlertService::sharedService())
        alerts->giveAlertMessage(QStringLiteral("Nothing to sort."),
                                 QStringLiteral("You haven't selected anything I can sort. Either select multiple "
                                                "non-empty paragraphs or turn on the \"Sort entire\" option in "
                                                "the sort panel."));
}

// The items' text in sorted order in the move document, from its body's first
// cp to the cp answered (-1 on failure). Whole items move: rows and list items
// carry their structure as it is, so the copies are raw and need no pane.
int32_t CopySorted(LumaretDoc *document, SortItems items, LumaretDoc *move)
{
    int32_t at = KnotLimitCp(move, 0);
    for (uint64_t i = 0; i < items->count(); ++i) {
        SortItem item;
        items.getEntry(&item, i);
        DocRange source{document, item.firstCp, item.limitCp};
        DocRange destination{move, at, at};
        if (!ReplaceRangeCore(&destination, nullptr, &source, nullptr, 0, true))
            return kNoCp;
        // destination now covers the copied text, so its limit is where the next item goes.
        at = destination.limitCp;
    }
    return at;
}

} // namespace

int32_t GetSortRange(LumaretDoc *document, Pane *pane, DocRange *rangeOut)
{
    *rangeOut = {document, 0, 0};
    if (!document)
        return kSortText;
    if (pane && pane->selectState.frameIndex == kTextSelection) {
        const SelectState &selection = pane->selectState;
        // The list is tried first, so a selection inside both a list and a table sorts the list.
        // One that runs past a knot falls through to the next kind, at last to the body.
        for (const auto &[knotType, kind] : {std::pair(kKnotList, kSortList), std::pair(kKnotTable, kSortTable)}) {
            DocRange knot{document, selection.firstCp, selection.firstCp};
            if (CpIsWithinKnot(document, selection.firstCp, knotType, &knot, false)
                && selection.limitCp <= knot.limitCp) {
                *rangeOut = knot;
                return kind;
            }
        }
    }
    *rangeOut = {document, KnotLimitCp(document, 0), document->userLength};
    return kSortText;
}

bool Sort(LumaretDoc *document, Pane *pane, uint64_t options)
{
    if (!pane)
        return false;
    const SelectState selection = pane->selectState;
    DocRange found;
    SortPlan plan;
    plan.kind = GetSortRange(document, pane, &found);
    if (plan.kind == kSortTable) {
        if (!PlanTable(document, selection, found, options, &plan))
            return false;
    } else if (plan.kind == kSortList) {
        PlanList(document, pane, selection, found, options, &plan);
    } else {
        PlanText(document, pane, selection, found, options, &plan);
    }
    plan.range.limitCp = std::min(plan.range.limitCp, document->userLength - 1);

    const auto items = OwnedTableOf<SortItem, BWArrayString>::create(100);
    if (!items)
        return false;
    bool collected = false;
    if (plan.kind == kSortTable)
        collected = CollectRows(items.borrowed(), document, pane, plan, options);
    else if (plan.kind == kSortList)
        collected = CollectListItems(items.borrowed(), document, pane, plan, options);
    else
        collected = CollectParagraphs(items.borrowed(), document, pane, plan, options);
    if (!collected)
        return false;
    if (items->count() < 2) {
        NothingToSort();
        return false;
    }
    // The replaced text runs from the first item to the end of the last,
    // dropped paragraphs included.
    SortItem first;
    SortItem last;
    // Read before sorting, while the entries are still in text order. Items at 10 to 12 and 13 to
    // 15 with a bare mark at 12 give the span 10 to 15, and 4 cps replace its 5.
    items.getEntry(&first, 0);
    items.getEntry(&last, items->count() - 1);
    const DocRange span{document, first.firstCp, last.limitCp};

    items->sortStringEntriesWithContext(options & kSortReverse,
                                        [](const QString &a, const void *, const QString &b, const void *,
                                           uint64_t descending) { return SortKeysOutOfOrder(a, b, descending) ? 1 : 0; });
    // The document's text is untouched up to the undo record, so failures until then just return.
    LumaretDocPtr move = NewLumaretDoc(kDocMove);
    if (!move)
        return false;
    const int32_t moveFirst = KnotLimitCp(move.get(), 0);
    const int32_t moveLimit = CopySorted(document, items.borrowed(), move.get());
    if (moveLimit == kNoCp)
        return false;

    const bool structural = plan.kind != kSortText;
    // The undo record has to take in span before the deletion, and display stays deferred until
    // that record is committed.
    SetUndoForRange(span, pane, structural ? kUndoReplaceStructure : kUndoReplaceRange, kUndoNameSort);
    FollowEdit(HideSelectionChange(document, pane));
    DeferDisplay();
    DocRange target = span;
    DocRange sorted{document, span.firstCp, span.firstCp};
    const bool deleted = ReplaceRangeCore(&target, nullptr, nullptr, nullptr, 0, true);
    if (deleted) {
        sorted = {document, target.firstCp, target.firstCp};
        const DocRange source{move.get(), moveFirst, moveLimit};
        // An insertion that fails leaves sorted empty, and the last line then answers false.
        if (!ReplaceRangeCore(&sorted, nullptr, &source, nullptr, 0, true))
            sorted.limitCp = sorted.firstCp;
    }
    InvalDoc(document);
    FollowEdit(SelectChange(document, pane, sorted.firstCp, sorted.limitCp, false));
    // A failed insertion still commits what the deletion did, so that undo brings the text back.
    CommitUndoForRange(deleted ? &sorted : nullptr);
    UndeferDisplay(0);
    return sorted.limitCp > sorted.firstCp;
}
