#include "EngineTest.h"
#include "LogCapture.h"
#include "LumxDocuments.h"
#include "TestDocuments.h"

#include "document/document.h"
#include "knots/pictureObjects.h"
#include "lumx/lumxReader.h"
#include "lumx/lumxWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <sys/stat.h>

namespace LumxPackageFilesTests {

namespace {

const QString kDamaged = QString::fromLatin1(kDocumentDamagedMessage);

class LumxPackageFilesTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        EnsureLumxKeys();
        ASSERT_TRUE(folder.isValid());
        outside = folder.filePath(QStringLiteral("outside"));
        ASSERT_TRUE(QDir().mkdir(outside));
    }

    // A package of a document with one picture, "Images/pic.png"; its path.
    QString savedPackage(const QString &name)
    {
        LumaretDocPtr document = pictureDocument();
        const QString path = folder.filePath(name + QStringLiteral(".HFscrivo"));
        QString error;
        EXPECT_TRUE(SaveToNativeFile(document.get(), path, &error)) << error.toStdString();
        return path;
    }

    LumaretDocPtr pictureDocument()
    {
        return DocumentWithPictures({{new LumaretImage(QImage::fromData(png, "png"), png, QStringLiteral("png")), 0,
                                      QString(), QStringLiteral("pic")}});
    }

    // Moves a file of the package out and puts a link to it in its place.
    void linkOut(const QString &package, const QString &name)
    {
        const QString inside = package + u'/' + name;
        const QString moved = outside + u'/' + QFileInfo(name).fileName();
        ASSERT_TRUE(QFile::rename(inside, moved));
        ASSERT_TRUE(QFile::link(moved, inside));
    }

    static void replaceWithFifo(const QString &path)
    {
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    }

    static void replaceWithLink(const QString &path, const QString &target)
    {
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(QFile::link(target, path));
    }

    static QByteArray contents(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    const QByteArray png = SmallPng(0xFF336699);
    QTemporaryDir folder;
    QString outside;
};

} // namespace

// A package is read only from its own regular files: a part or picture that is
// a link (to outside text, to a device without end), a FIFO, or hides behind a
// linked "Images" folder is refused, without waiting or reading without end.
TEST_F(LumxPackageFilesTest, OnlyTheRegularFilesOfThePackageAreRead)
{
    struct Case
    {
        const char *name;
        std::function<void(const QString &package)> damage;
        bool read;          // the document is read (else refused as damaged)
        bool pictureShown;  // when read
    };
    const Case cases[] = {
        {"as saved", [](const QString &) {}, true, true},
        {"text linked outside", [&](const QString &p) { linkOut(p, QStringLiteral("document.txt")); }, false, false},
        {"structure linked outside", [&](const QString &p) { linkOut(p, QStringLiteral("structure.xml")); }, false,
         false},
        {"format linked outside", [&](const QString &p) { linkOut(p, QStringLiteral("format.xml")); }, false, false},
        {"text linked to a device",
         [](const QString &p) { replaceWithLink(p + QStringLiteral("/document.txt"), QStringLiteral("/dev/zero")); },
         false, false},
        {"text a FIFO", [](const QString &p) { replaceWithFifo(p + QStringLiteral("/document.txt")); }, false, false},
        {"structure a FIFO", [](const QString &p) { replaceWithFifo(p + QStringLiteral("/structure.xml")); }, false,
         false},
        {"picture linked outside", [&](const QString &p) { linkOut(p, QStringLiteral("Images/pic.png")); }, true,
         false},
        {"pictures folder linked outside", [&](const QString &p) { linkOut(p, QStringLiteral("Images")); }, true,
         false},
        {"picture linked to a device",
         [](const QString &p) { replaceWithLink(p + QStringLiteral("/Images/pic.png"), QStringLiteral("/dev/zero")); },
         true, false},
        {"picture a FIFO", [](const QString &p) { replaceWithFifo(p + QStringLiteral("/Images/pic.png")); }, true,
         false},
    };
    int number = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString package = savedPackage(QStringLiteral("read %1").arg(number++));
        c.damage(package);
        LogCapture capture;
        LumaretDocPtr read = NewLumaretDoc(kDocClip);
        QString error;
        EXPECT_EQ(ReadNativeFile(read.get(), package, &error), c.read) << error.toStdString();
        if (!c.read) {
            EXPECT_EQ(error, kDamaged);
            continue;
        }
        const LumaretImage *image = PictureImage(read.get(), 0);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->data() == png, c.pictureShown);
        EXPECT_EQ(capture.hasAssertion(QStringLiteral("Image can't be loaded")), !c.pictureShown);
    }
}

// A text part is read only as far as its stated length can reach, and a
// length it cannot have is refused with a message.
TEST_F(LumxPackageFilesTest, TextLongerThanItsStatedLengthIsRefused)
{
    const QString package = savedPackage(QStringLiteral("length"));
    const QString structurePath = package + QStringLiteral("/structure.xml");
    QString structure = QString::fromUtf8(contents(structurePath));
    const qsizetype start = structure.indexOf(QLatin1String("<length>"));
    const qsizetype end = structure.indexOf(QLatin1String("</length>"));
    ASSERT_GT(start, 0);
    ASSERT_GT(end, start);
    structure.replace(start, end - start, QStringLiteral("<length>1999999999,2000000000"));
    QFile file(structurePath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(structure.toUtf8());
    file.close();

    LogCapture capture;
    LumaretDocPtr read = NewLumaretDoc(kDocClip);
    QString error;
    EXPECT_FALSE(ReadNativeFile(read.get(), package, &error));
    EXPECT_EQ(error, kDamaged);
    EXPECT_TRUE(capture.hasAssertion(QStringLiteral("Text is wrong length")));
}

// Saving over a package replaces what stands under each file's name, so a
// link (or a FIFO) in the package never makes the save write anywhere else.
TEST_F(LumxPackageFilesTest, SavingInPlaceNeverWritesThroughALink)
{
    struct Case
    {
        const char *name;
        const char *file;  // in the package
        bool linkFolder;   // the file is a folder moved out and linked
        bool fifo;         // the file becomes a FIFO, not a link
    };
    const Case cases[] = {
        {"text linked outside", "document.txt", false, false},
        {"structure linked outside", "structure.xml", false, false},
        {"picture linked outside", "Images/pic.png", false, false},
        {"pictures folder linked outside", "Images", true, false},
        {"text a FIFO", "document.txt", false, true},
    };
    int number = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString package = savedPackage(QStringLiteral("write %1").arg(number++));
        const QString inside = package + u'/' + QLatin1String(c.file);
        const QString moved = outside + u'/' + QFileInfo(inside).fileName() + QString::number(number);
        QByteArray outsideBefore;
        if (c.fifo) {
            replaceWithFifo(inside);
        } else {
            ASSERT_TRUE(QFile::rename(inside, moved));
            ASSERT_TRUE(QFile::link(moved, inside));
            outsideBefore = c.linkFolder ? contents(moved + QStringLiteral("/pic.png")) : contents(moved);
            // What a save would write through the link differs from what is there.
            if (!c.linkFolder) {
                QFile file(moved);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                file.write("outside file");
                outsideBefore = "outside file";
            }
        }
        LumaretDocPtr document = pictureDocument();
        QString error;
        ASSERT_TRUE(SaveToNativeFile(document.get(), package, &error)) << error.toStdString();

        if (!c.fifo) {
            EXPECT_EQ(c.linkFolder ? contents(moved + QStringLiteral("/pic.png")) : contents(moved), outsideBefore);
            if (c.linkFolder) {
                EXPECT_EQ(QDir(moved).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("pic.png")});
            }
        }
        const QFileInfo replaced(inside);
        EXPECT_FALSE(replaced.isSymLink());
        EXPECT_TRUE(c.linkFolder ? replaced.isDir() : replaced.isFile());
        LumaretDocPtr read = NewLumaretDoc(kDocClip);
        ASSERT_TRUE(ReadNativeFile(read.get(), package, &error)) << error.toStdString();
        ASSERT_NE(PictureImage(read.get(), 0), nullptr);
        EXPECT_EQ(PictureImage(read.get(), 0)->data(), png);
    }
}

// A document of one XML file is read only from a regular file too.
TEST_F(LumxPackageFilesTest, SingleXmlDocumentsAreReadOnlyFromRegularFiles)
{
    const QString fifo = folder.filePath(QStringLiteral("fifo.HFscrivo2"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString &path : {QStringLiteral("/dev/zero"), fifo}) {
        SCOPED_TRACE(path.toStdString());
        LumaretDocPtr read = NewLumaretDoc(kDocClip);
        QString error;
        EXPECT_FALSE(ReadNativeFile(read.get(), path, &error));
        EXPECT_EQ(error, kDamaged);
    }
}

} // namespace LumxPackageFilesTests
