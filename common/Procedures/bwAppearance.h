#pragma once

#include <atomic>

// True while the application's appearance is dark. The library kernel follows
// the appearance on the main thread; drawing code anywhere reads the flag.
extern std::atomic<bool> g_darkMode;
