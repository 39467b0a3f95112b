#pragma once

#include <QImage>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "ImageCompare.h"

// Pictures of real windows as the X server shows them.

// A window as the X server shows it, frame included, once it has stopped
// changing (the server may lag behind what the program has drawn).
inline QImage SettledScreenshot(const QWidget &window)
{
    QImage previous;
    QImage shot;
    const bool settled = QTest::qWaitFor([&] {
        const QRect frame = window.frameGeometry();
        shot = window.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).toImage();
        const bool same = !previous.isNull() && shot == previous;
        previous = shot;
        return same;
    });
    EXPECT_TRUE(settled);
    return shot.convertToFormat(QImage::Format_RGB32);
}

