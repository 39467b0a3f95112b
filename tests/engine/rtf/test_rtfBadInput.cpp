#include "EngineTest.h"
#include "RtfDocuments.h"
#include "TestDocuments.h"

#include "document/document.h"

#include <QFile>

namespace RtfBadInputTests {

namespace {

using RtfBadInputTest = EngineTest;

struct Case
{
    const char *name;
    QByteArray rtf;
    std::u16string clipText;  // read into a clip document, which fails malformed input
    bool noteOk;              // read into a note's document, which reads it again for its text
    std::u16string noteText;
};

QByteArray Repeated(const char *text, int count)
{
    return QByteArray(text).repeated(count);
}

// A destination whose \bin N skips to exactly the end of the input (when the
// note's second pass reaches that end, its text is complete) or one past it.
QByteArray BinaryTo(int past)
{
    const QByteArray data = "xy}}";
    return "{\\rtf1 a{\\*\\foo\\bin" + QByteArray::number(data.size() + past) + " " + data;
}

const char *const kPeerFixtures[] = {"peers-libreoffice.rtf", "peers-pandoc.rtf"};

} // namespace

// Input that would read past its end, nest without end or overflow a number:
// the result and message the reader gives for each, and nothing more.
TEST_F(RtfBadInputTest, EachGivesItsResultAndMessage)
{
    const Case cases[] = {
        {"100,000 groups left open", "{\\rtf1" + Repeated("{", 100000) + "a", u"a\n", true, u"a\n"},
        {"100,000 groups closed", "{\\rtf1" + Repeated("{", 100000) + "a" + Repeated("}", 100001), u"a\n", true,
         u"a\n"},
        {"bin 2147483647", "{\\rtf1 a{\\*\\foo\\bin2147483647 x}b}", u"a\n", false, u"a\n"},
        {"negative bin", "{\\rtf1 a{\\*\\foo\\bin-5 xyz}b}", u"a\n", false, u"a\n"},
        {"bin to the end", BinaryTo(0), u"a\n", true, u"a\n"},
        {"bin one past the end", BinaryTo(1), u"a\n", false, u"a\n"},
        {"a word of 10,000 letters", "{\\rtf1 a\\" + Repeated("x", 10000) + " b}", u"ab\n", true, u"ab\n"},
        {"a destination of 10,000 letters", "{\\rtf1 a{\\*\\" + Repeated("x", 10000) + " y}b}", u"ab\n", true,
         u"ab\n"},
        {"a parameter past 32 bits wraps", "{\\rtf1\\u4294967361 ?a}", u"Aa\n", true, u"Aa\n"},
        {"NUL bytes are spaces", QByteArray("{\\rtf1 a\0b\\pa\0r}", 16), u"a b r\n", true, u"a b r\n"},
        {"a lone high surrogate", "{\\rtf1 a\\u-10179 ?b}", u"a\xD83D" u"b\n", true, u"a\xD83D" u"b\n"},
        {"a lone low surrogate", "{\\rtf1 \\u-8694 ?}", u"\xDE0A\n", true, u"\xDE0A\n"},
        {"surrogates reversed", "{\\rtf1\\u-8694 ?\\u-10179 ?}", u"\xDE0A\xD83D\n", true, u"\xDE0A\xD83D\n"},
        {"a backslash at the end", "{\\rtf1 a\\", u"a\n", true, u"a\n"},
        {"a hexadecimal character cut", "{\\rtf1 a\\'e", u"ae\n", true, u"ae\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const bool closed = c.rtf.endsWith('}') && !c.rtf.contains("bin");
        LumaretDocPtr clip = NewLumaretDoc(kDocClip);
        const RtfReading clipReading = ReadRtfInto(clip.get(), c.rtf);
        EXPECT_TRUE(clipReading.text == c.clipText);
        EXPECT_EQ(clipReading.ok, closed);
        EXPECT_EQ(clipReading.message, closed ? QString() : MalformedMessage());
        EXPECT_TRUE(DocumentIsConsistent(clip.get()));

        LumaretDocPtr note = NewLumaretDoc(kDocMove);
        const RtfReading noteReading = ReadRtfInto(note.get(), c.rtf);
        EXPECT_TRUE(noteReading.text == c.noteText);
        EXPECT_EQ(noteReading.ok, c.noteOk);
        EXPECT_EQ(noteReading.message, c.noteOk ? QString() : MalformedMessage());
        EXPECT_TRUE(DocumentIsConsistent(note.get()));
    }
}

// Every 97th prefix of the other programs' RTF: a clip document fails it as
// malformed; a note's document reads it again for its text and keeps only
// what that second pass inserted, as a reading whose first pass stops at once
// (at a list word) keeps.
TEST_F(RtfBadInputTest, CutFixturesKeepOnlyTheSecondPass)
{
    for (const char *fixture : kPeerFixtures) {
        QFile file(QStringLiteral(QUILO_FIXTURES_DIR "/rtf/") + QLatin1String(fixture));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray rtf = file.readAll();
        ASSERT_TRUE(rtf.startsWith("{\\rtf1"));
        for (qsizetype length = 97; length < rtf.size() - 1; length += 97) {
            SCOPED_TRACE(std::string(fixture) + " cut at " + std::to_string(length));
            const QByteArray cut = rtf.left(length);
            LumaretDocPtr clip = NewLumaretDoc(kDocClip);
            const RtfReading clipReading = ReadRtfInto(clip.get(), cut);
            EXPECT_FALSE(clipReading.ok);
            EXPECT_EQ(clipReading.message, MalformedMessage());
            EXPECT_TRUE(DocumentIsConsistent(clip.get()));

            LumaretDocPtr note = NewLumaretDoc(kDocMove);
            const RtfReading noteReading = ReadRtfInto(note.get(), cut);
            EXPECT_TRUE(noteReading.ok);
            EXPECT_EQ(noteReading.message, QString());
            EXPECT_TRUE(DocumentIsConsistent(note.get()));
            LumaretDocPtr secondPassOnly = NewLumaretDoc(kDocMove);
            const RtfReading expected = ReadRtfInto(secondPassOnly.get(), "{\\rtf1\\listid1 " + cut.mid(6));
            EXPECT_TRUE(noteReading.text == expected.text);
        }
    }
}

} // namespace RtfBadInputTests
