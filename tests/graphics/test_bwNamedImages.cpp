#include "BWImage.h"
#include "LogCapture.h"
#include "ResourceForkFiles.h"
#include "TestFiles.h"
#include "bwBundle.h"
#include "bwNamedImages.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

// The tests' resources hold one named image, "arrow" (12 x 12), and
// "broken.png", which is no image.

TEST(NamedImages, FoundInTheResourcesAndKept)
{
    EXPECT_EQ(ImageResourcePath(QStringLiteral("arrow")), QStringLiteral(":/images/arrow.png"));
    EXPECT_TRUE(ImageResourcePath(QStringLiteral("nothing")).isEmpty());
    BWImage *arrow = BWImage::imageNamed(QStringLiteral("arrow"));
    ASSERT_TRUE(arrow);
    EXPECT_EQ(arrow->size(), QSizeF(12, 12));
    EXPECT_EQ(BWImage::imageNamed(QStringLiteral("arrow")), arrow);
    EXPECT_FALSE(arrow->isTemplate());
    LoadTemplateImages({QStringLiteral("arrow"), QStringLiteral("nothing")});
    EXPECT_TRUE(arrow->isTemplate());
}

TEST(NamedImages, LoadImageReadsTheResourceOfTheNameAndType)
{
    const struct {
        const char *name;
        const char *type;
        const char *assertion;  // null: loaded
    } cases[] = {
        {"arrow", "png", nullptr},
        {"arrow", "tiff", "Image not found"},
        {"", "png", "Image not found"},
        {"broken", "png", "Image can't be loaded"},
    };
    for (const auto &c : cases) {
        LogCapture log;
        const std::unique_ptr<BWImage> image = loadImage(QString::fromLatin1(c.name), QString::fromLatin1(c.type));
        EXPECT_EQ(image == nullptr, c.assertion != nullptr) << c.name << "." << c.type;
        EXPECT_EQ(log.assertions(), c.assertion ? QStringList{QString::fromLatin1(c.assertion)} : QStringList())
            << c.name << "." << c.type;
        if (image) {
            EXPECT_EQ(image->cachedSize(), QSizeF(12, 12));
        }
    }
}

TEST(NamedImages, AClippingGivesItsLastTiffElseItsLastPict)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    auto encoded = [](const QColor &colour, const char *format) {
        QImage pixels(3, 2, QImage::Format_RGB32);
        pixels.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        pixels.save(&buffer, format);
        return bytes;
    };
    const QByteArray red = encoded(Qt::red, "tiff");
    const QByteArray blue = encoded(Qt::blue, "tiff");
    const QByteArray green = encoded(Qt::green, "png");
    const struct {
        const char *what;
        QList<ForkResource> resources;
        QColor colour;  // invalid: no image
    } cases[] = {
        {"the last TIFF", {{"PICT", 1, green}, {"TIFF", 1, red}, {"TIFF", 2, blue}}, Qt::blue},
        {"a picture without TIFF", {{"PICT", 1, red}, {"PICT", 2, green}, {"TEXT", 1, "x"}}, Qt::green},
        {"neither", {{"TEXT", 1, "x"}}, QColor()},
        {"a TIFF that is no image", {{"TIFF", 1, "not a picture"}}, QColor()},
    };
    for (const auto &c : cases) {
        const QString clipping = folder.filePath(QStringLiteral("Picture.pictClipping"));
        ASSERT_TRUE(WriteTestFile(folder.filePath(QStringLiteral("._Picture.pictClipping")),
                                  AppleDouble(ResourceFork(c.resources))));
        ASSERT_TRUE(WriteTestFile(clipping, QByteArray()));
        const std::unique_ptr<BWImage> image = CreateImageFromClipping(clipping);
        ASSERT_EQ(image != nullptr, c.colour.isValid()) << c.what;
        if (image) {
            EXPECT_EQ(image->size(), QSizeF(3, 2)) << c.what;
            EXPECT_EQ(image->bitmap().pixelColor(1, 1).rgb(), c.colour.rgb()) << c.what;
        }
    }
    EXPECT_FALSE(CreateImageFromClipping(folder.filePath(QStringLiteral("none.pictClipping"))));
}

TEST(NamedImages, MissingImagesAreReplacedAndAsserted)
{
    LogCapture log;
    const QList<BWImage *> images =
        ImagesFromNames({QStringLiteral("gone"), QStringLiteral("arrow"), QStringLiteral("lost")});
    ASSERT_EQ(images.size(), 3);
    EXPECT_EQ(images[1], BWImage::imageNamed(QStringLiteral("arrow")));
    BWImage *stop = BWImage::imageNamed(QStringLiteral("NSImageNameStopProgressTemplate"));
    ASSERT_TRUE(stop);
    EXPECT_TRUE(stop->isTemplate());
    EXPECT_EQ(images[0], stop);
    EXPECT_EQ(images[2], stop);
    EXPECT_EQ(log.assertions(), (QStringList{QStringLiteral("Missing image 0"), QStringLiteral("Missing image n")}));
}

namespace {

[[noreturn]] void CheckCursors()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "tests";
    char *argv[] = {name, nullptr};
    QGuiApplication application(argc, argv);
    LogCapture log;
    const std::optional<QCursor> cursor = CreateCursorFromImage(QStringLiteral("arrow"), 1, 2);
    const std::optional<QCursor> missing = CreateCursorFromImage(QStringLiteral("nothing"), 0, 0);
    const bool ok = cursor && cursor->hotSpot() == QPoint(1, 2) && cursor->pixmap().size() == QSize(12, 12) &&
                    !missing && log.assertions() == QStringList{QStringLiteral("Missing cursor image")};
    std::_Exit(ok ? 0 : 1);
}

} // namespace

// Cursors need the GUI application, which a process makes once.
TEST(CreateCursorFromImage, ACursorOfTheNamedImage)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(CheckCursors(), ::testing::ExitedWithCode(0), "");
}
