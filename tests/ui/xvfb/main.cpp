#include <QApplication>
#include <QFont>

#include <gtest/gtest.h>

// The X connection brings the D-Bus library along, which keeps a buffer of its
// own to the end of the process.
extern "C" __attribute__((visibility("default"), used)) const char *__lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}

// Tests of real windows on a real X server: the test command starts them under
// xvfb-run. One font and one style, so that what they draw is the same on every
// machine with the project's fonts.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication application(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Wenlow Quilo"));
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
