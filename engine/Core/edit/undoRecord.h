#pragma once

#include "document/LumaretDoc.h"
#include "host/LumaretHost.h"

#include <cstdint>

// Undo records of text edits. An edit opens a record for the range it will
// change (through the host's SetUndo, which runs OpenUndoRecord and then
// records the step with the notebook's undo manager) and closes it with the
// range that holds the result. The engine keeps the entry of the step being
// built and the one before it, so that consecutive deletions merge. Main
// thread only; one record is open at a time.

// Undo actions of text edits (the host's element actions are 101 to 104).
inline constexpr int32_t kUndoReplaceRange = 7;  // insert, delete, paste, replace, case change
inline constexpr int32_t kUndoFormat = 8;  // formatting of runs and paragraphs
inline constexpr int32_t kUndoTyping = 14;

// Engine undo descriptors of text edits.
inline constexpr int32_t kUndoNameTyping = 1;
inline constexpr int32_t kUndoNamePaste = 3;
inline constexpr int32_t kUndoNameDelete = 4;
inline constexpr int32_t kUndoNameDeleteForward = 5;
inline constexpr int32_t kUndoNameDeleteBackward = 6;
inline constexpr int32_t kUndoNameCapitalization = 9;
inline constexpr int32_t kUndoNameInsert = 30;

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
    int32_t action;
    int32_t descriptor;
};

// The entries the host reads and, for typingContinues, writes.
TextUndoEntry *CurrentTextUndoEntry();
TextUndoEntry *PreviousTextUndoEntry();

// The engine's step inside the host's SetUndo, before the host records the
// step: the current entry becomes the previous one and the new entry is
// filled. recordable is false when the owner or one of its containers is
// locked; okToGroup is that of the notebook's undo manager. Only documents of
// notes get a record. Off the main thread it asserts and changes nothing.
void OpenUndoRecord(const UndoRange &range, int32_t action, int32_t descriptor, void *notebook,
                    bool recordable, bool okToGroup);

// Opens a record for the coming edit of a text range as a new step, through
// the host's SetUndo.
void SetUndoForRange(const DocRange &range, int32_t action, int32_t descriptor,
                     uint32_t undoID = kNewUndoID);

// Closes the open record with the range that holds the result (null cancels
// it, leaving no step behind) and reports the change to the host. Without an
// open record a range only reports the change.
void CommitUndo(const UndoRange *range);
void CommitUndoForRange(const DocRange *range);

// Whether a record is open.
bool IsUndoPending();

// Forgets the entries and the open record of a document that is going away.
void ForgetUndoEntries(const LumaretDoc *document);
