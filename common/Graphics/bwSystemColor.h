#pragma once

#include "BWColor.h"
#include "bwKolor.h"

#include <optional>

// Colours that come from the system: the palette of the running GUI
// application. A process without one (the headless programs) has no system
// colours, and the fixed fallbacks below apply. Call on the main thread.

// The system's accent colour (the palette's highlight, which the toolkit also
// takes as its accent); without one the colour of a valid Kolor, else nothing.
std::optional<BWColor> AccentColor(Kolor kolor);

// The system's link colour; without one the opaque sRGB (39, 43, 217) / 255.
BWColor LinkColor();

// The selected-text background colour. In dark mode (g_darkMode) an opaque one
// is lightened by LightenKolor, and any other gives GrayColor(3); without a
// system colour that is no colour (the clear colour in light mode).
BWColor LightenedHighlightColor();
