#include "BWFileSystem.h"
#include "BWImage.h"
#include "BWPDFPage.h"
#include "ExternalTool.h"
#include "TestFiles.h"
#include "bwImageSaving.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Noise, so that every encoder has work to do and JPEG files are large.
std::unique_ptr<BWImage> NoiseImage(int width, int height, bool transparent)
{
    QImage pixels(width, height, transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            pixels.setPixel(x, y, qRgba(random.bounded(256), random.bounded(256), random.bounded(256),
                                        transparent && x < width / 2 ? 0 : 255));
    }
    return BWImage::initWithCGImage(pixels, QSizeF());
}

ImageSaveInfo SaveInfo(const QString &path, ImageFormat format, double quality = 1.0)
{
    ImageSaveInfo info;
    info.path = path;
    info.format = format;
    info.quality = quality;
    return info;
}

QString TiffCompression(const QString &path)
{
    const QString listing =
        QString::fromUtf8(RunTool(QStringLiteral("/usr/bin/tiffinfo"), {path}).value_or(QByteArray()));
    const qsizetype at = listing.indexOf(QStringLiteral("Compression Scheme: "));
    return at < 0 ? QString() : listing.mid(at + 20).section(u'\n', 0, 0).trimmed();
}

class SaveImageCoreTest : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return m_folder.filePath(name); }

    QTemporaryDir m_folder;
    std::unique_ptr<BWImage> m_opaque = NoiseImage(64, 48, false);
    std::unique_ptr<BWImage> m_transparent = NoiseImage(64, 48, true);
};

} // namespace

TEST(SetImageFileInfo, FormatsExtensionsAndQualities)
{
    const struct {
        ImageFormat format;
        double quality;
        const char *extension;
        const char *type;
        std::optional<double> compressionQuality;
        std::optional<int> tiffCompression;
    } cases[] = {
        {kImageFormatHEIC, 0.0, "heic", "heic", 2e-7, std::nullopt},
        {kImageFormatHEIC, 1.5, "heic", "heic", 1.0, std::nullopt},
        {kImageFormatHEIC, -0.5, "heic", "heic", -0.5, std::nullopt},
        {kImageFormatJPEG, 1.7, "jpg", "jpeg", 1.0, std::nullopt},
        {kImageFormatJPEG, -1.0, "jpg", "jpeg", 0.0, std::nullopt},
        {kImageFormatPDF, 0.5, "pdf", "pdf", std::nullopt, std::nullopt},
        {kImageFormatPNG, 0.5, "png", "png", std::nullopt, std::nullopt},
        {kImageFormatTIFF, 1.0, "tiff", "tiff", std::nullopt, 1},
        {kImageFormatTIFF, 0.5, "tiff", "tiff", std::nullopt, std::nullopt},
        {kImageFormatGIF, 1.2, "tiff", "tiff", std::nullopt, 1},
    };
    for (const auto &c : cases) {
        ImageSaveInfo info = SaveInfo(QStringLiteral("/folder/Name.dat"), c.format, c.quality);
        SetImageFileInfo(BWFileSystem::defaultFileSystem(), info);
        EXPECT_EQ(info.extension, QLatin1String(c.extension)) << c.format;
        EXPECT_EQ(info.typeIdentifier, QByteArray(c.type)) << c.format;
        EXPECT_EQ(info.properties.compressionQuality, c.compressionQuality) << c.format << " " << c.quality;
        EXPECT_EQ(info.properties.tiffCompression, c.tiffCompression) << c.format << " " << c.quality;
        EXPECT_EQ(info.path, QStringLiteral("/folder/Name.") + QLatin1String(c.extension));
    }
    // The extension is compared without regard to case; none is added.
    ImageSaveInfo info = SaveInfo(QStringLiteral("/folder/Photo.JPG"), kImageFormatJPEG);
    SetImageFileInfo(BWFileSystem::defaultFileSystem(), info);
    EXPECT_EQ(info.path, QStringLiteral("/folder/Photo.JPG"));
    info = SaveInfo(QStringLiteral("/folder/Photo"), kImageFormatPNG);
    SetImageFileInfo(BWFileSystem::defaultFileSystem(), info);
    EXPECT_EQ(info.path, QStringLiteral("/folder/Photo.png"));
}

TEST_F(SaveImageCoreTest, FormatZeroChoosesByTransparencyAndExtension)
{
    const struct {
        const char *name;
        bool transparent;
        const char *savedName;
        ImageFormat format;
        QByteArray magic;
    } cases[] = {
        {"photo.png", false, "photo.png", kImageFormatPNG, "\x89PNG"},
        {"photo.gif", false, "photo.jpg", kImageFormatJPEG, "\xFF\xD8\xFF"},
        {"photo.jpg", true, "photo.jpg", kImageFormatJPEG, "\xFF\xD8\xFF"},
        {"picture.dat", true, "picture.tiff", kImageFormatTIFF, "II*"},
        {"picture.png", true, "picture.png", kImageFormatPNG, "\x89PNG"},
        {"plain", false, "plain.jpg", kImageFormatJPEG, "\xFF\xD8\xFF"},
        {"clear", true, "clear.png", kImageFormatPNG, "\x89PNG"},
    };
    for (const auto &c : cases) {
        ImageSaveInfo info = SaveInfo(path(QLatin1String(c.name)), kImageFormatUnknown);
        ASSERT_TRUE(SaveImageCore((c.transparent ? m_transparent : m_opaque).get(), info, 0, 0)) << c.name;
        EXPECT_EQ(info.path, path(QLatin1String(c.savedName)));
        EXPECT_EQ(info.format, c.format) << c.name;
        EXPECT_TRUE(ReadTestFile(info.path).value_or(QByteArray()).startsWith(c.magic)) << c.name;
        EXPECT_FALSE(info.properties.compressionQuality || info.properties.tiffCompression);
    }
    // Without a path the bytes come back.
    for (const bool transparent : {false, true}) {
        ImageSaveInfo info = SaveInfo(QString(), kImageFormatUnknown);
        ASSERT_TRUE(SaveImageCore((transparent ? m_transparent : m_opaque).get(), info, 0, 0));
        EXPECT_TRUE(info.data.startsWith(transparent ? QByteArray("\x89PNG") : QByteArray("\xFF\xD8\xFF")));
        EXPECT_TRUE(info.path.isEmpty());
    }
}

TEST_F(SaveImageCoreTest, TiffIsLzwCompressedAtFullQualityOnly)
{
    for (const auto &[quality, scheme] : {std::pair{1.0, "LZW"}, std::pair{0.5, "None"}}) {
        for (ImageFormat format : {kImageFormatTIFF, kImageFormatUnknown}) {
            ImageSaveInfo info = SaveInfo(path(QStringLiteral("picture.dat")), format, quality);
            ASSERT_TRUE(SaveImageCore(m_transparent.get(), info, 0, 0));
            EXPECT_EQ(info.path, path(QStringLiteral("picture.tiff")));
            EXPECT_EQ(TiffCompression(info.path), QLatin1String(scheme)) << quality << " " << format;
        }
    }
}

TEST_F(SaveImageCoreTest, JpegQualityAndTheRequestedSize)
{
    ImageSaveInfo best = SaveInfo(QString(), kImageFormatJPEG, 1.7);
    ImageSaveInfo full = SaveInfo(QString(), kImageFormatJPEG, 1.0);
    ImageSaveInfo low = SaveInfo(QString(), kImageFormatJPEG, 0.2);
    ASSERT_TRUE(SaveImageCore(m_opaque.get(), best, 0, 0));
    ASSERT_TRUE(SaveImageCore(m_opaque.get(), full, 0, 0));
    ASSERT_TRUE(SaveImageCore(m_opaque.get(), low, 0, 0));
    EXPECT_EQ(best.data, full.data);
    EXPECT_LT(low.data.size(), full.data.size() / 2);

    // Another size is drawn scaled; a PDF page takes the size in points.
    ImageSaveInfo scaled = SaveInfo(QString(), kImageFormatPNG);
    ASSERT_TRUE(SaveImageCore(m_opaque.get(), scaled, 32, 24));
    EXPECT_EQ(BWImage::initWithData(scaled.data)->size(), QSizeF(32, 24));
    ImageSaveInfo pdf = SaveInfo(QString(), kImageFormatPDF);
    ASSERT_TRUE(SaveImageCore(m_opaque.get(), pdf, 160, 120));
    EXPECT_TRUE(pdf.data.startsWith("%PDF"));
    const std::unique_ptr<BWPDFPage> page = BWPDFPage::initWithPage(BWPDFDocument::open(pdf.data), 0);
    ASSERT_TRUE(page);
    EXPECT_NEAR(page->bounds().width(), 160, 0.01);
    EXPECT_NEAR(page->bounds().height(), 120, 0.01);

    // Pixels the image has at that size also come back with a path.
    ImageSaveInfo withPath = SaveInfo(path(QStringLiteral("same.png")), kImageFormatPNG);
    ASSERT_TRUE(SaveImageCore(m_opaque.get(), withPath, 64, 48));
    EXPECT_EQ(withPath.data, ReadTestFile(withPath.path));

    ImageSaveInfo nothing = SaveInfo(QString(), kImageFormatPNG);
    EXPECT_FALSE(SaveImageCore(nullptr, nothing, 0, 0));
    EXPECT_FALSE(SaveImageCore(m_opaque.get(), nothing, 40000, 2));
    const BWImage empty;
    EXPECT_FALSE(SaveImageCore(&empty, nothing, 10, 10));
    EXPECT_FALSE(nothing.writeFailed);
}

TEST_F(SaveImageCoreTest, HeicHasNoEncoderHere)
{
    ImageSaveInfo info = SaveInfo(path(QStringLiteral("photo.jpg")), kImageFormatHEIC);
    EXPECT_FALSE(SaveImageCore(m_opaque.get(), info, 0, 0));
    EXPECT_TRUE(info.writeFailed);
    EXPECT_EQ(info.path, path(QStringLiteral("photo.heic")));
    EXPECT_FALSE(QFile::exists(info.path));
}

TEST_F(SaveImageCoreTest, ReplacingOrKeepingAnExistingFile)
{
    const QByteArray old("old bytes of a picture");
    ASSERT_TRUE(WriteTestFile(path(QStringLiteral("image.png")), old));

    ImageSaveInfo unique = SaveInfo(path(QStringLiteral("image.png")), kImageFormatPNG);
    unique.uniqueName = true;
    ASSERT_TRUE(SaveImageCore(m_opaque.get(), unique, 0, 0));
    EXPECT_NE(unique.path, path(QStringLiteral("image.png")));
    EXPECT_EQ(QFileInfo(unique.path).path(), m_folder.path());
    EXPECT_TRUE(unique.path.endsWith(QStringLiteral(".png")));
    EXPECT_EQ(ReadTestFile(path(QStringLiteral("image.png"))), old);
    EXPECT_TRUE(ReadTestFile(unique.path).value_or(QByteArray()).startsWith("\x89PNG"));

    ImageSaveInfo replace = SaveInfo(path(QStringLiteral("image.png")), kImageFormatPNG);
    ASSERT_TRUE(SaveImageCore(m_opaque.get(), replace, 0, 0));
    EXPECT_EQ(replace.path, path(QStringLiteral("image.png")));
    EXPECT_TRUE(ReadTestFile(replace.path).value_or(QByteArray()).startsWith("\x89PNG"));
    // Nothing is left beside the two pictures.
    QStringList expected{QStringLiteral("image.png"), QFileInfo(unique.path).fileName()};
    QStringList names = FolderNames(m_folder.path());
    expected.sort();
    names.sort();
    EXPECT_EQ(names, expected);
}

namespace {

enum class Obstacle { ReadOnlyFolder, FullDisk };

// In a mount namespace of its own (so that nothing is mounted for anyone
// else), a small file system holds an old photo; the save over it must fail
// and leave it whole. Ends the process: 0 when every check held.
[[noreturn]] void SaveOverObstacle(const QString &folder, Obstacle obstacle)
{
    const QByteArray mountPoint = folder.toLocal8Bit();
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("quilo-test", mountPoint.constData(), "tmpfs", 0, "size=256k") != 0) {
        std::perror("private tmpfs");
        std::_Exit(2);
    }
    const QString photo = folder + QStringLiteral("/photo.jpg");
    const QByteArray old(1000, 'o');
    bool ok = WriteTestFile(photo, old);
    if (obstacle == Obstacle::ReadOnlyFolder) {
        ok = ok && mount(nullptr, mountPoint.constData(), nullptr, MS_REMOUNT | MS_RDONLY, "size=256k") == 0;
    } else {
        QFile filler(folder + QStringLiteral("/filler"));
        ok = ok && filler.open(QIODevice::WriteOnly);
        const QByteArray block(4096, 'f');
        while (ok && filler.write(block) == block.size() && filler.flush()) {
        }
    }
    ImageSaveInfo info = SaveInfo(photo, kImageFormatJPEG);
    const bool saved = SaveImageCore(NoiseImage(300, 300, false).get(), info, 0, 0);
    ok = ok && !saved && info.writeFailed && ReadTestFile(photo) == old &&
         !FolderNames(folder).join(u' ').contains(QStringLiteral(".tmp"));
    std::_Exit(ok ? 0 : 1);
}

} // namespace

TEST(SaveImageCoreFailures, LeaveTheOldFileByteForByte)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Obstacle obstacle : {Obstacle::ReadOnlyFolder, Obstacle::FullDisk}) {
        QTemporaryDir folder;
        EXPECT_EXIT(SaveOverObstacle(folder.path(), obstacle), ::testing::ExitedWithCode(0), "")
            << (obstacle == Obstacle::FullDisk ? "full disk" : "read-only folder");
    }
}

TEST(TiffFromImage, ThePixelsAsTiff)
{
    const std::unique_ptr<BWImage> image = NoiseImage(5, 4, true);
    const QByteArray tiff = TiffFromImage(*image);
    ASSERT_TRUE(tiff.startsWith("II*") || tiff.startsWith("MM"));
    EXPECT_EQ(BWImage::initWithData(tiff)->bitmap().convertToFormat(QImage::Format_ARGB32_Premultiplied),
              image->bitmap().convertToFormat(QImage::Format_ARGB32_Premultiplied));
    EXPECT_TRUE(TiffFromImage(BWImage()).isEmpty());
}
