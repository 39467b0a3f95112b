/*
 * Applies single border and picture properties, given as a key and a value, to what is selected. A
 * key is looked up in a table that tells how to read its value; borders then become a molecule
 * applied to paragraphs, a picture or tables, while picture properties are written straight into
 * the picture's kink entry. Picture changes run between beginFormatStep and endFormatStep, which
 * must be paired and share the newStep result. Repeated changes of one property on one selection
 * join a single undo step through setUndoIDForProperty.
 */
#include "LBDocument.h"

#include "formatMolecules.h"
#include "formatValues.h"

#include "BWArrayCP.h"
#include "bwLog.h"
#include "edit/editChange.h"
#include "edit/undoRecord.h"
#include "host/LumaretHost.h"
#include "knots/knot.h"
#include "knots/knotEdit.h"
#include "layout/draftLayout.h"
#include "panes/selectionShow.h"
#include "properties/formatKeys.h"
#include "properties/property.h"
#include "styles/style.h"
#include "tables/table.h"
#include "tables/tableColumns.h"

namespace {

const KeyForm kBorderKeys[] = {
    {"type", ValueForm::Integer},    {"line", ValueForm::Integer},         {"b_width", ValueForm::Measure},
    {"offset", ValueForm::Measure},  {"thick", ValueForm::Measure},        {"b_color", ValueForm::Colour},
    {"b_back_color", ValueForm::Colour}, {"inner", ValueForm::Colour},
};

const KeyForm kPictureKeys[] = {
    {"x_width", ValueForm::Measure}, {"x_height", ValueForm::Measure}, {"p_opacity", ValueForm::Measure},
    {"scale_fit", ValueForm::Flag},  {"x_scale", ValueForm::Measure},  {"x_align", ValueForm::Integer},
};

// Border atoms of paragraphs (25-30, 35, 36) as atoms of picture borders and of tables.
uint32_t PictureBorderAtom(uint32_t paragraphAtom)
{
    return paragraphAtom <= 30 ? paragraphAtom - 24 : paragraphAtom - 28;
}

uint32_t TableBorderAtom(uint32_t paragraphAtom)
{
    return paragraphAtom == 35 ? 31 : paragraphAtom == 36 ? 32 : paragraphAtom;
}

// A colour shows when its top byte is not zero: 0x64000000 does, 0x00FFFFFF does not. kNoKolor is
// ruled out first, whatever its numeric value.
bool IsVisible(Kolor kolor)
{
    return kolor != kNoKolor && kolor.value() >= 0x01000000u;
}

// The border a picture gets when it has none: no kind, a black line.
PropertyRecord FreshPictureBorder()
{
    PropertyRecord record;
    record.propType = kPropBorder;
    record.tableIndex = kNoPropertyIndex;
    record.props.borderInfo.lineKolor = Kolor(0x64000000u);
    record.props.borderInfo.innerKolor = kNoKolor;
    record.props.borderInfo.backgroundKolor = kNoKolor;
    return record;
}

} // namespace

// Where the picture sits in the text, where its entry sits in knots, and a copy of that entry. The
// index holds as long as no kinks are added or removed, which is true of the format changes made
// here.
struct LBDocument::PictureKink
{
    int32_t cp;
    uint32_t index;  // in knots
    KinkEntry entry;
};

// Looks at the first selected position alone. On false the struct may be partly filled, so callers
// use it only after true.
bool LBDocument::selectedPictureKink(const Pane *pane, PictureKink *picture)
{
    const int32_t cp = pane->selectState.firstCp;
    picture->cp = cp;
    picture->index = KinkIndexAtCp(m_lumaretDoc, cp);
    return picture->index != kNoIndex && KinkEntryAtCp(m_lumaretDoc, cp, &picture->entry)
           && picture->entry.knotType == kKnotPicture;
}

// Relays the one position the kink occupies and asks for layout, since a new border or zoom can
// change the space the picture takes.
void LBDocument::redrawKink(int32_t cp)
{
    EditChange relaid = RelayChange(DocRange{m_lumaretDoc, cp, cp + 1}, false);
    relaid.layOut = true;
    FollowEdit(relaid);
}

// A change of a knot's or kink's format: a new undo step opens its record
// over the range, after the will-change notice.
bool LBDocument::beginFormatStep(Pane *pane, int32_t atomId, int32_t domain, const DocRange &range,
                                 UndoAction action, UndoDescriptor descriptor)
{
    // This has to come before SetUndoForRange, as it assigns the m_undoID that the record is
    // opened with.
    const bool newStep = setUndoIDForProperty(pane, atomId, domain);
    documentWillChange();
    if (newStep)
        SetUndoForRange(range, pane, action, descriptor, m_undoID);
    TurnOffSel(m_lumaretDoc, pane);
    return newStep;
}

// Closes it with the range that changed (null: nothing did, and a new step
// leaves no record); a change that joined the step before reports itself.
void LBDocument::endFormatStep(Pane *pane, bool newStep, const DocRange *changed, int32_t descriptor)
{
    if (newStep) {
        CommitUndoForRange(changed);
    } else if (changed) {
        if (LumaretHost *host = CurrentLumaretHost())
            host->DocumentWasChanged(m_lumaretDoc->bridgeContext, pane, descriptor);
    }
    documentDidChange();
}

// Refusals come before any undo step opens: a blocked or locked document, an unknown key, or a
// value that gives no molecule. The molecule is built with the atom number of its domain, but the
// paragraph number is passed on for undo, where it is compared together with the domain.
void LBDocument::applyBorderFormat(Pane *pane, const QString &key, const QVariant &value, int32_t domain)
{
    if (m_blockChanges || isLocked())
        return;
    int atomId = 0;
    const KeyForm *form = FindKey(kBorderKeys, key, &atomId);
    if (!form)
        return;
    switch (domain) {
    case kDomainParagraph: {
        const MoleculePtr molecule = MoleculeForValue(kPropPara, uint32_t(atomId), form->form, value);
        if (!molecule)
            return;
        applyMolecule(pane, molecule.get(), atomId, kDomainParagraph, kPropPara, kUndoNameBorder);
        break;
    }
    case kDomainPicture: {
        const MoleculePtr molecule =
            MoleculeForValue(kPropBorder, PictureBorderAtom(uint32_t(atomId)), form->form, value);
        if (!molecule)
            return;
        applyPictureBorder(pane, molecule.get(), atomId);
        break;
    }
    case kDomainTable: {
        const MoleculePtr molecule =
            MoleculeForValue(kPropTable, TableBorderAtom(uint32_t(atomId)), form->form, value);
        if (!molecule)
            return;
        applyTableBorder(pane, molecule.get(), atomId);
        break;
    }
    default:
        BW_ASSERT_FAILED("Unknown domain");
        return;
    }
    notifyStyleForDomain(domain);
}

void LBDocument::applyPictureBorder(Pane *pane, const Molecule *molecule, int32_t atomId)
{
    PictureKink picture{};
    if (!selectedPictureKink(pane, &picture))
        return;
    const DocRange kink{m_lumaretDoc, picture.cp, picture.cp + 1};
    const bool newStep = beginFormatStep(pane, atomId, kDomainPicture, kink, kUndoPictureBorder, kUndoNameBorder);
    PropertyRecord record = FreshPictureBorder();
    // A kink's record is used as the starting point only if it really is a border; otherwise the
    // change is applied to a fresh one.
    if (picture.entry.propertyIndex != kNoPropertyIndex) {
        const PropertyRecord stored = StoredRecordAt(m_lumaretDoc, picture.entry.propertyIndex);
        if (stored.propType == kPropBorder)
            record = stored;
    }
    ApplyMoleculeToProps(m_lumaretDoc, picture.cp, &record, molecule);
    const BorderInfo &border = record.props.borderInfo;
    uint32_t index = kNoPropertyIndex;
    // Kept apart from index because kNoPropertyIndex has two meanings here: a border with nothing
    // to show is taken off the kink on purpose, while a failed IndexForProperties must leave the
    // kink alone.
    bool stored = true;
    // With no kind and no visible background the border is dropped, so setting just a line colour
    // on a picture without a border leaves it without one.
    if (border.borderKind != 0 || IsVisible(border.backgroundKolor)) {
        index = IndexForProperties(m_lumaretDoc, record);
        stored = index != kNoPropertyIndex;
    }
    if (stored) {
        SetPropsOnKink(m_lumaretDoc, picture.index, index);
        redrawKink(picture.cp);
    }
    // Passing null after a failed store closes a new step without leaving an undo record.
    endFormatStep(pane, newStep, stored ? &kink : nullptr, kUndoNameBorder);
}

// A table's border changes as one undo step over the table at the selection.
// Every table the selection touches takes the border, as one step of the atom.
void LBDocument::applyTableBorder(Pane *pane, const Molecule *molecule, int32_t atomId)
{
    const SelectState &selection = pane->selectState;
    if (!isTableSelected(pane, nullptr))
        return;
    // The tables are changed through _ChangeTables, which takes the undo descriptor itself, so
    // beginFormatStep is not used; a descriptor of 0 stands for a joined step.
    const bool newStep = setUndoIDForProperty(pane, atomId, kDomainTable);
    documentWillChange();
    const bool changed = _ChangeTables({m_lumaretDoc, selection.firstCp, selection.limitCp}, pane, _ApplyMolecule,
                                       newStep ? kUndoNameBorder : 0, m_undoID, const_cast<Molecule *>(molecule));
    // A change that joins the step before records nothing, so it reports itself.
    if (!newStep && changed) {
        if (LumaretHost *host = CurrentLumaretHost())
            host->DocumentWasChanged(m_lumaretDoc->bridgeContext, pane, kUndoNameBorder);
    }
    documentDidChange();
}

// Works on a copy of the kink entry and writes it back once the undo record is open. Width,
// height, fit and scale all end up in the same field, half1, so the latest of them replaces the
// others.
void LBDocument::applyPictureFormat(Pane *pane, const QString &key, const QVariant &value)
{
    if (m_blockChanges || isLocked())
        return;
    int atomId = 0;
    const KeyForm *form = FindKey(kPictureKeys, key, &atomId);
    if (!form)
        return;
    PictureKink picture{};
    if (!selectedPictureKink(pane, &picture))
        return;
    if (form->form == ValueForm::Measure && value.toInt() == kNoMeasure)
        return;
    KinkEntry changed = picture.entry;
    switch (atomId) {
    case 1:
    case 2: {
        // A size with an empty side cannot serve as the base of a zoom, so the change is given up
        // before a step opens.
        const QSizeF image = PictureImageSize(m_lumaretDoc, picture.entry.value);
        if (image.isEmpty())
            return;
        // Width and height both set the one zoom: for an image of 200 by 100, a width of 100 and a
        // height of 50 ask for the same half size.
        changed.half1 = uint16_t(ZoomForLength(value.toInt(), atomId == 1 ? image.width() : image.height()));
        break;
    }
    case 3:
        changed.half2 = uint16_t(OpacityForPercent(value.toInt()));
        break;
    case 4:
        // Turning fit off stores 0 and does not bring back an earlier zoom.
        changed.half1 = value.toBool() ? kZoomFit : 0;
        break;
    case 5:
        changed.half1 = uint16_t(ZoomForScale(value.toInt()));
        break;
    default:
        changed.extra = uint32_t(value.toInt());
        break;
    }
    const DocRange kink{m_lumaretDoc, picture.cp, picture.cp + 1};
    const bool newStep = beginFormatStep(pane, atomId, kDomainPicture, kink, kUndoPictureFormat, kUndoNamePictureFormat);
    m_lumaretDoc->knots->replaceEntryAtIndex(picture.index, &changed);
    redrawKink(picture.cp);
    endFormatStep(pane, newStep, &kink, kUndoNamePictureFormat);
    notifyStyleForDomain(kDomainPicture);
}
