/*
 * Tests the ways to move through XML other than event by event: skipping an element and returning
 * to it, jumping to a start tag, taking an element's source, looking ahead and gathering mixed
 * content. ReadTo usually puts the reader on a named start event before the call under test. The
 * checks then look at name, flags and level, and often read one more event to show where reading
 * goes on. The state that skipTag returns is what unskipTag needs to go back.
 */
#include "BWXmlDecoder.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

namespace BWXmlDecoderNavigationTests {

namespace {

std::unique_ptr<BWXmlDecoder> Reader(const char *utf8)
{
    return BWXmlDecoder::create(QString::fromUtf8(utf8));
}

// Reads events until one named name starts.
bool ReadTo(BWXmlDecoder &decoder, const char *name)
{
    while (decoder.getNextTag()) {
        // A start event can be an end event too: on a leaf the reader already stands behind the
        // end tag. Plain end events of the name are passed over.
        if (decoder.startTag() && decoder.xmlTag() == QLatin1String(name))
            return true;
    }
    return false;
}

} // namespace

// Skipping one element lands on its own end tag: later siblings of the same
// name and nested elements of that name are not skipped with it.
TEST(BWXmlDecoderNavigation, SkipTagEndsAtTheMatchingEndTag)
{
    struct Case {
        const char *xml;
        const char *next;  // the value of the event after the skip
    };
    // The later rows hold characters that only look like the end of an element: in an attribute
    // value, in a comment and in CDATA. A plain search for them would stop too early.
    const Case cases[] = {
        {"<?xml?><r><item><x>1</x></item><item>2</item><item>3</item></r>", "2"},
        {"<?xml?><r><item><item>in</item><item a=\"/>\"/><!-- </item> --></item><n>after</n></r>", "after"},
        {"<?xml?><r><item>\n<c><![CDATA[</item>]]></c>\n</item><n>cdata</n></r>", "cdata"},
    };
    for (const Case &c : cases) {
        auto decoder = Reader(c.xml);
        ASSERT_TRUE(ReadTo(*decoder, "item")) << c.xml;
        ASSERT_EQ(decoder->level(), 2);
        // The returned state describes the reader before the skip, so it holds level 2, while the
        // reader itself stands on the end event with the level lowered to 1.
        const BWXmlSkipState before = decoder->skipTag();
        EXPECT_EQ(before.level, 2);
        EXPECT_TRUE(decoder->endTag() && !decoder->startTag()) << c.xml;
        EXPECT_EQ(decoder->xmlTag(), QStringLiteral("item"));
        EXPECT_EQ(decoder->level(), 1);
        ASSERT_TRUE(decoder->getNextTag());
        EXPECT_EQ(decoder->value(), QString::fromUtf8(c.next)) << c.xml;
    }
}

TEST(BWXmlDecoderNavigation, UnskipTagReturnsToTheSkippedContent)
{
    auto decoder = Reader("<?xml?><r><box><a>1</a></box><z/></r>");
    ASSERT_TRUE(ReadTo(*decoder, "box"));
    const BWXmlSkipState state = decoder->skipTag();
    // Brings back the position as well as the level: the next event is the first child a, not z.
    decoder->unskipTag(state);
    EXPECT_EQ(decoder->level(), 2);
    ASSERT_TRUE(decoder->getNextTag());
    EXPECT_EQ(decoder->xmlTag(), QStringLiteral("a"));
}

TEST(BWXmlDecoderNavigation, SkipTagLeavesClosedEventsAndStopsAtTheEnd)
{
    auto decoder = Reader("<?xml?><r><a>1</a><b/></r>");
    ASSERT_TRUE(ReadTo(*decoder, "a"));
    // a started and ended in one event, so nothing is left to skip; moving on here would lose b.
    decoder->skipTag();
    ASSERT_TRUE(decoder->getNextTag());
    EXPECT_EQ(decoder->xmlTag(), QStringLiteral("b"));

    auto unclosed = Reader("<?xml?><r><box><a>1</a>\n");
    ASSERT_TRUE(ReadTo(*unclosed, "box"));
    unclosed->skipTag();
    EXPECT_TRUE(unclosed->isDone());
}

// Each element of a nest whose outer end tags are missing is skipped (and
// returned to) on its own: the inner ones find their ends, the outer ones run
// to the end of the text.
TEST(BWXmlDecoderNavigation, SkipAndUnskipInANestWithoutEndTags)
{
    // Five nested "a": the two innermost are closed.
    const char *xml = "<?xml?><r><a><a><a><a><a><b/></a>\n</a>\n<z/>\n";
    // The first end tag belongs to the fifth a and the second to the fourth, which leaves none for
    // the outer three.
    const bool closed[] = {false, false, false, true, true};
    auto decoder = Reader(xml);
    for (const bool hasEnd : closed) {
        // Since each pass returns to where it was, the next a found is the one directly inside,
        // one level deeper.
        ASSERT_TRUE(ReadTo(*decoder, "a"));
        const int64_t level = decoder->level();
        const BWXmlSkipState state = decoder->skipTag();
        // The skip found its own end tag when it stands on an end of a, one level below the start.
        // A skip without an end tag fails this and leaves the reader done.
        EXPECT_EQ(decoder->endTag() && decoder->xmlTag() == QLatin1String("a") && decoder->level() == level - 1,
                  hasEnd);
        EXPECT_EQ(decoder->isDone(), !hasEnd);
        // This must also work from the end of the text, or the next pass would find no further a.
        decoder->unskipTag(state);
        EXPECT_EQ(decoder->level(), level);
    }
}

TEST(BWXmlDecoderNavigation, SkipToTagFindsAPlainStartTag)
{
    auto decoder = Reader("<?xml?><lumaret><structure>x</structure><text a=\"1\">\n"
                          "<text>\n\t<run>Hello</run>\n</text></text></lumaret>");
    // A failed search does not use up the text: the next one still finds its tag.
    EXPECT_FALSE(decoder->skipToTag(QStringLiteral("missing")));
    // The text element with an attribute is passed over; the match is the start tag that has only
    // the name. level() answers 2 although three elements are open at this place, so after a jump
    // it is not the nesting depth.
    ASSERT_TRUE(decoder->skipToTag(QStringLiteral("text")));
    EXPECT_EQ(decoder->level(), 2);
    EXPECT_EQ(decoder->xmlTag(), QStringLiteral("text"));
    EXPECT_FALSE(decoder->endTag());
    EXPECT_TRUE(decoder->value().isNull());
    ASSERT_TRUE(decoder->getNextTag());
    EXPECT_EQ(decoder->xmlTag(), QStringLiteral("run"));
    EXPECT_EQ(decoder->value(), QStringLiteral("Hello"));
}

TEST(BWXmlDecoderNavigation, ExtractTagAnswersTheElementsSource)
{
    auto decoder = Reader("<?xml?><r>\n\t<a/>\n\t<item k=\"&amp;\"><item>x</item></item>\n\t<z/>\n</r>\n");
    ASSERT_TRUE(ReadTo(*decoder, "item"));
    // The source comes back undecoded and begins with the white space that follows the previous
    // event. The nested item is counted, so the source runs to the outer end tag.
    EXPECT_EQ(decoder->extractTag(), QStringLiteral("\n\t<item k=\"&amp;\"><item>x</item></item>"));
    EXPECT_EQ(decoder->level(), 1);
    ASSERT_TRUE(decoder->getNextTag());
    EXPECT_EQ(decoder->xmlTag(), QStringLiteral("z"));
    // Nothing to extract from a closed event.
    EXPECT_TRUE(decoder->extractTag().isNull());
}

TEST(BWXmlDecoderNavigation, FollowingTagIsReadAgainByGetNextTag)
{
    auto decoder = Reader("<?xml?><r><a k=\"1\">v</a></r>");
    ASSERT_TRUE(decoder->getNextTag());
    BWXmlAttributes attributes;
    QString value;
    // Looking ahead fills the caller's variables and leaves the reader's own event alone.
    EXPECT_EQ(decoder->followingTagWithAttributes(&attributes, &value), QStringLiteral("a"));
    ASSERT_EQ(attributes.size(), 1);
    EXPECT_EQ(attributes.front().value, QStringLiteral("1"));
    EXPECT_EQ(value, QStringLiteral("v"));
    // The current event is still the root's start.
    EXPECT_EQ(decoder->xmlTag(), QStringLiteral("r"));
    EXPECT_TRUE(decoder->startTag() && !decoder->endTag());
    EXPECT_EQ(decoder->level(), 1);
    ASSERT_TRUE(decoder->getNextTag());
    EXPECT_EQ(decoder->xmlTag(), QStringLiteral("a"));
    EXPECT_EQ(decoder->stringAttributeForTag(u"k"), QStringLiteral("1"));
}

TEST(BWXmlDecoderNavigation, CoalesceGathersMixedContent)
{
    struct Case {
        const char *xml;
        const char *gathered;
    };
    // Pieces are parted by a space unless one is already there: "Hello " and "world" join
    // directly, "world" and "!" get one between them.
    const Case cases[] = {
        {"<?xml?><r><p a=\"1\">Hello <b>world</b>!</p><n/></r>", "Hello world !"},
        {"<?xml?><r><p a=\"1\"><i>a<b>b</b></i>c</p><n/></r>", "a b c"},
        // Text that starts with a reference after a child keeps it.
        {"<?xml?><r><p a=\"1\">Tom <b>and</b>&amp; Jerry</p><n/></r>", "Tom and & Jerry"},
    };
    for (const Case &c : cases) {
        auto decoder = Reader(c.xml);
        ASSERT_TRUE(ReadTo(*decoder, "p"));
        LogCapture capture;
        decoder->coalesceMixedContent();
        EXPECT_TRUE(capture.assertions().isEmpty());
        EXPECT_EQ(decoder->value(), QString::fromUtf8(c.gathered)) << c.xml;
        // The gathered element now looks like a leaf. Name and attributes are those of p, not of
        // the children read on the way, and the level is the one after its end.
        EXPECT_EQ(decoder->xmlTag(), QStringLiteral("p"));
        EXPECT_TRUE(decoder->startTag() && decoder->endTag());
        EXPECT_EQ(decoder->stringAttributeForTag(u"a"), QStringLiteral("1"));
        EXPECT_EQ(decoder->level(), 1);
        // Outside mixed content, text between elements is an error again.
        ASSERT_TRUE(decoder->getNextTag());
        EXPECT_EQ(decoder->xmlTag(), QStringLiteral("n"));
    }
}

TEST(BWXmlDecoderNavigation, CoalesceAssertsWhenAnotherKeyEndsTheElement)
{
    auto decoder = Reader("<?xml?><r><p>text</q><n/></r>");
    // Without this table both names would have key 0, and the end tag q would count as the end of
    // p.
    decoder->setKeyDecoder(BWXmlKeyTable{{QStringLiteral("p"), 1}, {QStringLiteral("q"), 2}});
    ASSERT_TRUE(ReadTo(*decoder, "p"));
    LogCapture capture;
    decoder->coalesceMixedContent();
    EXPECT_EQ(capture.assertions(), QStringList{QStringLiteral("Ending tag not the same as starting")});
    // The assertion does not discard the result: key and gathered text are still those of p.
    EXPECT_EQ(decoder->key(), 1);
    EXPECT_EQ(decoder->value(), QStringLiteral("text"));
}

} // namespace BWXmlDecoderNavigationTests
