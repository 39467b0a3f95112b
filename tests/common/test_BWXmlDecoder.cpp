/*
 * Tests the pull reader for XML text and files: what input it opens, which events it reports, how
 * it decodes references, numbers and keys, and where it reports damage. ReadAll calls getNextTag
 * until it answers false and Describe turns each event into a string, so a whole run can be
 * compared at once. That false answer means either the end or an error, which is why error() is
 * checked beside the events. The key table and the switch for unknown values belong to the class,
 * not to one reader, so tests that change them run on the ClassKeyTable fixture.
 */
#include "BWXmlDecoder.h"
#include "LogCapture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

namespace BWXmlDecoderTests {

namespace {

// Answers null when create refuses the text, so a test that uses the result unchecked relies on
// its literal being one that opens.
std::unique_ptr<BWXmlDecoder> Reader(const char *utf8)
{
    return BWXmlDecoder::create(QString::fromUtf8(utf8));
}

// One line per event: flags (S start, E end), name, level, then the value in
// brackets when there is one and the attributes.
QString Describe(const BWXmlDecoder &decoder)
{
    // Both flags can be set at once: an element that opens and closes in one event prints as "SE".
    // The level is the one after the event, so a leaf directly inside the root shows 1, the same
    // as the root's own start.
    QString line = QString::fromLatin1(decoder.startTag() ? "S" : "") +
                   QString::fromLatin1(decoder.endTag() ? "E" : "") + u' ' + decoder.xmlTag() +
                   u' ' + QString::number(decoder.level());
    // Testing for null rather than empty keeps two cases apart: an element without a value prints
    // no brackets, one with an empty value prints "[]".
    if (!decoder.value().isNull())
        line += QStringLiteral(" [") + decoder.value() + u']';
    for (const BWXmlAttribute &attribute : decoder.attributes())
        line += u' ' + attribute.name + u'=' + attribute.value;
    return line;
}

QStringList ReadAll(BWXmlDecoder &decoder)
{
    QStringList events;
    // The loop ends alike for a finished text and a damaged one; callers look at error() to tell
    // which it was.
    while (decoder.getNextTag())
        events << Describe(decoder);
    return events;
}

// The offset counts UTF-16 units of the text and is printed in hexadecimal, so 11 gives "offset
// 0xb". The cast fits the argument to what %x reads, as qsizetype can be 64 bits wide.
QString InvalidAt(qsizetype offset)
{
    return QString::asprintf("this is not a valid XML file (offset 0x%x)", uint32_t(offset));
}

// Saves and restores the class-wide key table around a test.
class ClassKeyTable : public ::testing::Test
{
protected:
    // The optional is saved whole, so a class that had no table before the test goes back to
    // having none, not to an empty one.
    void SetUp() override { m_saved = BWXmlDecoder::classKeyDecoder(); }
    void TearDown() override
    {
        BWXmlDecoder::setClassKeyDecoder(m_saved);
        // The earlier setting is not read back but set to false, so a test that allowed unknown
        // values does not silence the assertion in the tests after it.
        BWXmlDecoder::allowUnknownValues(false);
    }

private:
    std::optional<BWXmlKeyTable> m_saved;
};

} // namespace

TEST(BWXmlDecoder, LeafContainerAndEndEvents)
{
    auto decoder = Reader("<?xml version=\"1.0\"?>\n<root>\n\t<leaf>v</leaf>\n</root>\n");
    ASSERT_TRUE(decoder);
    EXPECT_FALSE(decoder->isDone());
    // The root's value is the text before its first child, here a line end and a tab; the line end
    // after the leaf appears in no event. The levels run 1, 1, 0: the root raises it, the leaf
    // goes up and down within one event, and the root's end lowers it.
    EXPECT_EQ(ReadAll(*decoder), (QStringList{QStringLiteral("S root 1 [\n\t]"),
                                              QStringLiteral("SE leaf 1 [v]"),
                                              QStringLiteral("E root 0")}));
    EXPECT_TRUE(decoder->error().isNull());
    EXPECT_TRUE(decoder->isDone());
    EXPECT_FALSE(decoder->getNextTag());
}

TEST(BWXmlDecoder, ReadsEventsOfTheDialect)
{
    struct Case {
        const char *xml;
        QStringList events;
    };
    // Each row pairs a text with the complete list of its events. A root that is itself a leaf
    // closes at once and shows level 0. The named reference eacute is not known to the reader and
    // decodes to nothing.
    const Case cases[] = {
        // An empty element has no value; one with nothing between its tags an empty one.
        {"<?xml?><r><e a=\"1\" b='2'/><f></f><g>\t</g></r>",
         {QStringLiteral("S r 1 []"), QStringLiteral("SE e 1 a=1 b=2"), QStringLiteral("SE f 1 []"),
          QStringLiteral("SE g 1 [\t]"), QStringLiteral("E r 0")}},
        // A repeated attribute keeps its last value.
        {"<?xml?><r a=\"1\" b=\"2\" a=\"3\"/>", {QStringLiteral("SE r 0 a=3 b=2")}},
        // References in values and attributes; white space and line ends of a value stay.
        {"<?xml?><r x=\"&lt;&#65;&quot;\"> a &amp;amp;\r\n&#x1F600;&nbsp;&eacute;</r>",
         {QString::fromUtf8("SE r 0 [ a &amp;\r\n\U0001F600 ] x=<A\"")}},
        // Comments, declarations and references between elements are passed over.
        {"<?xml?>\n<!DOCTYPE r [<!ELEMENT r ANY>]>\n<!-- a <b> -->\n<r>\n<!-- c -->&amp;\n<e/></r>\n"
         "<!-- after -->\n\n",
         {QStringLiteral("S r 1 [\n]"), QStringLiteral("SE e 1"), QStringLiteral("E r 0")}},
        // CDATA after text appends its content as it stands.
        {"<?xml?><r>ab &amp;<![CDATA[<x> &amp; ]]>cd</r>\n", {QStringLiteral("SE r 0 [ab &<x> &amp; cd]")}},
        // Names with digits, dots, hyphens, colons; a text with no declaration
        // but an svg root is read from its start.
        {"<svg a-b:c=\"1\"><x.y-z_1:w/></svg>", {QStringLiteral("S svg 1 [] a-b:c=1"),
                                                 QStringLiteral("SE x.y-z_1:w 1"),
                                                 QStringLiteral("E svg 0")}},
        // End tags are matched by key: two names no table knows both have key 0.
        {"<?xml?><r><a>x</b></r>", {QStringLiteral("S r 1 []"), QStringLiteral("SE a 1 [x]"),
                                    QStringLiteral("E r 0")}},
    };
    for (const Case &c : cases) {
        auto decoder = Reader(c.xml);
        ASSERT_TRUE(decoder) << c.xml;
        EXPECT_EQ(ReadAll(*decoder), c.events) << c.xml;
        // Matching events alone do not prove a complete read, because an error after the last
        // expected event ends the loop in the same way.
        EXPECT_TRUE(decoder->error().isNull()) << c.xml << ": " << decoder->error().toStdString();
    }
}

TEST(BWXmlDecoder, EmptyElementWithAttributes)
{
    auto decoder = Reader("<?xml?><r><e n=\"-12\" s=\"word\"/></r>");
    ASSERT_TRUE(decoder->getNextTag());
    EXPECT_FALSE(decoder->tagHasAttributes());
    ASSERT_TRUE(decoder->getNextTag());
    EXPECT_TRUE(decoder->startTag() && decoder->endTag());
    EXPECT_TRUE(decoder->value().isNull());
    EXPECT_TRUE(decoder->tagHasAttributes());
    EXPECT_EQ(decoder->integerAttributeForTag(u"n"), -12);
    // A missing number reads as 0, just like an attribute that holds 0. The string form answers
    // null instead, so it can tell that an attribute is absent.
    EXPECT_EQ(decoder->integerAttributeForTag(u"missing"), 0);
    EXPECT_EQ(decoder->stringAttributeForTag(u"s"), QStringLiteral("word"));
    EXPECT_TRUE(decoder->stringAttributeForTag(u"missing").isNull());
}

TEST(BWXmlDecoder, NumbersInValues)
{
    auto decoder = Reader("<?xml?><r><a> -4294967297 </a><b>12abc</b><c>x</c></r>");
    // -4294967297 is -(2^32) - 1 and does not fit 32 bits. The short form stops at the smallest
    // int32_t; keeping the low 32 bits would give -1. The space in front is passed over, digits
    // count up to the first other character, and no digits at all give 0.
    const struct {
        int32_t integer;
        int64_t longInteger;
    } expected[] = {{INT32_MIN, -4294967297}, {12, 12}, {0, 0}};
    // Steps over the root's start event, so that the loop sees a, b and c in turn.
    ASSERT_TRUE(decoder->getNextTag());
    for (const auto &e : expected) {
        ASSERT_TRUE(decoder->getNextTag());
        EXPECT_EQ(decoder->integerValue(), e.integer) << decoder->xmlTag().toStdString();
        EXPECT_EQ(decoder->longValue(), e.longInteger) << decoder->xmlTag().toStdString();
    }
}

TEST(BWXmlDecoder, ManyAttributesWithRepeatedNames)
{
    QString xml = QStringLiteral("<?xml?><r");
    for (int i = 0; i < 40; ++i)
        xml += QStringLiteral(" a%1=\"%1\"").arg(i);
    // The source now has 42 attributes but only 40 different names. The repeats replace the values
    // of an early and a late name, while a20 shows that a name between them keeps its own.
    xml += QStringLiteral(" a3=\"last\" a39=\"end\"/>");
    auto decoder = BWXmlDecoder::create(xml);
    ASSERT_TRUE(decoder->getNextTag());
    EXPECT_EQ(decoder->attributes().size(), 40);
    EXPECT_EQ(decoder->stringAttributeForTag(u"a3"), QStringLiteral("last"));
    EXPECT_EQ(decoder->stringAttributeForTag(u"a39"), QStringLiteral("end"));
    EXPECT_EQ(decoder->stringAttributeForTag(u"a20"), QStringLiteral("20"));
}

TEST(BWXmlDecoder, DecodesEachReferenceOnce)
{
    struct Case {
        QString text;
        QString decoded;
    };
    // In the surrogate pair, 0xD83D carries 0x3D as the high ten bits and 0xDE00 carries 0x200 as
    // the low ones: 0x10000 + 0xF400 + 0x200 is 0x1F600, or 128512 in decimal. 0x110000 is one
    // past the last code point. The long decimal number does not even fit 64 bits, yet it has to
    // give the same replacement character and not a wrapped value.
    const Case cases[] = {
        {QStringLiteral("&amp;amp; &#x41; &#65; a&nbsp;b &eacute;."), QStringLiteral("&amp; A A a b .")},
        {QStringLiteral("&quot;&apos;&lt;&gt;"), QStringLiteral("\"'<>")},
        // The full code point, not its low 16 bits.
        {QStringLiteral("&#x1F600;&#128512;"), QString::fromUtf8("\U0001F600\U0001F600")},
        // A pair written as two references is still one character.
        {QStringLiteral("&#xD83D;&#xDE00;"), QString::fromUtf8("\U0001F600")},
        // Beyond Unicode, however many digits.
        {QStringLiteral("&#x110000;|&#99999999999999999999999;"), QStringLiteral("\uFFFD|\uFFFD")},
        // What a reference decodes to is never decoded again.
        {QStringLiteral("&#38;lt; &#x26;#65;"), QStringLiteral("&lt; &#65;")},
        // A space ends a numeric reference too; cut off by the end, only "&#x" goes.
        {QStringLiteral("&#x42 c &#x41"), QStringLiteral("Bc 41")},
        {QStringLiteral("&#65"), QStringLiteral("65")},
        // No ";" close enough, or white space first: not a reference.
        {QStringLiteral("AT&T & co"), QStringLiteral("AT&T & co")},
        {QStringLiteral("&"), QStringLiteral("&")},
        {QStringLiteral("no references"), QStringLiteral("no references")},
        {QString(), QString()},
    };
    // QString compares null and empty as equal, so the last row shows that a null text gives no
    // characters, not that the result is null.
    for (const Case &c : cases)
        EXPECT_EQ(BWXmlDecoder::decodeEscapes(c.text), c.decoded) << c.text.toStdString();
}

TEST(BWXmlDecoder, OpensXmlAndSvgOnly)
{
    struct Case {
        const char *text;
        bool opens;
        bool svg;  // the current name before reading is "svg"
    };
    // White space, comments and a DOCTYPE may stand ahead of the declaration, but other text may
    // not. A comment that is not closed swallows the declaration behind it, so that row is
    // refused. Without a declaration an svg root opens the text and an html root does not.
    const Case cases[] = {
        {"<?xml version=\"1.0\"?><r/>", true, false},
        {" \n<!-- first -->\n<!DOCTYPE x>\n<?xml version=\"1.0\"?><r/>", true, false},
        {"<svg width=\"1\"/>", true, true},
        {"", false, false},
        {"   ", false, false},
        {"text <?xml?>", false, false},
        {"<!-- never closed <?xml?><r/>", false, false},
        {"<html/>", false, false},
    };
    for (const Case &c : cases) {
        auto decoder = Reader(c.text);
        EXPECT_EQ(bool(decoder), c.opens) << c.text;
        if (decoder) {
            EXPECT_EQ(decoder->xmlTag() == QLatin1String("svg"), c.svg) << c.text;
        }
    }
}

TEST(BWXmlDecoder, OpensUtf8DataOnly)
{
    // The bytes EF BB BF are the UTF-8 byte order mark, which may stand ahead of the declaration.
    EXPECT_TRUE(BWXmlDecoder::create(QByteArray("\xEF\xBB\xBF<?xml?><r/>")));
    // C3 starts a two-byte character and needs a byte from 80 to BF after it. The bracket that
    // follows is not one, so the whole text is refused instead of being read with a replacement
    // character.
    EXPECT_FALSE(BWXmlDecoder::create(QByteArray("<?xml?><r>\xC3</r>")));
    auto decoder = BWXmlDecoder::create(QByteArray("<?xml?><r>\xC3\xA9</r>"));
    ASSERT_TRUE(decoder && decoder->getNextTag());
    EXPECT_EQ(decoder->value(), QString::fromUtf8("é"));
}

TEST(BWXmlDecoder, OpensFilesOrSaysWhy)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The QFile is destroyed when the lambda returns, which flushes and closes it before
    // createWithFile opens the path. EXPECT_TRUE is used because the ASSERT macros return without
    // a value and do not compile in a lambda that returns one.
    const auto write = [&](const char *name, const QByteArray &bytes) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    std::optional<BWError> error;
    EXPECT_TRUE(BWXmlDecoder::createWithFile(write("good.xml", "<?xml?><r/>"), &error));
    EXPECT_FALSE(error);

    EXPECT_FALSE(BWXmlDecoder::createWithFile(folder.filePath(QStringLiteral("missing")), &error));
    ASSERT_TRUE(error);
    // The code is the system's errno, so it has a meaning only together with the domain.
    EXPECT_EQ(error->domain, BWErrorDomain::Posix);
    EXPECT_EQ(error->code, ENOENT);

    // Two different causes share this error: a text without a declaration, and a text with one
    // that holds the byte FF, which does not occur in UTF-8.
    const BWError notXml{BWErrorDomain::OSStatus, 0, QStringLiteral("I don't understand the file format"),
                         QString()};
    for (const QByteArray &bytes : {QByteArray("plain text"), QByteArray("<?xml?>\xFF")}) {
        // An error already held is not replaced. Without the reset the one from the missing file
        // would still be there and the comparison would fail.
        error.reset();
        EXPECT_FALSE(BWXmlDecoder::createWithFile(write("bad.xml", bytes), &error));
        EXPECT_EQ(error, notXml);
    }
    // An error the caller already holds is kept.
    const BWError earlier{BWErrorDomain::File, 7, QStringLiteral("earlier"), QString()};
    error = earlier;
    EXPECT_FALSE(BWXmlDecoder::createWithFile(write("bad.xml", "plain"), &error));
    EXPECT_EQ(error, earlier);
}

TEST(BWXmlDecoder, ReadsFilesOfAnySizeWhole)
{
    // Smaller and larger than the block a read starts with.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A leaf takes 9 bytes, so 30000 of them and the 14 bytes around them make 270014. The
    // character inside takes two bytes, and a reader that decoded block by block could split it at
    // a block's edge.
    for (const int leaves : {1, 30000}) {
        const QString path = folder.filePath(QStringLiteral("leaves.xml"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<?xml?><r>" + QByteArray("<a>\xC3\xA9</a>").repeated(leaves) + "</r>");
        // Closing writes out what QFile still buffers; the object itself lives on while the same
        // path is opened for reading.
        file.close();
        std::optional<BWError> error;
        std::unique_ptr<BWXmlDecoder> decoder = BWXmlDecoder::createWithFile(path, &error);
        ASSERT_TRUE(decoder);
        int read = 0;
        while (decoder->getNextTag())
            read += decoder->value() == QString::fromUtf8("é") ? 1 : 0;
        EXPECT_EQ(read, leaves);
        EXPECT_TRUE(decoder->error().isNull());
    }
}

TEST(BWXmlDecoder, DamagedTextsEndWithTheError)
{
    struct Case {
        const char *xml;
        const char *at;  // where the error is reported: the first occurrence of this text
        // The default selects the message that InvalidAt builds. Other text is used as a printf
        // format that takes the offset.
        const char *message = "invalid";
    };
    const Case cases[] = {
        // Text between elements, outside mixed content.
        {"<?xml?>\n<r>\n\t<a>1</a>\n\ttext\n\t<b>2</b>\n</r>\n", "text\n"},
        // White space around "=".
        {"<?xml?><r a =\"1\"/>\n", " =\""},
        {"<?xml?><r a= \"1\"/>\n", "= \""},
        {"<?xml?><r a=1/>\n", "=1"},
        {"<?xml?><r a=\"1/>\n", "=\"1"},
        {"<?xml?><r>\n<!-- never closed\n</r>\n", "<!--"},
        {"<?xml?><r>\n<1/></r>\n", "1/"},
        {"<?xml?><r ?>\n</r>\n", "?>\n"},
        {"<?xml?><r/ >\n", "/ >"},
        {"<?xml?><r><![CDATA[ never closed </r>\n", "<![CDATA[", "malformed CDATA at offset 0x%x"},
        {"<?xml version=\"1.0\" <r/>\n", nullptr},
    };
    for (const Case &c : cases) {
        auto decoder = Reader(c.xml);
        // Damage does not keep these texts from opening, not even a declaration that is not
        // closed; it comes out while reading.
        ASSERT_TRUE(decoder) << c.xml;
        ReadAll(*decoder);
        const QString xml = QString::fromUtf8(c.xml);
        // A null entry means the very end of the text. In the row with the unquoted value the
        // equals sign is unit 11, so the message says offset 0xb.
        const qsizetype offset = c.at ? xml.indexOf(QString::fromUtf8(c.at)) : xml.size();
        const QString expected = qstrcmp(c.message, "invalid") == 0
                                     ? InvalidAt(offset)
                                     : QString::asprintf(c.message, uint32_t(offset));
        EXPECT_EQ(decoder->error(), expected) << c.xml;
        // An error ends the reading: the next call does not go on to the elements behind the
        // damage.
        EXPECT_TRUE(decoder->isDone());
        EXPECT_FALSE(decoder->getNextTag());
    }
}

// A text cut off anywhere ends with an error, never as a whole document.
TEST(BWXmlDecoder, TruncatedTextsNeverReadAsComplete)
{
    // Each text ends in a single line end, which the limit in the check below counts on.
    const QString texts[] = {
        QStringLiteral("<?xml version=\"1.0\"?>\n<root a=\"1\">\n\t<leaf>v &amp; w</leaf>\n\t<box>\n"
                       "\t\t<e k='x'/>\n\t\t<c><![CDATA[raw]]></c>\n\t</box>\n</root>\n"),
        QStringLiteral("<?xml?><r>x</r>\n"),
        QStringLiteral("<svg><g/></svg>\n"),
    };
    for (const QString &xml : texts) {
        // The whole text reads without an error.
        for (qsizetype cut = 0; cut <= xml.size(); ++cut) {
            auto decoder = BWXmlDecoder::create(xml.left(cut));
            // A cut that leaves too little to recognise is refused by create, so there is no
            // reader whose error could be checked.
            if (!decoder)
                continue;
            ReadAll(*decoder);
            // Only the final line end may be missing. The second text has 16 units: it reads
            // without an error at cuts 15 and 16, while at 14 its end tag lacks the closing
            // bracket.
            EXPECT_EQ(decoder->error().isNull(), cut >= xml.size() - 1) << xml.left(cut).toStdString();
        }
    }
}

TEST(BWXmlDecoder, DeepNestingIsCountedNotRecursed)
{
    // One nested call per element could use up the stack at this depth, so the nesting has to be
    // kept as a number.
    constexpr int kDepth = 200000;
    QString xml = QStringLiteral("<?xml?>");
    for (int i = 0; i < kDepth; ++i)
        xml += QStringLiteral("<a>");
    xml += QStringLiteral("x");
    for (int i = 0; i < kDepth; ++i)
        xml += QStringLiteral("</a>");
    auto decoder = BWXmlDecoder::create(xml);
    // Has the type that level() returns, because std::max needs two arguments of the same type.
    int64_t deepest = 0;
    while (decoder->getNextTag())
        deepest = std::max(deepest, decoder->level());
    EXPECT_TRUE(decoder->error().isNull());
    EXPECT_EQ(deepest, kDepth - 1);  // the innermost is a leaf
    EXPECT_EQ(decoder->level(), 0);

    auto skipping = BWXmlDecoder::create(xml);
    // From the outermost start the skip passes 199999 nested elements of the same name. It must
    // count each of them to stop at the last end tag and not at the first.
    ASSERT_TRUE(skipping->getNextTag());
    skipping->skipTag();
    EXPECT_TRUE(skipping->endTag());
    EXPECT_EQ(skipping->level(), 0);
}

TEST(BWXmlDecoder, SvgModeKeepsAttributeOrderAndDropsLayoutWhiteSpace)
{
    // The svg root turns this mode on even behind a declaration. The ordered list holds names and
    // values in turn and keeps both b entries, while the lookup by name answers the last one.
    auto decoder = Reader("<?xml?>\n<svg b=\"1\" a=\"2\" b=\"3\">\n\t<text x=\"0\"> Hi </text>\n</svg>\n");
    ASSERT_TRUE(decoder->getNextTag());
    EXPECT_EQ(decoder->orderedAttributes(),
              (QStringList{QStringLiteral("b"), QStringLiteral("1"), QStringLiteral("a"),
                           QStringLiteral("2"), QStringLiteral("b"), QStringLiteral("3")}));
    EXPECT_EQ(decoder->stringAttributeForTag(u"b"), QStringLiteral("3"));
    // White space alone between two tags is dropped as layout; the spaces around "Hi" belong to a
    // text and stay.
    EXPECT_EQ(decoder->value(), QStringLiteral(""));
    ASSERT_TRUE(decoder->getNextTag());
    EXPECT_EQ(decoder->value(), QStringLiteral(" Hi "));

    // The same layout under another root keeps its white space and fills no ordered list.
    auto plain = Reader("<?xml?>\n<r b=\"1\">\n\t<e/>\n</r>\n");
    ASSERT_TRUE(plain->getNextTag());
    EXPECT_TRUE(plain->orderedAttributes().isEmpty());
    EXPECT_EQ(plain->value(), QStringLiteral("\n\t"));
}

TEST_F(ClassKeyTable, KeysComeFromTheReadersTableOrTheClassWideOne)
{
    {
        LogCapture capture;
        // Having no table differs from having an empty one: with none, addDecoderKey asserts and
        // does not create a table.
        BWXmlDecoder::setClassKeyDecoder(std::nullopt);
        BWXmlDecoder::addDecoderKey(5, QStringLiteral("lost"));
        EXPECT_EQ(capture.assertions(), QStringList{QStringLiteral("Set the key decoder dictionary first")});
        EXPECT_FALSE(BWXmlDecoder::classKeyDecoder());
    }
    BWXmlDecoder::setClassKeyDecoder(BWXmlKeyTable{});
    BWXmlDecoder::addDecoderKey(1, QStringLiteral("root"));
    BWXmlDecoder::addDecoderKey(2, QStringLiteral("leaf"));
    {
        LogCapture capture;
        // The duplicate asserts but still takes effect. leaf changes from key 2 to 3, as the list
        // of keys below shows.
        BWXmlDecoder::addDecoderKey(3, QStringLiteral("leaf"));
        EXPECT_EQ(capture.assertions(), QStringList{QStringLiteral("Duplicate tag")});
    }
    const char *xml = "<?xml?><root><leaf>red</leaf><other/></root>";
    auto decoder = Reader(xml);
    QList<int32_t> keys;
    while (decoder->getNextTag())
        keys << decoder->key();
    // These are the root's start, leaf, other and the root's end. A name the table lacks has key
    // 0, and an end event carries the key of its name.
    EXPECT_EQ(keys, (QList<int32_t>{1, 3, 0, 1}));

    // A reader's own table replaces the class-wide one.
    auto own = Reader(xml);
    // There is no fallback to the class-wide table: root and leaf have key 0 here although that
    // table still holds them. Values are looked up in the same table as names, so "red" gives 9.
    own->setKeyDecoder(BWXmlKeyTable{{QStringLiteral("other"), 7}, {QStringLiteral("red"), 9}});
    keys.clear();
    while (own->getNextTag()) {
        keys << own->key();
        if (own->xmlTag() == QLatin1String("leaf")) {
            EXPECT_EQ(own->decodeValue(), 9);
        }
    }
    EXPECT_EQ(keys, (QList<int32_t>{0, 0, 7, 0}));
}

TEST(BWXmlDecoder, EndTagsAreMatchedByKey)
{
    auto decoder = Reader("<?xml?><r><a>x</c><b>y</c></r>");
    // a and c share key 1, so the end tag c closes a and makes it a leaf. b has key 2 and does not
    // match c: b is reported as an open element at level 2 and c as an end event of its own, which
    // still lowers the level to 1.
    decoder->setKeyDecoder(BWXmlKeyTable{{QStringLiteral("a"), 1}, {QStringLiteral("c"), 1},
                                         {QStringLiteral("b"), 2}});
    EXPECT_EQ(ReadAll(*decoder), (QStringList{QStringLiteral("S r 1 []"), QStringLiteral("SE a 1 [x]"),
                                              QStringLiteral("S b 2 [y]"), QStringLiteral("E c 1"),
                                              QStringLiteral("E r 0")}));
}

TEST_F(ClassKeyTable, EnumeratedValuesIgnoreCase)
{
    // The answer is a position in this list. An empty or unknown value gives 0 as well, so the
    // first entry doubles as the fallback.
    const QStringList values = {QStringLiteral("none"), QStringLiteral("Solid"), QStringLiteral("dashed")};
    struct Case {
        QString value;
        int32_t index;
        bool asserts;
    };
    const Case cases[] = {
        {QStringLiteral("solid"), 1, false},
        {QStringLiteral("DASHED"), 2, false},
        {QStringLiteral(""), 0, false},
        {QStringLiteral("dotted"), 0, true},
    };
    for (const Case &c : cases) {
        LogCapture capture;
        EXPECT_EQ(BWXmlDecoder::decodeValue(c.value, values), c.index) << c.value.toStdString();
        // An empty value falls back silently, an unknown one asserts; the answer 0 alone does not
        // tell them apart.
        EXPECT_EQ(capture.hasAssertion(QStringLiteral("Unknown value string")), c.asserts);
    }
    auto decoder = Reader("<?xml?><r style=\"Dashed\">SOLID</r>");
    ASSERT_TRUE(decoder->getNextTag());
    EXPECT_EQ(decoder->decodeValueFromValues(values), 1);
    EXPECT_EQ(decoder->decodeAttribute(u"style", values), 2);

    LogCapture capture;
    // Turns off the assertion but not the fallback: the answer is still 0. The switch acts on the
    // whole class until the fixture resets it.
    BWXmlDecoder::allowUnknownValues(true);
    EXPECT_EQ(BWXmlDecoder::decodeValue(QStringLiteral("dotted"), values), 0);
    EXPECT_TRUE(capture.assertions().isEmpty());
}

} // namespace BWXmlDecoderTests
