#pragma once

#include "document/LumaretDoc.h"

#include <cstdint>

class LBDocument;
class NBNotebook;
class NBTextNote;

// Text edits of notes as steps of their notebook's undo stack, beside the
// element steps. The engine opens its record of an edit through the host's
// SetUndo (RecordTextUndo), which offers the step to the notebook: a new
// step archives the whole note before its first edit, and undoing it reads
// the note back from that archive.
//
// When a text edit joins the step on top of the stack rather than opening
// its own. The stack asks only when the top step has the same action and
// undo name, grouping is allowed (not before the first step, after an undo
// or a redo, or while a redo is available), and the top step is a text
// step. Then ShouldCoalesceUndoActions decides, against the entry of the
// last recorded edit, which must be of the same notebook, document, action
// and engine descriptor:
// - the document's blockUndoGrouping flag refuses one merge, and is cleared;
// - typing joins when it is an insertion point exactly where the previous
//   typing's result ends (the engine then goes on building the previous
//   entry: its typingContinues is set);
// - formatting joins when it changes the very range (and extra field) the
//   previous formatting changed;
// - nothing else joins here. Runs of deleting backward or forward are folded
//   by the engine itself: it withdraws the step just recorded when the
//   deletion continues the one before.
// A note saving its text ends every run (the next edit opens a new step),
// except while a step is being recorded: archiving the note saves its text.
//
// Edits of a locked note, or of a note on a locked page, section or
// notebook, record nothing and offer no step; edits of working documents
// (not a note's own, kind 4) touch neither the record nor the entries.
// Main thread only.

// The host's SetUndo: opens the engine's record, with the selection of the
// pane the edit is made for, and records the step. undoID is the engine's
// (kNewUndoID starts a step; the notebook's current and pending ID joins the
// step already open for it).
void RecordTextUndo(const UndoRange &range, Pane *pane, int32_t action, int32_t descriptor, uint32_t undoID);

// Whether a text edit of the action and undo name merges into the top step.
bool ShouldCoalesceUndoActions(const NBNotebook *notebook, int32_t action, int32_t nameIndex);

// After the page view turned an "Add Note" step into typing (and after an
// automatic list was started): the keystrokes that follow at the end of the
// document's text, in the pane, join that step.
void CoalesceAddAndTypeUndo(NBNotebook *notebook, LumaretDoc *document, const Pane *pane);

// The current step takes the name of the engine's descriptor: "Insert" when
// a typed insertion also deleted text, "Drag & Drop" when a paste was a drop.
void SetUndoDescription(NBTextNote *note, int32_t descriptor);

// Records one "Table Properties" step for the table at the pane's selection
// before a panel changes it, and suppresses the records of the panel's own
// changes (the panel clears the document's suppressUndo afterwards). Answers
// the table's range; an empty range at the selection when it lies in no table.
DocRange SetTableFormatUndo(LBDocument &document, Pane *pane);

// The next text edit starts a new step: the entries it would merge with are
// forgotten (not the record of an edit in progress).
void BreakTextUndoRun();

// While a new document is prepared (styled before it holds any text), its
// edits are nobody's: they open no record and log nothing.
class PreparingDocumentScope
{
public:
    PreparingDocumentScope();
    ~PreparingDocumentScope();
    PreparingDocumentScope(const PreparingDocumentScope &) = delete;
    PreparingDocumentScope &operator=(const PreparingDocumentScope &) = delete;

private:
    bool m_previous;
};

// Whether a step is being recorded: the text note then keeps the run going
// when it saves its text.
bool IsSettingTextUndo();

// The application's undo name of an engine descriptor; kNoUndoName when it
// has none ("Unmapped undo descriptor" is the caller's to log).
inline constexpr int32_t kNoUndoName = 88;
int32_t UndoNameForEngineDescriptor(int32_t descriptor);

// Forgets the text undo state, for tests.
void ResetTextUndoState();
