/*
 * Feeds short RTF strings to the reader and checks the text, styles, properties and knots the
 * document then holds. Each test makes its own documents, reads into them with ReadRtfInto and
 * compares the text, result and message it hands back, or looks into the document directly. The
 * kind of document is part of the input: when the outermost group is never closed, a kDocMove
 * document gets a second pass for the text alone, while a kDocClip document reports an error. Most
 * texts are compared through Printable, so that a failure shows paragraph marks and kinks as
 * numbers.
 */
#include "EngineTest.h"
#include "RtfDocuments.h"
#include "TestDocuments.h"
#include "TestStyles.h"

#include "document/document.h"
#include "document/textFetch.h"
#include "knots/knot.h"
#include "properties/property.h"
#include "properties/propertyFetch.h"
#include "rtf/rtfReader.h"
#include "styles/style.h"

#include "BWArrayString.h"
#include "properties/PropertyTable.h"

#include <QString>

#include <cstdio>

#include <string>

namespace RtfReaderTests {

namespace {

using RtfReaderTest = EngineTest;

// The error a case expects, kept as a name because the strings themselves come from
// MalformedMessage and MemoryMessage.
enum class Message { kNone, kMalformed, kMemory };

// kNone gives a null QString, which Qt holds equal to an empty one, so a case without an error
// passes whether the reader's message is null or empty.
QString MessageText(Message message)
{
    switch (message) {
    case Message::kMalformed:
        return MalformedMessage();
    case Message::kMemory:
        return MemoryMessage();
    case Message::kNone:
        break;
    }
    return QString();
}

// Keeps 0x20 to 0x7E and writes other code units as four hexadecimal digits in angle brackets: a
// and a line feed become a<000A>. It goes by unit, not by character, so U+1F60A comes out as
// <D83D><DE0A>. Both sides of a comparison must pass through it.
std::string Printable(const std::u16string &text)
{
    std::string printable;
    for (const char16_t unit : text) {
        if (unit >= 0x20 && unit < 0x7F) {
            printable += char(unit);
        } else {
            // The longest result is <FFFF> with its closing zero, seven bytes, since a char16_t
            // has no more than four hexadecimal digits.
            char escaped[12];
            std::snprintf(escaped, sizeof escaped, "<%04X>", unsigned(unit));
            printable += escaped;
        }
    }
    return printable;
}

// The start of this engine's own RTF, which names it in its generator destination.
const QByteArray kOwnRtf = "{\\rtf1{\\*\\generator Harrowfen Lumaret 2.1.0;}";

// One row of TokensBecomeText. Rows that begin with kOwnRtf go on inside its outermost group,
// which is still open, so they bring just the rest of the body and the last closing brace.
struct Case
{
    const char *name;
    QByteArray rtf;
    // The case names call kDocMove a note and kDocClip a clip. The same input can differ between
    // them: a\par ends with one paragraph mark in a note and two in a clip, and \line gives U+2028
    // in a note but a paragraph mark in a clip.
    int32_t docType;
    std::u16string text;  // the body after reading, with the document's last paragraph mark
    // A false value goes with a text too: what was inserted before the error stays, so the
    // unclosed clip expects abc as well as the malformed message.
    bool ok;
    Message message;
};

} // namespace

// The tokenizer and the text it inserts: each case is read into a new document
// of its kind.
TEST_F(RtfReaderTest, TokensBecomeText)
{
    const Case cases[] = {
        {"one word", "{\\rtf1 Hello}", kDocMove, u"Hello\n", true, Message::kNone},
        {"par", "{\\rtf1 a\\par b}", kDocMove, u"a\nb\n", true, Message::kNone},
        {"backslash and line feed", "{\\rtf1 a\\\nb}", kDocMove, u"a\nb\n", true, Message::kNone},
        {"PAR in capitals", "{\\rtf1 a\\PAR b\\Par c}", kDocMove, u"a\nb\nc\n", true, Message::kNone},
        {"line ends in the input are not text", "{\\rtf1 a\r\nb\nc}", kDocMove, u"abc\n", true, Message::kNone},
        // A paragraph mark at the end closes the document; a clip document keeps its own.
        {"last par, note", "{\\rtf1 a\\par}", kDocMove, u"a\n", true, Message::kNone},
        {"last par, clip", "{\\rtf1 a\\par}", kDocClip, u"a\n\n", true, Message::kNone},
        {"line, clip", "{\\rtf1 a\\line b}", kDocClip, u"a\nb\n", true, Message::kNone},
        {"line, note", "{\\rtf1 a\\line b}", kDocMove, u"a\u2028b\n", true, Message::kNone},
        {"uc1 u8364 and its fallback", "{\\rtf1\\uc1\\u8364 ?x}", kDocMove, u"\u20ACx\n", true, Message::kNone},
        {"uc2 drops two fallbacks", "{\\rtf1\\uc2\\u8364 ab c}", kDocMove, u"\u20AC c\n", true, Message::kNone},
        {"uc0 drops none", "{\\rtf1\\uc0\\u8364 x}", kDocMove, u"\u20ACx\n", true, Message::kNone},
        {"a hexadecimal fallback", "{\\rtf1\\u8364\\'80x}", kDocMove, u"\u20ACx\n", true, Message::kNone},
        {"a control word as fallback", "{\\rtf1\\u8364\\par x}", kDocMove, u"\u20ACx\n", true, Message::kNone},
        {"uc is the group's", "{\\rtf1{\\uc0\\u8364}\\u8364 ?x}", kDocMove, u"\u20AC\u20ACx\n", true, Message::kNone},
        {"u -4064, foreign", "{\\rtf1\\u-4064 ?}", kDocMove, u"\u2022\n", true, Message::kNone},
        {"u -4064, own", kOwnRtf + "\\u-4064 ?}", kDocMove, u"\uF020\n", true, Message::kNone},
        {"u -4064, system", "{\\rtf1\\cocoartf2580\\u-4064 ?}", kDocMove, u"\uF020\n", true, Message::kNone},
        {"another generator", "{\\rtf1{\\*\\generator Harrowfen Lumaret}\\u-4064 ?}", kDocMove, u"\u2022\n", true,
         Message::kNone},
        {"an emoji in two units", "{\\rtf1\\u-10179 ?\\u-8694 ?}", kDocMove, u"\U0001F60A\n", true, Message::kNone},
        {"e9, default encoding", "{\\rtf1 caf\\'e9}", kDocMove, u"caf\u00E9\n", true, Message::kNone},
        {"e9 after ansicpg1251", "{\\rtf1\\ansi\\ansicpg1251 \\'e9}", kDocMove, u"\u0439\n", true, Message::kNone},
        {"e9 after mac", "{\\rtf1\\mac \\'8e}", kDocMove, u"\u00E9\n", true, Message::kNone},
        {"two bytes make one character", "{\\rtf1\\ansicpg932 \\'82\\'a0}", kDocMove, u"\u3042\n", true,
         Message::kNone},
        {"two hexadecimal fallbacks", "{\\rtf1\\ansicpg932\\uc2\\u12354\\'82\\'a0b}", kDocMove, u"\u3042b\n", true,
         Message::kNone},
        {"optional hyphen", "{\\rtf1 co\\-op}", kDocMove, u"coop\n", true, Message::kNone},
        {"non-breaking hyphen and space", "{\\rtf1 a\\_b\\~c}", kDocMove, u"a\u2011b\u00A0c\n", true,
         Message::kNone},
        {"escaped braces and backslash", "{\\rtf1 \\{a\\\\b\\}}", kDocMove, u"{a\\b}\n", true, Message::kNone},
        {"other symbols are dropped", "{\\rtf1 a\\|b\\:c}", kDocMove, u"abc\n", true, Message::kNone},
        {"tab", "{\\rtf1 a\\tab b\tc}", kDocMove, u"a\tb\tc\n", true, Message::kNone},
        {"special characters", "{\\rtf1\\bullet\\emdash\\endash\\emspace\\enspace\\qmspace}", kDocMove,
         u"\u2022\u2014\u2013\u2003\u2002\u2005\n", true, Message::kNone},
        {"quotes", "{\\rtf1\\lquote a\\rquote\\ldblquote b\\rdblquote}", kDocMove, u"\u2018a\u2019\u201Cb\u201D\n",
         true, Message::kNone},
        {"page", "{\\rtf1 a\\page b}", kDocMove, u"a\u000Bb\n", true, Message::kNone},
        {"page after par, foreign", "{\\rtf1 a\\par\\page b}", kDocMove, u"a\n\u000Bb\n", true, Message::kNone},
        {"page after par, own", kOwnRtf + "a\\par\\page b}", kDocMove, u"a\u000Bb\n", true, Message::kNone},
        {"column after par, own", kOwnRtf + "a\\par\\column b}", kDocMove, u"a\u000Cb\n", true, Message::kNone},
        {"a semicolon is text", "{\\rtf1 a;b}", kDocMove, u"a;b\n", true, Message::kNone},
        {"unknown words are dropped", "{\\rtf1 a\\foo b\\bar12 c}", kDocMove, u"abc\n", true, Message::kNone},
        {"an unknown destination is skipped", "{\\rtf1 a{\\*\\foo x{y}z}b}", kDocMove, u"ab\n", true, Message::kNone},
        {"skipped destinations inside one", "{\\rtf1 a{\\*\\foo{\\*\\bar x}y}b}", kDocMove, u"ab\n", true,
         Message::kNone},
        {"groups of no text", "{\\rtf1{\\fonttbl{\\f0 Times;}}{\\colortbl;\\red255;}{\\info{\\title t}}"
                              "{\\header h}{\\footnote f}a}",
         kDocMove, u"a\n", true, Message::kNone},
        {"picture data is not text", "{\\rtf1 a{\\pict\\pngblip 89504e47}b}", kDocMove, u"ab\n", true,
         Message::kNone},
        {"upr reads its ud", "{\\rtf1{\\upr{a}{\\*\\ud{b}}}}", kDocMove, u"b\n", true, Message::kNone},
        {"lumrignore drops the next word", "{\\rtf1 a\\lumrignore\\par b}", kDocMove, u"ab\n", true,
         Message::kNone},
        {"bin inside a skipped group", "{\\rtf1 a{\\*\\foo\\bin2 }}}b}", kDocMove, u"ab\n", true, Message::kNone},
        {"a cell joins text", "{\\rtf1 a\\cell b}", kDocMove, u"ab\n", true, Message::kNone},
        {"nothing to read, note", "{\\rtf1}", kDocMove, u"\n", true, Message::kNone},
        {"nothing to read, clip", "{\\rtf1}", kDocClip, u"\n", true, Message::kNone},

        // An outermost group never closed: a note reads it again for its text
        // alone, and a cell is a paragraph then; a clip document fails.
        {"unclosed, clip", "{\\rtf1 abc", kDocClip, u"abc\n", false, Message::kMalformed},
        {"unclosed, note", "{\\rtf1 abc", kDocMove, u"abc\n", true, Message::kNone},
        {"unclosed, cells", "{\\rtf1 a\\cell b", kDocMove, u"a\nb\n", true, Message::kNone},
        // The second pass replaces what the first inserted.
        {"unclosed, destinations", "{\\rtf1 a{\\*\\ud b}c", kDocMove, u"ac\n", true, Message::kNone},
        {"unclosed, nothing for the second pass", "{\\rtf1{\\*\\ud b}", kDocMove, u"\n", true, Message::kNone},
        // List words outside a list table.
        {"list word, clip", "{\\rtf1\\listid5 a}", kDocClip, u"\n", false, Message::kMemory},
        {"list word, note", "{\\rtf1\\listid5 a}", kDocMove, u"a\n", true, Message::kNone},

        // Not RTF: no second pass.
        {"rtf2", "{\\rtf2 a}", kDocMove, u"\n", false, Message::kMalformed},
        {"another first word", "{\\ansi\\rtf1 a}", kDocMove, u"\n", false, Message::kMalformed},
        {"text first", "Hello {\\rtf1 a}", kDocMove, u"\n", false, Message::kMalformed},
        {"empty input", "", kDocMove, u"\n", false, Message::kMalformed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LumaretDocPtr document = NewLumaretDoc(c.docType);
        const RtfReading reading = ReadRtfInto(document.get(), c.rtf);
        // EXPECT rather than ASSERT, so that a case reports its text, result and message together
        // and the cases after it still run.
        EXPECT_EQ(Printable(reading.text), Printable(c.text));
        EXPECT_EQ(reading.ok, c.ok);
        EXPECT_EQ(reading.message, MessageText(c.message));
        // Asked of failed reads too: input that is turned down must still leave a consistent
        // document.
        EXPECT_TRUE(DocumentIsConsistent(document.get()));
    }
}

// The one word of the smallest RTF comes in the Normal style at 12 points,
// also into a document whose Normal style was larger.
TEST_F(RtfReaderTest, FirstTextSetsTheNormalStyle)
{
    for (const int32_t docType : {kDocClip, kDocMove}) {
        SCOPED_TRACE(docType);
        LumaretDocPtr document = NewLumaretDoc(docType);
        LumaretDoc *doc = document.get();
        // Entry 0 is Normal. This copy is taken before the style changes, so it serves to fill in
        // the parts that ChangeStyle is to keep.
        const StyleEntry normal = StyleEntryAt(doc, 0);
        PropertyRecord characters = StoredRecordAt(doc, normal.secondFormatting);
        // The size counts quarters of a point: the 48 expected below is 12 points, so this is 18.
        // With 48 here the test would pass even if reading left the style alone.
        characters.props.charProps.quarto = 72;
        // The base style, next style and paragraph formatting go back as they were, which leaves
        // the character size as the one difference.
        ASSERT_TRUE(ChangeStyle(doc, 0, kPropPara, normal.basedOn, normal.nextStyle,
                                StoredRecordAt(doc, normal.firstFormatting), characters));

        ASSERT_TRUE(ReadRtfInto(doc, "{\\rtf1 Word}").ok);
        PropertyRecord text;
        // The first position of the body holds the W of the word just read.
        FetchCharProps(doc, kBodyStart, nullptr, &text);
        EXPECT_EQ(text.props.charProps.styleIndex, 0);
        EXPECT_EQ(text.props.charProps.quarto, 48);
        // The style itself must be back at 12 points, not just the text laid over it. The entry is
        // looked up again because the copy in normal dates from before ChangeStyle.
        EXPECT_EQ(StoredRecordAt(doc, StyleEntryAt(doc, 0).secondFormatting).props.charProps.quarto, 48);
    }
}

// The RTF's text and formatting replace the document's: its user text, its
// styles but Normal, and its own properties.
TEST_F(RtfReaderTest, ReplacesTheDocumentsTextStylesAndProperties)
{
    // Hides the outer Case inside this test. It has no result or message, since the reads here are
    // all expected to succeed.
    struct Case
    {
        const char *rtf;
        int32_t docType;
        std::u16string text;
    };
    // RTF without text leaves none.
    const Case cases[] = {
        {"{\\rtf1 new}", kDocClip, u"new\n"},
        {"{\\rtf1 new}", kDocMove, u"new\n"},
        {"{\\rtf1}", kDocClip, u"\n"},
        {"{\\rtf1}", kDocMove, u"\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.rtf) + " into kind " + std::to_string(c.docType));
        LumaretDocPtr document = DocumentFromMarkup(u"old text\nmore\n", c.docType);
        LumaretDoc *doc = document.get();
        // Gives the document a second style, indented by 914400 EMU, one inch, so that there is
        // something besides Normal to remove.
        const uint32_t style = AddParagraphStyle(doc, QStringLiteral("Quote"), LeftIndented(914400));
        ASSERT_NE(style, kNoIndex);
        PropertyRecord styled;
        // The whole record is fetched and just its style index changed, so the paragraph keeps its
        // other properties when the run is set again.
        FetchParaProps(doc, CurrentPane(doc), kBodyStart, nullptr, &styled);
        styled.props.paraProps.styleIndex = uint16_t(style);
        SetParaRun(doc, kBodyStart, styled);
        // Both settings start from values other than the 0 and 914400 expected at the end. The RTF
        // names neither a tab width nor a margin, so the read itself has to replace them.
        doc->docProps.defaultTabWidth = 12700;
        doc->docProps.margins.left = 0;

        const RtfReading reading = ReadRtfInto(doc, c.rtf);
        EXPECT_TRUE(reading.ok);
        EXPECT_EQ(Printable(reading.text), Printable(c.text));
        EXPECT_EQ(doc->styles->count(), 1u);
        // Goes through the whole property table, not just the records the new text uses: a record
        // that kept the old index would point at a style that is gone.
        for (uint32_t index = 0; index < doc->properties->count(); ++index) {
            const PropertyRecord record = StoredRecordAt(doc, index);
            if (record.propType == kPropPara)
                EXPECT_NE(record.props.paraProps.styleIndex, style) << index;
        }
        EXPECT_EQ(doc->docProps.defaultTabWidth, 0);
        EXPECT_EQ(doc->docProps.margins.left, 914400);
        EXPECT_TRUE(DocumentIsConsistent(doc));
    }
}

// This engine's check boxes and dividers; the text-only pass makes none.
TEST_F(RtfReaderTest, PrivateWordsMakeCheckBoxesAndDividers)
{
    LumaretDocPtr document = NewLumaretDoc(kDocMove);
    LumaretDoc *doc = document.get();
    // The space after \lumrcheck1 ends the control word and is not text.
    ASSERT_TRUE(ReadRtfInto(doc, "{\\rtf1 a\\lumrcheck1 b\\par\\lumrdiv3\\par c}").ok);
    const std::u16string text = BodyText(doc);
    // The seven units are a, the check box, b, a paragraph mark, the divider, c and the last
    // paragraph mark. The pieces compared below step over units 1 and 4, the two knots. The length
    // must hold first, since substr throws when it starts past the end.
    ASSERT_EQ(text.size(), 7u) << Printable(text);
    EXPECT_EQ(text.substr(0, 1), u"a");
    EXPECT_EQ(text.substr(2, 2), u"b\n");
    EXPECT_EQ(text.substr(5), u"c\n");

    KnotInfo checkbox;
    // Unit 1 of the body text is position kBodyStart + 1 in the document.
    ASSERT_TRUE(FetchKnot(doc, kBodyStart + 1, &checkbox, kKnotCheckbox));
    EXPECT_EQ(checkbox.firstCp, kBodyStart + 1);
    // The low byte carries the number from \lumrcheck1; the higher bits are left out of the check.
    EXPECT_EQ(checkbox.kink.value & 0xFF, 1u);
    // The divider ends its paragraph: the par after it makes no empty one.
    KnotInfo divider;
    ASSERT_TRUE(FetchKnot(doc, kBodyStart + 4, &divider, kKnotDivider));
    EXPECT_EQ(divider.firstCp, kBodyStart + 4);
    // One less than the number in \lumrdiv3.
    EXPECT_EQ(divider.kink.value, 2u);
    EXPECT_TRUE(DocumentIsConsistent(doc));

    LumaretDocPtr retried = NewLumaretDoc(kDocMove);
    // The same input without its last brace, so the text comes from the second pass. No divider
    // ends the paragraph here, so the \par after \lumrdiv3 makes an empty one, which gives two
    // marks in a row between b and c.
    const RtfReading reading = ReadRtfInto(retried.get(), "{\\rtf1 a\\lumrcheck1 b\\par\\lumrdiv3\\par c");
    EXPECT_TRUE(reading.ok);
    EXPECT_EQ(Printable(reading.text), "ab<000A><000A>c<000A>");
}

// A run of text longer than the reader's buffer comes whole, in pieces.
TEST_F(RtfReaderTest, LongRunsAreInsertedWhole)
{
    constexpr qsizetype kRun = 2000000 + 1234;
    QByteArray rtf = "{\\rtf1 ";
    // The letters repeat every 26 units, so a piece lost, doubled or moved shifts those after it.
    // A loss of an exact multiple of 26 units would leave the letters in step, but the length
    // check catches it.
    for (qsizetype i = 0; i < kRun; ++i)
        rtf += char('a' + i % 26);
    rtf += "}";
    LumaretDocPtr document = NewLumaretDoc(kDocMove);
    const RtfReading reading = ReadRtfInto(document.get(), rtf);
    EXPECT_TRUE(reading.ok);
    // One unit more for the last paragraph mark. This must hold before the loop, which indexes the
    // text up to kRun - 1.
    ASSERT_EQ(qsizetype(reading.text.size()), kRun + 1);
    for (qsizetype i = 0; i < kRun; ++i) {
        // FAIL leaves the test at the first wrong unit, where an EXPECT on each unit could report
        // two million failures.
        if (reading.text[size_t(i)] != char16_t('a' + i % 26))
            FAIL() << "unit " << i;
    }
}

} // namespace RtfReaderTests
