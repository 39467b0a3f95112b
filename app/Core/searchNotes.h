#pragma once

#include "Core/search.h"

class NBFileRef;

// The comparisons of the note kinds that hold text of their own, for
// _CompareNoteCore.

// A text or title note: the string found by the engine's find (whose find
// string and options the caller set) on a temporary document of the note's
// text; without string its tags are recorded in the state's results.
bool CompareTextNote(NBSearchState &state, NBNote &note, NBFoundNote &found);

// Records every bookmark of a text note in the state's results; answers false.
bool ListBookmarks(NBSearchState &state, NBNote &note);

// A PDF note: the first occurrence of the string in its document, shown in a
// stretch of its page; without string the page's start.
bool ComparePdfNote(NBSearchState &state, NBFileRef &fileRef, NBFoundNote &found);
