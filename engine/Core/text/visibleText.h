#pragma once

#include "document/LumaretDoc.h"

#include <QString>

// Reading the visible text of a range: the stretches a pane shows, knots handed
// as a whole.

// Called per visible stretch with the knot that starts it (or null); answers
// whether to go on.
using VisibleTextCallback = bool (*)(const DocRange &stretch, Pane *pane, const KnotInfo *knot,
                                     void *context);

// Walks the text of the range that the pane shows with the callback; the range
// is kept registered meanwhile, so that edits by the callback move it.
void FetchVisibleText(const DocRange &range, Pane *pane, VisibleTextCallback callback, void *context);

// The visible text of the range as the document's main text shows it,
// paragraphs ending in "\n", a link as its shown text; with affixes each
// paragraph's prefix and suffix. Null when empty.
QString ExtractPlainText(const DocRange &range, bool withAffixes);

// A short excerpt of the visible text of one paragraph from cp up to limit (the
// paragraph mark left out): the shown text of a link, bookmark or table-of-
// contents entry that starts at cp, the text after a tag; read as the main text
// shows it. At most 25 units (100 with longText), cut after the first space,
// punctuation or control character among the next 10 when there is one. Empty
// when there is no text.
QString ExtractStringFromCp(LumaretDoc *document, int32_t cp, int32_t limit, bool longText);
