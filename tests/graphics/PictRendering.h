#pragma once

#include "BWImage.h"
#include "LogCapture.h"
#include "bwQuickdrawImport.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>

// What the picture importer's tests share: a GUI application for the fonts and
// the PDF writer, conversions that keep their PDF, and pages rendered by
// pdftoppm, as a reader of the PDF would see them.

struct ConvertedPict
{
    std::unique_ptr<BWImage> image;
    QuickdrawConversion report;
    ~ConvertedPict() { QFile::remove(report.pdfPath); }
};

inline std::unique_ptr<ConvertedPict> ConvertPict(const QByteArray &data, bool hasHeader = false)
{
    auto converted = std::make_unique<ConvertedPict>();
    converted->image = CreateImageFromQuickdrawPict(data, hasHeader, &converted->report);
    return converted;
}

// Writes the picture into the folder that QUILO_WRITE_PICT_SEEDS names, when
// set: the fuzz target's seeds are the tests' pictures.
inline void KeepAsSeed(const std::string &name, const QByteArray &picture)
{
    const QString folder = qEnvironmentVariable("QUILO_WRITE_PICT_SEEDS");
    if (folder.isEmpty())
        return;
    QString file = QString::fromStdString(name);
    file.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
    QFile out(QDir(folder).filePath(file + QStringLiteral(".pict")));
    if (out.open(QIODevice::WriteOnly))
        out.write(picture);
}

// A picture refused for the reason (a part of its text): no image, the reason
// logged and no PDF left behind.
inline void ExpectRefused(const QByteArray &picture, const char *reason)
{
    LogCapture log;
    const std::unique_ptr<ConvertedPict> converted = ConvertPict(picture);
    EXPECT_FALSE(converted->image);
    EXPECT_TRUE(converted->report.failure.contains(QLatin1String(reason))) << converted->report.failure.toStdString();
    EXPECT_TRUE(log.records().join(u'\n').contains(QLatin1String("Can't convert the QuickDraw picture")));
    EXPECT_FALSE(QFile::exists(converted->report.pdfPath));
}

inline bool HaveProgram(const char *name)
{
    return !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty();
}

// The first page of the PDF at dpi dots an inch, on white; null when it can't
// be rendered.
inline QImage RenderPdf(const QString &pdf, int dpi)
{
    QTemporaryDir folder;
    const QString base = folder.filePath(QStringLiteral("page"));
    QProcess process;
    process.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
                                               QStringLiteral("-singlefile"), pdf, base});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QImage();
    return QImage(base + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

// The share of pixels whose colour differs by more than tolerance in a channel;
// 1 for images of different sizes.
inline double DifferingShare(const QImage &a, const QImage &b, int tolerance)
{
    if (a.size() != b.size() || a.isNull())
        return 1.0;
    int64_t differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance ||
                std::abs(qBlue(p) - qBlue(q)) > tolerance)
                ++differing;
        }
    }
    return double(differing) / (int64_t(a.width()) * a.height());
}

class PictTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!HaveProgram("pdftoppm"))
            GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed: the pages can't be looked at";
        application = std::make_unique<QGuiApplication>(argc, argv);
    }
    void TearDown() override { application.reset(); }

    int argc = 1;
    char name[24] = "bramwick_graphics_tests";
    char *argv[2] = {name, nullptr};
    std::unique_ptr<QGuiApplication> application;
};
