#pragma once

#include "rtf/rtfParseState.h"

// The executors of the formatting words: each takes the word and parameter of
// the state's last token and changes the record it is given (the group's, a
// scratch record, or a style's as the style sheet is read). They answer false
// when a style the word names cannot be resolved or a step fails, which makes
// the input malformed. A word an executor has no rule for is logged and
// ignored.

bool _ExecuteCharKeyword(RtfParseState &state, CharProperties *record);
bool _ExecuteParaKeyword(RtfParseState &state, ParaProperties *record);
bool _ExecuteBorderKeyword(RtfParseState &state, BorderInfo *record);
bool _ExecuteChapterKeyword(RtfParseState &state, ChapterProperties *record);
bool _ExecuteFrameKeyword(RtfParseState &state, FrameProperties *record);
// On the document's own properties; called only for documents that are not clip documents.
bool _ExecuteDocumentKeyword(RtfParseState &state);

// A twips parameter in EMU: the product in single precision, the quotient
// truncated toward zero, held within 32 bits.
int32_t _TwipsToEmu(int32_t twips);

// The colour an RTF colour number names: the colour table's entry, else an
// entry of the fixed palette of 8, else the default.
Kolor _KolorFromKeywordValue(const RtfParseState &state, int32_t number, bool foreground);

// A border with no kind, style or widths: black line, no inner or background colour.
BorderInfo _NoBorder();
