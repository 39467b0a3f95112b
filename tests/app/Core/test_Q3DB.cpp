/*
 * Checks how notebook elements are written and read back at byte level. The fixture gives a test
 * its own folder, an output path and an empty directory array; tests that write open the writer
 * themselves. Writing an element puts its bytes at the running offset, moves that offset on and
 * adds a 64-byte entry to the directory array, and both results are compared with bytes built
 * independently by the container helpers. The reading tests go the other way: they build a whole
 * container, then spoil a field or cut the file and expect a refusal.
 */
#include "BWArray.h"
#include "BWFileReader.h"
#include "BWFileWriter.h"
#include "ContainerFixture.h"
#include "Core/Q3DB.h"
#include "TestFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kGuid = QStringLiteral("0A1B2C3D-0000-4000-8000-00000000000B");

class Q3DBTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_path = m_folder.filePath(QStringLiteral("Out.HFquilo3"));
        m_directory = BWArray::create(64, 200);
        ASSERT_TRUE(m_directory);
    }

    // Closes the writer before reading, so that the file is complete on disk. No more can be
    // written afterwards, so it belongs at the end of a test. A file that can't be read gives an
    // empty array.
    QByteArray written()
    {
        m_writer.reset();
        return ReadTestFile(m_path).value_or(QByteArray());
    }
    // Treats the entries as one block starting at the first, 64 bytes apart, so three elements
    // give 192 bytes.
    QByteArray directoryBytes() const
    {
        return QByteArray(static_cast<const char *>(m_directory->firstEntry()), qsizetype(64 * m_directory->count()));
    }

    QTemporaryDir m_folder;
    QString m_path;
    std::unique_ptr<BWArray> m_directory;
    std::unique_ptr<BWFileWriter> m_writer;
};

} // namespace

TEST_F(Q3DBTest, WritesTextAndDataElementsByteForByteAsTheLayoutSays)
{
    m_writer = BWFileWriter::create(m_path);
    ASSERT_TRUE(m_writer);
    uint64_t offset = 64;
    // Zeros hold the place of the 64-byte file prefix, which is why the first element starts at
    // offset 64 and the expected bytes begin with 64 zeros.
    ASSERT_EQ(m_writer->writeData(QByteArray(64, '\0').constData(), 64, 0), true);
    EXPECT_EQ(WriteQ3DBStringElement(QStringLiteral("<page>Ä</page>"), kGuid, kQ3TypePage, kQ3FormatXml, *m_directory,
                                     *m_writer, offset),
              0);
    // The length counts UTF-8 bytes, not characters: "Ä" takes two, so the text is 15 bytes long
    // and the offset moves from 64 to 64 + 64 + 15 = 143.
    const QByteArray text = QStringLiteral("<page>Ä</page>").toUtf8();
    EXPECT_EQ(offset, 64u + 64 + uint64_t(text.size()));
    const uint64_t dataAt = offset;
    // The length is given because the data starts with a zero byte, at which a plain C string
    // would end.
    const QByteArray data("\x00\x01\x02", 3);
    EXPECT_EQ(WriteQ3DBDataElement(data, kGuid, kQ3TypeData, kQ3FormatUnknown, QStringLiteral("numbers"), 1234,
                                   *m_directory, *m_writer, offset),
              0);
    // The extension "numbers" is stored between prefix and data, so the offset goes from 143 to
    // 143 + 64 + 7 + 3 = 217.
    EXPECT_EQ(offset, dataAt + 64 + 7 + 3);
    // The same data as PDF carries no extension bytes.
    const uint64_t pdfAt = offset;
    EXPECT_EQ(WriteQ3DBDataElement(data, kGuid, kQ3TypeData, kQ3FormatPdf, QStringLiteral("numbers"), 0,
                                   *m_directory, *m_writer, offset),
              0);
    EXPECT_EQ(offset, pdfAt + 64 + 3);

    const QByteArray guid = kGuid.toLatin1();
    QByteArray expected(64, '\0');
    expected += fixture::ElementPrefix("PAGE", "XML ", uint64_t(text.size()), 0, guid) + text;
    expected += fixture::ElementPrefix("DATA", "UNKN", 3, 1234, guid) + "numbers" + data;
    expected += fixture::ElementPrefix("DATA", "PDF ", 3, 0, guid) + data;
    EXPECT_EQ(written().toHex(), expected.toHex());
    // An entry's offset points at the element's prefix, not at its data: 64, 143 and 217 here. The
    // data length stays 3 even where 7 extension bytes come first, as those are counted in a field
    // of their own. The 1234 is found in the element's prefix but not in the entry.
    EXPECT_EQ(directoryBytes().toHex(), (fixture::Entry("PAGE", 64, uint64_t(text.size()), 0, 0, 0, guid) +
                                         fixture::Entry("DATA", dataAt, 3, 7, 0, 0, guid) +
                                         fixture::Entry("DATA", pdfAt, 3, 0, 0, 0, guid))
                                            .toHex());
}

TEST_F(Q3DBTest, RefusesElementsThatCouldNeverBeFoundOrEncoded)
{
    struct Case {
        QString guid;
        QString text;
        FileErrorCode code;
    };
    // A guid is refused in lower case, with a 37th character, or empty. A null text and a lone
    // surrogate, which has no UTF-8 form, fail as text instead.
    const Case cases[] = {
        {kGuid.toLower(), QStringLiteral("x"), kFileErrorUnidentified},
        {kGuid + QLatin1Char('0'), QStringLiteral("x"), kFileErrorUnidentified},
        {QString(), QStringLiteral("x"), kFileErrorUnidentified},
        {kGuid, QString(), kFileErrorCantEncodeText},
        {kGuid, QString(QChar(0xD800)), kFileErrorCantEncodeText},
    };
    m_writer = BWFileWriter::create(m_path);
    ASSERT_TRUE(m_writer);
    for (const Case &test : cases) {
        SCOPED_TRACE((test.guid + QLatin1Char('|') + test.text).toStdString());
        uint64_t offset = 64;
        EXPECT_EQ(WriteQ3DBStringElement(test.text, test.guid, kQ3TypeNote, kQ3FormatXml, *m_directory, *m_writer,
                                         offset),
                  test.code);
        // Data elements have no text to encode, so they share just the guid refusals.
        if (test.code == kFileErrorUnidentified) {
            EXPECT_EQ(WriteQ3DBDataElement("x", test.guid, kQ3TypeData, kQ3FormatPng, QString(), 0, *m_directory,
                                           *m_writer, offset),
                      kFileErrorUnidentified);
        }
        EXPECT_EQ(offset, 64u);
    }
    // A refusal must leave no trace: the offset stays at 64, no directory entry is added and
    // nothing reaches the file. Otherwise the directory would name elements that don't exist.
    EXPECT_EQ(m_directory->count(), 0u);
    EXPECT_TRUE(written().isEmpty());
}

TEST_F(Q3DBTest, ReadsTheDirectoryOnlyWhenItsElementIsWhole)
{
    fixture::Container container = fixture::Build(
        {{"NTBK", "XML ", fixture::kNotebookGuid, "<notebook/>"}, {"SECT", "XML ", kGuid.toLatin1(), "<s/>"},
         {"PAGE", "XML ", "0A1B2C3D-0000-4000-8000-00000000000C", "<p/>"}});
    ASSERT_TRUE(WriteTestFile(m_path, container.bytes));
    auto reader = BWFileReader::create(m_path);
    ASSERT_TRUE(reader);
    uint8_t record[64];
    ASSERT_TRUE(reader->readDataTo(record, 64, 0));
    const Q3DBFilePrefix prefix = Q3DBFilePrefix::unpack(record);
    // Starts at a value that is not success, so the reader has to set 0 itself.
    FileErrorCode error = -1;
    const std::optional<Q3DBDirectoryData> directory = ReadQ3DBDirectory(*reader, prefix, error);
    ASSERT_TRUE(directory);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(directory->length, 192u);
    // Three elements give 3 * 64 = 192 bytes of entries, and the entry at byte 64 is the second
    // one, the section.
    EXPECT_EQ(Q3DBDirectoryEntry::unpack(directory->entries.get() + 64).guid, kGuid.toLatin1());

    struct Damage {
        const char *name;
        int64_t offset;
        uint64_t value;
        int width;
    };
    const int64_t directoryAt = int64_t(container.directoryOffset);
    // Each case overwrites one field of the directory's own element: the tag at 0, the type at 4,
    // the format at 8 or the 8-byte length at 12. The length near 2^64 is 2^64 - 64, still a
    // multiple of 64, so it passes a check for whole entries and would wrap round when added to an
    // offset.
    const Damage damages[] = {
        {"length not a multiple of 64", directoryAt + 12, 100, 8},
        {"length past the logical size", directoryAt + 12, 256, 8},
        {"length near 2^64", directoryAt + 12, ~uint64_t(63), 8},
        {"type", directoryAt + 4, fixture::GetInteger("NOTE", 0, 4), 4},
        {"format", directoryAt + 8, fixture::GetInteger("XML ", 0, 4), 4},
        {"tag", directoryAt, fixture::GetInteger("Q3E<", 0, 4), 4},
    };
    for (const Damage &damage : damages) {
        SCOPED_TRACE(damage.name);
        QByteArray bytes = container.bytes;
        fixture::PutInteger(bytes, damage.offset, damage.value, damage.width);
        ASSERT_TRUE(WriteTestFile(m_path, bytes));
        auto damagedReader = BWFileReader::create(m_path);
        ASSERT_TRUE(damagedReader);
        EXPECT_FALSE(ReadQ3DBDirectory(*damagedReader, prefix, error));
        EXPECT_EQ(error, kFileErrorDamaged);
    }
    // A directory offset beyond the file is refused before anything is read.
    Q3DBFilePrefix beyond = prefix;
    // This is 2^64 - 11. Adding a 64-byte prefix to it wraps round to 53, which would look like a
    // place inside the file.
    beyond.directoryOffset = ~uint64_t(0) - 10;
    EXPECT_FALSE(ReadQ3DBDirectory(*reader, beyond, error));
    EXPECT_EQ(error, kFileErrorDamaged);
}

TEST_F(Q3DBTest, GuidForQ3DBReadsGuidMasterFlagAndUnescapedName)
{
    ASSERT_TRUE(WriteTestFile(m_path, fixture::Build(fixture::NotebookElements(), fixture::kNotebookGuid, 4, 1).bytes));
    bool master = false;
    QString name;
    EXPECT_EQ(GuidForQ3DB(m_path, &master, &name), QString::fromLatin1(fixture::kNotebookGuid));
    EXPECT_TRUE(master);
    EXPECT_EQ(name, QStringLiteral("Tom & Jerry"));
    const Q3DBNotebookInfo info = ExtractNotebookInfo(m_path, false, true);
    EXPECT_EQ(info.preview, QByteArray("\xFF\xD8\xFF\xE0 preview", 12));
    EXPECT_FALSE(info.notebookXml);
}

TEST_F(Q3DBTest, GuidForQ3DBAnswersNothingForShortOrForeignFilesAndAFreshGuidForAnEmptyField)
{
    const QByteArray whole = fixture::Build(fixture::NotebookElements()).bytes;
    // 40 bytes are fewer than the 64-byte file prefix, so there is no complete guid field to read.
    EXPECT_TRUE(WriteTestFile(m_path, whole.left(40)));
    EXPECT_FALSE(GuidForQ3DB(m_path));
    QByteArray foreign = whole;
    foreign[3] = 'C';
    EXPECT_TRUE(WriteTestFile(m_path, foreign));
    EXPECT_FALSE(GuidForQ3DB(m_path));

    QByteArray empty = whole;
    // The guid field fills the prefix from byte 26 to its end, 26 + 38 = 64. With the field
    // zeroed, the answer is a new guid, so only its length and form can be checked.
    empty.replace(26, 38, QByteArray(38, '\0'));
    EXPECT_TRUE(WriteTestFile(m_path, empty));
    const std::optional<QString> fresh = GuidForQ3DB(m_path);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->size(), 36);
    EXPECT_TRUE(IsValidQ3DBGuid(*fresh));
}

TEST(Q3DBFormatTest, DataFormatForExtensionFollowsItsTable)
{
    struct Case {
        const char *extension;
        uint32_t format;
        uint32_t type;
    };
    // Case doesn't matter, and an extension that isn't in the table falls back to unknown data.
    // "xml" gives the drawing format, not the XML one. "root" and "plist" have no format, yet
    // their type is still set.
    const Case cases[] = {
        {"", kQ3FormatUnknown, kQ3TypeData},    {"JPG", kQ3FormatJpeg, kQ3TypeData},
        {"jpeg", kQ3FormatJpeg, kQ3TypeData},   {"Tif", kQ3FormatTiff, kQ3TypeData},
        {"xml", kQ3FormatDraw, kQ3TypeData},    {"rtf_pp", kQ3FormatRtf, kQ3TypeCrypt},
        {"zidir_section", kQ3FormatXml, kQ3TypeSection}, {"root", kQ3FormatError, kQ3TypeRoot},
        {"plist", kQ3FormatError, kQ3TypeNotebook},      {"numbers", kQ3FormatUnknown, kQ3TypeData},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.extension);
        uint32_t type = 0;
        EXPECT_EQ(DataFormatForExtension(QString::fromLatin1(test.extension), &type), test.format);
        EXPECT_EQ(type, test.type);
    }
    EXPECT_EQ(kQ3FormatXml, fixture::GetInteger("XML ", 0, 4));
}

TEST(Q3DBFormatTest, GetTagRangeFindsContentAfterTheOpeningTagsEnd)
{
    TagRange content, whole;
    const QString text = QStringLiteral("ab<name kind=\"x\">Tom</name>cd");
    // The opening tag is given without its ">", so attributes may follow it. The content starts
    // after the next ">": the whole range is 25 characters from 2, and "Tom" is 3 characters from
    // 17.
    ASSERT_TRUE(GetTagRange(text, QStringLiteral("<name"), QStringLiteral("</name>"), &content, &whole));
    EXPECT_EQ(text.mid(content.location, content.length), QStringLiteral("Tom"));
    EXPECT_EQ(text.mid(whole.location, whole.length), QStringLiteral("<name kind=\"x\">Tom</name>"));
    EXPECT_FALSE(GetTagRange(QString(), QStringLiteral("<a>"), QStringLiteral("</a>"), &content, &whole));
    // A closing tag that stands before the opening one doesn't count, and in the next check an
    // opening tag without ">" has no content to point at.
    EXPECT_FALSE(GetTagRange(QStringLiteral("</a><a>"), QStringLiteral("<a>"), QStringLiteral("</a>"), &content,
                             &whole));
    EXPECT_FALSE(GetTagRange(QStringLiteral("<a"), QStringLiteral("<a"), QStringLiteral("</a>"), &content, &whole));
}
