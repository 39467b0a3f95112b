#include "tables/tableColumns.h"

#include "BWArrayCP.h"
#include "bwLog.h"
#include "edit/deferDisplay.h"
#include "edit/editChange.h"
#include "edit/editRange.h"
#include "edit/undoRecord.h"
#include "knots/knot.h"
#include "knots/knotEdit.h"
#include "properties/molecule.h"
#include "properties/property.h"
#include "tables/table.h"
#include "tables/tablePiece.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kOnePercent = 12700;

int32_t ColumnCountOf(const TableProperties &properties)
{
    return std::clamp<int32_t>(properties.columnCount, 1, kMaxTableColumns);
}

// The table atom of a column's share.
uint32_t ColumnAtom(int32_t column)
{
    return column < 10 ? uint32_t(15 + column) : uint32_t(25 + column);
}

} // namespace

void _FitColumns(TableProperties *properties)
{
    const int32_t columns = ColumnCountOf(*properties);
    for (int32_t column = 0; column < kMaxTableColumns; ++column)
        properties->columnWidths[column] = column < columns ? kWholeTableShare / columns : 0;
}

void _FitColumnsCore(TableProperties *properties)
{
    const int32_t columns = ColumnCountOf(*properties);
    int64_t sum = 0;
    for (int32_t column = 0; column < columns; ++column)
        sum += properties->columnWidths[column];
    // Nothing to scale by: every column gets the same share.
    if (sum <= 0) {
        _FitColumns(properties);
        return;
    }
    for (int32_t column = 0; column < kMaxTableColumns; ++column) {
        properties->columnWidths[column] =
            column < columns ? int32_t(int64_t(properties->columnWidths[column]) * kWholeTableShare / sum) : 0;
    }
}

void _ApplyMolecule(const KnotInfo &table, TableProperties *properties, void *molecule)
{
    PropertyRecord record;
    SetBaseProperties(kPropTable, &record);
    record.props.tableProps = *properties;
    ApplyMoleculeToProps(table.document, table.firstCp, &record, static_cast<const Molecule *>(molecule));
    *properties = record.props.tableProps;
}

void _FitColumnsChange(const KnotInfo &, TableProperties *properties, void *)
{
    _FitColumns(properties);
}

bool _ChangeTables(const DocRange &given, Pane *pane, TableChange change, int32_t undoDescriptor,
                   uint32_t undoID, void *context)
{
    BW_ASSERT(pane, "Table change without its pane", return false);
    LumaretDoc *document = given.lumaretDoc;
    DocRange range = given;
    KnotInfo table;
    if (FetchKnot(document, range.firstCp, &table, kKnotTable))
        range.firstCp = std::min(range.firstCp, table.firstCp);
    if (range.limitCp > range.firstCp && FetchKnot(document, range.limitCp - 1, &table, kKnotTable))
        range.limitCp = std::max(range.limitCp, table.limitCp);
    if (undoDescriptor != 0)
        SetUndoForRange(range, pane, kUndoReplaceRange, UndoDescriptor(undoDescriptor), undoID);
    FollowEdit(HideSelectionChange(document, pane));
    DeferDisplay();
    bool done = true;
    const BWArrayCP *starts = document->tableKnots;
    for (uint64_t i = 0; done && starts && i < starts->count(); ++i) {
        const int32_t start = starts->cpAtIndex(i);
        if (start < range.firstCp || start >= std::max(range.limitCp, range.firstCp + 1))
            continue;
        if (!FetchKnot(document, start, &table, kKnotTable))
            continue;
        PropertyRecord record = TablePropertyRecord(document, table);
        change(table, &record.props.tableProps, context);
        const uint32_t index = IndexForProperties(document, record);
        done = index != kNoPropertyIndex;
        if (!done)
            break;
        SetPropsOnKink(document, table.kinkIndex, index);
        const DocRange redraw{document, table.firstCp, table.limitCp};
        FollowEdit(RelayChange(redraw, false));
        AccumulateDefer(redraw);
    }
    UndeferDisplay(2);
    if (undoDescriptor != 0)
        CommitUndoForRange(&range);
    return done;
}

int64_t ColumnShareForWidth(const TableProperties &properties, int32_t textWidth, int32_t extraShare,
                            double newWidth, bool snap)
{
    // The share is a part of the room between the margins.
    const int64_t room = int64_t(textWidth) - properties.leftMargin - properties.rightMargin;
    if (room <= 0)
        return -1;
    const double fraction = newWidth / (double(room) / kEmuPerPoint);
    int64_t share = int64_t(std::trunc(fraction * kOnePercent)) * 100 + extraShare;
    share = std::max<int64_t>(share, kOnePercent);
    if (snap)
        share = (share + kOnePercent / 2) / kOnePercent * kOnePercent;
    return share;
}

bool ResizeColumn(LumaretDoc *document, Pane *pane, int32_t cp, int32_t column, int32_t textWidth,
                  int32_t extraShare, uint32_t undoID, double newWidth, bool snap, int32_t *resultShare)
{
    KnotInfo table;
    TableProperties properties{};
    FetchTable(document, cp, &table, nullptr, &properties);
    const int32_t columns = ColumnCountOf(properties);
    if (table.kinkCount == 0 || column < 0 || column >= columns)
        return false;
    const int32_t oldShare = properties.columnWidths[column];
    if (resultShare)
        *resultShare = oldShare;
    // The following column gives or takes what this one gains or loses:
    // without one nothing can change.
    const int64_t share = ColumnShareForWidth(properties, textWidth, extraShare, newWidth, snap);
    if (share < 0 || column + 1 >= columns)
        return false;
    if (share == oldShare)
        return false;
    const int64_t next = int64_t(properties.columnWidths[column + 1]) + oldShare - share;
    if (next < kOnePercent || share > INT32_MAX)
        return false;
    const int32_t newShare = int32_t(share);
    const int32_t nextShare = int32_t(next);
    MoleculePtr molecule(NewMolecule(kPropTable, ColumnAtom(column), &newShare));
    if (!molecule || !AddAtomToMolecule(molecule.get(), kPropTable, ColumnAtom(column + 1), &nextShare))
        return false;
    if (!_ChangeTables({document, table.firstCp, table.limitCp}, pane, _ApplyMolecule, kUndoNameColumnWidth,
                       undoID, molecule.get()))
        return false;
    if (resultShare)
        *resultShare = newShare;
    return true;
}
