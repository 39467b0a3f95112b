#include "BWXmlDecoder.h"
#include "bwHtmlEscaping.h"

#include <gtest/gtest.h>

TEST(HtmlUnescaping, DecodesNamedReferencesAndDropsOthers)
{
    struct Case {
        QString text;
        QString unescaped;
    };
    const Case cases[] = {
        {QStringLiteral("a &lt; b &unknown; c"), QStringLiteral("a < b  c")},
        {QStringLiteral("&quot;&apos;&gt;&nbsp;&amp;"), QStringLiteral("\"'> &")},
        // Replaced text is not decoded again.
        {QStringLiteral("&amp;lt;"), QStringLiteral("&lt;")},
        {QStringLiteral("&amp;amp;"), QStringLiteral("&amp;")},
        // No ";" before "<", ">" or white space, or too far: left alone.
        {QStringLiteral("AT&T and more"), QStringLiteral("AT&T and more")},
        {QStringLiteral("a & b;"), QStringLiteral("a & b;")},
        {QStringLiteral("&lt<b>;"), QStringLiteral("&lt<b>;")},
        {QStringLiteral("&abcdefghijkl;"), QString()},          // 14 units: a reference
        {QStringLiteral("&abcdefghijklm;"), QStringLiteral("&abcdefghijklm;")}, // 15 units
        {QStringLiteral("&#8217;s"), QStringLiteral("s")},
        {QStringLiteral("x&"), QStringLiteral("x&")},
        {QStringLiteral("&&lt;"), QStringLiteral("")},          // "&&lt;" is one unknown reference
        {QStringLiteral("&LT;"), QStringLiteral("")},
    };
    for (const Case &c : cases) {
        QString text = c.text;
        unescapeForHtml(text);
        EXPECT_EQ(text, c.unescaped) << c.text.toStdString();
        EXPECT_EQ(createUnescapedStringForHtml(c.text), c.unescaped) << c.text.toStdString();
    }
}

TEST(HtmlEscaping, EntitiesAndControlCharacters)
{
    struct Case {
        QString text;
        QString escaped;
    };
    const Case cases[] = {
        {QStringLiteral("a < b & \"c\" > 'd'"), QStringLiteral("a &lt; b &amp; &quot;c&quot; &gt; 'd'")},
        {QStringLiteral("&amp;"), QStringLiteral("&amp;amp;")},
        // Tab and line feed are text, the carriage return a reference (readers
        // would fold it into a line feed); other controls become spaces.
        {QString::fromUtf8("a\tb\nc\rd"), QString::fromUtf8("a\tb\nc&#13;d")},
        {QString::fromUtf8("\r\n"), QString::fromUtf8("&#13;\n")},
        {QString::fromUtf8("\x01" "a\x0b" "b\x0c\x7f\u0085"), QStringLiteral(" a b   ")},
        {QString(QChar(0)) + QStringLiteral("x"), QStringLiteral(" x")},
        // Format characters belong to the text: joiners of emoji and scripts,
        // soft hyphens, direction marks, tag characters of flags.
        {QString::fromUtf8("👨\u200d👩\u200d👧 soft\u00adhyphen \u200fא"),
         QString::fromUtf8("👨\u200d👩\u200d👧 soft\u00adhyphen \u200fא")},
        {QString::fromUtf8("🏴\U000E0067\U000E0062\U000E007F"), QString::fromUtf8("🏴\U000E0067\U000E0062\U000E007F")},
        // Code points no XML document may hold become U+FFFD: U+FFFE, U+FFFF,
        // unpaired surrogates (a pair in the wrong order is two of them).
        {QString(QChar(0xFFFE)) + QChar(0xFFFF), QString(2, QChar(0xFFFD))},
        {QString(QChar(0xD800)) + QStringLiteral("x") + QChar(0xDC00), QStringLiteral("\uFFFDx\uFFFD")},
        {QString(QChar(0xDE00)) + QChar(0xD83D), QString(2, QChar(0xFFFD))},
        {QStringLiteral("a") + QChar(0xD83D), QStringLiteral("a\uFFFD")},
        {QString(), QString()},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(createEscapedStringForHtml(c.text), c.escaped) << c.text.toStdString();
        QString appended = QStringLiteral("<t>");
        appendEscapedStringForHtml(appended, c.text);
        EXPECT_EQ(appended, QStringLiteral("<t>") + c.escaped) << c.text.toStdString();
    }
}

// Attribute values keep their tabs and line breaks from the normalisation of
// other readers; the rest of the rule is the same, and our reader gives back
// what was written.
TEST(HtmlEscaping, AttributeValuesWriteWhiteSpaceAsReferences)
{
    struct Case {
        QString text;
        QString escaped;
        QString read;
    };
    const Case cases[] = {
        {QString::fromUtf8("a\tb\nc\rd"), QStringLiteral("a&#9;b&#10;c&#13;d"), QString::fromUtf8("a\tb\nc\rd")},
        {QString::fromUtf8("\r\n\t "), QStringLiteral("&#13;&#10;&#9; "), QString::fromUtf8("\r\n\t ")},
        {QStringLiteral("<\"&'>"), QStringLiteral("&lt;&quot;&amp;'&gt;"), QStringLiteral("<\"&'>")},
        {QString::fromUtf8("bell\a") + QChar(0xFFFF), QStringLiteral("bell \uFFFD"), QStringLiteral("bell \uFFFD")},
        {QStringLiteral("plain"), QStringLiteral("plain"), QStringLiteral("plain")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(createEscapedAttributeForHtml(c.text), c.escaped) << c.text.toStdString();
        QString appended = QStringLiteral("a=\"");
        appendEscapedAttributeForHtml(appended, c.text);
        EXPECT_EQ(appended, QStringLiteral("a=\"") + c.escaped) << c.text.toStdString();
        EXPECT_EQ(BWXmlDecoder::decodeEscapes(c.escaped), c.read) << c.text.toStdString();
    }
}

TEST(HtmlEscaping, UnescapingRestoresEscapedText)
{
    const QString text = QStringLiteral("<a href=\"x?a=1&b=2\">Tom's & Jerry's</a> &lt;");
    EXPECT_EQ(createUnescapedStringForHtml(createEscapedStringForHtml(text)), text);
}

// Text that must come back unit for unit: whatever the plain rule would
// replace is written as a character reference, and the XML reader's decoding
// gives every one of the 65,536 units back.
TEST(HtmlEscaping, KeepingControlsGivesEveryUnitBack)
{
    struct Case {
        QString text;
        QString escaped;
    };
    const Case cases[] = {
        {QStringLiteral("page\fcolumn\vbell\a"), QStringLiteral("page&#xC;column&#xB;bell&#x7;")},
        {QStringLiteral("cr\r\nlf\ttab"), QStringLiteral("cr&#xD;\nlf\ttab")},
        {QStringLiteral("<\"&'>"), QStringLiteral("&lt;&quot;&amp;'&gt;")},
        {QString(QChar(0xFFFE)) + QChar(0xD800) + QStringLiteral("\u0085"), QStringLiteral("&#xFFFE;&#xD800;&#x85;")},
        {QString::fromUtf8("zero\u200bwidth \U0001F600"), QString::fromUtf8("zero\u200bwidth \U0001F600")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(createEscapedStringKeepingControls(c.text), c.escaped) << c.text.toStdString();

    QString every(0x10000, Qt::Uninitialized);
    for (int unit = 0; unit < 0x10000; ++unit)
        every[unit] = QChar(char16_t(unit));
    EXPECT_EQ(BWXmlDecoder::decodeEscapes(createEscapedStringKeepingControls(every)), every);
}
