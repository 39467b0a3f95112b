#include <QApplication>

#include <gtest/gtest.h>

// For the whole of this test program: libspeechd keeps the voice list that
// Qt's speech back end asks it for.
extern "C" __attribute__((visibility("default"), used)) const char *__lsan_default_suppressions()
{
    return "leak:libspeechd.so\n";
}

// Widgets need an application object; the tests run without a display.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
