#pragma once

#include "document/LumaretDoc.h"

#include <cstdint>

// The units of a document's text live in chunks that a document shares with
// its copies. Units that a piece shows never change in place while a chunk is
// shared: new text goes to the free tail of the newest chunk, which only the
// document that made the chunk writes, or to a new chunk; a write into shown
// units first gives the writer text of its own (TakeOwnText). Each chunk counts
// the documents that hold it and is freed with the last of them.

// A chunk of a number of units with one holder; null when memory runs out.
char16_t *NewTextChunk(uint32_t units);
void RetainTextChunk(char16_t *chunk);
// Frees the chunk when this was its last holder; nothing for null.
void ReleaseTextChunk(char16_t *chunk);

// Makes a chunk of a number of units the document's newest chunk.
char16_t *AddChunk(LumaretDoc *document, uint32_t units);

// Gives the copy the source's pieces over the same chunks, each held once more.
// The copy never writes into a shared chunk's tail.
bool ShareText(const LumaretDoc *source, LumaretDoc *copy);

// Before units are changed in place: a document whose chunks another document
// also holds copies its text into one chunk of its own and lets go of theirs.
bool TakeOwnText(LumaretDoc *document);

// Lets go of every chunk of the document and empties its chunk table.
void ReleaseAllChunks(LumaretDoc *document);
