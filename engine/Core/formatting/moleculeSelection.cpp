/*
 * Applies molecules to what a pane has selected and builds the molecule that makes text plain. A
 * selection is walked range by range inside one undo step, so the inner calls to
 * ApplyMoleculeToRange pass no descriptor. Character formatting at a caret changes only the
 * charProps kept in the selection. Plain formatting depends on the paragraph style, so
 * SetPlainText has its ranges divided into groups of one style, each with its own molecule.
 */
#include "formatting/moleculeSelection.h"

#include "host/LumaretHost.h"
#include "bwLog.h"
#include "edit/editRange.h"
#include "formatting/moleculeRange.h"
#include "links/proofState.h"
#include "properties/propertyFetch.h"
#include "edit/selectionEnum.h"
#include "styles/style.h"
#include "edit/undoRecord.h"


namespace {

// The pane's selected range, widened to whole paragraphs for a paragraph change.
DocRange SelectionRange(LumaretDoc *document, const Pane *pane, bool paragraphs)
{
    const SelectState &selection = pane->selectState;
    DocRange range{document, selection.firstCp, selection.limitCp};
    // This widening serves the undo range; ApplyMoleculeToRange widens the pieces it changes by
    // itself.
    if (paragraphs)
        ExpandDocRange(&range, pane, kExpandParagraphs);
    return range;
}

// Applies the molecule given for each paragraph group of a range: consecutive
// paragraphs of one paragraph style take that style's plain molecule.
bool ApplyPlainByParagraphs(LumaretDoc *document, Pane *pane, const DocRange &range)
{
    int32_t cp = range.firstCp;
    while (cp < range.limitCp) {
        DocRange group{};
        PropertyRecord paragraph;
        FetchParaProps(document, pane, cp, &group, &paragraph);
        const uint16_t style = paragraph.props.paraProps.styleIndex;
        // The group grows while the style index stays the same. The test against userLength comes
        // before the fetch, so no properties are fetched from the end of the user's text onwards.
        while (group.limitCp < range.limitCp && group.limitCp < document->userLength) {
            DocRange next{};
            PropertyRecord following;
            FetchParaProps(document, pane, group.limitCp, &next, &following);
            if (following.props.paraProps.styleIndex != style)
                break;
            group.limitCp = next.limitCp;
        }
        MoleculePtr plain(_PlainMolecule(document, style));
        // A group can reach outside the range, so it is cut to it: for 10 to 50, with one style up
        // to 30 and another up to 60, the pieces are 10 to 30 and 30 to 50.
        const DocRange text{document, cp, std::min(group.limitCp, range.limitCp)};
        // Plain text may hide no link any more: the group's links are looked for again.
        UpdateProofRange(text, true, 0);
        if (!plain || !ApplyMoleculeToRange(text, pane, plain.get(), 0, false))
            return false;
        // The uncut limit is used, so a group that passes the range's end also ends the loop.
        cp = group.limitCp;
    }
    return true;
}

} // namespace

bool ApplyMoleculeToSelectionRanges(LumaretDoc *document, Pane *pane, const Molecule *molecule)
{
    bool done = true;
    SelectionEnum walk;
    InitSelectionEnum(document, pane, &walk, true);
    while (done && NextSelectionRange(&walk))
        done = ApplyMoleculeToRange(walk.range, pane, molecule, 0, false);
    return done;
}

Molecule *_PlainMolecule(LumaretDoc *document, uint32_t paragraphStyleIndex)
{
    // Of the atoms listed below, those for fontIndex, quarto and relativeSize take their values
    // from the style; the others carry fixed values.
    const CharProperties style =
        StoredRecordAt(document, StyleEntryAt(document, paragraphStyleIndex).secondFormatting).props.charProps;
    MoleculePtr molecule(EmptyMolecule());
    const uint16_t none = 0;
    const uint8_t off = 0;
    const int32_t zero = 0;
    const Kolor black = kBlackKolor;
    const Kolor noColour = kNoKolor;
    const bool built = molecule && AddAtomToMolecule(molecule.get(), kPropChar, 1, &none)
                       && AddAtomToMolecule(molecule.get(), kPropChar, 11, &style.fontIndex)
                       && AddAtomToMolecule(molecule.get(), kPropChar, 12, &style.quarto)
                       && _AddClearAtoms(molecule.get())
                       && AddAtomToMolecule(molecule.get(), kPropChar, 18, &off)
                       && AddAtomToMolecule(molecule.get(), kPropChar, 7, &zero)
                       && AddAtomToMolecule(molecule.get(), kPropChar, 10, &style.relativeSize)
                       && AddAtomToMolecule(molecule.get(), kPropChar, 13, &zero)
                       && AddAtomToMolecule(molecule.get(), kPropChar, 14, &zero)
                       && AddAtomToMolecule(molecule.get(), kPropChar, 15, &black)
                       && AddAtomToMolecule(molecule.get(), kPropChar, 16, &noColour);
    // The chain above stops at the first atom that cannot be added, and the MoleculePtr then frees
    // the partial molecule. A complete one is released to the caller, who must free it.
    return built ? molecule.release() : nullptr;
}

bool ApplyMoleculeToSelection(LumaretDoc *document, Pane *pane, const Molecule *molecule,
                              int32_t undoDescriptor, uint32_t undoID)
{
    SelectState &selection = pane->selectState;
    BW_ASSERT(selection.frameIndex == kTextSelection, "Not text selection", return false);
    const int32_t propType = MoleculePropType(molecule);
    if (propType == kPropNone)
        return true;
    BW_ASSERT(propType == kPropChar || propType == kPropPara, "Only para and char are supported",
              return false);
    // A caret covers no text, so the molecule changes the charProps that the selection carries,
    // and the return comes before any undo step is opened. A paragraph molecule at a caret goes on
    // below, widened to the whole paragraph.
    if (propType == kPropChar && selection.firstCp == selection.limitCp) {
        PropertyRecord insertion;
        insertion.propType = kPropChar;
        insertion.props.charProps = selection.charProps;
        ApplyMoleculeToProps(document, selection.firstCp, &insertion, molecule);
        selection.charProps = insertion.props.charProps;
        return true;
    }
    const DocRange range = SelectionRange(document, pane, propType == kPropPara);
    if (undoDescriptor != 0)
        SetUndoForRange(range, pane, kUndoFormat, UndoDescriptor(undoDescriptor), undoID);
    const bool done = ApplyMoleculeToSelectionRanges(document, pane, molecule);
    // Committed after a failure too, because ranges changed before it belong to the step.
    if (undoDescriptor != 0)
        CommitUndoForRange(&range);
    return done;
}

bool SetPlainText(LumaretDoc *document, Pane *pane)
{
    const SelectState &selection = pane->selectState;
    if (selection.firstCp == selection.limitCp) {
        PropertyRecord paragraph;
        FetchParaProps(document, pane, selection.firstCp, nullptr, &paragraph);
        MoleculePtr plain(_PlainMolecule(document, paragraph.props.paraProps.styleIndex));
        // The molecule holds character atoms, so at a caret this call changes only the selection's
        // charProps and the undo name goes unused.
        return plain && ApplyMoleculeToSelection(document, pane, plain.get(), kUndoNamePlain, kNewUndoID);
    }
    // Not widened to paragraphs: plain formatting changes characters only, even though the
    // paragraph style decides their values.
    const DocRange range = SelectionRange(document, pane, false);
    SetUndoForRange(range, pane, kUndoFormat, kUndoNamePlain, kNewUndoID);
    bool done = true;
    SelectionEnum walk;
    InitSelectionEnum(document, pane, &walk, true);
    while (done && NextSelectionRange(&walk))
        done = ApplyPlainByParagraphs(document, pane, walk.range);
    CommitUndoForRange(&range);
    return done;
}
