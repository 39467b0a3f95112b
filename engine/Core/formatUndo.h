#pragma once

#include "LumaretDoc.h"

#include <cstdint>

// The undo bracket of a formatting step: opened through the host before the
// change, closed with the range that holds the result.

inline constexpr int32_t kFormatUndoAction = 8;

void OpenFormatUndo(const DocRange &range, int32_t descriptor, uint32_t undoID);

// Closing reports the change to the document's owner. The engine's own undo
// records (the step's range after, coalescing) close it once they exist.
void CloseFormatUndo(const DocRange &range, int32_t descriptor);
