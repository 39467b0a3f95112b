#pragma once

#include "document/LumaretDoc.h"

#include <cstdint>

// Making, copying and freeing documents.

// A new document of a kind, complete and well-formed: the initial chapter knot
// and an empty body paragraph, the "Normal" style, the chapter, "Normal",
// normal table and normal list records, the default document properties and,
// for kinds other than 4, a first pane. Null when anything cannot be made.
LumaretDocPtr NewLumaretDoc(int32_t docType);

// Writes the 16 initial units into the chunk and, when the document has no
// kinks yet, inserts the chapter knot whose start kink names the chapter record.
bool SetInitialChapterKnot(LumaretDoc *document, char16_t *chunk, uint32_t chapterPropIndex);

// Frees a document and everything it owns; nothing for null.
void DestroyDocument(LumaretDoc *document);

// An independent copy: its text shared with the source until either changes
// units in place (textChunks.h), its tables copied, its pictures shared by counted reference without their cached
// data, no panes and no find marks. Null on failure.
LumaretDocPtr CloneDocument(const LumaretDoc *source);

// A temporary working document (kind 2, its styles kept apart from any copy's)
// with a copy of the source range in its body when one is given, copied as a
// standard edit. moved becomes the new document's body range. Null on failure,
// moved's document null.
LumaretDocPtr NewMoveDoc(const DocRange *source, DocRange *moved);

// Before a reader fills an existing document: empties the position tables a
// reader rebuilds, each ending at documentLength.
void ClearArraysForReadCore(LumaretDoc *document);

// The first cp the pane shows.
int32_t FirstVisibleCp(LumaretDoc *document, const Pane *pane);

// The range a scan covers: the user's text, or, unless the whole document is
// asked for, from the end of the pane's text selection on.
void GetScanRange(LumaretDoc *document, const Pane *pane, bool wholeDocument, DocRange *range);
