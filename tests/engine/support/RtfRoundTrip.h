#pragma once

#include "document/LumaretDoc.h"

#include <QString>

// Comparing a document with the one its RTF reads back as, for the RTF
// writer's round trips (tests and the fuzz target). Without gtest.

// The first difference between the bodies of two documents: their text, their
// knots (kinks, the data the RTF writer carries, list and table records), the
// character and paragraph records at every cp (styles by name; fields the
// engine keeps for itself and knot-owned fields left out) and the
// definitions of the copy's styles; empty when none. With styles false the
// source's records are compared as if they named no style but a list level's
// or a link's, and the copy must have Normal and those styles alone.
QString RtfRoundTripDifference(LumaretDoc *source, LumaretDoc *copy, bool styles);

// The atoms by which a record of the source and one of the copy differ, by
// native tag, styles by name, the source's font as the reader maps it; empty
// when none.
QString RecordDifference(const LumaretDoc *a, PropertyRecord first, const LumaretDoc *b, PropertyRecord second);
