#pragma once

#include "rtf/rtfParseState.h"

// The tokenizer of the RTF reader: groups, control words, control symbols,
// hexadecimal and Unicode characters, and text, decoded with the current
// font's encoding (or the document's default one).
//
// Groups are handled inside: a "{" saves the group state, a "}" brings it back
// and is answered only when the caller asks to stop at group ends, or as the
// end when it closes the outermost group. A \u is followed by as many fallback
// characters as the group's \uc count says; they are dropped as they are met,
// a control word, a symbol or a hexadecimal byte counting as one.

// The value of a hexadecimal digit; -1 for any other unit.
int HexValue(char16_t unit);

// Reads the next token into the state (keyRow and parameter for a word,
// tokenText for text, single for a special character). At the end of the
// input it answers kEnd in text-only mode, else logs "No terminating }" and
// answers kMalformed.
RtfCode _GetNextRtfToken(RtfParseState &state, bool stopAtGroupEnd, RtfTextMode mode);

// Reads past the end of the group the reading is in, answering kRtfContinue;
// kEnd and kMalformed are answered as soon as they come. A \bin N inside
// skips N characters; a negative N, or one past the end of the input, makes
// the input malformed. Outside every group it logs "Not in a group".
RtfCode _ScanToGroupEnd(RtfParseState &state);
