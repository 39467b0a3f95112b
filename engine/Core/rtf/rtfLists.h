#pragma once

#include "rtf/rtfParseState.h"

#include <string_view>

// Lists of an RTF: the list table and its overrides declare them, ls words
// put paragraphs into them. A list in the text is a list knot: its paragraphs
// go in as they come, and the list closes at the first paragraph outside it.

// The built-in style of a list's first level, "list 1"; levels 2 to 9 follow it.
inline constexpr int32_t kRtfListOneStyleId = 21;

// The listtable and listoverridetable destinations, after their words; each
// reads the rest of its group and answers kRtfContinue, kMalformed or kFailure.
RtfCode _ReadListTable(RtfParseState &state);
RtfCode _ReadListOverrides(RtfParseState &state);

// Whether the open list was written by this engine (lumrlist).
bool _OwnListIsOpen(const RtfParseState &state);

// lumrlist: the open list is this engine's, whose paragraphs stay in it after pard.
void _MarkOwnList(RtfParseState &state);

// ls: the paragraph joins the list the override names, unless its level
// shows no marker; false, with the memory message, when the list knot cannot
// be made.
bool _JoinList(RtfParseState &state, int32_t override);

// ilvl after an ls: a paragraph held back by a level without marker joins
// the list when the level now named shows one; a paragraph in a list leaves
// it, before its text, when the level named shows none. False as for
// _JoinList, or with the memory message when the knot cannot be taken out.
bool _ListLevelNamed(RtfParseState &state);

// Closes the open list (lumrlistend, and text outside a list paragraph); the
// insertion point goes after it. False, with the message set, when an edit fails.
bool _FinishList(RtfParseState &state);

// Before text is inserted: the open list closes outside a list paragraph, and
// leading tabs of a list item in the system's RTF go (text may become empty).
// False, with the message set, when an edit fails.
bool _ListBeforeText(RtfParseState &state, std::u16string_view *text);

// Before a paragraph mark: the open list closes outside a list paragraph.
bool _ListBeforeParagraph(RtfParseState &state);

// A list paragraph takes the style of its pending list level; false when the
// style cannot be made.
bool _ApplyListLevelStyle(RtfParseState &state, ParaProperties *paragraph);
