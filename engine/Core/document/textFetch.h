#pragma once

#include "document/LumaretDoc.h"

#include <QString>

#include <cstdint>
#include <functional>

// Text access: characters of a document by cp.

// The units that end a paragraph: kinks that close a paragraph, paragraph
// marks, page and column breaks.
inline bool EndsParagraph(char16_t unit)
{
    return unit == 0x0001 || unit == u'\n' || unit == 0x000B || unit == 0x000C;
}

// The second unit of a surrogate pair: no position may fall before it.
inline bool IsLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The address of the unit at a cp inside its chunk; the units up to the piece's
// limit (stored in pieceLimit when given) lie contiguously. A cp at or past
// documentLength asserts "Fetch past end of doc" and answers the last unit.
char16_t *DocumentTextPtr(const LumaretDoc *document, int32_t cp, int32_t *pieceLimit);

// The address cp would have in the piece that holds it, and that piece's first
// cp in pieceStart when given: a backward scan reads below it down to the start.
char16_t *DocumentTextPtrBackward(const LumaretDoc *document, int32_t cp, int32_t *pieceStart);

// Calls visit(units, count) for each contiguous stretch of [first, limit) in
// text order, walking the pieces, until it answers false.
void VisitTextStretches(const LumaretDoc *document, int32_t first, int32_t limit,
                        const std::function<bool(const char16_t *units, int32_t count)> &visit);

// Copies the text from first up to limit into the buffer; count goes in as the
// buffer's capacity in units and comes back as the number copied. A limit of -1
// means userLength; with a pane the copy ends with the paragraph mark of the
// paragraph that holds first.
void FetchText(const LumaretDoc *document, const Pane *pane, int32_t first, int32_t limit,
               char16_t *buffer, int32_t *count);

// The raw units of a range, kink characters included; empty for an empty range.
QString RawTextString(const LumaretDoc *document, int32_t first, int32_t limit);

// The unit at a cp; outside the text it asserts "cp out of range" and answers
// the last unit.
char16_t CharacterAtCp(const LumaretDoc *document, int32_t cp);

// Overwrites one unit in place (no undo, runs, knots or display); outside the
// text it asserts "cp out of range" and changes nothing.
void StoreCharacterAtCp(LumaretDoc *document, int32_t cp, char16_t unit);
