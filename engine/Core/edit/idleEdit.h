#pragma once

#include "document/LumaretDoc.h"

// The idle step of a document being typed, run by the host between events:
// a deferred display an edit left open is closed, and an edit refused
// because the text would have grown past the largest position is told to the
// user once. Main thread only.
void IdleEdit(LumaretDoc *document);
