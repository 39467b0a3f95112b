#pragma once

#include "LumaretDoc.h"

#include <QString>

// Reading the visible text of a range: the stretches a pane shows, knots handed
// as a whole.

// Called per visible stretch with the knot that starts it (or null); answers
// whether to go on.
using VisibleTextCallback = bool (*)(const DocRange &stretch, Pane *pane, const KnotInfo *knot,
                                     void *context);

// Walks the visible text of the range with the callback; the range is kept
// registered meanwhile, so that edits by the callback move it.
void FetchVisibleText(const DocRange &range, Pane *pane, VisibleTextCallback callback, void *context);

// The visible text of the range, paragraphs ending in "\n", a link as its shown
// text; with affixes each paragraph's prefix and suffix. Null when empty.
QString ExtractPlainText(const DocRange &range, bool withAffixes);
