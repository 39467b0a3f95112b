#include "EngineTest.h"
#include "RtfDocuments.h"
#include "TestDocuments.h"

#include "document/document.h"
#include "lumx/lumxReadCheck.h"
#include "properties/property.h"
#include "properties/propertyFetch.h"
#include "styles/style.h"

#include "BWArrayString.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace RtfStyleSheetTests {

namespace {

using RtfStyleSheetTest = EngineTest;

// The names of the document's styles after Normal, in their order.
QStringList StyleNames(const LumaretDoc *document)
{
    QStringList names;
    for (uint64_t i = 1; i < document->styles->count(); ++i)
        names << document->styles->stringAtIndex(i);
    return names;
}

uint32_t StyleNamed(const LumaretDoc *document, const QString &name)
{
    for (uint64_t i = 0; i < document->styles->count(); ++i) {
        if (document->styles->stringAtIndex(i) == name)
            return uint32_t(i);
    }
    return kNoIndex;
}

ParaProperties ParaAt(LumaretDoc *document, int32_t cp)
{
    PropertyRecord record;
    FetchParaProps(document, nullptr, cp, nullptr, &record);
    return record.props.paraProps;
}

} // namespace

// Styles become document styles when the text names them, under their
// names; a built-in name of another kind is renamed.
TEST_F(RtfStyleSheetTest, StylesAreMadeWhenTheTextNamesThem)
{
    const struct
    {
        const char *name;
        QByteArray sheet;
        QByteArray body;
        QStringList names;
    } cases[] = {
        {"a style of its own", "{\\s1 heading 1;}", "\\s1 a", {"heading 1"}},
        {"a style never used is not made", "{\\s1 heading 1;}{\\s2 Quote;}", "\\s2 a", {"Quote"}},
        {"the name ends at a comma", "{\\s1 Title,alias;}", "\\s1 a", {"Title"}},
        {"a built-in paragraph name", "{\\s1 header;}", "\\s1 a", {"header"}},
        {"a character style named for a list level", "{\\*\\cs3 list 1;}", "{\\cs3 a}", {"renamed_3"}},
        {"a paragraph style named for a character style", "{\\s4 page number;}", "\\s4 a", {"renamed_4"}},
        {"a character style of a built-in character name", "{\\*\\cs5 page number;}", "{\\cs5 a}",
         {"page number"}},
        {"based on each other", "{\\s3\\sbasedon4 Three;}{\\s4\\sbasedon3 Four;}", "\\s3 a\\par\\s4 b",
         {"Three", "Four"}},
        {"next of each other", "{\\s3\\snext4 Three;}{\\s4\\snext3 Four;}", "\\s4 a", {"Four", "Three"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LumaretDocPtr document = NewLumaretDoc(kDocMove);
        const RtfReading reading =
            ReadRtfInto(document.get(), "{\\rtf1{\\stylesheet{\\s0 Normal;}" + c.sheet + "}" + c.body + "}");
        EXPECT_TRUE(reading.ok);
        EXPECT_EQ(StyleNames(document.get()), c.names);
        EXPECT_TRUE(DocumentIsConsistent(document.get()));
    }
}

// A paragraph takes its style and the style's formatting; a style based on
// another inherits what it does not set.
TEST_F(RtfStyleSheetTest, ParagraphsTakeTheirStyles)
{
    LumaretDocPtr document = NewLumaretDoc(kDocMove);
    LumaretDoc *doc = document.get();
    const RtfReading reading = ReadRtfInto(
        doc, "{\\rtf1{\\stylesheet{\\s0 Normal;}{\\s1\\qc\\sb240 Centred;}{\\s2\\sbasedon1\\li720 Indented;}}"
             "\\pard\\s1\\qc\\sb240 a\\par\\pard\\s2\\qc\\sb240\\li720 b\\par}");
    ASSERT_TRUE(reading.ok);
    const uint32_t centred = StyleNamed(doc, QStringLiteral("Centred"));
    const uint32_t indented = StyleNamed(doc, QStringLiteral("Indented"));
    ASSERT_NE(centred, kNoIndex);
    ASSERT_NE(indented, kNoIndex);
    EXPECT_EQ(StyleEntryAt(doc, indented).basedOn, centred);
    EXPECT_EQ(StyleEntryAt(doc, centred).basedOn, 0u);
    const ParaProperties first = ParaAt(doc, kBodyStart);
    EXPECT_EQ(first.styleIndex, centred);
    EXPECT_EQ(first.horzAlign, 1);
    const ParaProperties second = ParaAt(doc, kBodyStart + 2);
    EXPECT_EQ(second.styleIndex, indented);
    EXPECT_EQ(second.leftIndent, 457200);
}

// A style the sheet lacks makes the input malformed: a clip document fails
// it, a note reads its text alone.
TEST_F(RtfStyleSheetTest, AnUndefinedStyleIsMalformed)
{
    const struct
    {
        const char *name;
        QByteArray rtf;
        bool ok;
    } cases[] = {
        {"s 5 without a style 5", "{\\rtf1{\\stylesheet{\\s0 Normal;}{\\s1 One;}}\\s5 a}", false},
        {"s 5 without a sheet", "{\\rtf1\\s5 a}", false},
        {"cs 1 names a paragraph style", "{\\rtf1{\\stylesheet{\\s1 One;}}{\\cs1 a}}", false},
        {"s 0 is Normal", "{\\rtf1\\s0 a}", true},
        {"cs 0 in the sheet is logged", "{\\rtf1{\\stylesheet{\\*\\cs0 Zero;}}a}", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LumaretDocPtr clip = NewLumaretDoc(kDocClip);
        const RtfReading clipReading = ReadRtfInto(clip.get(), c.rtf);
        EXPECT_EQ(clipReading.ok, c.ok);
        EXPECT_EQ(clipReading.message, c.ok ? QString() : MalformedMessage());
        LumaretDocPtr note = NewLumaretDoc(kDocMove);
        const RtfReading noteReading = ReadRtfInto(note.get(), c.rtf);
        EXPECT_TRUE(noteReading.ok);
        EXPECT_TRUE(noteReading.text == u"a\n");
    }
}

// A Normal the RTF followed by another style loses that style when the
// document's styles are cleared for the next pass or the next reading: it is
// followed by itself again, and the document stays sound.
TEST_F(RtfStyleSheetTest, NormalOutlivesTheStyleThatFollowedIt)
{
    const QByteArray followedByBody = "{\\rtf1{\\stylesheet{\\s1\\snext2 Normal;}{\\s2 Body;}}\\s1 a";
    const struct
    {
        const char *name;
        std::vector<QByteArray> readings;  // into the same note, in turn
        std::u16string text;                 // after the last
    } cases[] = {
        {"the text-only pass after malformed input", {followedByBody + "\\s5 b}"}, u"ab\n"},
        {"a reading after one that set it", {followedByBody + "}", "{\\rtf1 b}"}, u"b\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LumaretDocPtr note = NewLumaretDoc(kDocMove);
        RtfReading reading;
        for (const QByteArray &rtf : c.readings) {
            reading = ReadRtfInto(note.get(), rtf);
            EXPECT_TRUE(reading.ok);
        }
        EXPECT_TRUE(reading.text == c.text);
        EXPECT_EQ(note->styles->count(), 1u);
        const uint32_t next = StyleEntryAt(note.get(), 0).nextStyle;
        EXPECT_TRUE(next == 0 || next == kNoStyle) << next;
        EXPECT_TRUE(LumxDocumentIsSound(note.get()));
    }
}

// A document that holds as many styles as it may: further styles named by
// the text are style 0, not a failure.
TEST_F(RtfStyleSheetTest, StylesPastTheLimitAreNormal)
{
    QByteArray sheet = "{\\stylesheet{\\s0 Normal;}";
    QByteArray body;
    for (int i = 1; i <= int(kMaxStyles) + 1; ++i) {
        sheet += "{\\s" + QByteArray::number(i) + " S" + QByteArray::number(i) + ";}";
        body += "\\s" + QByteArray::number(i) + " ";
    }
    LumaretDocPtr document = NewLumaretDoc(kDocMove);
    const RtfReading reading = ReadRtfInto(document.get(), "{\\rtf1" + sheet + "}" + body + "a}");
    ASSERT_TRUE(reading.ok);
    EXPECT_EQ(document->styles->count(), uint64_t(kMaxStyles));
    EXPECT_EQ(ParaAt(document.get(), kBodyStart).styleIndex, 0);
}

} // namespace RtfStyleSheetTests
