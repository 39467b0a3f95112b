#include "EngineTest.h"
#include "LogCapture.h"
#include "LumxDocuments.h"
#include "TestDocuments.h"

#include "BWArray.h"
#include "document/document.h"
#include "knots/pictureObjects.h"
#include "knots/pictureRecords.h"
#include "lumx/lumxPictureFiles.h"
#include "lumx/lumxReader.h"
#include "lumx/lumxWriter.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class LumxPicturesTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        EnsureLumxKeys();
        ASSERT_TRUE(folder.isValid());
    }

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // The document written in the single-XML form and read back from it.
    LumaretDocPtr viaSingleXml(LumaretDoc *document, LumxOrigin origin = LumxOrigin::kStored)
    {
        QString error;
        const std::optional<QString> xml = ExtractV2Xml(document, nullptr, &error);
        EXPECT_TRUE(xml) << error.toStdString();
        LumaretDocPtr read = NewLumaretDoc(kDocClip);
        EXPECT_TRUE(ImportLumx(read.get(), xml.value_or(QString()), origin, &error)) << error.toStdString();
        return read;
    }

    // The document saved as a package and read back from it.
    LumaretDocPtr viaPackage(LumaretDoc *document, const QString &name)
    {
        QString error;
        const QString path = folder.filePath(name + QStringLiteral(".HFscrivo"));
        EXPECT_TRUE(SaveToNativeFile(document, path, &error)) << error.toStdString();
        LumaretDocPtr read = NewLumaretDoc(kDocClip);
        EXPECT_TRUE(ReadNativeFile(read.get(), path, &error)) << error.toStdString();
        return read;
    }

    QTemporaryDir folder;
};

// A host that finds resource pictures in one folder.
class ResourceHost : public TestHost
{
public:
    QString PathToResourceFile(const QString &fileName, const QString &) override
    {
        return folder + u'/' + fileName;
    }
    QString folder;
};

LumaretImage *DecodedPng(const QByteArray &png)
{
    return new LumaretImage(QImage::fromData(png, "png"), png, QStringLiteral("png"));
}

bool ShowsCautionImage(const LumaretImage *image)
{
    return image && image->image().size() == QSize(32, 32);
}

} // namespace

// A picture by path opens only an ordinary file of a picture's size, and only
// from a stored text: devices, FIFOs, folders and huge files give the caution
// image at once, and a path from the pasteboard is not followed at all.
TEST_F(LumxPicturesTest, PicturesByPathOpenOnlyOrdinaryFilesOfStoredTexts)
{
    const QByteArray png = SmallPng(0xFF2040A0);
    const QString ordinary = writeFile(QStringLiteral("ordinary.png"), png);
    const QString fifo = folder.filePath(QStringLiteral("fifo.png"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString sparse = folder.filePath(QStringLiteral("sparse.png"));
    {
        QFile file(sparse);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(qint64(10) << 30));
    }
    const QString linked = folder.filePath(QStringLiteral("linked.png"));
    ASSERT_TRUE(QFile::link(ordinary, linked));

    struct Case
    {
        const char *name;
        QString path;
        LumxOrigin origin;
        bool shown;
    };
    const Case cases[] = {
        {"an ordinary file", ordinary, LumxOrigin::kStored, true},
        {"a link to an ordinary file", linked, LumxOrigin::kStored, true},
        {"a device without end", QStringLiteral("/dev/zero"), LumxOrigin::kStored, false},
        {"a FIFO", fifo, LumxOrigin::kStored, false},
        {"a folder", folder.path(), LumxOrigin::kStored, false},
        {"a sparse file of 10 GB", sparse, LumxOrigin::kStored, false},
        {"an ordinary file named on the pasteboard", ordinary, LumxOrigin::kPasteboard, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LumaretDocPtr document = DocumentWithPictures({{DecodedPng(png), 2, c.path, QString()}});
        LogCapture capture;
        LumaretDocPtr read = viaSingleXml(document.get(), c.origin);
        const LumaretImage *image = PictureImage(read.get(), 0);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->data() == png, c.shown);
        EXPECT_EQ(ShowsCautionImage(image), !c.shown);
        EXPECT_EQ(capture.hasAssertion(QStringLiteral("Image can't be loaded")), !c.shown);
        // Written again, the picture keeps its place, with or without its file.
        LumaretDocPtr again = viaSingleXml(read.get());
        EXPECT_EQ(again->pictureInfos->count(), 1u);
    }
}

// Pictures of one save that share a name get file names of their own in the
// package, so each comes back with its own pixels.
TEST_F(LumxPicturesTest, SameNamedPicturesKeepTheirOwnFilesInAPackage)
{
    const QByteArray red = SmallPng(0xFFFF0000);
    const QByteArray green = SmallPng(0xFF00FF00);
    const QByteArray blue = SmallPng(0xFF0000FF);
    const QByteArray grey = SmallPng(0xFF808080);
    LumaretDocPtr document = DocumentWithPictures({{DecodedPng(red), 0, QString(), QStringLiteral("photo.png")},
                                                   {DecodedPng(green), 0, QString(), QStringLiteral("photo.png")},
                                                   {DecodedPng(blue), 0, QString(), QStringLiteral("photo")},
                                                   {DecodedPng(grey), 0, QString(), QStringLiteral("Photo-1.PNG")}});
    LumaretDocPtr read = viaPackage(document.get(), QStringLiteral("same names"));
    ASSERT_EQ(read->pictureInfos->count(), 4u);
    const QByteArray expected[] = {red, green, blue, grey};
    for (uint32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(PictureImage(read.get(), i), nullptr);
        EXPECT_EQ(PictureImage(read.get(), i)->data(), expected[i]);
    }
    // Saving the package again over itself keeps them apart too.
    LumaretDocPtr again = viaPackage(read.get(), QStringLiteral("same names"));
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(PictureImage(again.get(), i)->data(), expected[i]) << i;
}

// Qt's own limit refuses an ordinary photo; a document takes pictures up to
// what a photo needs, and refuses a decompression bomb before decoding it.
// A picture that does not decode keeps its bytes and type, and every save
// writes them back as they were, in both forms.
TEST_F(LumxPicturesTest, PicturesThatDoNotDecodeKeepTheirBytes)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QString type;
        QSize decodedSize;  // empty: does not decode
    };
    const Case cases[] = {
        {"a photo of 9000 x 6000", PlainPng(9000, 6000, QImage::Format_Grayscale8), QStringLiteral("png"),
         QSize(9000, 6000)},
        {"a drawing of 9000 x 6000 in one bit", PlainPng(9000, 6000, QImage::Format_Mono), QStringLiteral("png"),
         QSize(9000, 6000)},
        {"a bomb of 20000 x 20000", PlainPng(20000, 20000, QImage::Format_Mono), QStringLiteral("png"), QSize()},
        {"damaged data", QByteArray("\x89PNG\r\n\x1a\n not a picture at all"), QStringLiteral("png"), QSize()},
        {"a format of no reader", QByteArray("ftypheic and so on"), QStringLiteral("heic"), QSize()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.isEmpty());
        LumaretImage *image = NewImageFromData(c.bytes, c.type);
        if (!image)
            image = NewUndecodedImage(c.bytes, c.type);
        LumaretDocPtr document = DocumentWithPictures({{image, 0, QString(), QStringLiteral("picture")}});
        for (int form = 0; form < 2; ++form) {
            SCOPED_TRACE(form == 0 ? "single XML" : "package");
            LumaretDocPtr read = form == 0 ? viaSingleXml(document.get())
                                           : viaPackage(document.get(), QString::fromLatin1(c.name));
            const LumaretImage *readImage = PictureImage(read.get(), 0);
            ASSERT_NE(readImage, nullptr);
            EXPECT_EQ(readImage->data(), c.bytes);
            EXPECT_EQ(readImage->type(), c.type);
            EXPECT_EQ(readImage->image().size(), c.decodedSize.isEmpty() ? QSize(32, 32) : c.decodedSize);
            // And once more from what was read.
            LumaretDocPtr again = form == 0 ? viaSingleXml(read.get())
                                            : viaPackage(read.get(), QString::fromLatin1(c.name));
            EXPECT_EQ(PictureImage(again.get(), 0)->data(), c.bytes);
        }
    }
    // The raised limit was for those pictures only.
    EXPECT_EQ(QImageReader::allocationLimit(), 128);
}

// A picture copied with its resource name carries its bytes as well: where
// the resource is missing the bytes are the picture, and it stays with them.
TEST_F(LumxPicturesTest, ResourcePicturesFallBackOnTheirBytes)
{
    ResourceHost resources;
    resources.folder = folder.filePath(QStringLiteral("resources"));
    ASSERT_TRUE(QDir().mkdir(resources.folder));
    SetLumaretHost(&resources);
    const QByteArray carried = SmallPng(0xFF123456);
    const QByteArray installed = SmallPng(0xFF654321);
    writeFile(QStringLiteral("resources/Installed.png"), installed);

    struct Case
    {
        const char *name;
        QString resource;
        QByteArray shown;
        uint32_t source;  // of the picture read
    };
    const Case cases[] = {
        {"the resource is here", QStringLiteral("Installed"), installed, 1},
        {"the resource is missing", QStringLiteral("Missing"), carried, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LumaretDocPtr document = DocumentWithPictures({{DecodedPng(carried), 1, QString(), c.resource}});
        document->forcePicturesLocal = 1;
        LumaretDocPtr read = viaSingleXml(document.get());
        ASSERT_NE(PictureImage(read.get(), 0), nullptr);
        EXPECT_EQ(PictureImage(read.get(), 0)->data(), c.shown);
        PictureEntry entry;
        read->pictureInfos->getEntry(&entry, 0);
        EXPECT_EQ(entry.source, c.source);
        // Saved again without forcing pictures local, the picture keeps what it showed.
        LumaretDocPtr again = viaSingleXml(read.get());
        EXPECT_EQ(PictureImage(again.get(), 0)->data(), c.shown);
    }
    SetLumaretHost(&host);
}
