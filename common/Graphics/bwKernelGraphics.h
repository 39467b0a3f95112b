#pragma once

#include <QColorSpace>

class QFont;

// The device-independent RGB colour space of the library's bitmaps (sRGB).
extern const QColorSpace g_genericColorSpace;

// The system font at its default size and at the small size; null until the
// kernel's graphics have started in a GUI application. Never freed.
extern const QFont *g_systemFont;
extern const QFont *g_smallSystemFont;

// Starts the library kernel (BWKernel) and, in a GUI application, its graphics:
// follows the application's appearance (BWAppearanceWatcher) and keeps the
// system fonts of the first one. A program without a GUI application keeps the
// light appearance and no fonts. Main thread; calling it again for the same
// application does nothing more.
void StartKernelGraphics();

// The small counterpart of a system font: the desktop's smallest readable font
// when it is smaller, else the font at 11/13 of its size (the ratio of the small
// to the regular system size of the original platform).
QFont SmallSystemFont(const QFont &systemFont, const QFont &smallestReadable);

// The system fonts, or the application's font and its small counterpart
// before the kernel's graphics have started (in tests, say).
QFont SystemUIFont();
QFont SmallSystemUIFont();
