#include "BWPreferences.h"
#include "LogCapture.h"
#include "Model/NBTagManager.h"
#include "Model/NBTagPictures.h"
#include "NotebookFixture.h"
#include "TestModelSettings.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QString>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

class TagPictureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        store.useDictionary({});
        manager = std::make_unique<NBTagManager>(store);
    }

    // What a drawing covers: the pixels it painted at all.
    static int Covered(const QImage &image)
    {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += qAlpha(image.pixel(x, y)) > 0;
        return count;
    }

    // Pixels in which two pictures of one size differ clearly.
    static int Differing(const QImage &a, const QImage &b)
    {
        int count = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y);
                const QRgb q = b.pixel(x, y);
                count += std::abs(qAlpha(p) - qAlpha(q)) + std::abs(qRed(p) - qRed(q)) +
                             std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) >
                         96;
            }
        return count;
    }

    static QImage drawn(const std::function<void(QPainter &)> &draw, Qt::GlobalColor ground = Qt::transparent)
    {
        QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
        image.fill(ground);
        QPainter painter(&image);
        draw(painter);
        return image;
    }

    TemporaryUserFolders folders;
    BWPreferences store;
    TestModelSettings settings;
    LogCapture log;
    std::unique_ptr<NBTagManager> manager;
};

// The contact sheet: every picture in both styles and sizes, with and without
// its background, written for a person to look at. Each picture draws
// something, no two of one style and size look alike, and the "F" style
// differs from the "H" style wherever it exists.
TEST_F(TagPictureTest, ContactSheetOfEveryPicture)
{
    constexpr int kCell = 40;
    QImage sheet(kCell * 25, kCell * 24, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    int band = 0;
    for (const int32_t group : {0, 1}) {
        manager->setTagGroup(group);
        for (const bool small : {false, true}) {
            for (const bool background : {false, true}) {
                manager->setDrawBackground(background);
                const double side = small ? 16 : 24;
                for (uint64_t index = 0; index < kTagImageCount; ++index) {
                    const QPointF origin(double(index % 25) * kCell + (kCell - side) / 2,
                                         double(band * 3 + int(index / 25)) * kCell + (kCell - side) / 2);
                    manager->drawTagWithIndex(painter, index, QRectF(origin, QSizeF(side, side)), small);
                }
                ++band;
            }
            std::vector<QImage> images;
            for (uint64_t index = 0; index < kTagImageCount; ++index) {
                images.push_back(manager->imageForIndex(index, small));
                ASSERT_FALSE(images.back().isNull()) << index;
                EXPECT_EQ(images.back().width(), int(small ? 32 : 48));
                EXPECT_GT(Covered(images.back()), 40) << manager->imageNameForIndex(index, small).toStdString();
            }
            for (size_t a = 0; a < images.size(); ++a)
                for (size_t b = a + 1; b < images.size(); ++b)
                    EXPECT_GT(Differing(images[a], images[b]), 30)
                        << manager->imageNameForIndex(a, small).toStdString() << " looks like "
                        << manager->imageNameForIndex(b, small).toStdString();
        }
    }
    painter.end();
    QDir().mkpath(QStringLiteral(QUILO_TEST_OUTPUT_DIR));
    sheet.save(QStringLiteral(QUILO_TEST_OUTPUT_DIR "/tag-pictures.png"));

    for (uint64_t index = 0; index < kTagImageCount; ++index) {
        if (!TagPicture(index).hasFStyle)
            continue;
        manager->setTagGroup(0);
        const QImage filled = manager->imageForIndex(index, false);
        manager->setTagGroup(1);
        EXPECT_GT(Differing(filled, manager->imageForIndex(index, false)), 30) << index;
    }
    EXPECT_TRUE(log.records().isEmpty()) << log.records().join(u'\n').toStdString();
}

// Only names of pictures that exist draw: the group must be the picture's,
// and "F" only where the picture has it.
TEST_F(TagPictureTest, NamesOfNoPictureDrawNothing)
{
    const struct {
        const char *name;
        bool draws;
    } cases[] = {
        {"Tag1AddressF", true},  {"Tag1CriticalH", true}, {"Tag3LaptopHSmall", true}, {"Tag1FlagFSmall", true},
        {"Tag1CriticalF", false}, {"Tag2AddressF", false}, {"Tag1NothingH", false},    {"Tag4AddressH", false},
        {"Tag1AddressX", false}, {"Tag1Address", false},  {"", false},
    };
    for (const auto &test : cases) {
        QImage image = drawn([&](QPainter &painter) {
            EXPECT_EQ(DrawTagPicture(painter, QLatin1String(test.name), QRectF(0, 0, 24, 24)), test.draws) << test.name;
        });
        EXPECT_EQ(Covered(image) > 0, test.draws) << test.name;
    }
}

// A tag nobody knows draws picture 23 on white, logged; a known tag draws its
// own picture on its picture's background colour.
TEST_F(TagPictureTest, UnknownTagDrawsTheSunOnWhite)
{
    manager->setDrawBackground(true);
    const QString unknown = QStringLiteral("ABCDEF00-0000-4000-8000-000000000000");
    const QImage stranger = drawn([&](QPainter &painter) { manager->drawTag(painter, unknown, QRectF(0, 0, 24, 24), false); });
    EXPECT_EQ(log.records().filter(QStringLiteral("Unknown tag guid")).size(), 1);
    manager->setDrawBackground(false);
    const QImage sun =
        drawn([&](QPainter &painter) { manager->drawTagWithIndex(painter, 23, QRectF(0, 0, 24, 24), false); }, Qt::white);
    manager->setDrawBackground(true);
    EXPECT_EQ(stranger.pixel(2, 2), qRgb(255, 255, 255));
    EXPECT_EQ(Differing(stranger.copy(3, 3, 18, 18), sun.copy(3, 3, 18, 18)), 0);

    const QString idea = *NBTagManager::defaultTagForIndex(3);
    const QImage known = drawn([&](QPainter &painter) { manager->drawTag(painter, idea, QRectF(0, 0, 24, 24), false); });
    const Kolor back = TagBackgroundKolor(TagPicture(3).backgroundIndex);
    EXPECT_EQ(known.pixel(2, 2), qRgb(back.red, back.green, back.blue));
    EXPECT_EQ(log.records().filter(QStringLiteral("Unknown tag guid")).size(), 1);
}

TEST_F(TagPictureTest, ImagesOfTags)
{
    EXPECT_TRUE(manager->imageForTag(QString(), false).isNull());
    EXPECT_TRUE(log.records().isEmpty());
    const QImage unknown = manager->imageForTag(QStringLiteral("ABCDEF00-0000-4000-8000-000000000000"), true);
    EXPECT_EQ(log.records().filter(QStringLiteral("Unknown tag guid")).size(), 1);
    EXPECT_EQ(unknown, manager->imageForIndex(0, true));
    EXPECT_EQ(manager->imageForTag(*NBTagManager::defaultTagForIndex(8), false), manager->imageForIndex(8, false));
    EXPECT_EQ(manager->imageForIndex(8, false).devicePixelRatio(), 2.0);
}

} // namespace
