/*
 * Turns character and paragraph properties, given as a key and a value, into molecules and applies
 * them to the selection, and sizes table columns. Each key table names the form in which its
 * values are read. The apply methods check that changes are allowed, build the molecule and pass
 * it to applyMolecule, which asks setUndoIDForProperty whether to start an undo step or join the
 * last one. That decision rests on the selection, domain and property remembered in the document,
 * and border and picture formatting uses it too.
 */
#include "LBDocument.h"

#include "autoSizeWidths.h"
#include "formatMolecules.h"
#include "formatValues.h"

#include "bwLog.h"
#include "document/document.h"
#include "edit/editChange.h"
#include "edit/undoRecord.h"
#include "host/LumaretHost.h"
#include "knots/knot.h"
#include "knots/knotEdit.h"
#include "panes/selectionShow.h"
#include "properties/atoms.h"
#include "properties/formatKeys.h"
#include "properties/molecule.h"
#include "formatting/moleculeSelection.h"
#include "properties/property.h"
#include "tables/table.h"
#include "tables/tableColumns.h"

#include <QFont>

#include <vector>

namespace {

// These two must match the atom numbers of first and left indent, since setUndoIDForProperty
// compares them with the atomId it is given.
constexpr uint32_t kFirstIndentAtom = 17;
constexpr uint32_t kLeftIndentAtom = 18;

// A key that is not listed is ignored. Plain and Font are also picked out by form in
// applyCharacterFormat, which handles them before a molecule is built.
const KeyForm kCharacterKeys[] = {
    {"c_style", ValueForm::Integer}, {"rel_size", ValueForm::Integer}, {"plain", ValueForm::Plain},
    {"bold", ValueForm::Flag},       {"italic", ValueForm::Flag},      {"outline", ValueForm::Flag},
    {"strike", ValueForm::Flag},     {"shadow", ValueForm::Flag},      {"nolink", ValueForm::Flag},
    {"no_leading", ValueForm::Flag}, {"under", ValueForm::Integer},    {"caps", ValueForm::Integer},
    {"font", ValueForm::Font},       {"size", ValueForm::Size},        {"expand", ValueForm::Measure},
    {"subscript", ValueForm::Measure}, {"color", ValueForm::Colour},   {"c_back_color", ValueForm::Colour},
    {"step", ValueForm::Step},       {"clear", ValueForm::Clear},
};

// The paragraph style (atom 1) is changed through styles, never as a format.
const KeyForm kParagraphKeys[] = {
    {"p_align", ValueForm::Integer}, {"drop_cap", ValueForm::Byte},    {"line1", ValueForm::Byte},
    {"top", ValueForm::Flag},        {"bottom", ValueForm::Flag},      {"keep", ValueForm::Flag},
    {"next", ValueForm::Flag},       {"big1", ValueForm::Flag},        {"header_tabs", ValueForm::Flag},
    {"no_spell", ValueForm::Flag},   {"prefix", ValueForm::Text},      {"suffix", ValueForm::Text},
    {"indent1", ValueForm::Measure}, {"indent_l", ValueForm::Measure}, {"indent_r", ValueForm::Measure},
    {"before", ValueForm::Measure},  {"after", ValueForm::Measure},    {"line_height", ValueForm::Measure},
    {"multiple", ValueForm::Measure}, {"p_back_color", ValueForm::Colour},
};

} // namespace

// Pictures map to the border type because their borders are what is stored as a property record.
// An unknown domain asserts and falls back to characters.
int32_t MapPropertyDomain(int32_t domain)
{
    switch (domain) {
    case kDomainList:
        return kPropList;
    case kDomainParagraph:
        return kPropPara;
    case kDomainPicture:
        return kPropBorder;
    case kDomainTable:
        return kPropTable;
    case kDomainCharacter:
        return kPropChar;
    default:
        BW_ASSERT_FAILED("Unknown domain");
        return kPropChar;
    }
}

// Undo steps of formatting coalesce: a change of the same property in the same
// domain on the same selection as the change before joins its step, so that
// dragging a slider or clicking Bold twice undoes at once. First and left
// indent count as one property, as the ruler moves them together.
bool LBDocument::setUndoIDForProperty(const Pane *pane, int32_t atomId, int32_t domain)
{
    // Returns before the remembered state is touched, so suppressed changes do not affect what a
    // later change joins.
    if (m_suppressUndo)
        return false;
    const SelectState &selection = pane->selectState;
    // Needs both the new and the remembered property to be one of the two indents: atom 18 after
    // 17 joins, 18 after any other paragraph property does not.
    const bool indents = domain == kDomainParagraph
                         && (atomId == kFirstIndentAtom || atomId == kLeftIndentAtom)
                         && (m_undoProperty == kFirstIndentAtom || m_undoProperty == kLeftIndentAtom);
    const bool same = m_undoDomain == domain && (m_undoProperty == atomId || indents);
    if (selection.firstCp == m_undoStartCp && selection.limitCp == m_undoLimitCp) {
        if (same)
            return false;
    } else {
        // A different selection also drops the remembered frame index; another property on the
        // same selection keeps it.
        m_undoFrameIndex = 0xFFFFFFFF;
        m_undoStartCp = selection.firstCp;
        m_undoLimitCp = selection.limitCp;
    }
    m_undoDomain = domain;
    m_undoProperty = atomId;
    m_undoID = newUndoID();
    return true;
}

void LBDocument::applyMolecule(Pane *pane, const Molecule *molecule, int32_t atomId, int32_t domain,
                               int32_t propType, int32_t defaultDescriptor)
{
    const bool newStep = setUndoIDForProperty(pane, atomId, domain);
    const AtomDescriptor *atom = AtomDescriptorFor(propType, uint32_t(atomId));
    // The atom's own undo name wins; the caller's default serves when there is no descriptor for
    // the atom or it names none.
    const int32_t named = atom && atom->undoDescriptor ? int32_t(atom->undoDescriptor) : defaultDescriptor;
    documentWillChange();
    TurnOffSel(m_lumaretDoc, pane);
    // A descriptor of 0 tells the call that no new undo record is wanted.
    ApplyMoleculeToSelection(m_lumaretDoc, pane, molecule, newStep ? named : 0, m_undoID);
    // A change that joins the step before records nothing, so it reports itself.
    if (!newStep) {
        if (LumaretHost *host = CurrentLumaretHost())
            host->DocumentWasChanged(m_lumaretDoc->bridgeContext, pane, named);
    }
    documentDidChange();
}

void LBDocument::applyCharacterFormat(Pane *pane, const QString &key, const QVariant &value)
{
    if (m_blockChanges || isLocked())
        return;
    int atomId = 0;
    const KeyForm *form = FindKey(kCharacterKeys, key, &atomId);
    if (!form)
        return;
    // Clearing to plain text needs no value, so it skips the molecule and the joining of undo
    // steps.
    if (form->form == ValueForm::Plain) {
        documentWillChange();
        SetPlainText(m_lumaretDoc, pane);
        documentDidChange();
        return;
    }
    const SelectState &selection = pane->selectState;
    // The selection counts as the whole text when it reaches from the first visible position, or
    // before it, to the end of the user text. The branch is skipped while undo is suppressed,
    // because applyNormalFont opens a record of its own.
    if (form->form == ValueForm::Font && !m_suppressUndo
        && selection.firstCp <= FirstVisibleCp(m_lumaretDoc, pane)
        && selection.limitCp >= m_lumaretDoc->userLength) {
        applyNormalFont(pane, value.value<QFont>());
        notifyStyleForDomain(kDomainCharacter);
        return;
    }
    const MoleculePtr molecule = MoleculeForValue(kPropChar, uint32_t(atomId), form->form, value);
    if (!molecule)
        return;
    applyMolecule(pane, molecule.get(), atomId, kDomainCharacter, kPropChar, kUndoNameCharFormat);
    notifyStyleForDomain(kDomainCharacter);
}

// A font for the whole text becomes the document's Normal font, so that text
// added later has it too; one undo step over the body.
void LBDocument::applyNormalFont(Pane *pane, const QFont &font)
{
    const DocRange body{m_lumaretDoc, KnotLimitCp(m_lumaretDoc, 0), m_lumaretDoc->userLength};
    documentWillChange();
    TurnOffSel(m_lumaretDoc, pane);
    // Opened before setNormalFont, which rewrites the stored character records in place.
    SetUndoForRange(body, pane, kUndoFormat, kUndoNameCharFormat);
    setNormalFont(font, true);
    CommitUndoForRange(&body);
    // Stored records are shared by every run that refers to them, wherever it stands, so the
    // layout is renewed from 0 to documentLength and not just over the body.
    EditChange relaid = RelayChange(DocRange{m_lumaretDoc, 0, m_lumaretDoc->documentLength}, true);
    relaid.layOut = true;
    FollowEdit(relaid);
    documentDidChange();
}

void LBDocument::applyParagraphFormat(Pane *pane, const QString &key, const QVariant &value)
{
    if (m_blockChanges || isLocked())
        return;
    int atomId = 0;
    const KeyForm *form = FindKey(kParagraphKeys, key, &atomId);
    if (!form)
        return;
    const MoleculePtr molecule = MoleculeForValue(kPropPara, uint32_t(atomId), form->form, value);
    if (!molecule)
        return;
    applyMolecule(pane, molecule.get(), atomId, kDomainParagraph, kPropPara, kUndoNameParaFormat);
    notifyStyleForDomain(kDomainParagraph);
}

// Fits the selected columns of the table at the selection. The width is passed in as the request
// and comes back as the value AutoSizeColumnWidths returns. Each call is an undo step of its own
// and does not join the one before.
void LBDocument::changeAutoSizeWidth(Pane *pane, int32_t *width)
{
    if (m_blockChanges || isLocked())
        return;
    const SelectState &selection = pane->selectState;
    KnotInfo table{};
    KnotInfo row{};
    TableProperties properties{};
    FetchTable(m_lumaretDoc, selection.firstCp, &table, &row, &properties);
    BW_ASSERT(table.kinkCount > 0, "No table selected", return);
    int32_t first = 0;
    int32_t limit = 0;
    // 0xFFFFFFFF marks a selection without column bounds; the columns are then worked out from the
    // selected text range.
    if (selection.firstColumnIndex != 0xFFFFFFFF) {
        first = int32_t(selection.firstColumnIndex);
        limit = int32_t(selection.limitColumnIndex);
    } else {
        DocRange selected{m_lumaretDoc, selection.firstCp, selection.limitCp};
        first = GetSelectedColumns(&selected, &table, &row, &limit);
    }
    const DocRange tableRange{m_lumaretDoc, table.firstCp, table.limitCp};
    SetUndoForRange(tableRange, pane, kUndoReplaceRange, kUndoNameTableFormat);
    TurnOffSel(m_lumaretDoc, pane);
    // The helper works on a vector, which is copied back by its own length, so it has to keep the
    // number of columns unchanged.
    std::vector<int32_t> widths(properties.columnWidths, properties.columnWidths + properties.columnCount);
    *width = AutoSizeColumnWidths(&widths, first, limit, *width);
    std::copy(widths.begin(), widths.end(), properties.columnWidths);
    PropertyRecord record;
    record.propType = kPropTable;
    record.tableIndex = kNoPropertyIndex;
    record.props.tableProps = properties;
    const uint32_t index = IndexForProperties(m_lumaretDoc, record);
    // Without a stored record the table keeps its old properties, and committing null closes the
    // undo record with no change in it.
    if (index == kNoPropertyIndex) {
        CommitUndoForRange(nullptr);
    } else {
        // New properties on the start kink leave the text length as it was, so the range taken
        // before the change still fits for the commit and the new layout.
        SetPropsOnKink(m_lumaretDoc, table.kinkIndex, index);
        CommitUndoForRange(&tableRange);
        FollowEdit(RelayChange(tableRange, true));
    }
    if (LumaretHost *host = CurrentLumaretHost())
        host->NoteSelectionChanged(m_lumaretDoc);
    notifyStyleForDomain(kDomainTable);
}
