#pragma once

#include "rtf/rtfParseState.h"

#include <string_view>

// What an RTF declares beside its text: the font table with its code pages,
// the colour table and the style sheet (lists are in rtfLists.h). The reader
// calls these steps at fixed points.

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
