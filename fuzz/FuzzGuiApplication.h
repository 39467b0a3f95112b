#pragma once

#include <QGuiApplication>

// For fuzz targets that measure or look up fonts, which needs a GUI
// application. Include it in the target's one source file.

// Fontconfig keeps what it reads of the font setup for the rest of the
// process: the first input that measures a font would count it as a leak.
extern "C" __attribute__((visibility("default"), used)) const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so.1\n";
}

// Makes the process's GUI application on the offscreen platform; call once.
inline void StartGuiApplication()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
}
