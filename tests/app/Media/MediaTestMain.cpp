#include <QGuiApplication>

#include <gtest/gtest.h>

// The sound server's client library and GLib, under the media backend, keep
// allocations made once per process until it ends.
extern "C" __attribute__((visibility("default"), used)) const char *__lsan_default_suppressions()
{
    return "leak:libpulse.so.0\nleak:libglib-2.0.so.0\n";
}

// Players and their picture sinks need a GUI application; no display.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
