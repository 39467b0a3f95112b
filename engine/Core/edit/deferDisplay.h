#pragma once

#include "document/LumaretDoc.h"

#include <cstdint>

// Deferred display: nested edits gather the ranges they change and the
// outermost level redraws them once. Main thread only; elsewhere nothing.

void DeferDisplay();

// Ends one level; the outermost one releases the gathered range and, for a
// redraw reason other than 0, re-lays its document; answers whether it did.
bool UndeferDisplay(uint32_t redrawReason);

// Adds an edited range of a shown document to the gathered range.
void AccumulateDefer(const DocRange &range);

// Whether display is deferred now; never off the main thread.
bool IsDisplayDeferred();
