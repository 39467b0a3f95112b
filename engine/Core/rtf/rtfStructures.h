#pragma once

#include "rtf/rtfParseState.h"

#include <QString>

#include <string_view>

class LumaretObject;

// The structures an RTF builds in the text: tables (rtfTables), pictures and
// RTFD attachments (rtfPictures), links from fields, bookmarks and tags
// (rtfFields). The reader calls these steps at fixed points.

// A table word; false makes the input malformed.
bool _ExecuteTableKeyword(RtfParseState &state);

// Whether a table row's definition is being read (after trowd or lumrtable,
// until its row exists): keep, cols, colno and colw then describe the table,
// through _ExecuteTableKeyword.
bool _InOwnTableDefinition(const RtfParseState &state);

// itap: rows of nested tables are read as text of the table around them.
void _SetTableNesting(RtfParseState &state);

// lumrtable: this engine's table definition starts from the table defaults.
RtfCode _StartOwnTable(RtfParseState &state);

// Before a knot or a picture is inserted: a table whose cells are used up is left.
void _ExitTableIfColsExceeded(RtfParseState &state);

// A pict group after its word (kindWord the row of that word), or a shape
// picture's group from its start (kindWord its format word); answers
// kRtfContinue or the code that ends the pass. A picture that doesn't decode
// is dropped.
RtfCode _ImportPicture(RtfParseState &state, uint32_t kindWord);

// shppict: its picture, after which an older representation that follows
// (nonshppict) is dropped.
RtfCode _ReadShapePicture(RtfParseState &state);

// NeXTGraphic: a picture file of the RTFD package, in place of the link it
// stands in, if any.
RtfCode _HandleRtfdAttachment(RtfParseState &state);

// Stores the image as a picture of the document (named by name, or by a
// fresh GUID for a null name; path and source kind recorded) and inserts its
// knot, with data's placement, scale and opacity, at the insertion point.
// Answers the picture's index, or kNoIndex with the message set.
uint32_t _AddPicture(RtfParseState &state, LumaretObject *image, const KinkEntry &data, const QString &name,
                     const QString &path, uint32_t source);

// fldinst: a HYPERLINK instruction opens a link whose display text the field
// result gives; any other field's result is read as text.
RtfCode _ReadFieldInstruction(RtfParseState &state);
// fldrslt: the "}" of this group closes an open link.
void _StartFieldResult(RtfParseState &state);
// At a "}": the insertion point leaves a link whose field result ends there.
void _CloseLinkAtGroupEnd(RtfParseState &state);
// Forgets the open link, leaving the insertion point where it is.
void _CloseLink(RtfParseState &state);

// bkmkstart and bkmkend; false or a failing code with the message set.
RtfCode _StartBookmark(RtfParseState &state);
RtfCode _EndBookmark(RtfParseState &state);
// A bookmark that holds the insertion point is finished and left; false when that fails.
bool _FinishBookmark(RtfParseState &state);

// The private bookmark-name destination: bookmarks of this engine written as
// flag characters, named in order.
RtfCode _ReadBookmarkNames(RtfParseState &state);
// Text about to be inserted that is one flag character is recorded.
void _RecordFlagPosition(RtfParseState &state, std::u16string_view text);
// At the end of a pass: the recorded flags become the named bookmarks.
bool _MakeFlagBookmarks(RtfParseState &state);

// lumrtag: a tag knot holding the group's text.
RtfCode _ReadTag(RtfParseState &state);

// Skips what is left of the groups from the depth on (the group at that
// depth and those inside it); kRtfContinue or the code that ends the pass.
RtfCode _SkipFromDepth(RtfParseState &state, int32_t depth);

// Before text is inserted: a table whose cells are used up is left, an
// older picture representation is no longer pending, and a flag character
// that stands for a bookmark is recorded.
void _StructuresBeforeText(RtfParseState &state, std::u16string_view text);

// Before a paragraph mark: a table whose cells are used up is left and a
// bookmark that holds the insertion point is finished; false when that fails.
bool _StructuresBeforeParagraph(RtfParseState &state);

// At the end of a pass: the bookmarks named for flag characters are made,
// tables of one cell from other programs become text again.
RtfCode _FinishStructures(RtfParseState &state);
