/*
 * Tests the writer that builds XML as text in memory, mostly by comparing the exact text, since
 * tabs, line ends and attribute order are part of the result. Attributes are queued first and go
 * to the next element written, while openTag and closeTag move the indentation. An insertion has a
 * fixed order of calls: saveInsertionPoint, later beginInsertion, then the elements that belong at
 * that point, then endInsertion. LogCapture collects the assertions that wrong calls raise.
 */
#include "BWXmlEncoder.h"
#include "LogCapture.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// The text a new writer starts with outside SVG mode; expected texts are appended to it.
const QString kDeclaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");

// Builds the text unit by unit, so that it can hold an unpaired surrogate, which a string literal
// cannot name as a character.
QString Units(std::initializer_list<char16_t> units)
{
    QString text;
    for (char16_t unit : units)
        text += QChar(unit);
    return text;
}

} // namespace

// The byte layout every file format depends on: declaration, tab indentation,
// leaves on one line, empty values, attribute order, numbers, escaping and an
// insertion ahead of written content. The fixture is also checked by xmllint.
TEST(BWXmlEncoder, WritesTheGoldenFileByteForByte)
{
    BWXmlEncoder encoder;
    // Both attributes wait in the queue for the openTag call that follows them.
    encoder.addAttribute(QStringLiteral("version"), 2);
    encoder.addAttribute(QStringLiteral("title"), QStringLiteral("Tom's \"notes\" & <drafts>"));
    encoder.openTag(QStringLiteral("notebook"));
    encoder.addTag(QStringLiteral("name"), QStringLiteral("Kitchen & garden"));
    // 4294967297 is 2^32 + 1, whose low 32 bits are just 1. The attribute value 4294967293 further
    // down is 2^32 - 3, which as a signed 32-bit number is -3. A cut to 32 bits anywhere on the
    // way would therefore change the text written.
    encoder.addTag(QStringLiteral("count"), int64_t(4294967297));
    encoder.addTagWithLongNumber(QStringLiteral("size"), 4294967297);
    encoder.addTag(QStringLiteral("empty"), QStringLiteral(""));
    encoder.addAttribute(QStringLiteral("guid"), QStringLiteral("A1"));
    encoder.addAttribute(QStringLiteral("kind"), int64_t(4294967293));
    encoder.openAndCloseTag(QStringLiteral("link"));
    encoder.openTag(QStringLiteral("sections"));
    encoder.closeTag(QStringLiteral("sections"));
    encoder.openTag(QStringLiteral("page"));
    // The point lies just inside page, so the title written last ends up ahead of text and raw.
    encoder.saveInsertionPoint();
    encoder.addTag(QStringLiteral("text"), QStringLiteral("line one\n\tline two"));
    // A control character, a form feed, a soft hyphen (kept), U+FFFF, an
    // unpaired surrogate and an emoji.
    encoder.addTag(QStringLiteral("raw"),
                   Units({u'a', 0x0001, u'b', 0x000C, u'c', 0x00AD, u'd', 0xFFFF, u'e', 0xD800,
                          u'f', 0xD83D, 0xDE00, u'g'}));
    encoder.beginInsertion();
    encoder.addTag(QStringLiteral("title"), QStringLiteral("First"));
    encoder.endInsertion();
    encoder.closeTag(QStringLiteral("page"));
    encoder.closeTag(QStringLiteral("notebook"));

    QFile golden(QStringLiteral(QUILO_FIXTURES_DIR "/xml/writer.xml"));
    // Opened without the Text flag, so line ends are not translated and the comparison covers the
    // bytes as stored.
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    EXPECT_EQ(encoder.xml().toUtf8(), golden.readAll());
}

TEST(BWXmlEncoder, NewWriterHoldsTheDeclarationAndIsEmptyUntilTheFirstElement)
{
    BWXmlEncoder encoder(4096);
    EXPECT_EQ(encoder.xml(), kDeclaration);
    // isEmpty tells whether an element has been written, not whether there is text: the
    // declaration is already there.
    EXPECT_TRUE(encoder.isEmpty());
    encoder.openTag(QStringLiteral("root"));
    EXPECT_FALSE(encoder.isEmpty());
}

TEST(BWXmlEncoder, ContainersStandOnOneLineOnlyWhenNothingIsInside)
{
    BWXmlEncoder encoder;
    encoder.openTag(QStringLiteral("a"));
    encoder.openTag(QStringLiteral("b"));
    // Nothing was written since b was opened, so its end tag stays on the same line. c gets a
    // child, and its end tag therefore goes on a line of its own at the indentation of c.
    encoder.closeTag(QStringLiteral("b"));
    encoder.addAttribute(QStringLiteral("x"), QStringLiteral("1"));
    encoder.openTag(QStringLiteral("c"));
    encoder.openAndCloseTag(QStringLiteral("d"));
    encoder.closeTag(QStringLiteral("c"));
    encoder.closeTag(QStringLiteral("a"));
    EXPECT_EQ(encoder.xml(), kDeclaration + QStringLiteral("<a>\n"
                                                           "\t<b></b>\n"
                                                           "\t<c x=\"1\">\n"
                                                           "\t\t<d/>\n"
                                                           "\t</c>\n"
                                                           "</a>\n"));
}

TEST(BWXmlEncoder, AttributesApplyOnlyToTheNextElement)
{
    BWXmlEncoder encoder;
    // z comes before a to show that attributes keep the order in which they were queued and are
    // not sorted. The first element uses up the queue, so the second has none.
    encoder.addAttribute(QStringLiteral("z"), QStringLiteral("1"));
    encoder.addAttribute(QStringLiteral("a"), QStringLiteral("2"));
    encoder.addTag(QStringLiteral("first"), QStringLiteral("v"));
    encoder.addTag(QStringLiteral("second"), QStringLiteral("w"));
    EXPECT_EQ(encoder.xml(), kDeclaration + QStringLiteral("<first z=\"1\" a=\"2\">v</first>\n"
                                                           "<second>w</second>\n"));
}

TEST(BWXmlEncoder, SafeValuesAreWrittenAsGiven)
{
    BWXmlEncoder encoder;
    // Given a value, openTag writes the whole element with its end tag, so the second element
    // stands beside the first and not inside it. With true the caller must have escaped the value
    // already; with false its ampersand is escaped once more.
    encoder.openTag(QStringLiteral("a"), QStringLiteral("&lt;b&gt;"), true);
    encoder.openTag(QStringLiteral("c"), QStringLiteral("&lt;"), false);
    EXPECT_EQ(encoder.xml(), kDeclaration + QStringLiteral("<a>&lt;b&gt;</a>\n"
                                                           "<c>&amp;lt;</c>\n"));
}

// ASCII values (Base64 of large data) go in as they are, with the attributes
// queued for them, as the same text would as a safe value.
TEST(BWXmlEncoder, AsciiValuesAreWrittenAsTheSameTextWouldBe)
{
    // A value with a line end in it, an empty one, and one with the punctuation that Base64 uses.
    const QByteArray values[] = {"QUJD\nREVG", "", "a+/="};
    for (const QByteArray &value : values) {
        SCOPED_TRACE(value.toStdString());
        BWXmlEncoder bytes;
        BWXmlEncoder text;
        // Both writers get the same container and the same queued attribute, so a difference can
        // only come from the call that writes the value.
        for (BWXmlEncoder *encoder : {&bytes, &text}) {
            encoder->openTag(QStringLiteral("images"));
            encoder->addAttribute(QStringLiteral("id"), int64_t(3));
        }
        bytes.addAsciiTag(QStringLiteral("image"), value);
        // Latin-1 turns each ASCII byte into the character of the same number, and true keeps the
        // value from being escaped.
        text.openTag(QStringLiteral("image"), QString::fromLatin1(value), true);
        for (BWXmlEncoder *encoder : {&bytes, &text})
            encoder->closeTag(QStringLiteral("images"));
        EXPECT_EQ(bytes.xml(), text.xml());
    }
}

TEST(BWXmlEncoder, MisuseAssertsAndWritesNothing)
{
    struct Case {
        const char *assertion;
        std::function<void(BWXmlEncoder &)> misuse;
    };
    // addAttribute refuses a null and an empty value alike. addTag refuses a null value, while an
    // empty one is a proper value that gets written.
    const Case cases[] = {
        {"Nil or zero-length string attribute",
         [](BWXmlEncoder &e) { e.addAttribute(QStringLiteral("a"), QString()); }},
        {"Nil or zero-length string attribute",
         [](BWXmlEncoder &e) { e.addAttribute(QStringLiteral("a"), QStringLiteral("")); }},
        {"No tag specified", [](BWXmlEncoder &e) { e.addTag(QString(), QStringLiteral("v")); }},
        {"No string given, tag will not be closed",
         [](BWXmlEncoder &e) { e.addTag(QStringLiteral("t"), QString()); }},
        {"saveInsertionPoint not called", [](BWXmlEncoder &e) { e.beginInsertion(); }},
        {"saveInsertionPoint not called", [](BWXmlEncoder &e) { e.cancelInsertion(); }},
        {"No insertion", [](BWXmlEncoder &e) { e.endInsertion(); }},
        {"No open tag to close", [](BWXmlEncoder &e) { e.closeTag(QStringLiteral("t")); }},
    };
    for (const Case &c : cases) {
        LogCapture capture;
        BWXmlEncoder encoder;
        c.misuse(encoder);
        // Nothing was queued either: the next element has no attribute.
        encoder.openAndCloseTag(QStringLiteral("next"));
        // Exactly one assertion is expected for each misuse. The element written afterwards stands
        // at the left margin, which shows that the refused call left the indentation alone too.
        EXPECT_EQ(capture.assertions(), QStringList{QString::fromUtf8(c.assertion)});
        EXPECT_EQ(encoder.xml(), kDeclaration + QStringLiteral("<next/>\n")) << c.assertion;
    }
}

TEST(BWXmlEncoder, InsertionPlacesElementsAheadAtTheSavedIndentation)
{
    BWXmlEncoder encoder;
    encoder.openTag(QStringLiteral("root"));
    encoder.openTag(QStringLiteral("list"));
    encoder.saveInsertionPoint();
    encoder.addTag(QStringLiteral("b"), QStringLiteral("2"));
    encoder.closeTag(QStringLiteral("list"));
    encoder.addTag(QStringLiteral("after"), QStringLiteral("3"));
    // The text written after the point is set aside as the tail. The indentation goes back to the
    // two tabs in force inside list, although writing had moved on to one tab inside root.
    encoder.beginInsertion();
    EXPECT_EQ(encoder.savedTail(), QStringLiteral("\t\t<b>2</b>\n\t</list>\n\t<after>3</after>\n"));
    encoder.addTag(QStringLiteral("a"), QStringLiteral("1"));
    {
        LogCapture capture;
        // A second begin asserts and leaves the running insertion as it is: the tail and the
        // element a, already written, are not lost.
        encoder.beginInsertion();
        EXPECT_EQ(capture.assertions(), QStringList{QStringLiteral("Insertion already in progress")});
    }
    // Puts the tail back behind the inserted element and returns to the indentation of root, which
    // closeTag needs to write the end tag at the margin.
    encoder.endInsertion();
    encoder.closeTag(QStringLiteral("root"));
    EXPECT_EQ(encoder.xml(), kDeclaration + QStringLiteral("<root>\n"
                                                           "\t<list>\n"
                                                           "\t\t<a>1</a>\n"
                                                           "\t\t<b>2</b>\n"
                                                           "\t</list>\n"
                                                           "\t<after>3</after>\n"
                                                           "</root>\n"));
    // The point was popped.
    LogCapture capture;
    encoder.cancelInsertion();
    EXPECT_EQ(capture.assertions(), QStringList{QStringLiteral("saveInsertionPoint not called")});
}

// An element closed right after an insertion point was saved inside it keeps
// its end tag on a line of its own, so that what is inserted later lands inside.
TEST(BWXmlEncoder, InsertionIntoAnElementClosedEmpty)
{
    BWXmlEncoder encoder;
    encoder.openTag(QStringLiteral("root"));
    encoder.openTag(QStringLiteral("fonts"));
    encoder.saveInsertionPoint();
    encoder.closeTag(QStringLiteral("fonts"));
    encoder.addTag(QStringLiteral("text"), QStringLiteral("Hello"));
    // The tail starts with the end tag of fonts, so the new element lands inside fonts, while the
    // text element stays behind it.
    encoder.beginInsertion();
    encoder.addTag(QStringLiteral("font"), QStringLiteral("Serif"));
    encoder.endInsertion();
    encoder.closeTag(QStringLiteral("root"));
    EXPECT_EQ(encoder.xml(), kDeclaration + QStringLiteral("<root>\n"
                                                           "\t<fonts>\n"
                                                           "\t\t<font>Serif</font>\n"
                                                           "\t</fonts>\n"
                                                           "\t<text>Hello</text>\n"
                                                           "</root>\n"));
}

TEST(BWXmlEncoder, InsertionAfterTheTextWasCutBack)
{
    BWXmlEncoder encoder;
    encoder.openTag(QStringLiteral("root"));
    // The length up to the end of the root's start tag, before the element that is dropped again.
    const qsizetype kept = encoder.xml().size();
    encoder.addTag(QStringLiteral("x"), QStringLiteral("1"));
    encoder.saveInsertionPoint();
    encoder.xml().truncate(kept);  // a failed record dropped by its writer
    // The saved point now lies beyond the end of the shortened text. The insertion has to start at
    // the new end instead, with no tail to put back, and at the indentation that was saved.
    encoder.beginInsertion();
    encoder.addTag(QStringLiteral("y"), QStringLiteral("2"));
    encoder.endInsertion();
    encoder.closeTag(QStringLiteral("root"));
    EXPECT_EQ(encoder.xml(), kDeclaration + QStringLiteral("<root>\n\t<y>2</y>\n</root>\n"));
}

TEST(BWXmlEncoder, SvgModeHasNoDeclarationAndDeclaresTheNamespace)
{
    BWXmlEncoder svg = BWXmlEncoder::forSvg();
    EXPECT_TRUE(svg.xml().isEmpty());
    // Queued before the root is opened, yet written behind xmlns, which the writer adds itself.
    // rect shows that an element inside does not get the namespace again.
    svg.addAttribute(QStringLiteral("width"), 10);
    svg.openTag(QStringLiteral("svg"));
    svg.openAndCloseTag(QStringLiteral("rect"));
    svg.closeTag(QStringLiteral("svg"));
    EXPECT_EQ(svg.xml(), QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\">\n"
                                        "\t<rect/>\n"
                                        "</svg>\n"));

    LogCapture capture;
    BWXmlEncoder other = BWXmlEncoder::forSvg();
    // A root of another name asserts but is still written, with the namespace.
    other.openAndCloseTag(QStringLiteral("g"));
    EXPECT_EQ(capture.assertions(), QStringList{QStringLiteral("Root tag must be SVG")});
    EXPECT_EQ(other.xml(), QStringLiteral("<g xmlns=\"http://www.w3.org/2000/svg\"/>\n"));
}
