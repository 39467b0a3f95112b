#include "bwUISupport.h"

#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

// The X server's screen is 1440 x 900 (see the test command), all of it
// available without a desktop's panels.
TEST(StandardWindowSize, AWideScreenGivesThreeQuartersOfItsWidth)
{
    QWidget window;
    window.resize(300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_EQ(window.screen()->availableGeometry(), QRect(0, 0, 1440, 900));
    SetStandardWindowSize(&window);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.frameGeometry() == QRect(0, 0, 1080, 900); }))
        << window.frameGeometry().x() << "," << window.frameGeometry().y() << " "
        << window.frameGeometry().width() << "x" << window.frameGeometry().height();
    EXPECT_FALSE(window.isMaximized());
}
