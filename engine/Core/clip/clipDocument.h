#pragma once

#include "document/LumaretDoc.h"

// Clip documents: documents of kind 0 that receive a copy of a selection. The
// global one is the engine's own clipboard: copies fill it and paste reads it.

// The global clip document (g_clipboardDoc) is owned by the engine; null
// before the first one is made. Each copy replaces it; it is never edited in
// place.

// A new empty clip document (clipContents 0, with a pane); range becomes its
// body, from the end of the leading knot to before the last paragraph mark.
// Null when it cannot be made.
LumaretDocPtr NewClipDocument(DocRange *range);

// A new clip document becomes the global one and the previous one is freed.
// False, with the previous one kept, when none can be made.
bool NewGlobalClipDocument(DocRange *range);

// Frees the global clip document, at quit.
void FreeGlobalClipDocument();
