#pragma once

#include "rtf/rtfParseState.h"

#include <string_view>

// What an RTF declares beside its text: the font table with its code pages,
// the colour table, the style sheet, and lists. The reader calls these steps
// at fixed points. Until lists are read, each of their steps does the least:
// no list is ever declared.

// The font table, colour table and style sheet after their words; each reads
// the rest of its group and answers kRtfContinue, kMalformed or kFailure.
RtfCode _BuildFontMapping(RtfParseState &state);
RtfCode _CreateColorTable(RtfParseState &state);
RtfCode _CreateStyleSheet(RtfParseState &state);

// The lumralpha destination, after its word: the opacity of colour-table entries.
RtfCode _ReadColorOpacities(RtfParseState &state);

// Resolves the font a deff named, at every "{", before character words and
// before text is inserted.
void _ResolvePendingFormats(RtfParseState &state);

// The engine font index of an RTF font number, kRtfNoFont when the font
// table does not declare it; substituted tells whether another font stands
// in, encoding (when given) receives the font's encoding.
uint32_t _RemapRtfFont(const RtfParseState &state, int32_t rtfFont, bool *substituted,
                       TextEncoding *encoding = nullptr);

// A style word (s, cs, ds): the document style of the RTF style its parameter
// names goes into styleIndex; false when it cannot be resolved.
bool _ResolveStyleWord(RtfParseState &state, uint16_t *styleIndex);

// Whether the open list was written by this engine (lumrlist).
bool _OwnListIsOpen(const RtfParseState &state);

// ls: the paragraph joins the list the parameter names; false when that fails.
bool _JoinList(RtfParseState &state);

// Before text is inserted: the open list closes outside a list paragraph, and
// leading tabs of a list item in the system's RTF go (text may become empty).
void _ListBeforeText(RtfParseState &state, std::u16string_view *text);

// Before a paragraph mark: the open list closes outside a list paragraph.
void _ListBeforeParagraph(RtfParseState &state);

// A list paragraph takes the style of its pending list level; false when the
// style cannot be made.
bool _ApplyListLevelStyle(RtfParseState &state, ParaProperties *paragraph);
