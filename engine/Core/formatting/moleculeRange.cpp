/*
 * Rewrites the formatting of a range run by run. ApplyMoleculeToRange widens the range where
 * needed and walks its stretches; ApplyToStretch splits the runs for a stretch and gives them the
 * indexes of changed records. An undo step, when asked for, opens before the first run changes and
 * is committed after the change has been relayed.
 */
#include "formatting/moleculeRange.h"

#include "edit/editChange.h"
#include "BWArrayCP.h"
#include "host/LumaretHost.h"
#include "properties/PropertyTable.h"
#include "bwLog.h"
#include "edit/deferDisplay.h"
#include "edit/editRange.h"
#include "properties/property.h"
#include "edit/registeredRange.h"
#include "edit/replaceRange.h"
#include "edit/undoRecord.h"

namespace {

// Applies the molecule to every run of one stretch.
bool ApplyToStretch(const DocRange &stretch, int32_t propType, const Molecule *molecule)
{
    LumaretDoc *document = stretch.lumaretDoc;
    BWArrayCP *runs = propType == kPropChar ? document->charRuns : document->paraRuns;
    uint64_t limit = 0;
    const int64_t first = SplitRuns(stretch, nullptr, propType, &limit, kNoPropertyIndex);
    if (first < 0)
        return false;
    for (uint64_t i = uint64_t(first); i < limit && i < runs->count(); ++i) {
        PropertyRecord record;
        // A run holds an index into the document's property table, so a copy of the record is
        // changed and the run gets that copy's index. Other runs with the old index keep their
        // formatting.
        document->properties->getEntry(&record, runs->valueAt<uint32_t>(i));
        BW_ASSERT(record.propType == propType, "bad propType", continue);
        ApplyMoleculeToProps(document, runs->cpAtIndex(i), &record, molecule);
        const uint32_t index = IndexForProperties(document, record);
        if (index == kNoPropertyIndex)
            return false;
        runs->setValueAt(i, index);
    }
    return true;
}

} // namespace

int32_t MoleculePropType(const Molecule *molecule)
{
    if (!molecule || molecule->atomCount == 0)
        return kPropNone;
    AtomView atom;
    ReadAtom(molecule, 0, &atom);
    return atom.propType;
}

bool ApplyMoleculeToRange(const DocRange &range, Pane *pane, const Molecule *molecule,
                          int32_t undoDescriptor, bool whole)
{
    const int32_t propType = MoleculePropType(molecule);
    if (propType == kPropNone)
        return true;
    BW_ASSERT(propType == kPropChar || propType == kPropPara, "Bad propType", return false);
    BW_ASSERT(pane || (whole && propType == kPropChar), "Formatting without its pane", return false);
    LumaretDoc *document = range.lumaretDoc;
    DocRange walk = range;
    if (propType == kPropPara)
        ExpandDocRange(&walk, pane, kExpandParagraphs);
    // The loop uses walk up, so undo, relay and commit work from this copy. A paragraph molecule
    // on 12 to 15, inside a paragraph from 10 to 40, makes it 10 to 40.
    const DocRange changed = walk;
    if (undoDescriptor != 0)
        SetUndoForRange(changed, pane, kUndoFormat, UndoDescriptor(undoDescriptor), kNewUndoID);

    bool done = true;
    {
        RegisteredRange registered(&walk, 0);
        DocRange stretch{};
        while (done && walk.limitCp > walk.firstCp) {
            if (whole) {
                stretch = walk;
                // Empties walk, so the loop ends after this one stretch without reading the pane.
                walk.firstCp = walk.limitCp;
            } else if (!GetNextEditRange(&walk, &stretch, pane, kEditScan, nullptr)) {
                break;
            }
            if (stretch.limitCp > stretch.firstCp)
                done = ApplyToStretch(stretch, propType, molecule);
        }
    }
    // Relayed even when done is false, since runs before the failing one may already have changed.
    FollowEdit(RelayChange(changed, propType == kPropPara));
    if (document->window && IsDisplayDeferred())
        AccumulateDefer(changed);
    if (undoDescriptor != 0)
        CommitUndoForRange(&changed);
    return done;
}
