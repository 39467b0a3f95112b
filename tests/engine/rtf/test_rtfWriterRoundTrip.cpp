#include "EngineTest.h"
#include "RtfDocuments.h"
#include "RtfRoundTrip.h"
#include "TestDocuments.h"
#include "TestStyles.h"

#include "document/document.h"
#include "properties/fontNames.h"
#include "properties/property.h"
#include "properties/propertyFetch.h"
#include "rtf/rtfWriter.h"
#include "styles/style.h"

#include "BWArrayString.h"

#include <QString>

#include <array>
#include <random>
#include <string>
#include <vector>

namespace RtfWriterRoundTripTests {

namespace {

using RtfWriterRoundTripTest = EngineTest;

// Text of every script the reader's fixtures hold, and of every escape.
const std::array<std::u16string, 12> kWords = {
    u"plain", u"\u03BA\u03B1\u03BB\u03B7\u03BC\u03AD\u03C1\u03B1", u"\u043F\u0440\u0438\u0432\u0435\u0442",
    u"\u4E2D\u6587\u5B57", u"\U0001F60A", u"{braces}", u"back\\slash", u"\u201Cquoted\u201D",
    u"\u2013\u2014\u2022", u"no\u00A0break", u"\uAC00\uD55C", u"caf\u00E9 1"};

struct Random
{
    std::mt19937 engine;
    int32_t below(int32_t n) { return int32_t(engine() % uint32_t(n)); }
    bool coin() { return below(2) == 1; }
    // A length in EMU that twips carry exactly.
    int32_t twips(int32_t most) { return below(most) * 635; }
    Kolor colour() { return Kolor(uint8_t(below(256)), uint8_t(below(256)), uint8_t(below(256)), coin() ? 100 : 60); }
};

struct Styles
{
    uint32_t heading;
    uint32_t subheading;  // based on heading
    uint32_t emphasis;    // a character style
};

// Styles in fonts that are installed under the names the document keeps, so
// that reading them back finds the same names.
Styles AddStyles(LumaretDoc *document, int32_t font)
{
    const StyleEntry normal = StyleEntryAt(document, 0);
    PropertyRecord characters = StoredRecordAt(document, normal.secondFormatting);
    characters.props.charProps.fontIndex = uint16_t(font);
    ChangeStyle(document, 0, kPropPara, normal.basedOn, normal.nextStyle, StoredRecordAt(document, normal.firstFormatting),
                characters);
    Styles styles;
    styles.heading = AddParagraphStyle(document, QStringLiteral("Heading"), [](ParaProperties &p, CharProperties &c) {
        p.spaceBefore = 254000;
        c.bold = 1;
        c.quarto = 72;
    });
    styles.subheading = AddParagraphStyle(
        document, QStringLiteral("Subheading"),
        [](ParaProperties &p, CharProperties &c) {
            p.spaceBefore = 254000;
            p.leftIndent = 228600;
            c.bold = 1;
            c.italic = 1;
            c.quarto = 56;
        },
        styles.heading);
    styles.emphasis = AddRecordStyle(document, QStringLiteral("Emphasis"), kPropChar,
                                     [](PropertyRecord &r) { r.props.charProps.italic = 1; });
    return styles;
}

PropertyRecord StyleRecord(const LumaretDoc *document, uint32_t style, bool characters)
{
    const StyleEntry entry = StyleEntryAt(document, style);
    return StoredRecordAt(document, characters ? entry.secondFormatting : entry.firstFormatting);
}

// Every paragraph property the writer carries, in values RTF keeps exactly.
PropertyRecord RandomParagraph(Random &random, const LumaretDoc *document, uint32_t style)
{
    PropertyRecord record = StyleRecord(document, style, false);
    ParaProperties &p = record.props.paraProps;
    p.styleIndex = uint16_t(style);
    p.horzAlign = random.below(4);
    p.leftIndent = random.twips(1440);
    p.firstIndent = random.twips(1440) - p.leftIndent;
    p.rightIndent = random.twips(720);
    p.spaceBefore = random.twips(480);
    p.spaceAfter = random.twips(480);
    if (random.coin())
        p.forcedHeight = random.twips(480);
    else
        p.scaledHeight = 635 * (20 + 10 * random.below(3));  // single, one and a half, double
    p.dropCapLineCount = uint8_t(random.below(3));
    p.topOfPage = uint8_t(random.coin());
    p.bottomOfPage = uint8_t(random.coin());
    p.keepLinesTogether = uint8_t(random.coin());
    p.keepWithNext = uint8_t(random.coin());
    p.bigFirstChar = uint8_t(random.coin());
    p.headerTabs = uint8_t(random.coin());
    p.checkboxOn = uint8_t(random.coin());
    p.tabCount = uint16_t(random.below(4));
    for (uint16_t i = 0; i < p.tabCount; ++i) {
        const uint32_t position = uint32_t(635 * 360 * (i + 1));
        p.tabs[i] = position | uint32_t(random.below(6)) << 26 | uint32_t(random.below(5)) << 29;
    }
    if (random.coin()) {
        BorderInfo &border = p.borderInfo;
        border.borderKind = 1 + random.below(15);
        border.lineStyle = random.below(7);
        border.lineWidth = 635 * (1 + random.below(40));
        border.offset = random.twips(100);
        border.thickness = random.twips(100);
        border.lineKolor = random.colour();
        border.innerKolor = random.colour();
        border.backgroundKolor = random.colour();
    }
    return record;
}

// Every character property the writer carries.
PropertyRecord RandomCharacters(Random &random, const LumaretDoc *document, uint32_t paragraphStyle,
                                const Styles &styles, const std::vector<int32_t> &fonts)
{
    PropertyRecord record = StyleRecord(document, paragraphStyle, true);
    CharProperties &c = record.props.charProps;
    if (random.below(4) == 0)
        return record;  // as the paragraph's style
    c.styleIndex = uint16_t(random.coin() ? styles.emphasis : 0);
    c.bold = uint8_t(random.coin());
    c.italic = uint8_t(random.coin());
    c.strikeThrough = uint8_t(random.coin());
    c.outline = uint8_t(random.coin());
    c.shadow = uint8_t(random.coin());
    c.ignoreLeading = uint8_t(random.coin());
    c.suppressLink = uint8_t(random.coin());
    c.underline = random.below(7);
    c.capStyle = random.below(5);
    c.fontIndex = uint16_t(fonts[size_t(random.below(int32_t(fonts.size())))]);
    c.quarto = int16_t(2 * (8 + random.below(60)));
    if (random.below(4) == 0)
        c.relativeSize = int16_t(random.coin() ? 1 + random.below(3) : -1 - random.below(3));
    c.expand = random.twips(60) - 635 * 20;
    c.subscript = 6350 * (random.below(9) - 4);
    c.textKolor = random.colour();
    // White too, which other writers' readers take for no shading.
    if (random.coin())
        c.backgroundKolor = random.below(4) == 0 ? kWhiteKolor : random.colour();
    return record;
}

// A document of paragraphs in three styles and runs of every formatting.
LumaretDocPtr GeneratedDocument(uint32_t seed)
{
    Random random{std::mt19937(seed)};
    std::u16string body;
    struct Run
    {
        int32_t offset;
        bool paragraph;
        uint32_t style;
    };
    std::vector<Run> runs;
    const int32_t paragraphs = 2 + random.below(6);
    for (int32_t i = 0; i < paragraphs; ++i) {
        runs.push_back({int32_t(body.size()), true, uint32_t(random.below(3))});
        for (int32_t words = 1 + random.below(5); words > 0; --words) {
            runs.push_back({int32_t(body.size()), false, 0});
            body += kWords[size_t(random.below(int32_t(kWords.size())))];
            body += random.below(5) == 0 ? u"\t" : u" ";
        }
        body += random.below(6) == 0 ? u'\u000B' : u'\n';
    }
    body.back() = u'\n';
    LumaretDocPtr document = DocumentWithBody(body, {}, kDocMove);
    LumaretDoc *doc = document.get();
    const std::vector<int32_t> fonts = {IndexOfFont(QStringLiteral("DejaVuSans")),
                                        IndexOfFont(QStringLiteral("DejaVuSerif")),
                                        IndexOfFont(QStringLiteral("DejaVuSansMono"))};
    const Styles styles = AddStyles(doc, fonts[0]);
    const std::array<uint32_t, 3> paragraphStyles = {0, styles.heading, styles.subheading};
    DocProperties &properties = document->docProps;
    properties.defaultTabWidth = random.twips(1440) + 635;
    properties.gutterWidth = random.twips(720);
    properties.startPageNumber = int16_t(1 + random.below(9));
    properties.margins = {random.twips(2880), random.twips(2880), random.twips(2880), random.twips(2880)};
    properties.topMarginPushes = uint8_t(random.coin());
    properties.bottomMarginPushes = uint8_t(random.coin());
    // No smart quotes stays off: our reader then straightens the text's curly quotes.
    for (uint8_t *flag : {&properties.diffRightHeaders, &properties.mirrorLayout, &properties.ignoreMargins,
                          &properties.widowsAndOrphans, &properties.noEmptyHeaders, &properties.backupOnSave,
                          &properties.noWrapLines, &properties.noPreview, &properties.noSpellCheck,
                          &properties.hideBookmarks, &properties.suppressConversion, &properties.suppressBackground})
        *flag = uint8_t(random.coin());
    properties.barTabKolor = random.colour();
    properties.backgroundKolor = random.coin() ? random.colour() : kNoKolor;
    uint32_t paragraphStyle = 0;
    for (const Run &run : runs) {
        if (run.paragraph) {
            paragraphStyle = paragraphStyles[run.style];
            SetParaRun(doc, kBodyStart + run.offset, RandomParagraph(random, doc, paragraphStyle));
        }
        SetCharRun(doc, kBodyStart + run.offset, RandomCharacters(random, doc, paragraphStyle, styles, fonts));
    }
    return document;
}

} // namespace

// Generated documents written and read back by our reader keep their text,
// formatting and styles, with styles and without.
TEST_F(RtfWriterRoundTripTest, GeneratedDocumentsComeBack)
{
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        for (const uint32_t options : {0u, kRtfNoStyles}) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", options " << options);
            LumaretDocPtr source = GeneratedDocument(seed);
            const QString rtf = ExportRtf({source.get(), 0, source->userLength}, QString(), options);
            LumaretDocPtr copy = NewLumaretDoc(kDocMove);
            const RtfReading reading = ReadRtfInto(copy.get(), rtf.toLatin1());
            ASSERT_TRUE(reading.ok) << qPrintable(reading.message);
            EXPECT_EQ(RtfRoundTripDifference(source.get(), copy.get(), options == 0), QString());
            PropertyRecord written;
            written.propType = kPropDoc;
            written.props.docProps = source->docProps;
            PropertyRecord read = written;
            read.props.docProps = copy->docProps;
            EXPECT_EQ(RecordDifference(source.get(), written, copy.get(), read), QString());
            ASSERT_FALSE(HasFailure()) << "the RTF:\n" << qPrintable(rtf);
        }
    }
}

// Option 1 leaves out the document's and the chapters' properties, option 15
// the styles as well; the text and its formatting still come back.
TEST_F(RtfWriterRoundTripTest, OptionsLeaveOutPropertiesAndStyles)
{
    for (const uint32_t options : {kRtfNoDocumentProperties, 15u}) {
        SCOPED_TRACE(options);
        LumaretDocPtr source = GeneratedDocument(3);
        const QString rtf = ExportRtf({source.get(), 0, source->userLength}, QString(), options);
        for (const char *word : {"\\deftab", "\\margl", "\\facingp", "\\cols", "\\headery", "\\lumrnodblhdr"})
            EXPECT_FALSE(rtf.contains(QLatin1String(word))) << word;
        EXPECT_TRUE(rtf.contains(QLatin1String("\\sectd\\pard")));
        EXPECT_EQ(rtf.contains(QLatin1String("Heading;}")), options == kRtfNoDocumentProperties);
        LumaretDocPtr copy = NewLumaretDoc(kDocMove);
        ASSERT_TRUE(ReadRtfInto(copy.get(), rtf.toLatin1()).ok);
        EXPECT_EQ(RtfRoundTripDifference(source.get(), copy.get(), options == kRtfNoDocumentProperties), QString());
    }
}

// Inputs the round-trip fuzz target found: what our reader made of each is
// written and read back the same.
TEST_F(RtfWriterRoundTripTest, FoundInputsComeBack)
{
    const char *const inputs[] = {
        // A cell whose last paragraph is empty and formatted unlike the one
        // before it.
        "\\rtf1\\trowd\\intbl\\\n",
        // Text after a row's last cell in RTF that says it is ours.
        ("{\\rtf1{\\*\\generator Harrowfen Lumaret 2.1.0;}{\\*\\lumrtable\\cols1}"
         "\\trowd\\cellx1\\pard\\intbl a\\cell b\\cell\\row}"),
        // A row of ours without our table group: its border, a paragraph's,
        // has no background, and "none" comes back as another colour that
        // means none.
        "{\\rtf1{\\*\\generator Harrowfen Lumaret 2.1.0;}\\pard\\trowd\\cellx1\\pard\\intbl a\\cell\\row}",
        // A bookmark name that our writer escapes.
        "{\\rtf1 {\\*\\bkmkstart intro\xC1}Heading{\\*\\bkmkend intro}\\par}",
        // A row defined while a cell is still open: the new row follows the
        // open one, and no table goes inside a cell.
        "{\\rtf1 \\trowd\\cellx1000\\intbl a\\par\\trowd\\cellx1000\\intbl x\\cell\\row}",
        // A bookmark name that starts with units the text holds as spaces.
        "{\\rtf1 {\\*\\bkmkstart \x01\x01m}Mark{\\*\\bkmkend m}\\par}",
        // A tag whose text holds units the text holds as spaces.
        "{\\rtf1 a{\\*\\lumrtag 0A\x01\x01" "B}c\\par}",
        // A list without levels, which shows the default marker: written,
        // its levels are stated.
        ("{\\rtf1{\\*\\listtable{\\list\\listid1}}{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}"
         "\\pard\\ls1 one\\par}"),
        // A link that ends the text without a paragraph mark: the mark keeps
        // its own formatting, not the link's.
        "{\\rtf1 a{\\field{\\*\\fldinst{HYPERLINK \"http://x.org\"}}{\\fldrslt link}}}",
        // A control character in a link's address, which the address holds
        // as a space: the space stays in the address written.
        "{\\rtf1 a{\\field{\\*\\fldinst{HYPERLINK \"http://x\\'09y.org\"}}{\\fldrslt link}}\\par}",
        // A bookmark whose name holds a space inside it.
        "{\\rtf1 {\\*\\bkmkstart a\\'20b}Mark{\\*\\bkmkend a\\'20b}\\par}",
        // A page break in a cell, as a word and as a raw character: a cell
        // breaks no page, so the break ends a paragraph there.
        "{\\rtf1\\trowd\\cellx1000\\intbl a\\page b\\cell\\row}",
        "\\rtf1\\trowd\\intbl\v",
    };
    for (const char *input : inputs) {
        SCOPED_TRACE(input);
        LumaretDocPtr first = NewLumaretDoc(kDocMove);
        ASSERT_TRUE(ReadRtfInto(first.get(), QByteArray(input)).ok);
        const QString rtf = ExportRtf({first.get(), 0, first->userLength}, QString(), 0);
        LumaretDocPtr second = NewLumaretDoc(kDocMove);
        ASSERT_TRUE(ReadRtfInto(second.get(), rtf.toLatin1()).ok);
        EXPECT_EQ(RtfRoundTripDifference(first.get(), second.get(), true), QString()) << qPrintable(rtf);
    }
}

} // namespace RtfWriterRoundTripTests
