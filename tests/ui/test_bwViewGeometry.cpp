#include "bwViewGeometry.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

TEST(ConvertPointToScreen, GoesThroughTheWindowOnceItIsOnScreen)
{
    QWidget window;
    window.setGeometry(100, 50, 300, 200);
    auto *view = new QWidget(&window);
    view->setGeometry(10, 20, 50, 50);
    EXPECT_EQ(convertPointToScreen(view, QPointF(5, 5)), QPointF(0, 0)) << "not on screen yet";
    window.show();
    EXPECT_EQ(convertPointToScreen(view, QPointF(5, 5)), QPointF(115, 75));
    EXPECT_EQ(convertPointToScreen(nullptr, QPointF(5, 5)), QPointF(0, 0));
}
