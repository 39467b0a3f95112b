#pragma once

#include "document/LumaretDoc.h"

#include <array>
#include <cstdint>
#include <vector>

// How the kinks of a document's knots table nest: for each kink, the start
// kink of the innermost knot still open after it (itself for a start kink),
// the next kink of its own knot, the last table kink so far, and the kinks of
// each type. The knot look-ups take from it what they
// would otherwise find by walking back over every closed knot before a
// position.
//
// Kept per thread for the last few knots tables looked at. It is right for a
// table's entries as they stand: each call compares the table's stamp and
// makes the nesting again from the first entry changed since (cp shifts of
// typing change nothing here, a knot inserted late in a long document costs
// the kinks after it). Only a table whose kinks nest soundly has a nesting:
// every end and middle kink belongs to the innermost open knot and is of its
// type, chapters lie in no other knot, and every knot is closed. For any other
// table the look-ups keep their walks, whose answers on broken structures
// callers know.
struct KnotNesting
{
    std::vector<int32_t> enclosing;  // by kink index: a start kink's index; -1 none
    std::vector<int32_t> nextOwn;    // by kink index: the next kink of its knot; -1 after the last
    // By kink index: the last kink at or before it of a table, a row or a
    // chapter, where a look-up for tables stops; -1 none.
    std::vector<int32_t> lastTableOrChapter;
    // By knot type: the indexes of its kinks, ascending.
    std::array<std::vector<int32_t>, kKnotTypeCount> kinksOfType;
};

// The index of the last kink of the type at or before index; -1 none.
int64_t LastKinkOfType(const KnotNesting &nesting, uint32_t knotType, int64_t index);

// The nesting of the document's kinks; null when they do not nest soundly.
// Valid until the document's knots table next changes, or until a look-up on
// the thread reads the kinks of another table, which may take its place.
const KnotNesting *SoundKnotNesting(const LumaretDoc *document);
