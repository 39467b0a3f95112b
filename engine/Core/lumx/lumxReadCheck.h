#pragma once

#include "document/LumaretDoc.h"

// What a reader checks before it hands a document over: every table that
// points into the text or into another table points at something that is
// there (kinks at kink characters, properly nested and as many as their knot
// has, the initial chapter at cp 0, runs from cp 0 onto records of their kind,
// styles onto records and styles, pictures, bookmarks).
bool LumxDocumentIsSound(const LumaretDoc *document);
