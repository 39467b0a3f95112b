#pragma once

#include "formatting/brush.h"

// The format brush the user captured from a selection, and whether it is
// armed. The engine's own brush (g_brush) is emptied whenever a text loses
// the focus; the captured copy stays until the next capture and loads the
// engine's brush again to paint. An armed brush paints the text that next
// takes the focus, then disarms. Written by the text views' brush commands
// and the window's; main thread only.
extern BrushCopy g_capturedBrush;
extern bool g_brushArmed;
