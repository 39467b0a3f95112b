/*
 * Checks how pictures travel in an archive record, in both directions. The fixture builds a page
 * whose note names a picture by GUID, and pageArchive() turns it into archive text. Tests look at
 * that text directly, or place a reader on its images element and let ProcessArchiveImages store
 * the pictures in a test notebook. Archives written by hand cover damaged entries and pictures
 * judged by their headers.
 */
#include "BWKernel.h"
#include "BWXmlDecoder.h"
#include "Core/xmlFileKeys.h"
#include "LogCapture.h"
#include "ModelTestElements.h"
#include "Model/NBArchiveRecord.h"
#include "ZipTools.h"
#include "bwBase64.h"

#include <QDataStream>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace NBArchiveRecordTests {

namespace {

// A picture shipped by a Debian package the build needs.
const QString kPicture = QStringLiteral("/usr/share/qt6/doc/global/template/images/sprites-combined.png");

// A reader of the archive text standing on its "images" element; null when
// the text has none.
std::unique_ptr<BWXmlDecoder> ReaderAtImages(const QString &archive)
{
    std::unique_ptr<BWXmlDecoder> decoder = BWXmlDecoder::create(archive);
    if (!decoder)
        return nullptr;
    // The key table has to be in place before the first tag is read, because the loop compares
    // decoded keys. The reader is returned still standing on the images tag, which is where
    // ProcessArchiveImages is given it.
    decoder->setKeyDecoder(NotebookKeyTable());
    while (decoder->getNextTag()) {
        if (decoder->key() == kNBKeyImages)
            return decoder;
    }
    return nullptr;
}

// The headers of a 24-bit picture of that size, with no pixels after them.
QByteArray BmpHeaders(int32_t width, int32_t height)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // BMP fields are little-endian, while QDataStream writes big-endian by default.
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("BM", 2);
    // The pixels start at 54, after a file header of 14 bytes and an info header of 40. The size
    // field says 54 + 12 = 66 whatever the width and height, though only the 54 header bytes are
    // written.
    out << quint32(54 + 3 * 4) << quint32(0) << quint32(54);
    out << quint32(40) << qint32(width) << qint32(height) << quint16(1) << quint16(24) << quint32(0) << quint32(0)
        << qint32(2835) << qint32(2835) << quint32(0) << quint32(0);
    return bytes;
}

class ArchiveRecordTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The version is a global that ends up in the archive's version attribute. It is saved
        // before the ASSERT below, so TearDown restores the right value even when the picture is
        // missing.
        m_version = g_appVersionString;
        g_appVersionString = QStringLiteral("3.1.4");
        picture = ReadWholeFile(kPicture);
        ASSERT_FALSE(picture.isEmpty()) << "missing " << kPicture.toStdString();
        image = std::make_shared<TestFileRef>(QStringLiteral("IMAGE-GUID"), 2, picture, QStringLiteral("png"));
        source.add(image);
        page = std::make_shared<TestRecordElement>(kElementPage, QStringLiteral("page"), QStringLiteral("PAGE-GUID"));
        auto note = std::make_shared<TestRecordElement>(kElementNote, QStringLiteral("note"));
        // The note holds only the GUID; the bytes are found through the source notebook, to which
        // the image was added above.
        note->pictures = {image->guid()};
        page->children().push_back(note);
    }

    void TearDown() override { g_appVersionString = m_version; }

    QString pageArchive()
    {
        SaveInfo saveInfo;
        SetupSaveInfo(saveInfo, &source, kSaveModePageArchive, true);
        // Set after SetupSaveInfo, so that call cannot overwrite it.
        saveInfo.archiveForm = true;
        BWXmlEncoder encoder;
        EXPECT_TRUE(WriteArchiveRecord(encoder, saveInfo, {page}));
        return encoder.xml();
    }

    QByteArray picture;
    TestNotebook source;
    std::shared_ptr<TestFileRef> image;
    std::shared_ptr<TestRecordElement> page;

private:
    QString m_version;
};

} // namespace

// The picture travels inside the archive as Base64 that an independent
// decoder turns back into the very same file.
TEST_F(ArchiveRecordTest, APageArchiveCarriesItsPicturesBeforeItsPages)
{
    const QString archive = pageArchive();
    // indexOf gives -1 for absent text. With archiveAt at least 0, the two strict comparisons
    // below also prove that the images and pages elements exist.
    const qsizetype archiveAt = archive.indexOf(QStringLiteral("<archive version=\"3.1.4\">"));
    const qsizetype imagesAt = archive.indexOf(QStringLiteral("<images>"));
    const qsizetype pagesAt = archive.indexOf(QStringLiteral("<pages>"));
    ASSERT_GE(archiveAt, 0);
    EXPECT_LT(archiveAt, imagesAt);
    EXPECT_LT(imagesAt, pagesAt);
    EXPECT_TRUE(archive.contains(QStringLiteral("<image id=\"IMAGE-GUID\" file=\"IMAGE-GUID.png\">")));
    EXPECT_TRUE(archive.contains(QStringLiteral("<page id=\"PAGE-GUID\">")));

    const std::unique_ptr<BWXmlDecoder> decoder = ReaderAtImages(archive);
    ASSERT_TRUE(decoder);
    // One step from the images tag leads to its first child, the image whose value is the Base64
    // text.
    ASSERT_TRUE(decoder->getNextTag());
    ASSERT_EQ(decoder->key(), kNBKeyImage);
    QTemporaryDir folder;
    const QString base64 = folder.path() + QStringLiteral("/image.b64");
    const QString decoded = folder.path() + QStringLiteral("/image.png");
    ASSERT_TRUE(WriteWholeFile(base64, decoder->value().toLatin1()));
    // With sh -c, the arguments after the command string become $0 and $1: here the Base64 file
    // and the output file. Passing them this way keeps the paths out of the shell text.
    const ToolRun decode = RunToolMerged(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("base64 -d \"$0\" > \"$1\""),
                                                          base64, decoded});
    ASSERT_EQ(decode.exitCode, 0) << decode.output.toStdString();
    // cmp exits with 0 only when both files are identical byte for byte.
    EXPECT_EQ(RunToolMerged(QStringLiteral("cmp"), {decoded, kPicture}).exitCode, 0);
}

TEST_F(ArchiveRecordTest, AnArchiveWithoutPicturesHasNoImagesElement)
{
    // Dropping the note removes the only link to the picture. The image is still in the source
    // notebook, so this shows that being in the notebook is not enough to be archived.
    page->children().clear();
    EXPECT_FALSE(pageArchive().contains(QStringLiteral("images")));
}

TEST_F(ArchiveRecordTest, PicturesThatCannotBeEmbeddedAreLeftOutAndLogged)
{
    // Three GUIDs that yield no picture: a file reference without bytes, an element that is a
    // note, and one the notebook does not know. They are appended after IMAGE-GUID, which must
    // still be archived.
    auto unreadable = std::make_shared<TestFileRef>(QStringLiteral("GONE"), 1, std::nullopt, QStringLiteral("jpg"));
    unreadable->filePath = QStringLiteral("/pictures/gone.jpg");
    source.add(unreadable);
    source.add(std::make_shared<TestRecordElement>(kElementNote, QStringLiteral("note"), QStringLiteral("NOT-A-FILE")));
    static_cast<TestRecordElement &>(*page->children().front()).pictures += {"GONE", "NOT-A-FILE", "UNKNOWN"};

    LogCapture log;
    const QString archive = pageArchive();
    EXPECT_TRUE(archive.contains(QStringLiteral("id=\"IMAGE-GUID\"")));
    EXPECT_FALSE(archive.contains(QStringLiteral("id=\"GONE\"")));
    EXPECT_FALSE(archive.contains(QStringLiteral("id=\"NOT-A-FILE\"")));
    EXPECT_TRUE(log.hasAssertion(QStringLiteral("Mapping contains something other than a file ref element")));
    EXPECT_TRUE(log.records().filter(QStringLiteral("Archive failed for embedded image /pictures/gone.jpg.")).size() == 1);
}

// Reading the pictures into another notebook: fresh GUIDs through the map,
// recorded in the template map, so that applying the same template again
// stores nothing twice.
TEST_F(ArchiveRecordTest, PicturesReadBackOnceIntoANotebook)
{
    const QString archive = pageArchive();
    TestNotebook target;
    OpenInfo openInfo;
    openInfo.notebook = &target;
    // With a map present, a picture gets a new GUID and the map records old to new. Without one,
    // as in the home case below, the archive's own GUID is kept.
    openInfo.guidMap.emplace();
    std::unique_ptr<BWXmlDecoder> decoder = ReaderAtImages(archive);
    ASSERT_TRUE(decoder);
    EXPECT_TRUE(ProcessArchiveImages(*decoder, openInfo));
    ASSERT_EQ(target.pictures.size(), 1u);
    const QString stored = target.pictures.front().guid;
    EXPECT_NE(stored, QStringLiteral("IMAGE-GUID"));
    EXPECT_EQ(target.pictures.front().bytes, picture);
    EXPECT_EQ(target.pictures.front().extension, QStringLiteral("png"));
    EXPECT_EQ(openInfo.guidMap->value(QStringLiteral("IMAGE-GUID")), stored);
    EXPECT_EQ(target.map.value(QStringLiteral("IMAGE-GUID")), stored);

    // The same template once more, with a map of its own.
    OpenInfo again;
    // This map starts empty, so the match can only come from what the first pass left in target.
    // The earlier GUID is entered here as well, so references in this second reading lead to the
    // picture already stored.
    again.notebook = &target;
    again.guidMap.emplace();
    // Reading moves the decoder forward, so every pass needs a new reader.
    decoder = ReaderAtImages(archive);
    EXPECT_TRUE(ProcessArchiveImages(*decoder, again));
    EXPECT_EQ(target.pictures.size(), 1u);
    EXPECT_EQ(again.guidMap->value(QStringLiteral("IMAGE-GUID")), stored);

    // Into the notebook the archive came from: the picture is there already.
    OpenInfo home;
    // No map is given, so the id stays IMAGE-GUID, which source already holds as an element. Its
    // pictures list, where newly stored pictures appear, stays empty.
    home.notebook = &source;
    decoder = ReaderAtImages(archive);
    EXPECT_TRUE(ProcessArchiveImages(*decoder, home));
    EXPECT_TRUE(source.pictures.empty());
}

TEST_F(ArchiveRecordTest, ABadPictureFailsTheReadingButNotTheOtherPictures)
{
    const QString good = *NewBase64StringFromData(picture);
    // The first entry has a character outside the Base64 alphabet, the second decodes cleanly to
    // "just text", the third has no id. The good one comes last, so it is reached only if reading
    // goes on after each failure.
    const QString archive = QStringLiteral(
        "<?xml version=\"1.0\"?>\n<archive version=\"1\">\n<images>\n"
        "<image id=\"BAD\" file=\"BAD.png\">not*base64</image>\n"
        "<image id=\"NOIMAGE\" file=\"NOIMAGE.png\">%2</image>\n"
        "<image file=\"X.png\">%1</image>\n"
        "<image id=\"GOOD\" file=\"GOOD.png\">%1</image>\n"
        "</images>\n<pages>\n<page id=\"P\"/>\n</pages>\n</archive>\n")
                                .arg(good, *NewBase64StringFromData("just text"));
    TestNotebook target;
    OpenInfo openInfo;
    openInfo.notebook = &target;
    LogCapture log;
    const std::unique_ptr<BWXmlDecoder> decoder = ReaderAtImages(archive);
    ASSERT_TRUE(decoder);
    // One bad entry is enough to make the result false, even though GOOD is stored. A false result
    // therefore does not mean that the notebook is unchanged.
    EXPECT_FALSE(ProcessArchiveImages(*decoder, openInfo));
    ASSERT_EQ(target.pictures.size(), 1u);
    EXPECT_EQ(target.pictures.front().guid, QStringLiteral("GOOD"));
    EXPECT_TRUE(log.records().filter(QStringLiteral("Missing image attribute")).size() == 1);
    // The reader stops at the end of the list.
    ASSERT_TRUE(decoder->getNextTag());
    // The pages tag comes next, so a caller can carry on with the same reader, even after a
    // failure.
    EXPECT_EQ(decoder->key(), kNBKeyPages);
}

// A pasted picture is checked by its header alone: one whose pixels are cut
// short is kept as it came, one of a size that would never load is refused.
TEST_F(ArchiveRecordTest, PicturesAreCheckedByTheirHeaders)
{
    // At 24 bits a pixel, 100,000 by 100,000 would need 30,000,000,000 bytes. That row and the 2
    // by 2 one differ only in their width and height fields, so the size alone decides between
    // them.
    const struct {
        const char *what;
        QByteArray bytes;
        bool kept;
    } rows[] = {
        {"a whole picture", picture, true},
        {"pixels cut short", picture.left(picture.size() / 2), true},
        {"headers alone", BmpHeaders(2, 2), true},
        {"a picture of 100,000 by 100,000", BmpHeaders(100000, 100000), false},
        {"no picture", QByteArray("just text"), false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        // Each row is named P.png, even the BMP ones, so keeping the small BMP shows that the
        // extension does not have to match the bytes.
        const QString archive = QStringLiteral("<?xml version=\"1.0\"?>\n<archive version=\"1\">\n<images>\n<image id=\"P\" file=\"P.png\">%1"
                                               "</image>\n</images>\n</archive>\n")
                                    .arg(*NewBase64StringFromData(row.bytes));
        TestNotebook target;
        OpenInfo openInfo;
        openInfo.notebook = &target;
        const std::unique_ptr<BWXmlDecoder> decoder = ReaderAtImages(archive);
        ASSERT_TRUE(decoder);
        EXPECT_EQ(ProcessArchiveImages(*decoder, openInfo), row.kept);
        // An ASSERT, because front() below needs a picture to be there.
        ASSERT_EQ(target.pictures.size(), row.kept ? 1u : 0u);
        if (row.kept)
            EXPECT_EQ(target.pictures.front().bytes, row.bytes);
    }
}

} // namespace NBArchiveRecordTests
