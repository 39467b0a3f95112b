#pragma once

#include "document/LumaretDoc.h"

#include <cstdint>
#include <functional>

// The walk the exporters make over the inside of a paragraph: each knot that
// starts in it as a whole, the text between as stretches of one character
// run each; the other kinks of knots (middle and end kinks) are structure
// and are passed over.

// Answers where the walk goes on after the knot (at least the cp after its
// start; the limit stops the walk).
using RunWalkKnot = std::function<int32_t(const KnotInfo &knot)>;
// A stretch [first, limit) of one run, without kinks, and its characters.
using RunWalkText = std::function<void(int32_t first, int32_t limit, const PropertyRecord &characters)>;

void WalkRuns(LumaretDoc *document, int32_t first, int32_t limit, const RunWalkKnot &onKnot,
              const RunWalkText &onText);

// Whether a knot that stands for whole paragraphs (a list, a table, a chapter
// or a table of contents) starts at cp; it goes to knot.
bool BlockKnotStartsAt(LumaretDoc *document, int32_t cp, KnotInfo *knot);
