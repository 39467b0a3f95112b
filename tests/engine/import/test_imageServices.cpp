/*
 * Checks how pictures are made from files and from raw bytes, saved beside an export, and tested
 * for transparency. Each test writes its inputs to a temporary folder and calls the import
 * services on them. The path argument is a slot that works both ways: a picture converted to PDF
 * replaces it with the new file's path, while a failure leaves it as it was. When the slot is
 * empty, the host's table of images by GUID answers instead.
 */
#include "EncodedImage.h"
#include "EngineTest.h"
#include "LogCapture.h"
#include "TestFiles.h"
#include "import/imageServices.h"
#include "knots/pictureObjects.h"
#include "knots/pictureRecords.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace test_imageServicesTests {

// Holds the one reference an image service answers.
struct Held
{
    // Filled by brace initialisation straight from a call's result, so the reference has an owner
    // before an assertion can leave the test. A holder must not be copied, since both copies would
    // release the same reference.
    LumaretObject *object;
    ~Held() { ReleaseObject(object); }
};

// The format has an alpha channel but each pixel is fully opaque. Tests clear single pixels of it
// to get their transparent variants.
QImage Opaque(int width = 4, int height = 3)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(20, 120, 200));
    return image;
}

class ImageServicesTest : public EngineTest
{
protected:
    // Deleted with its contents when the fixture goes, so files written through Path need no
    // cleanup.
    QTemporaryDir folder;
    LogCapture log;

    QString Path(const QString &name) const { return folder.filePath(name); }
};

TEST_F(ImageServicesTest, ImagesFromFiles)
{
    ASSERT_TRUE(WriteTestFile(Path("photo.png"), EncodedImage(Opaque(), "png")));
    // The declared width and height are what the loaded picture's size is compared with: 20 by 10.
    ASSERT_TRUE(WriteTestFile(Path("drawing.svg"), "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10'>"
                                                   "<rect width='20' height='10' fill='red'/></svg>"));
    ASSERT_TRUE(WriteTestFile(Path("broken.png"), "not a picture at all, only words"));

    // The PNG keeps its path; the SVG's slot ends on a new PDF in the temporary folder.
    QString png = Path("photo.png");
    Held fromPng{CreateImageFromFile(&png, QString())};
    ASSERT_NE(ObjectImage(fromPng.object), nullptr);
    EXPECT_EQ(ObjectImage(fromPng.object)->image().size(), QSize(4, 3));
    EXPECT_EQ(png, Path("photo.png"));

    QString svg = Path("drawing.svg");
    Held fromSvg{CreateImageFromFile(&svg, QString())};
    ASSERT_NE(ObjectImage(fromSvg.object), nullptr);
    EXPECT_EQ(ObjectImage(fromSvg.object)->image().size(), QSize(20, 10));
    const QFileInfo pdf(svg);
    EXPECT_EQ(pdf.suffix(), "pdf");
    EXPECT_EQ(pdf.absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    // A file that cannot be read becomes empty bytes here, which fails the check without touching
    // an empty optional.
    EXPECT_TRUE(ReadTestFile(svg).value_or(QByteArray()).startsWith("%PDF"));
    // The PDF lies outside the fixture's folder, so the test has to remove it itself.
    QFile::remove(svg);

    struct Failing
    {
        QString path;
        QString guid;
    };
    // Three ways to fail: no file at the path, a file whose bytes are no picture, and no path with
    // a GUID the host does not know.
    for (const Failing &failing : {Failing{Path("missing.png"), "G1"}, Failing{Path("broken.png"), "G2"},
                                   Failing{QString(), "UNKNOWN-GUID"}}) {
        // Emptied on each pass, so the message found below belongs to this case and not to an
        // earlier one.
        log.clear();
        QString slot = failing.path;
        EXPECT_EQ(CreateImageFromFile(&slot, failing.guid), nullptr) << failing.path.toStdString();
        EXPECT_EQ(slot, failing.path);
        // For the first case this is: Failed to load image G1 at "<folder>/missing.png". Both
        // values go into one arg call, so a percent sign in the path cannot be taken for a
        // placeholder.
        EXPECT_TRUE(log.records().join('\n').contains(
            QStringLiteral("Failed to load image %1 at \"%2\"").arg(failing.guid, failing.path)))
            << log.records().join('\n').toStdString();
    }
}

TEST_F(ImageServicesTest, AnEmptySlotAnswersTheFileReferencesImage)
{
    LumaretObject *kept = new LumaretImage(Opaque(), QByteArray(), "png");
    // Two references are given back in the end: the one made by new, through the release at the
    // bottom, and the one the call answers, through the holder.
    host.imagesByGuid["GUID-1"] = kept;
    QString slot;
    Held image{CreateImageFromFile(&slot, "GUID-1")};
    EXPECT_EQ(image.object, kept);
    EXPECT_TRUE(slot.isEmpty());
    ReleaseObject(kept);
}

TEST_F(ImageServicesTest, ImagesFromData)
{
    // A recognisable value, so that any write to the slot would show. Data that needs no
    // conversion must leave it alone.
    QString slot = "untouched";
    Held png{CreateImageFromData(EncodedImage(Opaque(), "png"), &slot)};
    ASSERT_NE(ObjectImage(png.object), nullptr);
    EXPECT_EQ(ObjectImage(png.object)->type(), "png");
    EXPECT_EQ(slot, "untouched");

    // An EMF header and nothing drawn: no page, so no picture.
    QByteArray emf(128, '\0');
    // Just enough of a header to be recognised: record type 1, a record size of 128 that covers
    // the whole array, the signature at 40, and the version 0x00010000, whose only nonzero byte
    // falls at 46 in little-endian order.
    emf[0] = 1;
    emf[4] = char(128);
    emf.replace(40, 4, " EMF");
    emf[46] = 1;
    EXPECT_EQ(CreateImageFromData(emf, &slot), nullptr);
    EXPECT_TRUE(log.records().join('\n').contains("draws nothing")) << log.records().join('\n').toStdString();
    EXPECT_EQ(CreateImageFromData("twenty-odd bytes that are no image", &slot), nullptr);
    EXPECT_EQ(slot, "untouched");
}

TEST_F(ImageServicesTest, AnEmfFileIsTheFirstPageItDraws)
{
    // A red rectangle from (10, 10) to (110, 60) outlined one unit wide.
    const QByteArray emf = QByteArray::fromHex(
        "0100000078000000000000000000000000000000000000000000000000000000000000000000000020454d460000010000000000000000000400000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
        "000000000000000000000000000000000000000027000000180000000100000000000000ff00000000000000250000000c000000010000002b000000180000000a0000000a0000006e0000003c0000000e00000014000000000000001000000014000000");
    ASSERT_TRUE(WriteTestFile(Path("chart.emf"), emf));
    QString slot = Path("chart.emf");
    Held image{CreateImageFromFile(&slot, QString())};
    ASSERT_NE(ObjectImage(image.object), nullptr);
    EXPECT_EQ(ObjectImage(image.object)->type(), "pdf");
    // The size follows what is drawn: the rectangle spans 100 by 50, and the expected picture is 2
    // larger each way, so the outline is not cut off.
    EXPECT_EQ(ObjectImage(image.object)->image().size(), QSize(102, 52));
    // The page drawn is the picture's source now.
    EXPECT_EQ(QFileInfo(slot).suffix(), "pdf");
    // Checks that the PDF was really there and also clears it from outside the fixture's folder.
    EXPECT_TRUE(QFile::remove(slot));
}

// A picture entry over an image and a source path, holding its own references.
struct Entry
{
    PictureEntry entry{};
    Entry(const QImage &image, const QString &path)
    {
        entry.image = new LumaretImage(image, QByteArray(), QString());
        // No source is a null pointer, not a text object holding an empty string.
        entry.path = path.isEmpty() ? nullptr : NewTextObject(path);
    }
    ~Entry()
    {
        ReleaseObject(entry.image);
        ReleaseObject(entry.path);
    }
};

TEST_F(ImageServicesTest, SavingBesideAnExport)
{
    QTemporaryDir out;
    const QByteArray pngBytes = EncodedImage(Opaque(), "png");
    ASSERT_TRUE(WriteTestFile(Path("source.png"), pngBytes));
    ASSERT_TRUE(WriteTestFile(Path("scan.tif"), EncodedImage(Opaque(), "tiff")));
    QImage transparent = Opaque();
    // One clear pixel is enough to rule out JPEG, which cannot store transparency.
    transparent.setPixelColor(1, 1, QColor(0, 0, 0, 0));

    struct Case
    {
        const char *what;
        QImage image;
        QString source;
        bool tiffAsJpeg;
        QString written;
        QByteArray format;
    };
    // An existing source decides the format, except that a TIFF becomes JPEG when that is asked
    // for. With the source gone or never given, the image itself is encoded: PNG if it has
    // transparency, otherwise JPEG.
    const Case cases[] = {
        {"an existing source is copied", Opaque(), Path("source.png"), false, "Picture1.png", "png"},
        {"a TIFF source as JPEG", Opaque(), Path("scan.tif"), true, "Picture1.jpg", "jpeg"},
        {"a TIFF source kept", Opaque(), Path("scan.tif"), false, "Picture1.tif", "tiff"},
        {"a gone source, transparent", transparent, Path("gone.png"), false, "Picture1.png", "png"},
        {"a gone source, opaque", Opaque(), Path("gone.png"), false, "Picture1.jpg", "jpeg"},
        {"no source", Opaque(), QString(), false, "Picture1.jpg", "jpeg"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The folder is emptied and made again for each case, so the listing below must show
        // exactly the one file just written.
        QDir(out.path()).removeRecursively();
        QDir().mkpath(out.path());
        Entry entry(c.image, c.source);
        QString name = "Picture1";
        QString error;
        // The name goes in without an extension and comes back with the one chosen, such as
        // "Picture1" to "Picture1.tif".
        ASSERT_TRUE(SavePicture(entry.entry, out.path(), c.tiffAsJpeg, &name, &error));
        EXPECT_EQ(name, c.written);
        EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList{c.written});
        // Asks Qt which format it reads there, so a right extension over the wrong kind of bytes
        // would fail.
        EXPECT_EQ(QImageReader(QDir(out.path()).filePath(name)).format(), c.format);
        EXPECT_TRUE(error.isEmpty());
    }
    QString name = "Picture1";
    // The temporary entry lives until the whole call is finished, so its references stay valid
    // throughout. A null error pointer is accepted.
    ASSERT_TRUE(SavePicture(Entry(Opaque(), Path("source.png")).entry, out.path(), false, &name, nullptr));
    EXPECT_EQ(ReadTestFile(QDir(out.path()).filePath(name)), pngBytes) << "the copy is the source, byte for byte";

    // An entry with neither image nor path counts as success, and the name gets no extension.
    PictureEntry empty{};
    name = "Picture2";
    EXPECT_TRUE(SavePicture(empty, out.path(), false, &name, nullptr));
    EXPECT_EQ(name, "Picture2");
}

TEST_F(ImageServicesTest, Transparency)
{
    QImage oneClear = Opaque();
    oneClear.setPixelColor(3, 2, QColor(255, 255, 255, 0));
    QImage halfClear = Opaque();
    halfClear.setPixelColor(0, 0, QColor(255, 255, 255, 128));
    struct Case
    {
        const char *what;
        QImage image;
        bool alpha;
    };
    // The pixels decide, not the format: an alpha channel that is opaque throughout counts as no
    // alpha, while one pixel at 128 of 255 is enough.
    const Case cases[] = {
        {"opaque with an alpha channel", Opaque(), false},
        {"opaque without one", Opaque().convertToFormat(QImage::Format_RGB32), false},
        {"one clear pixel", oneClear, true},
        {"one half-clear pixel", halfClear, true},
    };
    for (const Case &c : cases) {
        Held image{new LumaretImage(c.image, QByteArray(), QString())};
        EXPECT_EQ(PictureHasAlpha(image.object), c.alpha) << c.what;
    }
    // Without an object the answer is true, so a caller must not read it as proof that a picture
    // exists.
    EXPECT_TRUE(PictureHasAlpha(nullptr));
}

} // namespace test_imageServicesTests
