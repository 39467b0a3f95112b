#include "styles/styleApply.h"

#include "edit/editChange.h"
#include "host/LumaretHost.h"
#include "properties/atoms.h"
#include "edit/editRange.h"
#include "lists/list.h"
#include "properties/molecule.h"
#include "formatting/moleculeRange.h"
#include "formatting/moleculeSelection.h"
#include "properties/propertyFetch.h"
#include "styles/style.h"
#include "edit/undoRecord.h"

bool ApplyParaStyle(const DocRange &range, Pane *pane, uint32_t styleIndex)
{
    LumaretDoc *document = range.lumaretDoc;
    if (styleIndex >= kPseudoStyleBase)
        styleIndex = 0;
    else if (styleIndex >= kBuiltinStyleBase)
        styleIndex = StyleIndexForStyleId(document, styleIndex - kBuiltinStyleBase, true);
    if (styleIndex == kNoIndex)
        return false;
    bool done = true;
    DocRange paragraphs{document, kNoCp, range.firstCp};
    do {
        DocRange paragraph{};
        PropertyRecord record;
        FetchParaProps(document, pane, paragraphs.limitCp, &paragraph, &record);
        const StyleEntry old = StyleEntryAt(document, record.props.paraProps.styleIndex);
        done = _RemapParaStyle(paragraph, record, styleIndex, old);
        if (paragraphs.firstCp == kNoCp)
            paragraphs.firstCp = paragraph.firstCp;
        paragraphs.limitCp = paragraph.limitCp;
    } while (done && paragraphs.limitCp < range.limitCp && paragraphs.limitCp < document->userLength);
    FollowEdit(RelayChange(paragraphs, true));
    InvalListCache(paragraphs);
    return done;
}

bool ReturnToStyle(LumaretDoc *document, Pane *pane)
{
    FollowEdit(HideSelectionChange(document, pane));
    const SelectState &selection = pane->selectState;
    const bool caret = selection.firstCp == selection.limitCp;
    DocRange first{};
    FetchParaProps(document, pane, selection.firstCp, &first, nullptr);
    const bool wholeParagraphs = caret || selection.limitCp > first.limitCp
                                 || (selection.firstCp == first.firstCp && selection.limitCp >= first.limitCp - 1);
    DocRange changed{document, selection.firstCp, selection.limitCp};
    if (wholeParagraphs)
        ExpandDocRange(&changed, pane, kExpandParagraphs);

    const uint16_t none = 0;
    MoleculePtr paragraphs(NewMolecule(kPropPara, kAtomPlain, nullptr));
    MoleculePtr characters(NewMolecule(kPropChar, kAtomStyle, &none));
    if (!paragraphs || !characters || !AddAtomToMolecule(characters.get(), kPropChar, kAtomPlain, nullptr))
        return false;
    SetUndoForRange(changed, pane, kUndoFormat, kUndoNamePlain, kNewUndoID);
    bool done = !wholeParagraphs || ApplyMoleculeToSelectionRanges(document, pane, paragraphs.get());
    if (done && caret) {
        FollowEdit(InsertionPropsChange(document, pane));
        done = ApplyMoleculeToSelection(document, pane, characters.get(), 0, kNewUndoID);
    } else if (done) {
        done = ApplyMoleculeToSelectionRanges(document, pane, characters.get());
    }
    CommitUndoForRange(&changed);
    return done;
}
