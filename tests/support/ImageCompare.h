#pragma once

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QList>

#include <gtest/gtest.h>

#include <cstdlib>

// Pictures of what the tests draw, and how near they come to a reference.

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

// Compares a picture with its reference, keeping the picture at actual for a
// look when they differ; QUILO_UPDATE_REFERENCE_IMAGES=1 makes the reference
// anew from it.
inline void ExpectLikeReference(const QImage &shot, const QString &reference, const QString &actual)
{
    QDir().mkpath(QFileInfo(actual).absolutePath());
    ASSERT_TRUE(shot.save(actual));
    if (qEnvironmentVariableIntValue("QUILO_UPDATE_REFERENCE_IMAGES") == 1) {
        ASSERT_TRUE(shot.save(reference));
    }
    const QImage expected = QImage(reference).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(expected.isNull()) << reference.toStdString();
    ASSERT_EQ(shot.size(), expected.size());
    EXPECT_LE(DifferingShare(shot.convertToFormat(QImage::Format_RGB32), expected), 0.005)
        << "see " << actual.toStdString();
}

// The rows of a column, or the columns of a row, that hold the colour: where
// a picture's lines are.
inline QList<int> RowsOfColor(const QImage &image, int x, QRgb color)
{
    QList<int> rows;
    for (int y = 0; y < image.height(); ++y)
        if (image.pixel(x, y) == color)
            rows.append(y);
    return rows;
}
inline QList<int> ColumnsOfColor(const QImage &image, int y, QRgb color)
{
    QList<int> columns;
    for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, y) == color)
            columns.append(x);
    return columns;
}
