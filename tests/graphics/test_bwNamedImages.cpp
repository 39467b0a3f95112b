#include "BWImage.h"
#include "LogCapture.h"
#include "bwNamedImages.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

// The tests' resources hold one named image, "arrow" (12 x 12).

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
