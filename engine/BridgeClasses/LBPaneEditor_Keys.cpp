/*
 * Turns Qt keys and modifiers into the engine's movement keys and bits, and reports, sets and
 * shows the pane's selection. movementForKey and performSelectionKey both rely on
 * convertModifiers, which reads one table. selectionMaskCore describes the selection as a set of
 * bits and can also fill in the property indexes found there. The selection is read from the pane
 * on each call and not stored here.
 */
#include "LBPaneEditor.h"

#include "LBDocument.h"

#include "BWArrayCP.h"
#include "document/textFetch.h"
#include "formatting/brush.h"
#include "knots/knot.h"
#include "knots/knotRecords.h"
#include "panes/select.h"
#include "panes/selectKey.h"
#include "panes/selectionShow.h"
#include "properties/propertyFetch.h"

namespace {

// The one place that knows how Qt's modifiers stand for the engine's bits.
struct ModifierBit
{
    Qt::KeyboardModifier qt;
    uint32_t engine;
};
// On macOS Qt reports the Command key as ControlModifier and the Control key as MetaModifier,
// which is why those two pairs look crossed.
constexpr ModifierBit kModifierTable[] = {
    {Qt::ControlModifier, kModCommand},
    {Qt::AltModifier, kModOption},
    {Qt::MetaModifier, kModControl},
    {Qt::ShiftModifier, kModShift},
    {Qt::KeypadModifier, kModNumericPad},
};

// Movement keys; Home and End go to the line's ends (option), Ctrl with them
// to the document's.
struct MovementKeyEntry
{
    int qtKey;
    int32_t key;
    uint32_t addedBits;
    uint32_t commandKey;  // the key when Ctrl is held; -1 the same key
};
constexpr MovementKeyEntry kMovementKeys[] = {
    {Qt::Key_Down, kMoveDown, 0, uint32_t(-1)},
    {Qt::Key_Left, kMoveLeft, 0, uint32_t(-1)},
    {Qt::Key_Right, kMoveRight, 0, uint32_t(-1)},
    {Qt::Key_Up, kMoveUp, 0, uint32_t(-1)},
    {Qt::Key_PageDown, kMovePageDown, 0, uint32_t(-1)},
    {Qt::Key_PageUp, kMovePageUp, 0, uint32_t(-1)},
    {Qt::Key_Home, kMoveLeft, kModOption, kMoveDocumentStart},
    {Qt::Key_End, kMoveRight, kModOption, kMoveDocumentEnd},
};

// The property index of the kink at cp; kNoIndex without one.
uint32_t KinkPropertyIndex(LumaretDoc *document, int32_t cp)
{
    KinkEntry kink;
    return KinkEntryAtCp(document, cp, &kink) ? kink.propertyIndex : kNoIndex;
}

// The property index of the run that holds cp.
uint32_t RunPropertyIndex(const BWArrayCP *runs, int32_t cp)
{
    // An index at or past the count means that no run holds cp.
    const uint64_t index = runs->indexOfCpSafe(cp);
    return index < runs->count() ? runs->valueAt<uint32_t>(index) : kNoIndex;
}

// The indexes of the character, paragraph and chapter properties at cp; a
// paragraph has those of the run that holds its paragraph mark.
void FillTextPropertyIndexes(LumaretDoc *document, Pane *pane, int32_t cp, LBSelectionProperties *properties)
{
    properties->character = RunPropertyIndex(document->charRuns, cp);
    DocRange paragraph{document, cp, cp};
    // A caret may stand at userLength, one past the last character, so the lookup is held to the
    // last one: with a length of 100, cp 100 looks at 99.
    FetchParaProps(document, pane, std::min(cp, document->userLength - 1), &paragraph, nullptr);
    // The paragraph mark is the last character, at limitCp - 1; the max keeps an empty range from
    // stepping back into the paragraph before.
    properties->paragraph = RunPropertyIndex(document->paraRuns, std::max(paragraph.limitCp - 1, paragraph.firstCp));
    DocRange chapter{document, cp, cp};
    FetchChapterProps(document, cp, &chapter, nullptr);
    properties->chapter = KinkPropertyIndex(document, chapter.firstCp);
}

} // namespace

uint32_t LBPaneEditor::convertModifiers(Qt::KeyboardModifiers modifiers)
{
    uint32_t bits = 0;
    for (const ModifierBit &entry : kModifierTable) {
        if (modifiers & entry.qt)
            bits |= entry.engine;
    }
    return bits;
}

// End alone gives kMoveRight with the option bit; Ctrl+End gives kMoveDocumentEnd without the
// command bit; Ctrl+Left stays kMoveLeft and keeps the command bit. For a key not in the table the
// result is false and the outputs are untouched.
bool LBPaneEditor::movementForKey(int qtKey, Qt::KeyboardModifiers modifiers, int32_t *key, uint32_t *bits)
{
    for (const MovementKeyEntry &entry : kMovementKeys) {
        if (entry.qtKey != qtKey)
            continue;
        *bits = convertModifiers(modifiers);
        *key = entry.key;
        // The replaced key already means the jump to the document's end or start, so the command
        // bit is taken out and addedBits are not put in.
        if ((*bits & kModCommand) && entry.commandKey != uint32_t(-1)) {
            *key = static_cast<int32_t>(entry.commandKey);
            *bits &= ~kModCommand;
        } else {
            *bits |= entry.addedBits;
        }
        return true;
    }
    return false;
}

uint32_t LBPaneEditor::selectionMask()
{
    return selectionMaskCore(nullptr);
}

// A locked document gives kMaskLocked alone and a loading one gives 0, both before the pane is
// looked at. Otherwise kMaskEditable is set, along with either the insertion point bit or the
// range bit.
uint32_t LBPaneEditor::selectionMaskCore(LBSelectionProperties *properties)
{
    // Reset before the early returns, so that a caller never reads old indexes from a locked or
    // loading document.
    if (properties)
        *properties = {kNoIndex, kNoIndex, kNoIndex, kNoIndex, kNoIndex};
    if (m_document.isLocked())
        return kMaskLocked;
    if (m_document.m_loading)
        return 0;
    LumaretDoc *document = m_lumaretDoc;
    const SelectState &selection = m_pane->selectState;
    uint32_t mask = kMaskEditable;
    if (document->lineEditor)
        mask |= kMaskLineEditor;
    if (IsInsertionPoint(selection)) {
        mask |= kMaskInsertionPoint;
    } else if (IsSelectionPicture(document, m_pane, nullptr)) {
        mask |= kMaskRange | kMaskPicture;
    } else {
        mask |= kMaskRange;
        // Only the knot at the first position counts; a knot further into the range does not set
        // the bit.
        switch (KnotTypeAtCp(document, selection.firstCp)) {
        case kKnotBookmark:
        case kKnotCheckbox:
        case kKnotDivider:
        case kKnotTag:
        case kKnotVariable:
            mask |= kMaskAtKnot;
            break;
        default:
            break;
        }
    }
    // isTableSelected fills in the table's range, whose first position is the kink that carries
    // the table's properties.
    DocRange table{document, selection.firstCp, selection.firstCp};
    if (m_document.isTableSelected(m_pane, &table)) {
        mask |= kMaskTable;
        if (IsColumnSelection(selection))
            mask |= kMaskColumnBlock;
        if (properties)
            properties->table = KinkPropertyIndex(document, table.firstCp);
    }
    DocRange range{document, selection.firstCp, selection.firstCp};
    if (CpIsWithinKnot(document, selection.firstCp, kKnotList, &range, false)) {
        mask |= kMaskInList;
        if (properties)
            properties->list = KinkPropertyIndex(document, range.firstCp);
    }
    range = DocRange{document, selection.firstCp, selection.firstCp};
    // A caret inside a link does not set the link bit; only a range that starts in one does.
    if (!IsInsertionPoint(selection) && CpIsWithinKnot(document, selection.firstCp, kKnotLink, &range, false))
        mask |= kMaskInLink;
    if (properties)
        FillTextPropertyIndexes(document, m_pane, selection.firstCp, properties);
    return mask;
}

std::pair<int32_t, int32_t> LBPaneEditor::selectionRange() const
{
    const SelectState &selection = m_pane->selectState;
    // The length is 0 here as well, so callers must test the position against kNoCp. A text
    // selection from 12 to 17 gives {12, 5}.
    if (selection.frameIndex != kTextSelection)
        return {kNoCp, 0};
    return {selection.firstCp, selection.limitCp - selection.firstCp};
}

void LBPaneEditor::setSelection(int32_t firstCp, int32_t length)
{
    ClearBrush();
    SelectCpsCore(m_lumaretDoc, m_pane, firstCp, firstCp + length, true, false);
}

void LBPaneEditor::showSelection(bool optionHeld)
{
    ClearBrush();
    ShowSelection(m_lumaretDoc, m_pane, optionHeld, true);
}

void LBPaneEditor::performSelectionKey(int32_t key, uint32_t forcedModifiers, Qt::KeyboardModifiers eventModifiers)
{
    // Forced modifiers replace those of the event and are not merged with them; 0 means nothing is
    // forced.
    const uint32_t bits = forcedModifiers ? forcedModifiers : convertModifiers(eventModifiers);
    SelectKeyDraft(m_lumaretDoc, m_pane, key, bits, false);
}
