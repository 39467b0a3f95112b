#pragma once

#include "rtf/rtfParseState.h"

#include <string_view>

// The structures an RTF builds in the text: tables, pictures, links from
// fields, bookmarks. The reader calls these steps at fixed points. Until the
// structures are read, each does the least: a picture's group is skipped,
// table words change nothing, and no table, link or bookmark is ever open.

// A table word; false makes the input malformed.
bool _ExecuteTableKeyword(RtfParseState &state);

// Whether a table definition of this engine's RTF is being read: its keep,
// cols, colno and colw words describe the table, through _ExecuteTableKeyword.
bool _InOwnTableDefinition(const RtfParseState &state);

// A pict group, after its word; answers kRtfContinue or the code that ends the pass.
RtfCode _ImportPicture(RtfParseState &state);

// Before a knot or a picture is inserted: a table whose cells are used up is left.
void _ExitTableIfColsExceeded(RtfParseState &state);

// Before text is inserted: a table whose cells are used up is left, a flag
// character that stands for a bookmark is recorded, and text going into a
// link takes the link style.
void _StructuresBeforeText(RtfParseState &state, std::u16string_view text);

// Before a paragraph mark: a table whose cells are used up is left and a
// bookmark that holds the insertion point is finished; false when that fails.
bool _StructuresBeforeParagraph(RtfParseState &state);

// At a "}": the insertion point leaves a link whose field result ends there.
void _CloseLinkAtGroupEnd(RtfParseState &state);

// At the end of a pass: the bookmarks named for flag characters are made, and
// tables of one cell from other programs become text again.
RtfCode _FinishStructures(RtfParseState &state);
