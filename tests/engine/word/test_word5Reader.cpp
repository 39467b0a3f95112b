/*
 * Checks the Word 3-5 reader on files assembled in memory. Most tests describe a document as text,
 * runs, styles and pieces, have it built into bytes, pass it through Import and then look at the
 * resulting body, properties, styles or kinks. Import also checks the document's soundness, so the
 * tests that use it cover that too. Damaged input is tried both as chosen faults with their
 * messages and as a file cut at many lengths. The last tests call the value conversions and a
 * single modifier directly, without a file around them.
 */
#include "EngineTest.h"
#include "LogCapture.h"
#include "TestDocuments.h"
#include "Word5Files.h"

#include "BWArrayString.h"
#include "document/document.h"
#include "knots/knot.h"
#include "lumx/lumxReadCheck.h"
#include "knots/knotRecords.h"
#include "properties/PropertyTable.h"
#include "properties/fontNames.h"
#include "properties/propertyFetch.h"
#include "styles/style.h"
#include "word/word5Reader.h"
#include "word/word5Steps.h"

#include "bwFonts.h"

#include <QBuffer>
#include <QImage>

#include <string>
#include <vector>

namespace Word5ReaderTests {

namespace {

using Word5ReaderTest = EngineTest;

// Holds the document together with the outcome, so it lives as long as a test looks into it,
// refused or not.
struct Imported
{
    LumaretDocPtr document;
    bool ok = false;
    QString message;
};

// Leaves judging ok to the caller, since a refusal is the expected result in some tests.
Imported Import(const QByteArray &file)
{
    Imported imported;
    imported.document = NewLumaretDoc(kDocMove);
    imported.ok = ReadWord5Document(imported.document.get(), reinterpret_cast<const uint8_t *>(file.constData()),
                                    uint32_t(file.size()), &imported.message);
    // Read or refused, the document stays one that could be handed over.
    EXPECT_TRUE(LumxDocumentIsSound(imported.document.get()));
    return imported;
}

std::u16string Body(const Imported &imported)
{
    return DocumentBody(imported.document.get());
}

// The kinks of the body: cp, knot type, value and the half that holds a
// picture's zoom or a variable's format.
struct Kink
{
    int32_t cp;
    uint32_t type;
    uint32_t value;
    uint32_t half1;
    // Memberwise equality lets a whole vector of kinks be compared with one EXPECT_EQ.
    bool operator==(const Kink &) const = default;
};

// Positions are given relative to the body's start, so expected values match offsets in the source
// text as long as nothing before them is removed or added.
std::vector<Kink> BodyKinks(LumaretDoc *document)
{
    std::vector<Kink> kinks;
    for (uint64_t i = 0; i < document->knots->count(); ++i) {
        const int32_t cp = document->knots->cpAtIndex(i);
        if (cp < kBodyStart)
            continue;
        const KinkEntry kink = document->knots.valueAt(i);
        kinks.push_back(Kink{cp - kBodyStart, uint32_t(kink.knotType), kink.value, kink.half1});
    }
    return kinks;
}

QByteArray Modifier(std::initializer_list<int> bytes)
{
    QByteArray modifier;
    for (const int byte : bytes)
        modifier.append(char(byte));
    return modifier;
}

// An entry whose propType is kPropNone is passed over even when its name matches, so kNoIndex
// means that no style in use has the name.
uint32_t StyleNamed(LumaretDoc *document, const QString &name)
{
    for (uint64_t i = 0; i < document->styles->count(); ++i)
        if (document->styles->stringAtIndex(i) == name && document->styles.valueAt(i).propType != kPropNone)
            return uint32_t(i);
    return kNoIndex;
}

// The height is fixed at 10; only the width matters to the zoom the picture tests expect.
QByteArray PngOfWidth(int width)
{
    QImage image(width, 10, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// A picture record of one image object whose frame is the width given.
QByteArray PictureRecord(const QByteArray &image, int16_t frameWidth)
{
    // Header of 14 bytes, then the object's 16. The frame's left edge is 10 and its right edge 10
    // plus the width, so a width of 0 makes both edges equal. Both lengths include the image,
    // which is appended last.
    QByteArray record(14 + 16, '\0');
    PutWord5U32(&record, 0, uint32_t(record.size() + image.size()));
    record[4] = 1;
    PutWord5U32(&record, 14, uint32_t(16 + image.size()));
    record[14 + 4] = 8;
    PutWord5U16(&record, 14 + 10, 10);
    PutWord5U16(&record, 14 + 14, uint16_t(10 + frameWidth));
    return record + image;
}

} // namespace

// Text without formatting: the control characters become what they stand
// for and Mac OS Roman becomes Unicode.
TEST_F(Word5ReaderTest, TextOnlyDocumentTranslatesItsCharacters)
{
    Word5Document source;
    source.nFib = 24;
    // Literals are broken after an escape where the next letter is a hex digit, as in "\x07" "c".
    // The cell marks (7) and the page break (0x0C) become newlines, 0x0B becomes U+2028 and 0x1F a
    // soft hyphen; 0xD2, 0xD3 and 0xA5 are Mac OS Roman quotes and bullet.
    source.text = "a\tb\x07" "c\x07\x07\r" "line\x0B" "break\x1F" "x \xD2q\xD3 \xA5\x0C" "end\r";
    const Imported imported = Import(BuildWord5(source));
    ASSERT_TRUE(imported.ok) << imported.message.toStdString();
    EXPECT_EQ(Body(imported), u"a\tb\nc\n\n\nline\u2028break\u00ADx \u201Cq\u201D \u2022\nend\n\n\n");
}

TEST_F(Word5ReaderTest, PiecesAreReadInTextOrderWhereverTheFileKeepsThem)
{
    Word5Document source;
    source.nFib = 24;
    source.text = "first piece, second piece\r";
    source.complex = true;
    // "first piece, " is 13 characters long. With the pieces stored in reverse, a reader that took
    // the bytes in file order would give the second half first.
    source.pieceCuts = {13};
    source.reversePieces = true;
    const Imported imported = Import(BuildWord5(source));
    ASSERT_TRUE(imported.ok);
    EXPECT_EQ(Body(imported), u"first piece, second piece\n\n\n");
}

TEST_F(Word5ReaderTest, Word3DocumentGivesItsWholeText)
{
    const Imported imported = Import(BuildWord3("Old\rtext\r"));
    ASSERT_TRUE(imported.ok);
    EXPECT_EQ(Body(imported), u"Old\ntext\n\n\n");
}

// Every refusal names its reason, and leaves the pane as it was and the
// import state released.
TEST_F(Word5ReaderTest, DamagedFilesAreRefusedWithTheirMessage)
{
    const QString notSupported = kWord5NotSupportedMessage;
    const QString wrong = kWordWrongStructureMessage;
    Word5Document plain;
    plain.text = "text\r";
    const QByteArray good = BuildWord5(plain);

    Word5Document complex = plain;
    complex.complex = true;
    QByteArray clxPastEnd = BuildWord5(complex);
    // Alters the bytes straight after the table's offset, which the next case reads from 172 to
    // 175, so that the table runs beyond the file.
    PutWord5U16(&clxPastEnd, 176, 0x4000);
    QByteArray clxOfType3 = BuildWord5(complex);
    // Puts together the big-endian offset of the piece table and overwrites the first byte found
    // there. The uint8_t casts keep bytes above 127 from turning negative.
    clxOfType3[int(uint32_t(uint8_t(clxOfType3[172])) << 24 | uint8_t(clxOfType3[173]) << 16 |
                   uint8_t(clxOfType3[174]) << 8 | uint8_t(clxOfType3[175]))] = 3;

    QByteArray billion = good;
    PutWord5U32(&billion, 36, 1000000000);

    // The last value of a style is its base: style 1 rests on 2 and style 2 on 1. The two variants
    // below make style 1 its own base, or give it base 40 where only three styles exist.
    Word5Document cycle;
    cycle.text = "text\r";
    cycle.styles = {Word5StyleDef{}, Word5StyleDef{"A", false, QByteArray(), QByteArray(), 1, 2},
                    Word5StyleDef{"B", false, QByteArray(), QByteArray(), 2, 1}};
    Word5Document selfBased = cycle;
    selfBased.styles.resize(2);
    selfBased.styles[1].base = 1;
    Word5Document missingBase = cycle;
    missingBase.styles[1].base = 40;
    Word5Document badModifier;
    badModifier.text = "text\r";
    badModifier.paragraphs = {Word5Run{5, Word5Papx(0, Modifier({170, 1}))}};

    // These four bytes open an OLE compound file, the container of later Word formats, so the file
    // is no longer taken for Word 5.
    QByteArray compound = good;
    compound.replace(0, 4, "\xD0\xCF\x11\xE0");
    QByteArray word3TooLong = BuildWord3("short\r");
    PutWord5U32(&word3TooLong, 124, 1000000);

    // A file that is not recognised gets the "not supported" message, and so does the overlong
    // Word 3 file; a recognised Word 5 file with broken contents gets the "wrong structure" one.
    const struct
    {
        const char *name;
        QByteArray file;
        QString message;
    } cases[] = {
        {"compound file", compound, notSupported},
        {"empty file", QByteArray(), notSupported},
        {"Word 3 claiming more text than it holds", word3TooLong, notSupported},
        {"FIB cut short", good.left(200), wrong},
        {"piece table past the end", clxPastEnd, wrong},
        {"piece table part of type 3", clxOfType3, wrong},
        {"a billion characters in a small file", billion, wrong},
        {"styles based on each other", BuildWord5(cycle), wrong},
        {"style based on itself", BuildWord5(selfBased), wrong},
        {"base naming no style", BuildWord5(missingBase), wrong},
        {"modifier number 170", BuildWord5(badModifier), wrong},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Done by hand instead of through Import, because the pane's options have to be set and
        // copied before the read.
        Imported imported;
        imported.document = NewLumaretDoc(kDocMove);
        Pane *pane = CurrentPane(imported.document.get());
        pane->displayOptions.showMarks = 1;
        const DisplayOptions before = pane->displayOptions;
        imported.ok = ReadWord5Document(imported.document.get(), reinterpret_cast<const uint8_t *>(c.file.constData()),
                                        uint32_t(c.file.size()), &imported.message);
        EXPECT_FALSE(imported.ok);
        EXPECT_EQ(imported.message, c.message);
        // Compares the whole struct bytewise, so a change to any option shows, not just to
        // showMarks.
        EXPECT_EQ(std::memcmp(&pane->displayOptions, &before, sizeof before), 0);
        EXPECT_EQ(imported.document->importing, 0);
    }
}

// Cut anywhere, a formatted file is read or refused, never past its end.
TEST_F(Word5ReaderTest, TruncatedFilesEndCleanly)
{
    Word5Document source;
    source.text = "bold\x02 text\r" "second\r";
    source.runs = {Word5Run{4, Word5ChpxDef{0x8000}.bytes()}, Word5Run{5, Word5ChpxDef{0x0040}.bytes()},
                   Word5Run{int32_t(source.text.size()), QByteArray()}};
    source.fonts = {Word5FontDef{3, "Helvetica"}};
    const QByteArray file = BuildWord5(source);
    // Steps of 7 bytes from the empty file upwards; the full length is left out, as the loop ends
    // before it.
    for (qsizetype length = 0; length < file.size(); length += 7) {
        SCOPED_TRACE(length);
        const Imported imported = Import(file.left(length));
        // Either outcome is accepted, since a cut may fall behind what the reader needs; a refusal
        // must still say why.
        if (!imported.ok)
            EXPECT_FALSE(imported.message.isEmpty());
    }
}

TEST_F(Word5ReaderTest, CharacterRecordsFollowTheirChpx)
{
    Word5Document source;
    // One letter for each formatting case, with "h" and the paragraph mark left plain for
    // comparison.
    source.text = "abcdefgh\r";
    source.fonts = {Word5FontDef{7, "Courier"}, Word5FontDef{7, "Helvetica"}};
    Word5ChpxDef sized{0x4008};
    sized.halfPoints = 24;
    Word5ChpxDef fonted{0x0010, 7};
    Word5ChpxDef coloured{0x0024};
    // 5 in the upper bits is the colour, read as red below, and 2 shifted by one is the underline
    // kind, so the byte is 84.
    coloured.layout = 5 << 4 | 2 << 1;
    Word5ChpxDef raised{0x0002};
    raised.position = 6;
    Word5ChpxDef unnamedFont{0x0010, 99};
    Word5ChpxDef large{0x0008};
    large.halfPoints = 24;
    large.largeHalfPoints = 100;
    source.runs = {Word5Run{1, Word5ChpxDef{0x8000}.bytes()}, Word5Run{2, sized.bytes()},
                   Word5Run{3, fonted.bytes()},                Word5Run{4, coloured.bytes()},
                   Word5Run{5, raised.bytes()},                Word5Run{6, large.bytes()},
                   Word5Run{7, unnamedFont.bytes()},           Word5Run{9, QByteArray()}};
    const Imported imported = Import(BuildWord5(source));
    ASSERT_TRUE(imported.ok) << imported.message.toStdString();
    LumaretDoc *document = imported.document.get();
    // Offset 7 is the "h" of the unformatted run; its 48 quarter points are the default 12 point
    // size.
    const CharProperties plain = CharsAt(document, kBodyStart + 7);
    EXPECT_EQ(plain.quarto, 48);
    EXPECT_FALSE(plain.bold);
    EXPECT_TRUE(CharsAt(document, kBodyStart).bold);
    EXPECT_TRUE(CharsAt(document, kBodyStart + 1).italic);
    EXPECT_EQ(CharsAt(document, kBodyStart + 1).quarto, 48);
    // The first name given to a font number counts.
    EXPECT_EQ(CharsAt(document, kBodyStart + 2).fontIndex, IndexOfFont(MapFontName(QStringLiteral("Courier"))));
    EXPECT_EQ(CharsAt(document, kBodyStart + 3).textKolor, Kolor(255, 0, 0, 100));
    EXPECT_EQ(CharsAt(document, kBodyStart + 3).underline, 2);
    // A position of 6 half points is 3 points of 12,700 units; raised text is negative here.
    EXPECT_EQ(CharsAt(document, kBodyStart + 4).subscript, -3 * 12700);
    // The large size wins over the ordinary one: 100 half points are 200 quarter points, where 24
    // would give 48.
    EXPECT_EQ(CharsAt(document, kBodyStart + 5).quarto, 200);
    EXPECT_EQ(CharsAt(document, kBodyStart + 6).fontIndex, 0) << "a font number the table does not name";
}

// A bold style's text loses its boldness to a CHPX's bold bit, to modifier
// 60 with operand 129 given by a piece, and to the piece's property list.
TEST_F(Word5ReaderTest, BoldStyleIsInvertedByChpxAndModifiers)
{
    Word5ChpxDef bold{0x8000};
    Word5Document source;
    // Each group of three letters is one piece and tests one way. "xxx" has the CHPX bit and no
    // piece modifier, "yyy" has modifier 60 with operand 129, which inverts the style's value, and
    // "zzz" has property list 0, which sets bold to 0. The CHPX run ends at 3 so that it cannot
    // affect the other two.
    source.text = "xxxyyyzzz\r";
    source.styles = {Word5StyleDef{}, Word5StyleDef{"Strong", false, bold.bytes(), Word5Papx(1), 1, 0}};
    source.paragraphs = {Word5Run{10, Word5Papx(1)}};
    source.runs = {Word5Run{3, bold.bytes()}, Word5Run{10, QByteArray()}};
    source.complex = true;
    source.pieceCuts = {3, 6};
    source.propertyLists = {Modifier({60, 0})};
    source.piecePrms = {0, uint16_t(60 << 8 | 129), 0x8000};
    const Imported imported = Import(BuildWord5(source));
    ASSERT_TRUE(imported.ok) << imported.message.toStdString();
    LumaretDoc *document = imported.document.get();
    for (const int32_t offset : {0, 3, 6})
        EXPECT_FALSE(CharsAt(document, kBodyStart + offset).bold) << offset;
    EXPECT_EQ(Body(imported), u"xxxyyyzzz\n\n\n");
}

TEST_F(Word5ReaderTest, StylesBecomeEngineStyles)
{
    Word5ChpxDef twentyPoints{0x0008};
    twentyPoints.halfPoints = 40;
    Word5ChpxDef italic{0x4000};
    Word5Document source;
    source.text = "header\rquote\rfresh\r";
    // One standard style precedes style 0, so style number n sits at index (n + 1) mod 256: 255 at
    // 0, 0 at 1, 1 at 2.
    source.cstcStd = 1;
    source.styles = {
        Word5StyleDef{"", false, std::nullopt, std::nullopt, 0, 0},                          // stc 255, heading 1
        Word5StyleDef{"", false, twentyPoints.bytes(), Word5Papx(0), 0, 222},                // Normal
        Word5StyleDef{"Quote,Citation", false, italic.bytes(), Word5Papx(1), 1, 2},          // based on a later one
        Word5StyleDef{"Base", false, QByteArray(), Word5Papx(2), 2, 0},                      // stc 2
        Word5StyleDef{"Fresh", false, QByteArray(), Word5Papx(3), 3, 222},                   // stc 3
        Word5StyleDef{"Unused", false, QByteArray(), Word5Papx(4), 4, 0},                    // stc 4
    };
    // stc 244 "header" sits at local index (244 + 1) mod 256.
    source.styles.resize(246);
    // Fills the gap between the named styles and "header" with entries flagged true, numbered one
    // below their index, so that index 245 can be reached. The line after the loop replaces the
    // last of them.
    for (size_t i = 6; i < source.styles.size(); ++i)
        source.styles[i] = Word5StyleDef{"", true, QByteArray(), Word5Papx(uint8_t(i - 1)), uint8_t(i - 1), 0};
    source.styles[245] = Word5StyleDef{"Page top", false, std::nullopt, std::nullopt, 244, 0};
    source.paragraphs = {Word5Run{7, Word5Papx(244)}, Word5Run{13, Word5Papx(1)}, Word5Run{19, Word5Papx(3)}};
    const Imported imported = Import(BuildWord5(source));
    ASSERT_TRUE(imported.ok) << imported.message.toStdString();
    LumaretDoc *document = imported.document.get();

    // The file calls this style "Page top", yet it is found under the id of "header": the standard
    // number decides, not the name stored in the file.
    const uint32_t header = StyleIndexForStyleId(document, StyleIdForName(QStringLiteral("header")), false);
    ASSERT_NE(header, kNoIndex);
    PropertyRecord paragraph;
    DocRange range;
    FetchMainTextParaProps(document, kBodyStart, &range, &paragraph);
    EXPECT_EQ(paragraph.props.paraProps.styleIndex, header);
    // The style has no formatting of its own in the file (nullopt), so the two tabs come from the
    // defaults for "header".
    EXPECT_EQ(paragraph.props.paraProps.tabCount, 2);

    // Of "Quote,Citation" the part before the comma becomes the name.
    const uint32_t quote = StyleNamed(document, QStringLiteral("Quote"));
    ASSERT_NE(quote, kNoIndex);
    EXPECT_EQ(StyleEntryAt(document, quote).basedOn, StyleNamed(document, QStringLiteral("Base")));
    EXPECT_TRUE(CharsAt(document, kBodyStart + 7).italic);
    // Quote is based on Base and Base on Normal, whose 40 half points become 80 quarter points.
    EXPECT_EQ(CharsAt(document, kBodyStart + 7).quarto, 80) << "from Normal through its base";
    EXPECT_EQ(CharsAt(document, kBodyStart + 13).quarto, 48) << "base 222 starts from the defaults";
    EXPECT_EQ(CharsAt(document, kBodyStart + 13).fontIndex, IndexOfFont(MapFontName(QStringLiteral("Times-Roman"))));
    // A style defined in the file is kept though no paragraph uses it, while the standard heading
    // 1, also unused, does not appear under that name.
    EXPECT_NE(StyleNamed(document, QStringLiteral("Unused")), kNoIndex);
    EXPECT_EQ(StyleNamed(document, QStringLiteral("heading 1")), kNoIndex);
}

TEST_F(Word5ReaderTest, SpecialCharactersBecomeVariablesAndPictures)
{
    const QByteArray png = PngOfWidth(200);
    Word5Document source;
    source.blobs = {PictureRecord(png, 100), PictureRecord(png, 0)};
    source.text = "\x02\x0B\x06\x02\x02\x02\x01\x01\r";
    Word5ChpxDef special{0x0040};
    Word5ChpxDef picture{0x0040};
    // Offsets come from the blob list, so source.blobs has to be filled before they are asked for.
    picture.picture = Word5BlobOffset(source, 0);
    Word5ChpxDef narrowPicture = picture;
    narrowPicture.picture = Word5BlobOffset(source, 1);
    source.runs = {Word5Run{6, special.bytes()}, Word5Run{7, picture.bytes()}, Word5Run{8, narrowPicture.bytes()},
                   Word5Run{9, QByteArray()}};
    // Has to exist before the import to catch its log lines, which are printed if the read fails.
    LogCapture log;
    const Imported imported = Import(BuildWord5(source));
    ASSERT_TRUE(imported.ok) << log.records().join("\n").toStdString();
    LumaretDoc *document = imported.document.get();
    // Character 6 turns into a plain hyphen, not a variable, which is why position 2 is missing
    // from the kinks below.
    EXPECT_EQ(Body(imported).substr(2, 1), u"-");
    // The first picture's frame is 100 wide for an image of 200, a half, held as 500 thousandths.
    // The second frame is 0 wide, and its zoom stops at 1 instead of reaching 0.
    const std::vector<Kink> expected = {
        {0, kKnotVariable, 10, 0}, {1, kKnotVariable, 13, 3}, {3, kKnotVariable, 10, 0}, {4, kKnotVariable, 10, 0},
        {5, kKnotVariable, 10, 0}, {6, kKnotPicture, 0, 500}, {7, kKnotPicture, 1, 1},
    };
    EXPECT_EQ(BodyKinks(document), expected);
}

TEST_F(Word5ReaderTest, ParagraphModifiersSetIndentsAndTabWidth)
{
    Word5Document source;
    source.text = "indented\r";
    source.tabTwips = 360;
    // Left 1,440 twips, then a first indent of -2,880 that stops at -1,440.
    source.paragraphs = {Word5Run{9, Word5Papx(0, Modifier({17, 0x05, 0xA0, 19, 0xF4, 0xC0, 5, 1}))}};
    const Imported imported = Import(BuildWord5(source));
    ASSERT_TRUE(imported.ok) << imported.message.toStdString();
    PropertyRecord paragraph;
    DocRange range;
    FetchMainTextParaProps(imported.document.get(), kBodyStart, &range, &paragraph);
    EXPECT_EQ(paragraph.props.paraProps.leftIndent, 1440 * 635);
    EXPECT_EQ(paragraph.props.paraProps.firstIndent, -1440 * 635);
    EXPECT_EQ(paragraph.props.paraProps.horzAlign, 1);
    // One twip is 635 units, so 360 twips give 228,600.
    EXPECT_EQ(imported.document->docProps.defaultTabWidth, 360 * 635);

    // With only 30 bytes of document properties the tab width is not picked up, and the value of a
    // new document stands.
    source.dopBytes = 30;
    const Imported shortDop = Import(BuildWord5(source));
    ASSERT_TRUE(shortDop.ok);
    EXPECT_EQ(shortDop.document->docProps.defaultTabWidth, NewLumaretDoc(kDocMove)->docProps.defaultTabWidth);
}

TEST_F(Word5ReaderTest, HiddenTextIsRemoved)
{
    Word5Document source;
    source.text = "shown hidden shown\r";
    // The hidden run covers "hidden " with its space, offsets 6 to 13, so a single space is left
    // between the words.
    source.runs = {Word5Run{6, QByteArray()}, Word5Run{13, Word5ChpxDef{0x0100}.bytes()}, Word5Run{19, QByteArray()}};
    const Imported imported = Import(BuildWord5(source));
    ASSERT_TRUE(imported.ok) << imported.message.toStdString();
    EXPECT_EQ(Body(imported), u"shown shown\n\n\n");

    // A hidden page number: the deletion keeps the variable's knot, and the
    // walk goes on past it rather than trying it again.
    Word5Document special;
    special.text = "a\x02" "b\r";
    special.runs = {Word5Run{1, QByteArray()}, Word5Run{2, Word5ChpxDef{0x0140}.bytes()}, Word5Run{4, QByteArray()}};
    const Imported hiddenSpecial = Import(BuildWord5(special));
    ASSERT_TRUE(hiddenSpecial.ok) << hiddenSpecial.message.toStdString();
    // The length is passed because the literal has a zero in second place, where a plain
    // conversion would stop.
    EXPECT_EQ(Body(hiddenSpecial), std::u16string(u"a\u0000b\n\n\n", 6));
}

TEST_F(Word5ReaderTest, TableRowBecomesATable)
{
    // Cells end in cell marks; the row ends with a paragraph of its own.
    QByteArray cells = Modifier({24, 1, 152, 0, 8, 2, 0, 0, 0x05, 0xA0, 0x0B, 0x40});
    Word5Document source;
    source.text = "one\x07two\x07\x07" "after\r";
    source.paragraphs = {Word5Run{4, Word5Papx(0, Modifier({24, 1}))}, Word5Run{8, Word5Papx(0, Modifier({24, 1}))},
                         Word5Run{9, Word5Papx(0, cells + Modifier({25, 1}))}, Word5Run{15, QByteArray()}};
    const Imported imported = Import(BuildWord5(source));
    ASSERT_TRUE(imported.ok) << imported.message.toStdString();
    LumaretDoc *document = imported.document.get();
    EXPECT_EQ(document->tableKnots->count(), 1u);
    // The table's knot has to sit on the very first character of the body, where cell "one"
    // begins.
    KnotInfo table;
    ASSERT_TRUE(FetchKnot(document, kBodyStart, &table, kKnotTable));
}

} // namespace Word5ReaderTests

namespace Word5ReaderTests {

TEST(Word5ValuesTest, ShadingSpacingAndPositionConvertAsWordMeansThem)
{
    // Shading counts in hundredths of a percent towards black: 5,000 is one half, and 127.5 rounds
    // up to 128.
    const struct
    {
        uint16_t shading;
        uint8_t grey;
    } shadings[] = {{0, 255}, {5000, 128}, {10000, 0}};
    for (const auto &c : shadings)
        EXPECT_EQ(Word5Grey(c.shading), Kolor(c.grey, c.grey, c.grey, 100)) << c.shading;
    // Six bits of quarter points, 57 to 63 counting down from -7.
    EXPECT_EQ(Word5Expand(4), 12700);
    // 63 stands for 63 - 64 = -1 quarter point, or -3,175 units; 57 likewise for -7.
    EXPECT_EQ(Word5Expand(63), -3175);
    EXPECT_EQ(Word5Expand(57), -7 * 3175);
    // Raised half points lower nothing: the engine's subscript is negative.
    EXPECT_EQ(Word5Subscript(-3), 19050);
    // Sizes outside the engine's range are held at its limits rather than refused.
    EXPECT_EQ(Word5Quarto(0), kMinQuarto);
    EXPECT_EQ(Word5Quarto(30000), kMaxQuarto);
}

TEST_F(Word5ReaderTest, CellDefinitionsKeepTwentyFiveCells)
{
    LumaretDocPtr document = NewLumaretDoc(kDocMove);
    // The row lands in import state shared outside the context, so it is set up here and released
    // at the end. The checks in the loop are EXPECTs, which go on after a failure and so still
    // reach the release.
    ASSERT_TRUE(InitWordImport(document.get()));
    Word5ImportContext context;
    context.document = document.get();
    // 30 cells of 720 twips each, and 30 TCs whose top border is single of width 1.
    QByteArray operand = Modifier({0, 0, 30});
    // One step more than there are cells: 30 cells have 31 edges, the last at 21,600 twips. Each
    // is split into high and low byte.
    for (int i = 0; i <= 30; ++i)
        operand += Modifier({(720 * i) >> 8, (720 * i) & 0xFF});
    for (int i = 0; i < 30; ++i)
        operand += Modifier({0, 1, 0, 0x40, 0, 0, 0, 0, 0, 0});
    // The operand is 3 + 62 + 300 = 365 bytes, so 364 is stored and the modifier with its number
    // is 366 long.
    PutWord5U16(&operand, 0, uint16_t(operand.size() - 1));  // the modifier is cb + 2 bytes long
    const QByteArray modifier = Modifier({152}) + operand;
    PropertyRecord record{};
    record.propType = kPropPara;
    EXPECT_EQ(_ApplyMolecule(&context, &record, reinterpret_cast<const uint8_t *>(modifier.constData()),
                             uint32_t(modifier.size()), nullptr),
              Word5Result::kDone);
    const WordRowRecord &row = CurrentWordImport().row;
    EXPECT_EQ(row.mergedCells, 1);
    // Only the columns the engine can hold are looked at; the definition names more, and those
    // beyond the limit must not disturb these.
    for (int i = 0; i < kMaxTableColumns; ++i) {
        EXPECT_EQ(row.table.columnWidths[i], 720 * 635) << i;
        EXPECT_EQ(row.cellBorders[i][0].lineWidth, 12700) << i;
    }
    ReleaseWordImport();
}

} // namespace Word5ReaderTests
