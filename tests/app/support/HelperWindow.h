#pragma once

// What the small programs that the tests under an X server drag to or from
// share: the leaks of the libraries they load, and the line that tells the
// test where their window lies.

#include <QTimer>
#include <QWidget>

#include <cstdio>

// The X connection's libraries keep buffers to the end of the process.
extern "C" __attribute__((visibility("default"), used)) inline const char *__lsan_default_suppressions()
{
    return "leak:libdbus-1.so\nleak:libfontconfig.so\n";
}

// Prints "ready x y width height" once the shown window has settled.
inline void AnnouncePlaceSoon(QWidget &window)
{
    QTimer::singleShot(200, &window, [&window] {
        const QRect place = window.geometry();
        std::printf("ready %d %d %d %d\n", place.x(), place.y(), place.width(), place.height());
        std::fflush(stdout);
    });
}
