#pragma once

#include "document/LumaretDoc.h"

#include <cstdint>

// Knot look-ups over a document's knots table. They walk the table by index
// from a positional search and never scan the text; a broken structure answers
// that no knot was found rather than a wrong knot.

// The entry of the kink at exactly cp; false when no kink stands there.
bool KinkEntryAtCp(const LumaretDoc *document, int32_t cp, KinkEntry *entry);

// The knot type of the kink at exactly cp; kKnotAny when no kink stands there
// (or cp is negative).
uint32_t KnotTypeAtCp(const LumaretDoc *document, int32_t cp);

// The index in knots of the kink at exactly cp; kNoIndex when no kink stands there.
uint32_t KinkIndexAtCp(const LumaretDoc *document, int32_t cp);

// True when the kinks alone show that no knot holds the cp: no kink stands at
// or before it, or the last one before it is a chapter's end kink (text after
// a chapter lies in no knot). Reads one entry; false asks for the full walk.
bool CpLiesInNoKnot(const LumaretDoc *document, int32_t cp);

// Fills the record for the innermost knot of the type (any type for kKnotAny)
// that has a kink at the cp or contains it; false with an emptied record when
// there is none (an error "Expected knot not found" when a type was given).
bool FetchKnot(LumaretDoc *document, int32_t cp, KnotInfo *info, uint32_t knotType);

// Whether the cp lies in a knot of the type (which must be given); the knot's
// range goes to range, which starts as the empty range at the cp.
bool CpIsWithinKnot(LumaretDoc *document, int32_t cp, uint32_t knotType, DocRange *range,
                    bool assertWhenMissing);

// The cp after the knot whose start kink is at cp (cp + 1 for a single kink);
// kNoCp for a middle or end kink or a knot without end; a cp without a kink
// asserts "Bad cp". KnotLimitCp(document, 0) is the first cp of the body text.
int32_t KnotLimitCp(const LumaretDoc *document, int32_t cp);

// The cp of the first start or single kink at or after the cp, before
// documentLength; kNoCp when there is none.
int32_t NextKnotCp(const LumaretDoc *document, int32_t cp);

// The knot that immediately encloses a knot or range; false at the outermost level.
bool FindOuterKnot(const DocRange &inner, KnotInfo *outer);
bool FindOuterKnot(const KnotInfo &inner, KnotInfo *outer);

// Empties a knot record: no kinks, firstCp and limitCp -1.
void ClearKnotInfo(LumaretDoc *document, KnotInfo *info);
