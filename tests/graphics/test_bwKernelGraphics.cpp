#include "NotificationCenter.h"
#include "bwAppearance.h"
#include "bwKernelGraphics.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPalette>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

TEST(SmallSystemFont, TheDesktopsSmallFontOrElevenThirteenths)
{
    QFont system(QStringLiteral("Nimbus Sans"));
    system.setPointSizeF(13);
    QFont smaller(QStringLiteral("DejaVu Sans"));
    smaller.setPointSizeF(9);
    EXPECT_EQ(SmallSystemFont(system, smaller), smaller);

    QFont larger = smaller;
    larger.setPointSizeF(14);
    const QFont scaled = SmallSystemFont(system, larger);
    EXPECT_EQ(scaled.family(), system.family());
    EXPECT_DOUBLE_EQ(scaled.pointSizeF(), 11.0);

    QFont pixels = system;
    pixels.setPixelSize(26);
    const QFont scaledPixels = SmallSystemFont(pixels, smaller);
    EXPECT_EQ(scaledPixels.pixelSize(), 22);
    EXPECT_EQ(scaledPixels.family(), system.family());
}

namespace {

// Runs in a process of its own and ends it: exit code 0 when every check held.
[[noreturn]] void CheckGraphicsStart()
{
    QStringList failures;
    const auto check = [&](bool condition, const char *what) {
        if (!condition)
            failures << QString::fromUtf8(what);
    };
    StartKernelGraphics();
    check(g_systemFont == nullptr, "no fonts without a GUI application");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "tests";
    char *argv[] = {name, nullptr};
    QGuiApplication application(argc, argv);
    StartKernelGraphics();
    StartKernelGraphics();
    check(g_systemFont && *g_systemFont == QFontDatabase::systemFont(QFontDatabase::GeneralFont),
          "system font");
    check(g_smallSystemFont && g_smallSystemFont->pointSizeF() < g_systemFont->pointSizeF(),
          "small system font");
    check(g_genericColorSpace.isValid(), "colour space");
    int posted = 0;
    platform::NotificationCenter::defaultCenter().addObserver(
        &posted, QString::fromLatin1(kDarkModeNotification), nullptr,
        [&](const platform::Notification &) { ++posted; });
    QPalette dark = QGuiApplication::palette();
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    QGuiApplication::setPalette(dark);
    check(g_darkMode, "follows the palette");
    check(posted == 1, "one watcher");
    for (const QString &failure : failures)
        std::fprintf(stderr, "failed: %s\n", failure.toUtf8().constData());
    // The application is still on the stack: leave without the exit-time leak
    // check, which would count the font library's caches.
    std::_Exit(failures.isEmpty() ? 0 : 1);
}

} // namespace

// The kernel starts once per process: checked in a process of its own.
TEST(StartKernelGraphics, NeedsAGuiApplicationAndStartsOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(CheckGraphicsStart(), ::testing::ExitedWithCode(0), "");
}
