#pragma once

#include "knots/knotRecords.h"
#include "rtf/rtfParseState.h"

// What the RTF reader writes into the document: text, paragraph marks, the
// engine's own single-kink knots, and the last touches at the end of a pass.
// The first insertion of a pass replaces the document's user text; every
// insertion leaves the insertion point after what it inserted.

// The text of the last token; answers kRtfContinue, or kFailure.
RtfCode _InsertText(RtfParseState &state);

// The special character of the last token (a paragraph mark, page or column
// break); false, with the message set, when an edit fails.
bool _InsertParagraph(RtfParseState &state);

// The character properties text is inserted with: the group's.
CharProperties _GetCurrentCharProps(RtfParseState &state);

// Gives the paragraph at cp the group's paragraph properties and the reading
// state's border; newParagraph for the paragraph a mark has just ended.
// False, with the message set, when the edit fails.
bool _ApplyParaProps(RtfParseState &state, int32_t cp, bool newParagraph);

// Gives the range the current character properties; false, with the message
// set, when the edit fails.
bool _ApplyCharPropsToRange(RtfParseState &state, DocRange range);

// A check box (knotType kKnotCheckbox), divider or tag at the insertion point,
// with the data of its kink; nothing in text-only mode. Answers kRtfContinue
// or kFailure.
RtfCode _InsertKnot(RtfParseState &state, KnotType knotType, const KinkEntry &data);

// At the end of a pass that inserted nothing, the user text its first
// insertion would have replaced goes. False, with the message set, when the
// edit fails.
bool _DeleteUnreplacedText(RtfParseState &state);

// The end of a first pass that read the whole input (the text-only pass ends
// without it); answers kEnd or the code of a failure.
RtfCode _FinishDocument(RtfParseState &state);
