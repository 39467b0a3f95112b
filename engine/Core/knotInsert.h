#pragma once

#include "LumaretDoc.h"
#include "propertyRecords.h"

#include <cstdint>

// Inserts a knot of a type with kinkCount kinks (0: the type's own count).
// Without wrap the range's text is replaced by the kinks, after the insertion
// point has been moved out of knots that take no text; with wrap the start kink
// goes before the range's text and the other kinks after it. The kinks take
// their property records from properties (one per kink while records of a type
// other than kPropNone remain) and their value, extra, half1 and half2 from data
// (one entry per kink while entries remain). On success the range covers the
// new knot. A refused or failed insertion leaves the text as it was.
bool InsertKnotCore(DocRange *range, uint32_t knotType, uint32_t kinkCount, uint32_t propertyCount,
                    const PropertyRecord *properties, uint32_t dataCount, const KinkEntry *data,
                    bool wrap);
