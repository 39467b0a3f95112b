#include "BWImage.h"
#include "ExternalTool.h"
#include "TestFiles.h"
#include "bwImageFormat.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Recognition
{
    ImageFormat format;
    bool pictHeader;
};

Recognition Recognise(const QByteArray &data)
{
    bool header = true;
    const ImageFormat format =
        ImageFormatFromBuffer(reinterpret_cast<const uint8_t *>(data.constData()), uint64_t(data.size()), &header);
    return {format, header};
}

const QString kConvert = QStringLiteral("/usr/bin/convert");

// Files that Debian's image tools write, made once for the suite from one
// picture with a gradient and a transparent corner.
class ImageFormatFromBufferTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_folder = new QTemporaryDir;
        s_source = s_folder->filePath(QStringLiteral("source.png"));
        ASSERT_TRUE(RunTool(kConvert, {QStringLiteral("-size"), QStringLiteral("48x32"),
                                       QStringLiteral("gradient:red-blue"), s_source}));
    }
    static void TearDownTestSuite() { delete s_folder; }

    // The source converted by ImageMagick with the options to the file name.
    static QByteArray Converted(const QString &name, const QStringList &options = {})
    {
        const QString path = s_folder->filePath(name);
        if (!RunTool(kConvert, QStringList{s_source} + options + QStringList{path}))
            return QByteArray();
        return ReadTestFile(path).value_or(QByteArray());
    }

    static QByteArray Pict()
    {
        const std::optional<QByteArray> ppm = RunTool(kConvert, {s_source, QStringLiteral("ppm:-")});
        return ppm ? RunTool(QStringLiteral("/usr/bin/ppmtopict"), {}, *ppm).value_or(QByteArray()) : QByteArray();
    }

    static inline QTemporaryDir *s_folder = nullptr;
    static inline QString s_source;
};

} // namespace

TEST(ImageFormatFromExtension, KnowsItsFiveFormatsOnly)
{
    const struct {
        const char *extension;
        ImageFormat format;
    } cases[] = {
        {"jpg", kImageFormatJPEG},  {"JPEG", kImageFormatJPEG}, {"png", kImageFormatPNG},
        {"Pdf", kImageFormatPDF},   {"tif", kImageFormatTIFF},  {"TIFF", kImageFormatTIFF},
        {"heic", kImageFormatHEIC}, {"bmp", kImageFormatUnknown}, {"gif", kImageFormatUnknown},
        {"emf", kImageFormatUnknown}, {"pict", kImageFormatUnknown}, {"", kImageFormatUnknown},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ImageFormatFromExtension(QLatin1String(c.extension)), c.format) << c.extension;
}

TEST_F(ImageFormatFromBufferTest, RecognisesFilesOfDebiansTools)
{
    const QByteArray exif = [] {
        const QByteArray jpeg = Converted(QStringLiteral("exif.jpg"));
        const QString path = s_folder->filePath(QStringLiteral("exif.jpg"));
        RunTool(QStringLiteral("/usr/bin/exiftool"),
                {QStringLiteral("-q"), QStringLiteral("-overwrite_original"), QStringLiteral("-JFIF:all="),
                 QStringLiteral("-EXIF:Make=Quilo"), path});
        return ReadTestFile(path).value_or(QByteArray());
    }();
    ASSERT_TRUE(exif.startsWith("\xFF\xD8\xFF\xE1"));
    const QByteArray icon =
        ReadTestFile(QStringLiteral("/usr/share/icons/Adwaita/48x48/legacy/insert-image.png")).value_or(QByteArray());
    const QByteArray pict = Pict();
    ASSERT_GE(pict.size(), 600);

    const struct {
        const char *what;
        QByteArray data;
        Recognition expected;
    } cases[] = {
        {"PNG of an icon theme", icon, {kImageFormatPNG, false}},
        {"JFIF JPEG", Converted(QStringLiteral("jfif.jpg")), {kImageFormatJPEG, false}},
        {"EXIF JPEG", exif, {kImageFormatUnknown, false}},
        {"GIF", Converted(QStringLiteral("a.gif")), {kImageFormatGIF, false}},
        {"little-endian TIFF", Converted(QStringLiteral("le.tiff"), {QStringLiteral("-define"), QStringLiteral("tiff:endian=lsb")}),
         {kImageFormatTIFF, false}},
        {"big-endian TIFF", Converted(QStringLiteral("be.tiff"), {QStringLiteral("-define"), QStringLiteral("tiff:endian=msb")}),
         {kImageFormatTIFF, false}},
        {"PDF of a Debian manual", ReadTestFile(DebianManualPdf()).value_or(QByteArray()),
         {kImageFormatPDF, false}},
        {"BMP", Converted(QStringLiteral("a.bmp")), {kImageFormatBMP, false}},
        {"PICT with its file header", pict, {kImageFormatPICT, true}},
        {"PICT without it", pict.mid(512), {kImageFormatPICT, false}},
    };
    for (const auto &c : cases) {
        ASSERT_GE(c.data.size(), 20) << c.what;
        const Recognition found = Recognise(c.data);
        EXPECT_EQ(found.format, c.expected.format) << c.what;
        EXPECT_EQ(found.pictHeader, c.expected.pictHeader) << c.what;
    }
    EXPECT_TRUE(Converted(QStringLiteral("le.tiff"), {QStringLiteral("-define"), QStringLiteral("tiff:endian=lsb")}).startsWith("II*"));
    EXPECT_TRUE(Converted(QStringLiteral("be.tiff"), {QStringLiteral("-define"), QStringLiteral("tiff:endian=msb")}).startsWith("MM\0*"));
}

TEST_F(ImageFormatFromBufferTest, TheRastersLoadAndThePictureIsLeftToItsImporter)
{
    for (const char *name : {"a.png", "b.jpg", "c.gif", "d.tiff", "e.bmp"}) {
        QString error;
        const std::unique_ptr<BWImage> image = BWImage::initWithData(Converted(QLatin1String(name)), QSizeF(), &error);
        ASSERT_TRUE(image) << name << ": " << error.toStdString();
        EXPECT_EQ(image->size(), QSizeF(48, 32)) << name;
    }
    QString error;
    EXPECT_FALSE(BWImage::initWithData(Pict(), QSizeF(), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(ImageFormatFromBuffer, EdgesOfTheSignatures)
{
    const QByteArray png("\x89PNG\x0D\x0A\x1A\x0A\0\0\0\x0DIHDR\0\0\0\x01\0", 20);
    QByteArray emf(128, '\0');
    emf[0] = 1;
    emf.replace(40, 4, " EMF");
    emf[46] = 1;  // version 0x00010000, little-endian
    QByteArray notEmf = emf;
    notEmf[58] = 1;
    const QByteArray pictV1 = QByteArray(10, '\0') + QByteArray("\x11\x01", 2) + QByteArray(8, '\xFF');
    const QByteArray pictV2 = QByteArray(10, '\0') + QByteArray("\x00\x11\x02\xFF\x0C\x00", 6) + QByteArray(26, '\0');

    const struct {
        const char *what;
        QByteArray data;
        Recognition expected;
    } cases[] = {
        {"19 bytes of PNG", png.left(19), {kImageFormatUnknown, true}},
        {"20 bytes of PNG", png, {kImageFormatPNG, false}},
        {"JPEG 2000", QByteArray("\0\0\0\x0CjP  \x0D\x0A\x87\x0A", 12) + QByteArray(8, '\0'), {kImageFormatJPEG, false}},
        {"JFIF", QByteArray("\xFF\xD8\xFF\xE0\0\x10JFIF", 10) + QByteArray(10, '\0'), {kImageFormatJPEG, false}},
        {"HEIC", QByteArray("\0\0\0\x18" "ftypheic", 12) + QByteArray(8, '\0'), {kImageFormatHEIC, false}},
        {"other ISO media", QByteArray("\0\0\0\x18" "ftypmp42", 12) + QByteArray(8, '\0'), {kImageFormatUnknown, false}},
        {"EMF header", emf, {kImageFormatEMF, false}},
        {"EMF header too short", emf.left(120), {kImageFormatUnknown, false}},
        {"EMF without its zero at 58", notEmf, {kImageFormatUnknown, false}},
        {"PICT version 1", pictV1, {kImageFormatPICT, false}},
        {"PICT version 2 under 42 bytes", pictV2.left(41), {kImageFormatUnknown, false}},
        {"PICT version 2", pictV2, {kImageFormatPICT, false}},
        {"PICT version 2 behind 512 zeros", QByteArray(512, '\0') + pictV2, {kImageFormatPICT, true}},
        {"512 zeros and no picture", QByteArray(512, '\0') + QByteArray(20, 'x'), {kImageFormatUnknown, false}},
        {"a header that is not all zeros", QByteArray(511, '\0') + QByteArray(1, '\1') + pictV2, {kImageFormatUnknown, false}},
    };
    for (const auto &c : cases) {
        const Recognition found = Recognise(c.data);
        EXPECT_EQ(found.format, c.expected.format) << c.what;
        EXPECT_EQ(found.pictHeader, c.expected.pictHeader) << c.what;
    }
    EXPECT_EQ(ImageFormatFromBuffer(nullptr, 0), kImageFormatUnknown);
}
