#include "web/EngineSanitizerDefaults.h"
#include "web/WebEngine.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

#include <unistd.h>

extern "C" __attribute__((visibility("default"), used)) const char *__lsan_default_suppressions()
{
    return kEngineLeakSuppressions;
}

// The web notes on the web engine, without a display. The engine's own
// sandbox refuses to run as root (as CI does): only these tests turn it off.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication application(argc, argv);
    // What the engine stores goes to a folder of the run's own.
    const QTemporaryDir folders;
    if (!platform::InstallWebEngine(
            {folders.path() + QStringLiteral("/storage"), folders.path() + QStringLiteral("/cache")})) {
        std::fputs("The web engine can't run here.\n", stderr);
        return 1;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
