#pragma once

#include "document/LumaretDoc.h"

#include <cstdint>

// Changing the case of text in place: units are rewritten one by one, so
// lengths, runs and knots stay as they are.

// Case modes.
enum CaseMode : int32_t {
    kCaseLower = 0,
    kCaseUpper = 1,
    kCaseTitle = 2,
    kCaseSentence = 3,
    kCaseLowerNoUndo = 4,  // lower case whose undo step is withdrawn; the change is still reported
};

// Opens the undo record of a case change of the range (kUndoReplaceRange,
// kUndoNameCapitalization). Repeated case changes of the same range are one undo step: while the
// notebook's current undo ID is the one the last case change of this range
// took, that ID is used again; otherwise the next ID becomes current. The step
// is made for the pane.
void _OpenCaseUndo(const DocRange &range, Pane *pane);

// Changes the case of the range, sentence by sentence and word by word: lower
// case; upper case; title case (every word's first letter a capital, except
// stop-list words that do not begin a sentence); sentence case (only the first
// letter of each sentence a capital). Words that begin with white space,
// punctuation or a control character are left alone. Unknown modes act as
// lower case. With undo, the pane's selection is hidden and the change is one undo step.
void _ChangeCase(const DocRange &range, Pane *pane, int32_t mode, bool undo);
