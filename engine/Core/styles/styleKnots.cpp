/*
 * Moves the tables or lists of a document from one style to another. RemapKnotStyles goes through
 * the start positions of one kind and picks the knots whose stored record names the old style.
 * RemapKnotRecord then rebuilds such a record on the new style's base, stores it and points the
 * start kink at it. The caller supplies the old base, so the differences can be measured even if
 * the old style's own record has changed since.
 */
#include "styles/style.h"

#include "edit/editChange.h"
#include "BWArrayCP.h"
#include "properties/PropertyTable.h"
#include "edit/deferDisplay.h"
#include "knots/knot.h"
#include "knots/knotEdit.h"
#include "properties/property.h"

// Tables and lists keep their record on their start kink: remapping a table or
// list style rebases those records, each keeping its differences from the
// record it was measured against.

namespace {

// The record a knot of a kind is based on under a style (0: the document's
// normal table or list properties).
PropertyRecord KnotBase(LumaretDoc *document, int32_t kind, uint32_t styleIndex)
{
    if (styleIndex != 0)
        return StoredRecordAt(document, StyleEntryAt(document, styleIndex).firstFormatting);
    PropertyRecord normal;
    SetDefaultProperties(document, kind, &normal);
    return normal;
}

bool RemapKnotRecord(const DocRange &knot, PropertyRecord record, uint32_t newStyle,
                     const PropertyRecord &oldBase)
{
    LumaretDoc *document = knot.lumaretDoc;
    const uint64_t kinkIndex = document->knots->indexOfCpAfter(knot.firstCp);
    if (kinkIndex == kBWNotFound || kinkIndex >= document->knots->count())
        return false;
    PropertyRecord rebased;
    _ApplyStyleDifferences(document, KnotBase(document, record.propType, newStyle), record, oldBase,
                           false, &rebased);
    // The record must name its new style, as RemapKnotStyles recognises knots by this index.
    SetOwnStyleIndex(&rebased, newStyle);
    // The table's own autoFit wins over whatever the rebasing gave.
    if (record.propType == kPropTable)
        rebased.props.tableProps.autoFit = record.props.tableProps.autoFit;
    // Stored before the kink is touched: on failure the knot still points at its old record.
    const uint32_t index = IndexForProperties(document, rebased);
    if (index == kNoPropertyIndex)
        return false;
    SetPropsOnKink(document, kinkIndex, index);
    FollowEdit(RelayChange(knot, false));
    if (document->window && IsDisplayDeferred())
        AccumulateDefer(knot);
    return true;
}

} // namespace

bool _RemapTableStyle(const DocRange &knot, const PropertyRecord &record, uint32_t newStyle,
                      const PropertyRecord &oldBase)
{
    return RemapKnotRecord(knot, record, newStyle, oldBase);
}

bool _RemapListStyle(const DocRange &knot, const PropertyRecord &record, uint32_t newStyle,
                     const PropertyRecord &oldBase)
{
    return RemapKnotRecord(knot, record, newStyle, oldBase);
}

bool RemapKnotStyles(LumaretDoc *document, int32_t kind, uint32_t fromStyle,
                     const PropertyRecord &oldBase, uint32_t toStyle)
{
    const bool tables = kind == kPropTable;
    const BWArrayCP *starts = tables ? document->tableKnots : document->listKnots;
    for (uint64_t i = 0; i < starts->count(); ++i) {
        KnotInfo knot;
        // A start without a knot, or with a property index outside the table, is skipped and does
        // not count as a failure.
        if (!FetchKnot(document, starts->cpAtIndex(i), &knot, tables ? kKnotTable : kKnotList)
            || knot.kink.propertyIndex >= document->properties->count())
            continue;
        const PropertyRecord record = StoredRecordAt(document, knot.kink.propertyIndex);
        // The kind is tested first, since OwnStyleIndex reads the same bytes whatever the record
        // is.
        if (record.propType != kind || OwnStyleIndex(record) != fromStyle)
            continue;
        const DocRange range{document, knot.firstCp, knot.limitCp};
        const bool remapped = tables ? _RemapTableStyle(range, record, toStyle, oldBase)
                                     : _RemapListStyle(range, record, toStyle, oldBase);
        // Stops at the first failure; knots handled before it keep the new style.
        if (!remapped)
            return false;
    }
    // Also reached when no knot used the old style.
    return true;
}
