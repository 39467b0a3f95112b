/*
 * Moves formatting between the selection, the process-wide g_brush and separate copies of it.
 * Loading from a selection goes through SetBrush, which empties the brush before it takes a record
 * or a molecule. Painting only reads the brush, using the molecule when there is one and the
 * record otherwise. Copying and pasting duplicate the molecule, while restoring hands it over.
 */
#include "formatting/brush.h"

#include "edit/editChange.h"
#include "NotificationCenter.h"
#include "SystemBeep.h"
#include "bwLog.h"
#include "host/engineState.h"
#include "formatting/moleculeRange.h"
#include "properties/property.h"
#include "properties/propertyFetch.h"
#include "edit/replaceRange.h"
#include "edit/selectionEnum.h"
#include "styles/style.h"
#include "edit/undoRecord.h"

#include <QString>

namespace {

constexpr int32_t kParagraphBrush = 1;
constexpr int32_t kParagraphUnits = 3;

void Post(const char *name)
{
    platform::NotificationCenter::defaultCenter().postNotification(QString::fromLatin1(name));
}

}  // namespace

void SetBrushForDoc(LumaretDoc *document, Pane *pane, int32_t mode)
{
    const SelectState &selection = pane->selectState;
    PropertyRecord record;
    // Mode 1 takes the paragraph record whatever the selection; mode 2 does so only when
    // selection.units is 3, and mode 0 never does.
    if (mode == kParagraphBrush || (mode != 0 && selection.units == kParagraphUnits)) {
        FetchParaProps(document, pane, selection.firstCp, nullptr, &record);
    } else {
        // The fetch below is given only the charProps, so the rest of the record has to be set
        // first.
        SetBaseProperties(kPropChar, &record);
        FetchCharPropsFromSelection(document, pane, &record.props.charProps);
    }
    SetBrush(&record, nullptr);
}

void SetBrush(const PropertyRecord *record, Molecule *molecule)
{
    ClearBrush();
    g_brush.isSet = 1;
    if (record) {
        BW_ASSERT(record->propType != kPropChar || record->props.charProps.quarto != 0,
                  "Loading bad font size");
        g_brush.properties = *record;
    } else if (!molecule || molecule->atomCount == 0) {
        FreeMolecule(molecule);
        g_brush.isSet = 0;
        platform::SystemBeep();
    } else {
        g_brush.molecule = molecule;
    }
    Post("lmb.cursorChange");
}

void ClearBrush()
{
    if (!g_brush.isSet)
        return;
    Post("hfquilo.brushCleared");
    FreeMolecule(g_brush.molecule);
    g_brush = {};
    Post("lmb.cursorChange");
}

void ApplyBrush(LumaretDoc *document, Pane *pane)
{
    BW_ASSERT(g_brush.isSet, "Brush not set", return);
    FollowEdit(HideSelectionChange(document, pane));
    const SelectState &selection = pane->selectState;
    // A copy, because selection refers to the pane's live state; the undo step and the final
    // insertion point both use the range as it was before painting.
    const DocRange painted{document, selection.firstCp, selection.limitCp};
    SetUndoForRange(painted, pane, kUndoFormat, kUndoNameBrush);
    SelectionEnum walk;
    InitSelectionEnum(document, pane, &walk, true);
    while (NextSelectionRange(&walk)) {
        DocRange range = walk.range;
        // Descriptor 0 keeps a molecule's range from opening its own undo step inside the one
        // around this loop.
        if (g_brush.molecule)
            ApplyMoleculeToRange(range, pane, g_brush.molecule, 0, false);
        else
            ApplyPropsToRange(&range, pane, g_brush.properties);
    }
    CommitUndoForRange(&painted);
    FollowEdit(SelectChange(document, pane, painted.limitCp, painted.limitCp, false));
}

void RestoreBrushState()
{
    BW_ASSERT(g_savedBrush.isSet, "Brush not saved", return);
    ClearBrush();
    g_brush = g_savedBrush;
    // The molecule now belongs to g_brush; a pointer left here would give it two owners.
    g_savedBrush = {};
}

void FreeBrush(BrushState *copy)
{
    if (!copy)
        return;
    FreeMolecule(copy->molecule);
    delete copy;
}

BrushCopy CopyBrush()
{
    if (!g_brush.isSet)
        return nullptr;
    BrushCopy copy(new BrushState(g_brush));
    if (g_brush.molecule) {
        // Until this line the new state shares the brush's own molecule. A failed copy puts null
        // there, so deleting the state leaves the brush's molecule alone.
        copy->molecule = CopyMolecule(g_brush.molecule);
        if (!copy->molecule)
            return nullptr;
    } else if (copy->properties.propType >= kPropChar && copy->properties.propType <= kPropList) {
        SetOwnStyleIndex(&copy->properties, 0);
    }
    return copy;
}

void PasteBrush(const BrushState *copy)
{
    ClearBrush();
    if (!copy)
        return;
    if (copy->molecule) {
        g_brush.molecule = CopyMolecule(copy->molecule);
        // isSet is still 0 after the clearing above, so a failed copy leaves the brush empty.
        if (!g_brush.molecule)
            return;
    } else {
        g_brush.properties = copy->properties;
    }
    g_brush.isSet = 1;
    Post("lmb.cursorChange");
}
