#pragma once

#include "document/LumaretDoc.h"
#include "properties/propertyRecords.h"

#include <cstdint>

// Changing knots: their kinks and the properties on them.

// Sets the property index of the kink at an index of knots; a table or row kink
// also empties both knot caches. "Bad index" past the table.
void SetPropsOnKink(LumaretDoc *document, uint64_t kinkIndex, uint32_t propertyIndex);

// Inserts a knot of the type with kinkCount kinks (0: the type's own count; a
// row takes any count but 1, never more than a knot record holds). Without
// wrap the range's text is deleted and the kinks go in one after another where
// it stood, moved out of knots that take no text; with wrap the start kink goes
// before the range's text and the others after it. Kink k takes the property
// record properties[k] (none for k >= propertyCount or a record of kind 255)
// and value, extra, half1 and half2 from data[k] (zeros for k >= dataCount).
// On success the range is the new knot; on failure the kinks put in so far are
// taken out again. The pane is the one the edit is made for (its display
// decides what text the deletion takes, and a moved insertion point is
// selected there); a wrap takes none.
bool InsertKnotCore(DocRange *range, Pane *pane, uint32_t knotType, uint32_t kinkCount, uint32_t propertyCount,
                    const PropertyRecord *properties, uint32_t dataCount, const KinkEntry *data,
                    bool wrap);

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
