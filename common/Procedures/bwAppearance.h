#pragma once

#include "bwKolor.h"

#include <atomic>

// The appearance the application shows, followed on the main thread by the
// library kernel; drawing code anywhere reads it.

// True while the application's appearance is dark.
extern std::atomic<bool> g_darkMode;
// The background of the inspector's panels and of outline lists; light until
// the appearance is first applied.
extern std::atomic<Kolor> g_formatPanelBackground;
extern std::atomic<Kolor> g_outlineViewBackground;

// Posted, with no object, each time the appearance is applied; views that draw
// with the colours above redraw.
inline constexpr char kDarkModeNotification[] = "harrowfen.darkMode";

// Sets g_darkMode and both colours for a dark or light appearance and posts
// kDarkModeNotification. Main thread only.
void ApplyAppearance(bool dark);
