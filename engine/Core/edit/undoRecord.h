#pragma once

#include "document/LumaretDoc.h"
#include "host/LumaretHost.h"

#include <cstdint>

// Undo records of text edits. An edit opens a record for the range it will
// change (through the host's SetUndo, which runs OpenUndoRecord and then
// records the step with the notebook's undo manager) and closes it with the
// range that holds the result (CommitUndo). The engine keeps the entry of the
// step being built and the one before it. Main thread only; one record is open
// at a time.
//
// When edits merge into one undo step. Nothing merges while the notebook's
// undo manager refuses grouping: before its first step, after an undo or a
// redo, and after suppressCoalescing. The manager offers a merge to its
// delegate (the host) only for a step of the same action and descriptor as
// its top step, and the host refuses one merge after an edit sets the
// document's blockUndoGrouping flag. Beyond that:
//
// - Typing (kUndoTyping, kUndoNameTyping). The host continues the previous
//   step when that step is typing in the same document and the new typing is
//   an insertion point exactly where the previous typing's result ends. It
//   then copies the previous entry into the current one and sets
//   typingContinues; the engine only moves the end of the step's result to
//   the end of the new text, and a cancelled continuation withdraws nothing.
//   Typing over a selection, typing anywhere else, and typing after any other
//   step start a new step.
// - Deleting backward (kUndoReplaceRange, kUndoNameDeleteBackward): a deletion
//   whose range ends where the previous step's range starts merges; the step's
//   range then starts at the deletion's first cp.
// - Deleting forward (kUndoReplaceRange, kUndoNameDeleteForward): a deletion
//   whose range starts where the previous step's range starts merges; the
//   step's range grows by the deleted length.
//   A deletion run goes on only while the previous step has the same action
//   and descriptor in the same document and notebook and left nothing behind,
//   no bookmark knot starts inside the new deletion's range, and the new
//   deletion leaves nothing behind either. The engine then widens the previous
//   step, withdraws the step the host just recorded and makes the previous
//   entry current again. A step of another kind in between, a deletion
//   elsewhere and one in the other direction end the run; a refused deletion
//   cancels its record and the run goes on.
// - Formatting (kUndoFormat): the engine keeps the range the step was opened
//   with, taking the caller's extra field when the step has none. The host
//   merges a change into the previous step when both have the same descriptor
//   and the same range and extra field: changing one property of one range
//   again and again is one step.
// - One gesture over several records: a record opened with the notebook's
//   current undo ID joins the step before it without a step of its own
//   (repeated case changes of the same range; a run of changes to the same
//   property of the same selection).
// Never merged: structure steps (every other action below 100, which keep
// their range like formatting), kUndoReplaceUnmerged and
// kUndoReplaceStructure, replacing a range under any descriptor but the two
// deletion ones (paste, insert, delete keeping table structure, case change,
// lists, links, check boxes, a text replacement after a typed space), and
// anything in a locked owner, which records no step at all.

// Undo actions and undo descriptors are two types: an action passed for a
// descriptor, or the other way round, does not compile. The host's interface
// takes them as plain numbers.

// Undo actions of text edits (the host's element actions are 101 to 104).
enum UndoAction : int32_t {
    kUndoReplaceUnmerged = 3,       // closed like kUndoReplaceRange, never merged
    kUndoReplaceRange = 7,          // insert, delete, paste, replace, case change
    kUndoFormat = 8,                // formatting of runs and paragraphs
    kUndoReplaceStructure = 13,     // sorting lists and tables, never merged
    kUndoTyping = 14,
    kUndoPictureBorder = 10,        // a picture's border
    kUndoPictureFormat = 11,        // a picture's other formatting
};

// Engine undo descriptors: the host names the Undo menu item after them (its
// table has no name for those without one here).
enum UndoDescriptor : int32_t {
    kUndoNameNone = 0,              // no name: the record does not count as open
    // Text edits.
    kUndoNameTyping = 1,            // "Typing"
    kUndoNameCut = 2,               // "Cut": the deletion of a cut
    kUndoNamePaste = 3,             // "Paste"
    kUndoNameDrop = 16,             // "Drag & Drop": a paste by dropping
    kUndoNameDelete = 4,            // "Delete", backward keeping table structure
    kUndoNameDeleteForward = 5,     // "Delete"
    kUndoNameDeleteBackward = 6,    // "Delete"
    kUndoNameCapitalization = 9,    // "Capitalization"
    kUndoNameReplace = 27,          // "Replace": one find match
    kUndoNameReplaceAll = 28,       // "Replace": every match
    kUndoNameInsert = 30,           // "Insert": a text replacement
    // Knots.
    kUndoNameInsertList = 42,       // "Formatting"
    kUndoNameDeleteList = 43,       // "Formatting"
    kUndoNameInsertLink = 44,       // "Insert"
    kUndoNameDeactivateLink = 45,   // "Formatting"
    kUndoNameInsertTag = 46,        // "Insert"
    kUndoNameToggleCheckbox = 79,   // "Insert"
    kUndoNameMoveText = 14,         // "Move Text": list entries or dragged text moved
    kUndoNameInsertPicture = 22,    // "Insert"
    kUndoNameInsertDivider = 25,    // "Insert"
    kUndoNameInsertContents = 37,   // "Insert": a table of contents
    kUndoNameRenumber = 31,         // "Renumber"
    kUndoNameInsertBookmark = 36,   // "Insert Bookmark"
    kUndoNameInsertCheckbox = 41,   // "Insert"
    kUndoNameSort = 7,              // "Sort"
    kUndoNameRenameBookmark = 76,   // "Insert Bookmark"
    kUndoNameReplaceDivider = 78,   // "Insert"
    // Formatting: the commands, and the atoms' own descriptors (a change of one
    // atom alone is recorded under the atom's descriptor).
    kUndoNameCharFormat = 47,       // "Formatting"
    kUndoNameParaFormat = 48,       // "Formatting"
    kUndoNameChapterFormat = 49,
    kUndoNameDocFormat = 50,        // "Formatting"
    kUndoNameFrameFormat = 53,
    kUndoNamePictureFormat = 52,
    kUndoNameTabs = 54,             // "Formatting"
    kUndoNameLeftIndent = 55,       // "Formatting"
    kUndoNameFirstIndent = 56,      // "Formatting"
    kUndoNameRightIndent = 57,      // "Formatting"
    kUndoNameBorder = 59,           // "Formatting"
    kUndoNameTopMargin = 60,
    kUndoNameLeftMargin = 61,
    kUndoNameBottomMargin = 62,
    kUndoNameRightMargin = 63,
    kUndoNameHeaderOffset = 64,
    kUndoNameFooterOffset = 65,
    kUndoNameListFormat = 66,       // "Formatting"
    kUndoNamePlain = 67,            // "Formatting": Plain, back to the style
    kUndoNameBrush = 68,            // "Formatting"
    kUndoNameStyle = 69,            // "Formatting"
    kUndoNameTableFormat = 85,      // "Table Properties"
    kUndoNameColumnWidth = 91,      // "Resize Column"
    kUndoNameTableLeft = 92,        // "Table Properties"
    kUndoNameTableRight = 93,       // "Table Properties"
    kUndoNameInsertTable = 80,      // "Insert Table"
    kUndoNameConvertTable = 81,     // "Convert Table"
    kUndoNameAddRow = 82,           // "Insert Rows"
    kUndoNameParagraphBefore = 83,  // "Insert"
    kUndoNameParagraphAfter = 84,   // "Insert"
    kUndoNameCellColour = 86,       // "Table Properties"
    kUndoNameInsertRows = 87,       // "Insert Rows"
    kUndoNameDeleteRows = 88,       // "Delete Rows"
    kUndoNameInsertColumns = 89,    // "Insert Columns"
    kUndoNameDeleteColumns = 90,    // "Delete Columns"
    kUndoNameArrangeColumns = 94,   // "Move Column": columns dragged to a new order
    kUndoNameColumnCheckboxes = 95, // "Column Checkboxes"
};

struct TextUndoEntry
{
    DocRange range;  // what the edit will change
    int64_t extra;   // the caller's fourth range field: a cp or -1
    LumaretDoc *document;
    int32_t selectionBefore[2];
    LumaretDoc *documentAfter;
    int32_t selectionAfter[2];
    DisplayOptions displayOptions;
    SelectState selectState;
    DocRange rangeAfter;  // what holds the result
    uint32_t nameDescriptor;
    uint8_t wasDirty;
    uint8_t typingContinues;  // set by the host: this typing step continues the previous one
    uint8_t coalesceDeletion;
    uint8_t endsAtParaRun;
    void *notebook;
    UndoAction action;
    UndoDescriptor descriptor;
};

// The entries the host reads and, for typingContinues, writes.
TextUndoEntry *CurrentTextUndoEntry();
TextUndoEntry *PreviousTextUndoEntry();

// The notebook of a document's owner and that notebook's undo manager, as
// the host answers them (null without a host or notebook).
void *NotebookOf(const LumaretDoc *document);
BWUndoManager *UndoManagerOf(const LumaretDoc *document);

// The engine's step inside the host's SetUndo, before the host records the
// step: the current entry becomes the previous one and the new entry is
// filled, with the selection of the pane the edit is made for (the pane
// SetUndo was given). recordable is false when the owner or one of its containers
// is locked; okToGroup is that of the notebook's undo manager. Only documents
// of notes get a record. Off the main thread it asserts and changes nothing.
void OpenUndoRecord(const UndoRange &range, Pane *pane, int32_t action, int32_t descriptor,
                    void *notebook, bool recordable, bool okToGroup);

// Opens a record for the coming edit of a text range, made for the pane, as a
// new step, through the host's SetUndo.
void SetUndoForRange(const DocRange &range, Pane *pane, UndoAction action, UndoDescriptor descriptor,
                     uint32_t undoID = kNewUndoID);

// Closes the open record with the range that holds the result (null cancels
// it, leaving no step behind), keeping the selection of the record's pane
// after the edit, and reports the change to the host. Without an
// open record a range only reports the change.
void CommitUndo(const UndoRange *range);
void CommitUndoForRange(const DocRange *range);

// Whether a record is open.
bool IsUndoPending();

// Forgets the entries and the open record of a document that is going away.
void ForgetUndoEntries(const LumaretDoc *document);
