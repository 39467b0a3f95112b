#pragma once

#include "LumaretDoc.h"

#include <cstdint>

// The selection steps of the typing and deleting procedures, in one place so
// that they follow the selection procedures of the layout code.

// Selects the range in the current pane as a text selection made by
// characters (in a line editor never taking the final unit) and tells the host.
void SelectAfterEdit(LumaretDoc *document, int32_t first, int32_t limit);
