#include "tables/textToTable.h"

#include "document/textFetch.h"
#include "edit/deferDisplay.h"
#include "edit/editChange.h"
#include "edit/editRange.h"
#include "edit/registeredRange.h"
#include "edit/replaceRange.h"
#include "edit/replaceRangeCore.h"
#include "edit/undoRecord.h"
#include "host/LumaretHost.h"
#include "knots/knot.h"
#include "knots/knotEdit.h"
#include "knots/knotVisibility.h"
#include "properties/molecule.h"
#include "formatting/moleculeRange.h"
#include "properties/property.h"
#include "properties/propertyFetch.h"
#include "tables/table.h"
#include "tables/tablePiece.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int32_t kMaxTabsConverted = kMaxTableColumns - 1;
constexpr int32_t kZeroMeasure = 0;

// One paragraph of the text, or a whole list.
struct Unit
{
    int32_t firstCp;
    int32_t markCp;  // its last paragraph mark
    bool list;
};

std::vector<Unit> UnitsOf(LumaretDoc *document, Pane *pane, const DocRange &range)
{
    std::vector<Unit> units;
    for (int32_t cp = range.firstCp; cp < range.limitCp;) {
        DocRange list{document, cp, cp};
        if (CpIsWithinKnot(document, cp, kKnotList, &list, false) && list.firstCp == cp) {
            units.push_back({list.firstCp, list.limitCp - 1, true});
            cp = list.limitCp;
            continue;
        }
        DocRange paragraph{document, cp, cp};
        PropertyRecord record;
        FetchParaProps(document, pane, cp, &paragraph, &record);
        const int32_t limit = std::min(std::max(paragraph.limitCp, cp + 1), range.limitCp);
        units.push_back({cp, limit - 1, false});
        cp = limit;
    }
    return units;
}

bool InsertMark(LumaretDoc *document, const Pane *pane, int32_t cp, const PropertyRecord &paragraph, const PropertyRecord &characters)
{
    const char16_t mark = u'\n';
    DocRange at{document, cp, cp};
    if (!ReplaceRangeCore(&at, nullptr, nullptr, &mark, 1, true))
        return false;
    DocRange range{document, cp, cp + 1};
    ApplyPropsToRange(&range, pane, paragraph);
    range = {document, cp, cp + 1};
    ApplyPropsToRange(&range, pane, characters);
    return true;
}

// Makes one unit a row of columns cells; false on failure.
bool MakeRow(LumaretDoc *document, Pane *pane, const Unit &unit, int32_t columns)
{
    PropertyRecord paragraph;
    PropertyRecord characters;
    FetchParaProps(document, pane, unit.firstCp, nullptr, &paragraph);
    FetchCharProps(document, unit.markCp, nullptr, &characters);
    DocRange row{document, unit.firstCp, unit.markCp + 1};
    if (!InsertKnotCore(&row, nullptr, kKnotRow, 2, 0, nullptr, 0, nullptr, true))
        return false;
    int32_t cells = 1;
    if (unit.list) {
        if (!InsertMark(document, pane, row.limitCp - 1, paragraph, characters))
            return false;
    } else {
        cells = _ReplaceTabs(document, pane, row.firstCp, row.firstCp + 1, unit.markCp + 1, paragraph, characters);
        if (cells < 0)
            return false;
    }
    for (; cells < columns; ++cells) {
        KnotInfo knot;
        if (!FetchKnot(document, row.firstCp, &knot, kKnotRow))
            return false;
        const int32_t end = knot.limitCp - 1;
        if (!InsertKink(document, end, row.firstCp, nullptr) || !InsertMark(document, pane, end + 1, paragraph, characters))
            return false;
    }
    return true;
}

// The range the pane's selection converts: whole paragraphs, empty for nothing.
DocRange RangeToConvert(LumaretDoc *document, Pane *pane)
{
    const SelectState &selection = pane->selectState;
    DocRange range{document, selection.firstCp, selection.limitCp};
    if (range.firstCp == range.limitCp) {
        DocRange paragraph{document, range.firstCp, range.firstCp};
        PropertyRecord record;
        FetchParaProps(document, pane, range.firstCp, &paragraph, &record);
        if (range.firstCp <= _VisibleCpCore(document, pane, paragraph.firstCp, true, false))
            return {document, range.firstCp, range.firstCp};
    }
    ExpandDocRange(&range, pane, kExpandParagraphs);
    range.firstCp = std::max(range.firstCp, KnotLimitCp(document, 0));
    DocRange list{document, range.firstCp, range.firstCp};
    if (CpIsWithinKnot(document, range.firstCp, kKnotList, &list, false))
        range.firstCp = list.firstCp;
    ExpandRangeForKnots(&range);
    range.limitCp = std::min(range.limitCp, document->userLength);
    return range;
}

bool HoldsTable(LumaretDoc *document, const DocRange &range)
{
    DocRange table{document, range.firstCp, range.firstCp};
    if (CpIsWithinKnot(document, range.firstCp, kKnotTable, &table, false))
        return true;
    for (int32_t cp = range.firstCp; cp < range.limitCp; ++cp) {
        KinkEntry kink;
        if (CharacterAtCp(document, cp) <= 1 && KinkEntryAtCp(document, cp, &kink) && kink.knotType == kKnotTable)
            return true;
    }
    return false;
}

} // namespace

int32_t _CountTabs(LumaretDoc *document, int32_t cp, int32_t markCp)
{
    int32_t fields = 1;
    for (; cp < markCp; ++cp)
        fields += CharacterAtCp(document, cp) == u'\t';
    return fields;
}

int32_t _ReplaceTabs(LumaretDoc *document, const Pane *pane, int32_t rowCp, int32_t cp, int32_t markCp,
                     const PropertyRecord &paragraph, const PropertyRecord &characters)
{
    int32_t cells = 1;
    for (; cp < markCp && cells <= kMaxTabsConverted; ++cp) {
        if (CharacterAtCp(document, cp) != u'\t')
            continue;
        DocRange tab{document, cp, cp + 1};
        if (!ReplaceRangeCore(&tab, nullptr, nullptr, nullptr, 0,
                              true) || !InsertMark(document, pane, cp, paragraph, characters)
            || !InsertKink(document, cp + 1, rowCp, nullptr))
            return -1;
        ++cells;
        ++cp;  // past the new kink
        ++markCp;
    }
    return cells;
}

TextToTableResult TextToTable(LumaretDoc *document, Pane *pane)
{
    DocRange range = RangeToConvert(document, pane);
    if (range.limitCp <= range.firstCp)
        return TextToTableResult::kNothing;
    if (HoldsTable(document, range))
        return TextToTableResult::kHoldsTable;
    const std::vector<Unit> units = UnitsOf(document, pane, range);
    int32_t columns = 1;
    for (const Unit &unit : units)
        columns = std::max(columns, unit.list ? 1 : _CountTabs(document, unit.firstCp, unit.markCp));
    columns = std::min(columns, kMaxTableColumns);

    SetUndoForRange(range, pane, kUndoReplaceRange, kUndoNameInsertTable);
    FollowEdit(HideSelectionChange(document, pane));
    DeferDisplay();
    bool done = true;
    {
        RegisteredRange keep(&range, 0);
        // From the last unit, so that the ones before keep their cps.
        for (auto unit = units.rbegin(); done && unit != units.rend(); ++unit)
            done = MakeRow(document, pane, *unit, columns);
        if (done) {
            MoleculePtr flat(NewMolecule(kPropPara, 18, &kZeroMeasure));
            if (flat && AddAtomToMolecule(flat.get(), kPropPara, 19, &kZeroMeasure)
                && AddAtomToMolecule(flat.get(), kPropPara, 33, nullptr))
                ApplyMoleculeToRange(range, pane, flat.get(), 0, true);
        }
    }
    if (done) {
        PropertyRecord record;
        SetDefaultProperties(document, kPropTable, &record);
        TableProperties &properties = record.props.tableProps;
        properties.columnCount = uint16_t(columns);
        properties.autoFit = 1;
        for (int32_t column = 0; column < kMaxTableColumns; ++column)
            properties.columnWidths[column] = column < columns ? kWholeTableShare / columns : 0;
        DocRange table = range;
        done = InsertKnotCore(&table, nullptr, kKnotTable, 0, 1, &record, 0, nullptr, true)
               && ListTableKnot(document, table.firstCp);
        if (done)
            range = table;
    }
    FollowEdit(RelayChange(range, true));
    AccumulateDefer(range);
    UndeferDisplay(2);
    CommitUndoForRange(&range);
    if (!done)
        return TextToTableResult::kFailed;
    FollowEdit(SelectChange(document, pane, range.firstCp, range.limitCp, true));
    if (LumaretHost *host = CurrentLumaretHost())
        host->UpdateRulers(document);
    return TextToTableResult::kConverted;
}
