#pragma once

#include "bwFonts.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QRect>

#include <gtest/gtest.h>

#include <memory>

// What the tests that draw text share: a GUI application for the font
// database, DejaVu fonts and white images to draw on.

inline QFont Sans(double size)
{
    return *InstalledFont(QStringLiteral("DejaVu Sans"), size);
}

// The box of the pixels darker than a grey level.
inline QRect InkBox(const QImage &image, int below = 128)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < below)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

inline QImage White(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

class TextDrawing : public ::testing::Test
{
protected:
    void SetUp() override { application = std::make_unique<QGuiApplication>(argc, argv); }
    void TearDown() override { application.reset(); }

    int argc = 1;
    char name[24] = "bramwick_graphics_tests";
    char *argv[2] = {name, nullptr};
    std::unique_ptr<QGuiApplication> application;
};
