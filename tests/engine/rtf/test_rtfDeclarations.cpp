#include "EngineTest.h"
#include "RtfDocuments.h"
#include "TestDocuments.h"

#include "bwFonts.h"
#include "document/document.h"
#include "properties/fontNames.h"

#include <iconv.h>

#include <QByteArray>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace RtfDeclarationsTests {

namespace {

using RtfDeclarationsTest = EngineTest;

QByteArray Hex(unsigned byte)
{
    return QByteArray("\\'") + QByteArray::number(byte, 16).rightJustified(2, '0');
}

// A single byte as the platform's iconv reads it in an encoding; nothing
// when it is not a character there by itself.
std::optional<std::u16string> IconvByte(iconv_t converter, unsigned byte)
{
    char in = char(byte);
    char16_t out[4];
    char *inPointer = &in;
    char *outPointer = reinterpret_cast<char *>(out);
    size_t inLeft = 1;
    size_t outLeft = sizeof out;
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    // Some converters hold a character back until they see the next one: the
    // second call flushes it.
    if (iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft) == size_t(-1) || inLeft != 0
        || iconv(converter, nullptr, nullptr, &outPointer, &outLeft) == size_t(-1) || outLeft == sizeof out)
        return std::nullopt;
    return std::u16string(out, (sizeof out - outLeft) / sizeof(char16_t));
}

// Where iconv follows an older table of a Mac encoding than the platform's
// (Apple's current ones), or IBM's code page 851 and 869 another way, the
// characters we read.
struct KnownDifference
{
    const char *iconvName;
    unsigned byte;
    char16_t unit;
};

constexpr KnownDifference kKnownDifferences[] = {
    {"MACINTOSH", 0xC6, u'\u2206'}, {"MACINTOSH", 0xF0, u'\uF8FF'}, {"MAC-CYRILLIC", 0xFF, u'\u20AC'},
    {"CP851", 0xB7, u'\u039C'},     {"CP851", 0xB8, u'\u039D'},     {"CP851", 0xF7, u'\u00B8'},
    {"CP869", 0x88, u'\u0387'},
};

std::u16string ExpectedFor(const char *iconvName, unsigned byte, std::u16string iconvText)
{
    for (const KnownDifference &known : kKnownDifferences) {
        if (std::string_view(known.iconvName) == iconvName && known.byte == byte)
            return std::u16string(1, known.unit);
    }
    return iconvText;
}

// The bytes 80 to FF, each alone between tabs, after the head of an RTF, read
// as the platform's iconv reads them in the encoding it names; a byte iconv
// does not take alone is left out. False when iconv does not know the name.
bool ExpectBytesDecodeAsIconv(const QByteArray &head, const char *iconvName)
{
    const iconv_t converter = iconv_open("UTF-16LE", iconvName);
    if (converter == iconv_t(-1))
        return false;
    QByteArray rtf = head;
    std::vector<std::pair<unsigned, std::u16string>> expected;
    for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
        if (std::optional<std::u16string> text = IconvByte(converter, byte)) {
            rtf += Hex(byte) + "\\tab ";
            expected.emplace_back(byte, ExpectedFor(iconvName, byte, std::move(*text)));
        }
    }
    iconv_close(converter);
    LumaretDocPtr document = NewLumaretDoc(kDocMove);
    const RtfReading reading = ReadRtfInto(document.get(), rtf + "}");
    EXPECT_TRUE(reading.ok);
    size_t start = 0;
    for (const auto &[byte, text] : expected) {
        const size_t tab = reading.text.find(u'\t', start);
        const std::u16string read = reading.text.substr(start, tab - start);
        EXPECT_TRUE(read == text) << iconvName << " byte " << std::hex << byte << ": read U+"
                                  << (read.empty() ? 0u : unsigned(read[0])) << ", iconv U+" << unsigned(text[0]);
        if (tab == std::u16string::npos)
            break;
        start = tab + 1;
    }
    return true;
}

struct CodePageCase
{
    int32_t number;
    const char *iconvName;  // of the encoding, or of Windows Latin 1 where the platform has none
};

} // namespace

// Each code page's bytes read as iconv reads that code page.
TEST_F(RtfDeclarationsTest, CodePagesDecodeAsIconv)
{
    const CodePageCase cases[] = {
        {37, "IBM037"},      {42, "CP1252"},      {437, "CP437"},          {708, "ISO-8859-6"},
        {709, "ISO-8859-6"}, {710, "ISO-8859-6"}, {711, "ISO-8859-6"},     {720, "ISO-8859-6"},
        {737, "CP737"},      {775, "CP775"},      {819, "CP1252"},         {850, "CP850"},
        {851, "CP851"},      {852, "CP852"},      {855, "CP855"},          {857, "CP857"},
        {860, "CP860"},      {861, "CP861"},      {862, "CP862"},          {863, "CP863"},
        {864, "CP864"},      {865, "CP865"},      {866, "CP866"},          {869, "CP869"},
        {874, "CP874"},      {932, "CP932"},      {936, "CP936"},          {949, "CP949"},
        {950, "CP950"},      {1250, "CP1250"},    {1251, "CP1251"},        {1252, "CP1252"},
        {1253, "CP1253"},    {1254, "CP1254"},    {1255, "CP1255"},        {1256, "CP1256"},
        {1257, "CP1257"},    {1258, "CP1258"},    {1361, "CP1252"},        {10000, "MACINTOSH"},
        {10001, "CP1252"},   {10002, "BIG5"},     {10003, "CP1252"},       {10004, "CP1252"},
        {10005, "CP1252"},   {10006, "MAC-GREEK"}, {10007, "MAC-CYRILLIC"}, {10008, "CP1252"},
        {10021, "CP1252"},   {10029, "MAC-CENTRALEUROPE"}, {10081, "MAC-TURKISH"}, {57002, "ISCII-DEV"},
        {57003, "ISCII-BNG"}, {57004, "ISCII-TML"}, {57005, "ISCII-TLG"},  {57006, "CP1252"},
        {57007, "ISCII-ORI"}, {57008, "ISCII-KND"}, {57009, "ISCII-MLM"},  {57010, "ISCII-GJR"},
        {57011, "CP1252"},
        // Not in the table.
        {1200, "CP1252"},    {-1, "CP1252"},
    };
    std::vector<int32_t> unknownToIconv;
    for (const CodePageCase &c : cases) {
        SCOPED_TRACE(c.number);
        if (!ExpectBytesDecodeAsIconv("{\\rtf1\\ansi\\ansicpg" + QByteArray::number(c.number) + " ", c.iconvName))
            unknownToIconv.push_back(c.number);
    }
    if (!unknownToIconv.empty())
        std::printf("iconv knows no encoding for %zu code pages; they were not compared\n", unknownToIconv.size());
}

// A font's character set gives the encoding of its text; set 1 is the default
// encoding, and a code page named by cpg wins over the character set.
TEST_F(RtfDeclarationsTest, CharacterSetsDecodeAsIconv)
{
    const CodePageCase cases[] = {
        {0, "CP1252"},     {1, "CP1251"},     {2, "CP1252"},    {77, "MACINTOSH"}, {78, "CP1252"},
        {79, "CP1252"},    {80, "CP1252"},    {81, "BIG5"},     {83, "CP1252"},    {84, "CP1252"},
        {85, "MAC-GREEK"}, {86, "MAC-TURKISH"}, {87, "CP1252"}, {88, "MAC-CENTRALEUROPE"},
        {89, "MAC-CYRILLIC"}, {128, "CP932"}, {129, "CP949"},   {130, "CP1252"},   {134, "CP936"},
        {136, "CP950"},    {161, "CP1253"},   {162, "CP1254"},  {163, "CP1258"},   {177, "CP1255"},
        {178, "CP1256"},   {186, "CP1257"},   {204, "CP1251"},  {222, "CP874"},    {238, "CP1250"},
        {254, "CP437"},    {255, "CP850"},    {3, "CP1252"},
    };
    for (const CodePageCase &c : cases) {
        SCOPED_TRACE(c.number);
        ExpectBytesDecodeAsIconv("{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 Times;}{\\f1\\fcharset"
                                     + QByteArray::number(c.number) + " Other;}}\\f1 ",
                                 c.iconvName);
    }
    SCOPED_TRACE("cpg before fcharset");
    ExpectBytesDecodeAsIconv("{\\rtf1{\\fonttbl{\\f0\\cpg1253\\fcharset204 Times;}}\\f0 ", "CP1253");
}

// Text takes its font's encoding: a font of character set 128 reads 82 a0 as
// one character, the next font reads its bytes in the default encoding again.
TEST_F(RtfDeclarationsTest, TextTakesItsFontsEncoding)
{
    LumaretDocPtr document = NewLumaretDoc(kDocMove);
    const RtfReading reading = ReadRtfInto(
        document.get(), "{\\rtf1{\\fonttbl{\\f0 Times;}{\\f1\\fcharset128 Gothic;}}\\f1 \\'82\\'a0\\f0 \\'e9"
                        "{\\f1 \\'82\\'a0}\\'e9\\plain\\'e9}");
    EXPECT_TRUE(reading.ok);
    EXPECT_TRUE(reading.text == u"\u3042\u00E9\u3042\u00E9\u00E9\n");
}

// Fonts map to installed faces; a font that stands in for another is
// replaced by the group's associated font when one is set.
TEST_F(RtfDeclarationsTest, FontsMapToInstalledFaces)
{
    bool substituted = false;
    const QString missing = MapFontName(QStringLiteral("No Such Font Anywhere"), &substituted);
    ASSERT_TRUE(substituted);
    const QString installed = MapFontName(QStringLiteral("DejaVu Sans"), &substituted);
    if (substituted)
        GTEST_SKIP() << "DejaVu Sans is not installed";

    LumaretDocPtr document = NewLumaretDoc(kDocMove);
    LumaretDoc *doc = document.get();
    const RtfReading reading =
        ReadRtfInto(doc, "{\\rtf1{\\fonttbl{\\f0 DejaVu Sans;}{\\f1 No Such Font Anywhere;}}"
                         "\\f0 a\\f1 b\\af0\\f1 c\\f7 d\\f2147483647 e}");
    ASSERT_TRUE(reading.ok);
    ASSERT_TRUE(reading.text == u"abcde\n");
    const int32_t start = kBodyStart;
    EXPECT_EQ(CharsAt(doc, start).fontIndex, IndexOfFont(installed));
    EXPECT_EQ(CharsAt(doc, start + 1).fontIndex, IndexOfFont(missing));
    EXPECT_EQ(CharsAt(doc, start + 2).fontIndex, IndexOfFont(installed));
    EXPECT_EQ(CharsAt(doc, start + 3).fontIndex, 0);
    EXPECT_EQ(CharsAt(doc, start + 4).fontIndex, 0);
}

// deff names the default font only after the font table declares it; a deff
// before the table is looked up at the next "{" and yields font 0.
TEST_F(RtfDeclarationsTest, DefaultFontIsLookedUpWhenPending)
{
    bool substituted = false;
    const QString installed = MapFontName(QStringLiteral("DejaVu Serif"), &substituted);
    if (substituted)
        GTEST_SKIP() << "DejaVu Serif is not installed";
    const struct
    {
        const char *name;
        QByteArray rtf;
        int32_t font;
    } cases[] = {
        {"deff before the table", "{\\rtf1\\deff1{\\fonttbl{\\f1 DejaVu Serif;}}a}", 0},
        {"deff after the table", "{\\rtf1{\\fonttbl{\\f1 DejaVu Serif;}}\\deff1 a}", IndexOfFont(installed)},
        {"plain takes the default", "{\\rtf1{\\fonttbl{\\f1 DejaVu Serif;}{\\f2 Other;}}\\deff1\\f2\\plain a}",
         IndexOfFont(installed)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LumaretDocPtr document = NewLumaretDoc(kDocMove);
        ASSERT_TRUE(ReadRtfInto(document.get(), c.rtf).ok);
        EXPECT_EQ(CharsAt(document.get(), kBodyStart).fontIndex, c.font);
    }
}

// The colour table in order of declaration, an empty first entry black; the
// engine's opacity destination sets an entry's opacity.
TEST_F(RtfDeclarationsTest, ColorsComeFromTheTable)
{
    LumaretDocPtr document = NewLumaretDoc(kDocMove);
    LumaretDoc *doc = document.get();
    const RtfReading reading =
        ReadRtfInto(doc, "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
                         "{\\*\\lumralpha\\lumralpha9\\cf2\\lumralpha40\\cf7\\lumralpha10}"
                         "\\cf0 a\\cf1 b\\cf2\\highlight1 c\\cf3 d}");
    ASSERT_TRUE(reading.ok);
    const int32_t start = kBodyStart;
    EXPECT_EQ(CharsAt(doc, start).textKolor, kBlackKolor);
    EXPECT_EQ(CharsAt(doc, start + 1).textKolor, Kolor(255, 0, 0, 100));
    EXPECT_EQ(CharsAt(doc, start + 2).textKolor, Kolor(0, 0, 255, 40));
    EXPECT_EQ(CharsAt(doc, start + 2).backgroundKolor, Kolor(255, 0, 0, 100));
    // Beyond the table: the palette.
    EXPECT_EQ(CharsAt(doc, start + 3).textKolor, Kolor(0, 255, 0, 100));
}

// Broken tables: the result each gives, and nothing more is allocated than
// the input holds.
TEST_F(RtfDeclarationsTest, BrokenTables)
{
    const struct
    {
        const char *name;
        QByteArray rtf;
        bool clipOk;
        std::u16string noteText;
    } cases[] = {
        {"text before the first f", "{\\rtf1{\\fonttbl Times;{\\f0 Times;}}a}", false, u"a\n"},
        {"a space between font groups", "{\\rtf1{\\fonttbl{\\f0 Times;} {\\f1 Arial;}}a}", false, u"a\n"},
        {"line breaks between font groups", "{\\rtf1{\\fonttbl{\\f0 Times;}\r\n{\\f1 Arial;}}a}", true, u"a\n"},
        {"an empty font table", "{\\rtf1{\\fonttbl}a}", false, u"a\n"},
        {"f 2147483647 in the table", "{\\rtf1{\\fonttbl{\\f2147483647 Times;}{\\f0 Times;}}\\f2147483647 a}", true,
         u"a\n"},
        {"a negative f in the table", "{\\rtf1{\\fonttbl{\\f-5 Times;}{\\f0 Times;}}\\f-5 a}", true, u"a\n"},
        {"100,000 colours", "{\\rtf1{\\colortbl" + QByteArray("\\red1;").repeated(100000) + "}\\cf99999 a}", true,
         u"a\n"},
        {"text in the colour table", "{\\rtf1{\\colortbl red;}\\cf0 a}", true, u"a\n"},
        {"a paragraph mark in the colour table", "{\\rtf1{\\colortbl\\par;}a}", false, u"a\n"},
        {"cols 1000 with colno 999", "{\\rtf1\\cols1000\\colno999\\colw720 a}", true, u"a\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LumaretDocPtr clip = NewLumaretDoc(kDocClip);
        const RtfReading clipReading = ReadRtfInto(clip.get(), c.rtf);
        EXPECT_EQ(clipReading.ok, c.clipOk);
        EXPECT_EQ(clipReading.message, c.clipOk ? QString() : MalformedMessage());
        EXPECT_TRUE(DocumentIsConsistent(clip.get()));
        LumaretDocPtr note = NewLumaretDoc(kDocMove);
        const RtfReading noteReading = ReadRtfInto(note.get(), c.rtf);
        EXPECT_TRUE(noteReading.ok);
        EXPECT_TRUE(noteReading.text == c.noteText);
        EXPECT_TRUE(DocumentIsConsistent(note.get()));
    }
}

} // namespace RtfDeclarationsTests
