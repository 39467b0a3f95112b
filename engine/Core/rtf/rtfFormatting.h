#pragma once

#include "rtf/rtfParseState.h"

// The executors of the formatting words: each takes the word and parameter of
// the state's last token and changes the record it is given (the group's, a
// scratch record, or a style's as the style sheet is read). They answer false
// when a style the word names cannot be resolved or a step fails, which makes
// the input malformed. Until they are written, every word is accepted and
// changes nothing.

bool _ExecuteCharKeyword(RtfParseState &state, CharProperties *record);
bool _ExecuteParaKeyword(RtfParseState &state, ParaProperties *record);
bool _ExecuteBorderKeyword(RtfParseState &state, BorderInfo *record);
bool _ExecuteChapterKeyword(RtfParseState &state, ChapterProperties *record);
bool _ExecuteFrameKeyword(RtfParseState &state, FrameProperties *record);
// On the document's own properties; called only for documents that are not clip documents.
bool _ExecuteDocumentKeyword(RtfParseState &state);
