/*
 * Turns key presses into editing commands for the draft view. A press passes a few special cases
 * first (Escape, the plain style key, Clear, function keys), then a binding table that depends on
 * the key set in use. A matching row leads to a named command, to the platform's standard
 * sequences or to a movement key, while ordinary text is inserted as typed. Named commands meet in
 * doCommand, which checks the document lock and calls the pane editor; copy, cut and paste enter
 * there too. Both key tables are searched from the top, so the order of their rows is part of the
 * behaviour.
 */
#include "LBDraftView.h"

#include "BWPopoverBaseVC.h"
#include "LBDocument.h"
#include "LBPaneEditor.h"
#include "LBViewService.h"
#include "bwUISupport.h"
#include "host/engineState.h"
#include "host/lumaretConfig.h"
#include "panes/selectKey.h"
#include "formatting/brush.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QKeySequence>

namespace {

// What a key does in the engine's or the standard key set.
enum class KeyAction {
    Command,       // the entry's command
    Interpret,     // through the standard key interpretation
    Movement,      // the movement key with the event's modifiers
    PageUp,        // scrolls by a page in the page zoom, else moves
    PageDown,
    EnterKey,      // shows the selection when Enter jumps, else like Return
    DeleteForwardAtWord,  // deletes forward, by word with Ctrl
};

// The values are bits, so one row can serve both sets: performBinding picks 1 or 2 and tests it
// with &, and kBothSets (3) passes either test.
enum KeySets : uint8_t { kEngineSet = 1, kStandardSet = 2, kBothSets = 3 };

// As a mask this makes a row match whatever modifiers are held, since modifiers & 0 equals the
// required 0.
constexpr Qt::KeyboardModifiers kNoMods = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kAllMods =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

// One binding: a key whose modifiers, masked, equal the required ones. The
// first binding of the key set in use that matches wins. Ctrl is the
// engine's command key, Alt its option key and Meta its control key
// (LBDocument::convertModifiers).
struct KeyBinding
{
    int key;
    // Names the modifiers the row looks at; the others may be held or not. With Shift as the mask
    // and nothing required, PageUp matches with Ctrl held but not with Shift.
    Qt::KeyboardModifiers mask;
    Qt::KeyboardModifiers required;
    uint8_t sets;
    KeyAction action;
    // Read for the Command action alone. The other rows hold kNone, which is really selectAll, so
    // changing such a row's action to Command without a command of its own would select
    // everything.
    LBDraftCommand command;
};

// The command of the entries whose action is not Command.
constexpr LBDraftCommand kNone = LBDraftCommand::selectAll;

// Within one key the narrower rows have to come before the wider ones, as the search ends at the
// first match. If Ctrl+Backspace stood above Ctrl+Meta+Backspace, its mask would overlook Meta and
// delete the word behind instead of the one ahead. Likewise a bare Left is interpreted by its
// first row, while Shift+Left fails that one and reaches the later Movement row.
constexpr KeyBinding kKeyBindings[] = {
    // The engine's own set.
    {Qt::Key_Home, kNoMods, kNoMods, kEngineSet, KeyAction::Movement, kNone},
    {Qt::Key_End, kNoMods, kNoMods, kEngineSet, KeyAction::Movement, kNone},
    {Qt::Key_Down, kNoMods, kNoMods, kEngineSet, KeyAction::Movement, kNone},
    {Qt::Key_Up, kNoMods, kNoMods, kEngineSet, KeyAction::Movement, kNone},
    {Qt::Key_PageUp, Qt::ShiftModifier, kNoMods, kEngineSet, KeyAction::PageUp, kNone},
    {Qt::Key_PageDown, Qt::ShiftModifier, kNoMods, kEngineSet, KeyAction::PageDown, kNone},
    {Qt::Key_PageUp, kNoMods, kNoMods, kEngineSet, KeyAction::Movement, kNone},
    {Qt::Key_PageDown, kNoMods, kNoMods, kEngineSet, KeyAction::Movement, kNone},
    {Qt::Key_Left, kAllMods, kNoMods, kEngineSet, KeyAction::Interpret, kNone},
    {Qt::Key_Right, kAllMods, kNoMods, kEngineSet, KeyAction::Interpret, kNone},
    {Qt::Key_Left, kNoMods, kNoMods, kEngineSet, KeyAction::Movement, kNone},
    {Qt::Key_Right, kNoMods, kNoMods, kEngineSet, KeyAction::Movement, kNone},
    {Qt::Key_Delete, Qt::AltModifier, Qt::AltModifier, kEngineSet, KeyAction::Command,
     LBDraftCommand::deleteToEndOfLine},
    {Qt::Key_Delete, kNoMods, kNoMods, kEngineSet, KeyAction::DeleteForwardAtWord, kNone},
    {Qt::Key_Backspace, Qt::AltModifier, Qt::AltModifier, kEngineSet, KeyAction::Command,
     LBDraftCommand::deleteToBeginningOfLine},
    {Qt::Key_Backspace, Qt::ControlModifier | Qt::MetaModifier, Qt::ControlModifier | Qt::MetaModifier,
     kEngineSet, KeyAction::Command, LBDraftCommand::deleteWordForward},
    {Qt::Key_Backspace, Qt::ControlModifier, Qt::ControlModifier, kEngineSet, KeyAction::Command,
     LBDraftCommand::deleteWordBackward},
    {Qt::Key_Backspace, Qt::MetaModifier, Qt::MetaModifier, kEngineSet, KeyAction::Command,
     LBDraftCommand::deleteForward},
    {Qt::Key_Backspace, kNoMods, kNoMods, kEngineSet, KeyAction::Command, LBDraftCommand::deleteBackward},
    {Qt::Key_Return, Qt::AltModifier, Qt::AltModifier, kEngineSet, KeyAction::Command,
     LBDraftCommand::insertLineBreak},
    {Qt::Key_Return, kNoMods, kNoMods, kEngineSet, KeyAction::Command, LBDraftCommand::insertNewline},
    {Qt::Key_Tab, kNoMods, kNoMods, kEngineSet, KeyAction::Interpret, kNone},
    {Qt::Key_Backtab, kNoMods, kNoMods, kEngineSet, KeyAction::Interpret, kNone},
    // The standard set: the keys the interpretation handles, and two of its own.
    {Qt::Key_Down, kAllMods, Qt::ShiftModifier | Qt::AltModifier, kStandardSet, KeyAction::Command,
     LBDraftCommand::moveToEndOfParagraphAndModifySelection},
    {Qt::Key_Up, kAllMods, Qt::ShiftModifier | Qt::AltModifier, kStandardSet, KeyAction::Command,
     LBDraftCommand::moveToBeginningOfParagraphAndModifySelection},
    {Qt::Key_Home, kNoMods, kNoMods, kStandardSet, KeyAction::Interpret, kNone},
    {Qt::Key_End, kNoMods, kNoMods, kStandardSet, KeyAction::Interpret, kNone},
    {Qt::Key_Down, kNoMods, kNoMods, kStandardSet, KeyAction::Interpret, kNone},
    {Qt::Key_Up, kNoMods, kNoMods, kStandardSet, KeyAction::Interpret, kNone},
    {Qt::Key_PageUp, kNoMods, kNoMods, kStandardSet, KeyAction::Interpret, kNone},
    {Qt::Key_PageDown, kNoMods, kNoMods, kStandardSet, KeyAction::Interpret, kNone},
    {Qt::Key_Left, kNoMods, kNoMods, kStandardSet, KeyAction::Interpret, kNone},
    {Qt::Key_Right, kNoMods, kNoMods, kStandardSet, KeyAction::Interpret, kNone},
    {Qt::Key_Delete, kNoMods, kNoMods, kStandardSet, KeyAction::Interpret, kNone},
    {Qt::Key_Backspace, kNoMods, kNoMods, kStandardSet, KeyAction::Interpret, kNone},
    {Qt::Key_Return, kNoMods, kNoMods, kStandardSet, KeyAction::Interpret, kNone},
    {Qt::Key_Tab, kNoMods, kNoMods, kStandardSet, KeyAction::Interpret, kNone},
    {Qt::Key_Backtab, kNoMods, kNoMods, kStandardSet, KeyAction::Interpret, kNone},
    // Both sets.
    {Qt::Key_Enter, kNoMods, kNoMods, kBothSets, KeyAction::EnterKey, kNone},
};

// The standard key interpretation: the platform's standard key sequences and
// the commands they send.
struct StandardBinding
{
    QKeySequence::StandardKey key;
    LBDraftCommand command;
};

// Searched in this order by interpretKeyEvent. Where a platform gives one key combination to two
// sequences, the upper row wins, so moving rows can change what a key does there.
const StandardBinding kStandardBindings[] = {
    {QKeySequence::MoveToNextChar, LBDraftCommand::moveRight},
    {QKeySequence::MoveToPreviousChar, LBDraftCommand::moveLeft},
    {QKeySequence::MoveToNextWord, LBDraftCommand::moveWordRight},
    {QKeySequence::MoveToPreviousWord, LBDraftCommand::moveWordLeft},
    {QKeySequence::MoveToNextLine, LBDraftCommand::moveDown},
    {QKeySequence::MoveToPreviousLine, LBDraftCommand::moveUp},
    {QKeySequence::MoveToNextPage, LBDraftCommand::pageDown},
    {QKeySequence::MoveToPreviousPage, LBDraftCommand::pageUp},
    {QKeySequence::MoveToStartOfLine, LBDraftCommand::moveToBeginningOfLine},
    {QKeySequence::MoveToEndOfLine, LBDraftCommand::moveToEndOfLine},
    {QKeySequence::MoveToStartOfBlock, LBDraftCommand::moveToBeginningOfParagraph},
    {QKeySequence::MoveToEndOfBlock, LBDraftCommand::moveToEndOfParagraph},
    {QKeySequence::MoveToStartOfDocument, LBDraftCommand::moveToBeginningOfDocument},
    {QKeySequence::MoveToEndOfDocument, LBDraftCommand::moveToEndOfDocument},
    {QKeySequence::SelectNextChar, LBDraftCommand::moveRightAndModifySelection},
    {QKeySequence::SelectPreviousChar, LBDraftCommand::moveLeftAndModifySelection},
    {QKeySequence::SelectNextWord, LBDraftCommand::moveWordRightAndModifySelection},
    {QKeySequence::SelectPreviousWord, LBDraftCommand::moveWordLeftAndModifySelection},
    {QKeySequence::SelectNextLine, LBDraftCommand::moveDownAndModifySelection},
    {QKeySequence::SelectPreviousLine, LBDraftCommand::moveUpAndModifySelection},
    {QKeySequence::SelectNextPage, LBDraftCommand::pageDownAndModifySelection},
    {QKeySequence::SelectPreviousPage, LBDraftCommand::pageUpAndModifySelection},
    {QKeySequence::SelectStartOfLine, LBDraftCommand::moveToBeginningOfLineAndModifySelection},
    {QKeySequence::SelectEndOfLine, LBDraftCommand::moveToEndOfLineAndModifySelection},
    {QKeySequence::SelectStartOfBlock, LBDraftCommand::moveToBeginningOfParagraphAndModifySelection},
    {QKeySequence::SelectEndOfBlock, LBDraftCommand::moveToEndOfParagraphAndModifySelection},
    {QKeySequence::SelectStartOfDocument, LBDraftCommand::moveToBeginningOfDocumentAndModifySelection},
    {QKeySequence::SelectEndOfDocument, LBDraftCommand::moveToEndOfDocumentAndModifySelection},
    {QKeySequence::Delete, LBDraftCommand::deleteForward},
    {QKeySequence::Backspace, LBDraftCommand::deleteBackward},
    {QKeySequence::DeleteEndOfWord, LBDraftCommand::deleteWordForward},
    {QKeySequence::DeleteStartOfWord, LBDraftCommand::deleteWordBackward},
    {QKeySequence::DeleteEndOfLine, LBDraftCommand::deleteToEndOfLine},
    {QKeySequence::InsertParagraphSeparator, LBDraftCommand::insertNewline},
    {QKeySequence::InsertLineSeparator, LBDraftCommand::insertLineBreak},
    {QKeySequence::SelectAll, LBDraftCommand::selectAll},
    {QKeySequence::Copy, LBDraftCommand::copy},
    {QKeySequence::Cut, LBDraftCommand::cut},
    {QKeySequence::Paste, LBDraftCommand::paste},
};

// The plain style command; input methods often take Ctrl+Space as well.
bool IsPlainStyleKey(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Space && (event->modifiers() & kAllMods) == Qt::ControlModifier;
}

} // namespace

void LBDraftView::keyPressEvent(QKeyEvent *event)
{
    handleKeyPress(event);
    noteAccessibleCursor();
}

void LBDraftView::handleKeyPress(QKeyEvent *event)
{
    BWPopoverBaseVC::closePopovers();
    const bool escape = event->key() == Qt::Key_Escape;
    // Other keys are swallowed while the mouse is selecting: the event stays accepted and does not
    // travel to the parent. Escape gets through, as there may be a column drag to cancel.
    if (selectionInProgress() && !escape)
        return;
    if (!m_document || !pane()) {
        event->ignore();
        return;
    }
    // The drag takes this Escape for itself; the format brush and the text input stay until
    // another one reaches cancelOperation.
    if (escape && m_columnDrag) {
        cancelColumnDrag();
        return;
    }
    if (escape) {
        cancelOperation();
        return;
    }
    // Has to come before the table: the engine's set has no row for Space and reports keys with
    // Ctrl as not taken, so Ctrl+Space would be passed on.
    if (IsPlainStyleKey(event)) {
        if (m_viewService)
            m_viewService->plain();
        return;
    }
    if (event->key() == Qt::Key_Clear) {
        editor()->deleteForward(false, false, true);
        return;
    }
    if (const int fkey = FunctionKeyForEvent(event)) {
        m_document->handleFkey(*editor(), static_cast<uint64_t>(fkey),
                               LBPaneEditor::convertModifiers(event->modifiers()));
        return;
    }
    // Shift+Tab reaches Qt as Backtab, so Shift is part of the combination. Both key sets have a
    // Backtab row that accepts any modifiers and would make this an ordinary backtab if it were
    // not caught first.
    if (event->key() == Qt::Key_Backtab && (event->modifiers() & kAllMods) == (Qt::ShiftModifier | Qt::AltModifier)) {
        editor()->insertOrObeyForcedTab(true);
        return;
    }
    // Without a view service the engine's set applies. A false result means that nothing took the
    // key, and ignoring it offers it to the parent widget.
    if (!performBinding(event, m_viewService && m_viewService->useStandardKeys()))
        event->ignore();
}

// Carries out the first row that fits the key, the set and the modifiers; keys without a row are
// treated as command keys or text below the loop. The result tells whether the key was taken, not
// whether it changed anything: doCommand may refuse a command in a locked document, and the result
// is still true.
bool LBDraftView::performBinding(QKeyEvent *event, bool standardKeys)
{
    const uint8_t set = standardKeys ? kStandardSet : kEngineSet;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & kAllMods;
    for (const KeyBinding &binding : kKeyBindings) {
        // Ctrl+Backspace in the engine's set, for example: the Alt row yields 0 instead of Alt,
        // the Ctrl+Meta row yields Ctrl instead of both, and the Ctrl row yields Ctrl as required,
        // so deleteWordBackward runs.
        if (binding.key != event->key() || !(binding.sets & set) || (modifiers & binding.mask) != binding.required)
            continue;
        switch (binding.action) {
        case KeyAction::Command:
            doCommand(binding.command);
            return true;
        case KeyAction::Interpret:
            interpretKeyEvent(event);
            return true;
        case KeyAction::Movement:
            movementKey(event);
            return true;
        case KeyAction::PageUp:
        case KeyAction::PageDown:
            pageKey(event, binding.action == KeyAction::PageDown);
            return true;
        case KeyAction::EnterKey:
            // The jump setting wins over both key sets. Otherwise the standard set interprets
            // Enter like its other keys, and the engine's set repeats the two Return rows, with
            // Alt for a line break.
            if (g_lumaretConfig.enterKeyJumps)
                editor()->showSelection(false);
            else if (standardKeys)
                interpretKeyEvent(event);
            else
                doCommand(modifiers & Qt::AltModifier ? LBDraftCommand::insertLineBreak : LBDraftCommand::insertNewline);
            return true;
        case KeyAction::DeleteForwardAtWord:
            editor()->deleteForward(true, (modifiers & Qt::ControlModifier) != 0, false);
            return true;
        }
    }
    // Any other key.
    if (!standardKeys)
        ClearBrush();
    // Ctrl+C has no row, for example: the standard set finds copy among the platform's sequences,
    // while the engine's set reports the key as not taken.
    if (modifiers & Qt::ControlModifier) {
        // Command keys belong to the menus; the standard set still tries its own.
        if (!standardKeys)
            return false;
        interpretKeyEvent(event);
        return true;
    }
    // Control characters are dropped; Meta, the engine's control key, makes
    // none on Linux, so its letters are dropped as well.
    if (event->text().isEmpty() || event->text().at(0).unicode() < 0x20 || (modifiers & Qt::MetaModifier))
        return false;
    interpretKeyEvent(event);
    return true;
}

// Tries three things in turn: the platform's sequences, a few keys with a fixed meaning, and last
// the text of the event. A key that fits none of them does nothing.
void LBDraftView::interpretKeyEvent(QKeyEvent *event)
{
    for (const StandardBinding &binding : kStandardBindings) {
        if (event->matches(binding.key)) {
            doCommand(binding.command);
            return;
        }
    }
    switch (event->key()) {
    // Only some platforms bind Backspace as a standard key.
    case Qt::Key_Backspace:
        doCommand(LBDraftCommand::deleteBackward);
        return;
    case Qt::Key_Tab:
        doCommand(LBDraftCommand::insertTab);
        return;
    case Qt::Key_Backtab:
        doCommand(LBDraftCommand::insertBacktab);
        return;
    default:
        break;
    }
    // The first character decides for the whole text: a control character such as 0x0D lies below
    // 0x20 and inserts nothing, while a space, 0x20 itself, is the lowest that does.
    const QString text = event->text();
    if (!text.isEmpty() && text.at(0).unicode() >= 0x20)
        insertText(text);
}

void LBDraftView::movementKey(QKeyEvent *event)
{
    int32_t key = 0;
    uint32_t bits = 0;
    if (LBPaneEditor::movementForKey(event->key(), event->modifiers(), &key, &bits))
        editor()->performSelectionKey(key, bits, event->modifiers());
}

// In zoom type 2 the document is asked to scroll and no movement key is sent; in the others the
// key goes through movementKey with the event's modifiers.
void LBDraftView::pageKey(QKeyEvent *event, bool down)
{
    if (m_zoomType == 2)
        m_document->scrollByPage(down, pane());
    else
        movementKey(event);
}

// Serves commands, which carry no event: the modifiers come from the application's current
// keyboard state and are passed beside the forced bits.
void LBDraftView::performSelectionKey(int32_t key, uint32_t forcedModifiers)
{
    editor()->performSelectionKey(key, forcedModifiers, QGuiApplication::keyboardModifiers());
}

// Carries out a named command, whether it comes from a key or from copy, cut and paste. Movements
// are looked up in a table first, and the rest go through the switch. A command found in neither
// does nothing and reports nothing, so a new one needs a row or a case here.
void LBDraftView::doCommand(LBDraftCommand command)
{
    // A locked document may still be copied from.
    if (!m_document || !pane() || (isLocked() && command != LBDraftCommand::copy))
        return;
    using C = LBDraftCommand;
    // Selection commands: the movement key and the forced modifier bits (0
    // takes those of the current event).
    struct Move
    {
        C command;
        int32_t key;
        uint32_t bits;
    };
    // A selecting command repeats the row of its plain partner, where there is one, with kModShift
    // added: moveWordRight has kModCommand, its partner kModCommand | kModShift. Plain page
    // commands have no row because their effect depends on the zoom, which the switch looks at.
    static constexpr Move kMoves[] = {
        {C::moveDown, kMoveDown, 0}, {C::moveDownAndModifySelection, kMoveDown, kModShift},
        {C::moveLeft, kMoveLeft, 0}, {C::moveLeftAndModifySelection, kMoveLeft, kModShift},
        {C::moveRight, kMoveRight, 0}, {C::moveRightAndModifySelection, kMoveRight, kModShift},
        {C::moveUp, kMoveUp, 0}, {C::moveUpAndModifySelection, kMoveUp, kModShift},
        {C::moveWordLeft, kMoveLeft, kModCommand}, {C::moveWordLeftAndModifySelection, kMoveLeft, kModCommand | kModShift},
        {C::moveWordRight, kMoveRight, kModCommand},
        {C::moveWordRightAndModifySelection, kMoveRight, kModCommand | kModShift},
        {C::moveToBeginningOfLine, kMoveLeft, kModOption},
        {C::moveToBeginningOfLineAndModifySelection, kMoveLeft, kModOption | kModShift},
        {C::moveToEndOfLine, kMoveRight, kModOption},
        {C::moveToEndOfLineAndModifySelection, kMoveRight, kModOption | kModShift},
        {C::moveToBeginningOfParagraph, kMoveUp, kModCommand},
        {C::moveToBeginningOfParagraphAndModifySelection, kMoveUp, kModCommand | kModShift},
        {C::moveToEndOfParagraph, kMoveDown, kModCommand},
        {C::moveToEndOfParagraphAndModifySelection, kMoveDown, kModCommand | kModShift},
        {C::moveToBeginningOfDocument, kMoveDocumentStart, 0},
        {C::moveToBeginningOfDocumentAndModifySelection, kMoveDocumentStart, kModShift},
        {C::moveToEndOfDocument, kMoveDocumentEnd, 0},
        {C::moveToEndOfDocumentAndModifySelection, kMoveDocumentEnd, kModShift},
        {C::scrollToBeginningOfDocument, kMoveDocumentStart, 0},
        {C::scrollToEndOfDocument, kMoveDocumentEnd, 0},
        {C::pageDownAndModifySelection, kMovePageDown, kModShift},
        {C::pageUpAndModifySelection, kMovePageUp, kModShift},
    };
    for (const Move &move : kMoves) {
        if (move.command == command) {
            performSelectionKey(move.key, move.bits);
            return;
        }
    }
    switch (command) {
    // Scrolling and moving share a branch: in zoom type 2 both scroll by a page, otherwise both
    // send the page movement key without forced bits.
    case C::pageDown:
    case C::scrollPageDown:
        if (m_zoomType == 2)
            m_document->scrollByPage(true, pane());
        else
            performSelectionKey(kMovePageDown, 0);
        break;
    case C::pageUp:
    case C::scrollPageUp:
        if (m_zoomType == 2)
            m_document->scrollByPage(false, pane());
        else
            performSelectionKey(kMovePageUp, 0);
        break;
    case C::centerSelectionInVisibleArea:
        editor()->showSelection(false);
        break;
    // In the calls with three arguments the first gives the direction, true for forward, and the
    // second asks for a whole word.
    case C::deleteBackward:
        editor()->deleteForward(false, false, false);
        break;
    case C::deleteForward:
        editor()->deleteForward(true, false, false);
        break;
    case C::deleteWordBackward:
        editor()->deleteForward(false, true, false);
        break;
    case C::deleteWordForward:
        editor()->deleteForward(true, true, false);
        break;
    // In the calls with two arguments the first is again the direction, while the second sets the
    // reach: false for the line, true for the paragraph.
    case C::deleteToBeginningOfLine:
        editor()->deleteForward(false, false);
        break;
    case C::deleteToEndOfLine:
        editor()->deleteForward(true, false);
        break;
    case C::deleteToBeginningOfParagraph:
        editor()->deleteForward(false, true);
        break;
    case C::deleteToEndOfParagraph:
        editor()->deleteForward(true, true);
        break;
    case C::insertNewline:
        editor()->insert(QStringLiteral("\n"), true, false);
        break;
    // U+2028 is Unicode's line separator: it starts a new line within the paragraph, where the
    // newline above ends the paragraph.
    case C::insertLineBreak:
        editor()->insert(QString(QChar(0x2028)), true, false);
        break;
    case C::insertTab:
        editor()->insertOrObeyTab(false);
        break;
    case C::insertBacktab:
        editor()->insertOrObeyTab(true);
        break;
    // The forward counterpart of Shift+Alt+Backtab, which handleKeyPress sends to the same call
    // with true.
    case C::insertTabIgnoringFieldEditor:
        editor()->insertOrObeyForcedTab(false);
        break;
    case C::changeCaseOfLetter:
        editor()->changeCase();
        break;
    case C::selectAll:
        if (m_viewService)
            m_viewService->selectAll();
        break;
    case C::copy:
        editor()->copySelection();
        break;
    case C::cut:
        editor()->cut();
        break;
    case C::paste:
        editor()->paste(nullptr, false);
        break;
    default:
        break;
    }
}

// Goes through doCommand to share its checks: copying still works in a locked document, while cut
// and paste below do nothing there.
void LBDraftView::copy()
{
    doCommand(LBDraftCommand::copy);
}

void LBDraftView::cut()
{
    doCommand(LBDraftCommand::cut);
}

void LBDraftView::paste()
{
    doCommand(LBDraftCommand::paste);
}

// What Escape does when no column drag is open: the loaded format brush is dropped and text input
// is ended.
void LBDraftView::cancelOperation()
{
    ClearBrush();
    shutDownTextInput();
}
