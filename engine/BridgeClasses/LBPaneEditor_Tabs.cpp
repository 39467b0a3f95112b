/*
 * Turns tab stop edits into paragraph molecules for the pane's selection, evens out indents across
 * the selected paragraphs, and loads or applies the format brush. addTab and deleteTab each build
 * one atom, take a fresh undo ID and pass the molecule to applyTabMolecule. moveTab applies its
 * molecule itself, because it must first decide whether a drag continues the last undo step and
 * afterwards read back where the tab landed. The undo ID must be settled before the molecule is
 * applied.
 */
#include "LBPaneEditor.h"

#include "LBDocument.h"

#include "bwMeasure.h"
#include "edit/undoRecord.h"
#include "panes/selectionShow.h"
#include "properties/atoms.h"
#include "formatting/brush.h"
#include "host/engineState.h"
#include "properties/molecule.h"
#include "formatting/moleculeSelection.h"
#include "properties/propertyFetch.h"

namespace {

// The first ruler index of a tab as an undo property: one drag of one tab is one step.
constexpr int32_t kTabUndoProperty = 39;
constexpr int32_t kBrushOn = 1;

// Packs a tab into one word: position in the low 25 bits, leader in bits 26 to 28, alignment in
// bits 29 to 31, with bit 25 left clear. Position 0x1000 with alignment 2 and leader 1 gives
// 0x44001000. Larger values are cut by the masks, and a negative position loses its sign.
uint32_t TabWord(int32_t position, uint32_t alignment, uint32_t leader)
{
    return (uint32_t(position) & 0x1FFFFFF) | ((leader & 7) << 26) | ((alignment & 7) << 29);
}

MoleculePtr TabMolecule(uint32_t atomId, const uint32_t *word)
{
    return MoleculePtr(NewMolecule(kPropPara, atomId, word));
}

} // namespace

void LBPaneEditor::applyTabMolecule(const Molecule *molecule)
{
    // Returning here, ahead of the first notice, keeps the will-change and did-change notices
    // paired.
    if (!molecule)
        return;
    m_document.documentWillChange();
    TurnOffSel(m_lumaretDoc, m_pane);
    ApplyMoleculeToSelection(m_lumaretDoc, m_pane, molecule, m_document.suppressUndo() ? 0 : kUndoNameTabs,
                             m_document.m_undoID);
    m_document.documentDidChange();
    m_document.notifyStyleForDomain(kDomainParagraph);
}

void LBPaneEditor::addTab(int32_t position, uint32_t alignment, uint32_t leader)
{
    if (m_document.blockChanges() || m_document.isLocked())
        return;
    const uint32_t word = TabWord(position, alignment, leader);
    const MoleculePtr molecule = TabMolecule(kParaAtomSetTab, &word);
    if (!m_document.suppressUndo()) {
        m_document.m_undoID = m_document.newUndoID();
        // With no domain recorded, a moveTab that follows cannot match its own undo test and so
        // opens a new step.
        m_document.m_undoDomain = kDomainNone;
    }
    applyTabMolecule(molecule.get());
}

// A negative position clears all tabs with an atom that carries no word; otherwise one tab is
// named by its position alone, with alignment and leader zero.
void LBPaneEditor::deleteTab(int32_t position)
{
    if (m_document.blockChanges() || m_document.isLocked())
        return;
    const uint32_t word = TabWord(position, 0, 0);
    const MoleculePtr molecule =
        position < 0 ? TabMolecule(kParaAtomClearTabs, nullptr) : TabMolecule(kParaAtomDeleteTab, &word);
    if (!m_document.suppressUndo()) {
        m_document.m_undoID = m_document.newUndoID();
        m_document.m_undoDomain = kDomainNone;
    }
    applyTabMolecule(molecule.get());
}

// An index of 0xFFFFFFFF means the tab is not in the paragraph yet, so it is only added. On return
// the index is the tab's new place, or 0xFFFFFFFF if the first selected paragraph has no tab at
// that position.
void LBPaneEditor::moveTab(uint32_t *tabIndex, int32_t position, const QVariantMap &tab)
{
    if (m_document.blockChanges() || m_document.isLocked() || position == kNoMeasure)
        return;
    const uint32_t leader = tab.value("leader").toUInt();
    const uint32_t alignment = tab.value("t_align").toUInt();
    const uint32_t moved = TabWord(position, alignment, leader);
    const MoleculePtr molecule = TabMolecule(kParaAtomAddTab, &moved);
    if (!molecule)
        return;
    // The old tab's removal joins the same molecule, so add and delete reach the text as one
    // change.
    if (*tabIndex != 0xFFFFFFFF) {
        const uint32_t old = TabWord(tab.value("pos").toInt(), alignment, leader);
        if (!AddAtomToMolecule(molecule.get(), kPropPara, kParaAtomDeleteTab, &old))
            return;
    }
    // Dragging tab 2 leaves property 41 behind; the next call with index 2 finds 41 and keeps the
    // undo ID. If the tab passes a neighbour, the loop below stores its new number, so the chain
    // holds.
    if (!m_document.suppressUndo()
        && !(m_document.m_undoDomain == kDomainParagraph
             && m_document.m_undoProperty == int32_t(*tabIndex) + kTabUndoProperty)) {
        m_document.m_undoDomain = kDomainParagraph;
        m_document.m_undoID = m_document.newUndoID();
    }
    m_document.documentWillChange();
    TurnOffSel(m_lumaretDoc, m_pane);
    ApplyMoleculeToSelection(m_lumaretDoc, m_pane, molecule.get(),
                             m_document.suppressUndo() ? 0 : kUndoNameTabs, m_document.m_undoID);
    m_document.documentDidChange();
    PropertyRecord record;
    FetchParaProps(m_lumaretDoc, m_pane, m_pane->selectState.firstCp, nullptr, &record);
    const ParaProperties &paragraph = record.props.paraProps;
    *tabIndex = 0xFFFFFFFF;
    for (uint32_t i = 0; i < paragraph.tabCount && i < kMaxTabs; ++i) {
        if ((paragraph.tabs[i] & 0x1FFFFFF) == (uint32_t(position) & 0x1FFFFFF)) {
            *tabIndex = i;
            m_document.m_undoProperty = int32_t(i) + kTabUndoProperty;
            break;
        }
    }
    m_document.notifyStyleForDomain(kDomainParagraph);
}

void LBPaneEditor::propagateL1ParaIndents()
{
    const SelectState &selection = m_pane->selectState;
    PropertyRecord record;
    DocRange paragraph{};
    FetchParaProps(m_lumaretDoc, m_pane, selection.firstCp, &paragraph, &record);
    // This is a copy because the record is filled again for each later paragraph.
    const ParaProperties first = record.props.paraProps;
    bool differs = false;
    // Stops at the first paragraph whose indents differ, since one is enough to rewrite them all.
    // The test against firstCp ends the walk if a fetch returns an empty paragraph, which would
    // otherwise repeat forever.
    for (int32_t cp = paragraph.limitCp; cp < selection.limitCp && cp > paragraph.firstCp && !differs;) {
        FetchParaProps(m_lumaretDoc, m_pane, cp, &paragraph, &record);
        differs = record.props.paraProps.firstIndent != first.firstIndent
                  || record.props.paraProps.leftIndent != first.leftIndent;
        cp = paragraph.limitCp;
    }
    if (!differs)
        return;
    m_document.applyParagraphFormat(m_pane, "indent1", first.firstIndent);
    m_document.applyParagraphFormat(m_pane, "indent_l", first.leftIndent);
}

void LBPaneEditor::setBrush(int32_t mode)
{
    if (mode == kBrushOn)
        loadBrush(mode);
    else
        ClearBrush();
}

void LBPaneEditor::loadBrush(int32_t mode)
{
    SetBrushForDoc(m_lumaretDoc, m_pane, mode);
}

void LBPaneEditor::applyBrush(const BrushState *brush)
{
    if (m_document.isLocked() || !brush)
        return;
    // The notice of a change empties the brush: it is loaded after it.
    m_document.documentWillChange();
    PasteBrush(brush);
    if (g_brush.isSet)
        ApplyBrush(m_lumaretDoc, m_pane);
    m_document.documentDidChange();
}
