#include <QApplication>

#include <gtest/gtest.h>

// Layout shapes text through Qt's fonts, which need a GUI application, and the
// views need a widget application; the tests run without a display.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
