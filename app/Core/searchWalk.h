#pragma once

#include "Core/search.h"

class NBNotebook;
class NBSection;

// The walk of a search through the open notebooks: what it counts before it
// starts, and one pass of visits from where the last pass stopped.

// A pass ends once it spent more work units than this.
inline constexpr uint64_t kSearchPassWork = 199;

// The items of a section: 0 when it is locked, else each page and its zidir.
uint64_t _CountOneSection(const NBSection &section);
// The items of a notebook's sections; 0 for the help notebook when the state
// searches all notebooks for bookmarks or tags.
uint64_t _CountSingleNotebook(const NBSearchState &state, const NBNotebook &notebook);
// Points the state at the section (currentNotebook, sectionIndex); false
// when the notebook does not hold it.
bool _SetCurrentSectionIndex(NBSearchState &state, const NBNotebook &notebook, const NBSection &section);

// Counts what the state's scope holds into itemsToSearch and sets the
// position where the walk starts; leaves 0 when there is nothing to visit.
void CountSearchItems(NBSearchState &state);

// Visits notebooks, sections, pages and zidir from the state's position
// until a pass's work is spent; true when the search finished (its position
// is then cleared and its progress full).
bool WalkSearch(NBSearchState &state);
