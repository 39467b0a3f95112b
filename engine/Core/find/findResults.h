#pragma once

#include "document/LumaretDoc.h"

// Removes every found-text highlight of the document (findLocations): the
// lines that show one are laid out and drawn again without it.
void InvalidateFindResults(LumaretDoc *document);
