#pragma once

#include "LumaretDoc.h"

#include <cstdint>

// Changing knots: their kinks and the properties on them.

// Sets the property index of the kink at an index of knots; a table or row kink
// also empties both knot caches. "Bad index" past the table.
void SetPropsOnKink(LumaretDoc *document, uint64_t kinkIndex, uint32_t propertyIndex);

// Deletes the knot's kink characters and keeps its contents; the record's
// limitCp then covers the former contents.
void DeleteKnot(KnotInfo *knot);

// Inserts a middle kink at cp into the row whose start kink is at startCp,
// taking value, extra, half1 and half2 from data when given. Refused when the
// row already has the most kinks a knot may have.
bool InsertKink(LumaretDoc *document, int32_t cp, int32_t startCp, const KinkEntry *data);

// Widens a non-empty range so that every knot it cuts is covered whole; inside
// an autonum the range becomes the enclosing knot, and a range that is exactly
// one segment of a knot becomes the whole knot.
void ExpandRangeForKnots(DocRange *range);
