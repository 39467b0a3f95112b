/*
 * Builds small Word 3-5 files in memory, one for each feature of interest, and pairs each with the
 * body text and kink count that reading it must give. One test compares the built bytes with the
 * copies on disk, or rewrites those copies when asked; another reads the built bytes and compares
 * the result with the pair. Together they tie the committed files to a known reading. A last test
 * tries whatever matching documents lie in a folder outside the tree. Run numbers in the builders
 * are end offsets in the text, so each must be recounted when its text changes.
 */
#include "EngineTest.h"
#include "TestDocuments.h"
#include "Word5Files.h"

#include "../../graphics/PictBuilder.h"

#include "document/document.h"
#include "knots/knotRecords.h"
#include "word/word5Reader.h"

#include <QDir>
#include <QFile>

#include <string>
#include <vector>

// The committed Word 3-5 fixtures (tests/fixtures/word5, also the fuzz
// target's seeds) are what the generator makes: with QUILO_WRITE_WORD5_FIXTURES
// set the test writes them again, otherwise it checks them byte for byte and
// reads each.

namespace Word5FixtureTests {

namespace {

// Takes ints so that values above 127, such as 0xA0, can be listed without a cast; each is
// narrowed to one byte.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (const int value : values)
        bytes.append(char(value));
    return bytes;
}

struct Fixture
{
    const char *name;
    QByteArray file;
    std::u16string body;  // as read, the document's last paragraph mark included
    uint32_t kinks;       // kinks of the body: variables, pictures, tables and rows
};

// The runs end after "Plain, " (7), "bold" (11), ", " (13), "italic" (19), " and " (24), "large"
// (29) and ".\r" (31). An empty QByteArray marks a run without formatting of its own. Font number
// 2 of the last formatted run is the Helvetica entry of the font list.
Word5Document Formatted()
{
    Word5Document document;
    document.text = "Plain, bold, italic and large.\r";
    document.fonts = {Word5FontDef{2, "Helvetica"}, Word5FontDef{20, "Times"}};
    Word5ChpxDef large{0x0018, 2, 36};
    document.runs = {Word5Run{7, QByteArray()}, Word5Run{11, Word5ChpxDef{0x8000}.bytes()},
                     Word5Run{13, QByteArray()}, Word5Run{19, Word5ChpxDef{0x4000}.bytes()},
                     Word5Run{24, QByteArray()}, Word5Run{29, large.bytes()}, Word5Run{31, QByteArray()}};
    return document;
}

// Cuts at 11 and 26 make three pieces, so there are three piecePrms: none, modifier 60 with
// operand 1 packed into one word, and 0x8000, whose high bit selects a property list, here list 0.
Word5Document Complex()
{
    Word5Document document;
    document.text = "One piece, another piece, a third.\r";
    document.complex = true;
    document.pieceCuts = {11, 26};
    document.propertyLists = {Bytes({61, 1})};
    document.piecePrms = {0, uint16_t(60 << 8 | 1), 0x8000};
    return document;
}

// With cstcStd at 1 the first entry is style 255 and the second is style 0, so "Body,Text" is
// style 1 and "Base" style 2. Style 1 is based on 2, which comes after it, so a reader cannot
// resolve bases in one forward pass.
Word5Document Styles()
{
    Word5Document document;
    document.text = "Heading\rBody in a later base\r";
    document.cstcStd = 1;
    document.styles = {
        Word5StyleDef{"", false, std::nullopt, std::nullopt, 0, 0},  // heading 1, default markers
        Word5StyleDef{"", false, std::nullopt, std::nullopt, 0, 222},  // Normal
        Word5StyleDef{"Body,Text", false, Word5ChpxDef{0x4000}.bytes(), Word5Papx(1), 1, 2},
        Word5StyleDef{"Base", false, QByteArray(), Word5Papx(2, Bytes({21, 0, 120})), 2, 0},
    };
    document.paragraphs = {Word5Run{8, Word5Papx(255)}, Word5Run{29, Word5Papx(1)}};
    return document;
}

Word5Document Table()
{
    Word5Document document;
    // The literal is split because "a" is a hex digit and would otherwise be taken into the \x07
    // escape.
    document.text = "left\x07right\x07\x07" "after\r";
    const QByteArray inTable = Bytes({24, 1});
    // After modifier 152 comes the length 8, two less than the ten bytes of the whole modifier,
    // then the cell count 2 and three cell edges: 0, 0x05A0 (1,440) and 0x0B40 (2,880) twips.
    // Modifier 25 then marks the row's closing paragraph.
    const QByteArray cells = Bytes({152, 0, 8, 2, 0, 0, 0x05, 0xA0, 0x0B, 0x40, 25, 1});
    document.paragraphs = {Word5Run{5, Word5Papx(0, inTable)}, Word5Run{11, Word5Papx(0, inTable)},
                           Word5Run{12, Word5Papx(0, inTable + cells)}, Word5Run{18, QByteArray()}};
    return document;
}

// The bytes 2, 3 and 4 stand for variables only where their run has the 0x0040 bit, so each has a
// one-character run to itself.
Word5Document Specials()
{
    Word5Document document;
    document.text = "Page \x02, date \x03, time \x04.\r";
    document.runs = {Word5Run{5, QByteArray()},  Word5Run{6, Word5ChpxDef{0x0040}.bytes()},
                     Word5Run{13, QByteArray()}, Word5Run{14, Word5ChpxDef{0x0040}.bytes()},
                     Word5Run{21, QByteArray()}, Word5Run{22, Word5ChpxDef{0x0040}.bytes()},
                     Word5Run{24, QByteArray()}};
    return document;
}

Word5Document Picture()
{
    const QByteArray pict = PictBuilder(2, 0, 0, 40, 20).op(0x31).rect(4, 4, 36, 16).end();
    // A 14-byte header and one 16-byte object header come before the image. The length at 0 covers
    // everything, the one at 14 only the object header and its image.
    QByteArray record(14 + 16, '\0');
    PutWord5U32(&record, 0, uint32_t(record.size() + pict.size()));
    record[4] = 1;
    PutWord5U32(&record, 14, uint32_t(16 + pict.size()));
    record[14 + 4] = 8;
    PutWord5U16(&record, 14 + 14, 40);
    Word5Document document;
    document.blobs = {record + pict};
    document.text = "A picture: \x01\r";
    Word5ChpxDef picture{0x0040};
    // The offset is looked up in the document's blobs, so the record has to be in place before
    // this call.
    picture.picture = Word5BlobOffset(document, 0);
    document.runs = {Word5Run{11, QByteArray()}, Word5Run{12, picture.bytes()}, Word5Run{13, QByteArray()}};
    return document;
}

// The variable at offset 14 is both hidden and special (0x0100 with 0x0040). The hidden words go,
// but the variable stays in the body read, hence one kink.
Word5Document Hidden()
{
    Word5Document document;
    document.text = "Shown, hidden \x02, shown.\r";
    document.runs = {Word5Run{7, QByteArray()}, Word5Run{14, Word5ChpxDef{0x0100}.bytes()},
                     Word5Run{15, Word5ChpxDef{0x0140}.bytes()}, Word5Run{24, QByteArray()}};
    return document;
}

std::vector<Fixture> Fixtures()
{
    using namespace std::string_literals;
    Word5Document textOnly;
    textOnly.nFib = 24;
    textOnly.text = "Text only:\tno formatting.\rA cell\x07 ends.\r";
    // Bodies holding U+0000 need the s suffix: built from a bare pointer, the string would end at
    // the first zero. In the table's body the five characters U+0000 and U+0001 are its five
    // kinks.
    return {
        {"text-only.word5", BuildWord5(textOnly), u"Text only:\tno formatting.\nA cell\n ends.\n\n\n", 0},
        {"formatted.word5", BuildWord5(Formatted()), u"Plain, bold, italic and large.\n\n\n", 0},
        {"complex.word5", BuildWord5(Complex()), u"One piece, another piece, a third.\n\n\n", 0},
        {"styles.word5", BuildWord5(Styles()), u"Heading\nBody in a later base\n\n\n", 0},
        {"table.word5", BuildWord5(Table()), u"\u0000\u0000left\n\u0001right\n\u0001\u0001after\n\n\n"s, 5},
        {"specials.word5", BuildWord5(Specials()), u"Page \u0000, date \u0000, time \u0000.\n\n\n"s, 3},
        {"picture.word5", BuildWord5(Picture()), u"A picture: \u0000\n\n\n"s, 1},
        {"hidden.word5", BuildWord5(Hidden()), u"Shown, \u0000, shown.\n\n\n"s, 1},
        {"word3.word3", BuildWord3("Word 3 keeps its text only.\r"), u"Word 3 keeps its text only.\n\n\n", 0},
    };
}

QString FixtureFolder()
{
    return QStringLiteral(QUILO_FIXTURES_DIR "/word5");
}

QString SeedFolder()
{
    return QStringLiteral(QUILO_FIXTURES_DIR "/../../fuzz/seeds/word5_reader");
}

// Knots ahead of kBodyStart belong to other parts of the document and are not counted.
uint32_t BodyKinkCount(LumaretDoc *document)
{
    uint32_t count = 0;
    for (uint64_t i = 0; i < document->knots->count(); ++i)
        count += document->knots->cpAtIndex(i) >= kBodyStart ? 1 : 0;
    return count;
}

} // namespace

TEST(Word5FixtureTest, CommittedFixturesAreTheGeneratorsBytes)
{
    const bool write = qEnvironmentVariableIsSet("QUILO_WRITE_WORD5_FIXTURES");
    for (const Fixture &fixture : Fixtures()) {
        SCOPED_TRACE(fixture.name);
        // The same bytes are kept in two places, and both are written or compared.
        for (const QString &folder : {FixtureFolder(), SeedFolder()}) {
            QFile file(folder + u'/' + QLatin1String(fixture.name));
            if (write) {
                QDir().mkpath(folder);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write(fixture.file);
                // Writing skips the comparison, so a run with the variable set says nothing about
                // the files' earlier bytes.
                continue;
            }
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
            EXPECT_EQ(file.readAll(), fixture.file);
        }
    }
}

using Word5FixtureReadTest = EngineTest;

TEST_F(Word5FixtureReadTest, EachFixtureReadsAsItsTableSays)
{
    for (const Fixture &fixture : Fixtures()) {
        SCOPED_TRACE(fixture.name);
        LumaretDocPtr document = NewLumaretDoc(kDocMove);
        QString message;
        // Reads the built bytes, not the files; the byte comparison above carries the result over
        // to them.
        ASSERT_TRUE(ReadWord5Document(document.get(), reinterpret_cast<const uint8_t *>(fixture.file.constData()),
                                      uint32_t(fixture.file.size()), &message))
            << message.toStdString();
        EXPECT_EQ(DocumentBody(document.get()), fixture.body);
        EXPECT_EQ(BodyKinkCount(document.get()), fixture.kinks);
    }
}

// Word 3-5 documents from outside the project, when placed beside it, are
// read or refused with a message, never past their end.
TEST_F(Word5FixtureReadTest, OutsideDocumentsReadOrAreRefused)
{
    const QDir folder(QStringLiteral(QUILO_FIXTURES_DIR "/../../../shared/testdata"));
    int read = 0;
    for (const QFileInfo &info : folder.entryInfoList(QDir::Files)) {
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        // Only files that open with one of these two signatures go to the reader; others in the
        // folder are passed over.
        if (!bytes.startsWith("\xFE\x37") && !bytes.startsWith("\xFE\x34"))
            continue;
        SCOPED_TRACE(info.fileName().toStdString());
        ++read;
        LumaretDocPtr document = NewLumaretDoc(kDocMove);
        QString message;
        if (!ReadWord5Document(document.get(), reinterpret_cast<const uint8_t *>(bytes.constData()),
                               uint32_t(bytes.size()), &message))
            EXPECT_FALSE(message.isEmpty());
    }
    // With nothing found the test reports itself skipped, so that it does not count as a pass.
    if (read == 0)
        GTEST_SKIP() << "no Word 3-5 document in ../shared/testdata";
}

} // namespace Word5FixtureTests
