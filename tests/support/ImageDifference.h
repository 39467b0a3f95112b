#pragma once

#include <QImage>

#include <cstdlib>

// The share of pixels of two images of one size that differ by more than
// antialiasing and font hinting explain: any channel off by more than 48.
inline double DifferingShare(const QImage &a, const QImage &b)
{
    qint64 differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 48 || std::abs(qGreen(p) - qGreen(q)) > 48
                || std::abs(qBlue(p) - qBlue(q)) > 48)
                ++differing;
        }
    }
    return double(differing) / (double(a.width()) * a.height());
}
