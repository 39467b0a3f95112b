/*
 * Builds small documents from markup or list levels, formats them by position, writes them as HTML
 * and compares the result with exact text. Hosted writing gives the body and the style sheet as
 * separate strings, so structure and CSS can be checked apart; stand-alone writing gives files,
 * which are read back from a temporary folder. Since runs of text are wrapped in class spans, most
 * structure checks strip those spans first. The last test hands whole pages to xmllint.
 */
#include "EngineTest.h"
#include "HtmlDocuments.h"
#include "ListDocuments.h"
#include "TableDocuments.h"
#include "TestDocuments.h"

#include "BWArrayCP.h"
#include "html/htmlWriter.h"
#include "knots/knot.h"
#include "knots/knotEdit.h"
#include "properties/fontNames.h"
#include "properties/property.h"
#include "properties/propertyFetch.h"
#include "styles/style.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocument>

#include <functional>
#include <vector>

namespace HtmlWriterTests {

namespace {

using HtmlWriterTest = EngineTest;

// A file that cannot be opened reads as an empty string, so a missing page shows up as a failed
// text check in the caller.
QString ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The stand-alone page of the document, written without pictures.
QString PageOf(LumaretDoc *document)
{
    // The folder goes when the function returns, and only the text leaves it. A document with
    // pictures would be saved as x/index.html, so this helper fits only documents without them.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("x.html"));
    QString error;
    EXPECT_TRUE(SaveToHTML(document, path, QStringLiteral("Page"), &error)) << qPrintable(error);
    return ReadFile(path);
}

// The body without its spans, for the structure around the text.
QString WithoutSpans(QString body)
{
    // The opening pattern matches class spans such as c1-12 alone, while the closing one matches
    // every </span>. A bookmark's span with an id therefore keeps its start and loses its end.
    return body.remove(QRegularExpression(QStringLiteral("<span class=\"c\\d+-\\d+\">|</span>")));
}

ListProperties TwoLevelList(ListMarker first, ListMarker second)
{
    // Zeroed first, so levels after the second have an all-zero marker, which takes its numbering
    // from the level above. The indent is 36 times 12700, the number of units that the paragraph
    // tests below write as one point.
    ListProperties list{};
    list.indent = 457200;
    list.markers[0] = first;
    list.markers[1] = second;
    return list;
}

} // namespace

// What each thing in a text is written as, by exact fragments of the body.
TEST_F(HtmlWriterTest, EachThingIsWrittenAsItsFragment)
{
    struct Case
    {
        const char *name;
        const char16_t *markup;
        // Runs on the finished document, because the positions it formats exist only once the
        // markup has been turned into text.
        std::function<void(LumaretDoc *)> setUp;
        std::vector<const char *> fragments;
    };
    const auto none = [](LumaretDoc *) {};
    // Fragments stop where a class number would begin, so they do not depend on how formats are
    // numbered. In the check box case the kink at position 0 gets value 1: the first box is
    // written as checked, the second, left alone, is not, and their values count up as checkbox1
    // and checkbox2.
    const Case cases[] = {
        {"an empty paragraph", u"\n", none, {"<p class=\"p1-", "\"><br/></p>\n"}},
        {"markup characters and quotes", u"a<b & \"c\" > d\n", none, {">a&lt;b &amp; &quot;c&quot; &gt; d</p>"}},
        {"letters beyond ASCII as they are", u"\u00e9t\u00e9 \u6f22\U0001F600\n", none,
         {">\u00e9t\u00e9 \u6f22\U0001F600</p>"}},
        {"line breaks and no-break spaces", u"a\u2028b\u00a0c\n", none, {">a<br />b&#160;c</p>"}},
        {"a link with its display text", u"see [link]http://x.org/a|our site[/link]\n", none,
         {"see <a href=\"http://x.org/a\">our site</a>"}},
        {"a quote in a link's address stays inside the attribute",
         u"[link]http://x.org/?a=\"1\"&b=<2>|x[/link]\n", none,
         {"<a href=\"http://x.org/?a=&quot;1&quot;&amp;b=&lt;2&gt;\">x</a>"}},
        {"a bookmark", u"a[bookmark]G-1|Shown[/bookmark]\n", none, {"a<span id=\"idG-1\"></span>Shown"}},
        {"a check box", u"[checkbox] [checkbox]\n",
         [](LumaretDoc *d) { ChangeKinkAt(d, 0, [](KinkEntry &k) { k.value = 1; }); },
         {"<input type=\"checkbox\" name=\"checkboxes\" value=\"checkbox1\" checked=\"checked\" /> "
          "<input type=\"checkbox\" name=\"checkboxes\" value=\"checkbox2\" />"}},
        {"a divider between paragraphs", u"a\n[divider]b\n", none, {"a</p>\n<hr width=\"34%\"/>\n<p class="}},
        {"a paragraph prefix and suffix", u"x\n",
         [](LumaretDoc *d) {
             FormatParagraphAt(d, 0, [](ParaProperties &p) {
                 // Prefix and suffix are counted strings: unit 0 holds the length, the text
                 // follows. Here 2 units, "<" and a space, come before x and 1 unit after it, and
                 // the prefix is escaped like any other text, giving "&lt; x!".
                 p.prefix[0] = 2;
                 p.prefix[1] = u'<';
                 p.prefix[2] = u' ';
                 p.suffix[0] = 1;
                 p.suffix[1] = u'!';
             });
         },
         {">&lt; x!</p>"}},
        {"a run of another format is a span", u"ab\n",
         [](LumaretDoc *d) { FormatCharactersAt(d, 1, [](CharProperties &c) { c.bold = 1; }); },
         {">ab</p>"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LumaretDocPtr document = DocumentFromMarkup(c.markup, kDocMove);
        c.setUp(document.get());
        const QString body = HostedHtml(document.get()).body;
        // A fragment may match in either form. With b in bold, ">ab</p>" appears only after the
        // span round b is removed, whereas the bookmark's own "<span id=...></span>" is whole only
        // in the body as written.
        const QString structure = WithoutSpans(body);
        for (const char *fragment : c.fragments)
            EXPECT_TRUE(structure.contains(QString::fromUtf8(fragment)) || body.contains(QString::fromUtf8(fragment)))
                << fragment << "\n" << qPrintable(body);
    }
}

// The CSS of character and paragraph records: every property in its words.
TEST_F(HtmlWriterTest, RecordsBecomeClasses)
{
    struct Case
    {
        const char *name;
        std::function<void(CharProperties &)> characters;
        std::function<void(ParaProperties &)> paragraph;
        const char *rule;  // a fragment of the run's or the paragraph's class
    };
    // Each case changes one of the two records; these leave the other as it is.
    const auto noCharacters = [](CharProperties &) {};
    const auto noParagraph = [](ParaProperties &) {};
    // The size 73 is written as the whole number 18, where 73 / 4 is 18.25. The fourth value of a
    // colour is a percentage: 100 gives plain rgb(), 50 gives rgba() with 0.50. A negative
    // subscript raises the text and a positive one lowers it.
    const Case cases[] = {
        {"size", [](CharProperties &c) { c.quarto = 73; }, noParagraph, "font-size:18pt; "},
        {"colour", [](CharProperties &c) { c.textKolor = Kolor(1, 2, 3, 100); }, noParagraph, "color:rgb(1,2,3); "},
        {"background", [](CharProperties &c) { c.backgroundKolor = Kolor(9, 8, 7, 50); }, noParagraph,
         "background-color:rgba(9,8,7,0.50); "},
        {"bold and italic", [](CharProperties &c) { c.bold = c.italic = 1; }, noParagraph,
         "font-weight:bold; font-style:italic; "},
        {"underline and strike", [](CharProperties &c) { c.underline = 3, c.strikeThrough = 1; }, noParagraph,
         "text-decoration:underline line-through; "},
        {"small capitals", [](CharProperties &c) { c.capStyle = 3; }, noParagraph,
         "font-variant:small-caps; text-transform:normal; "},
        {"upper case", [](CharProperties &c) { c.capStyle = 1; }, noParagraph,
         "font-variant:normal; text-transform:uppercase; "},
        {"expanded, raised", [](CharProperties &c) { c.expand = 100, c.subscript = -3000; }, noParagraph,
         "font-stretch:wider; vertical-align:super; "},
        {"lowered", [](CharProperties &c) { c.subscript = 3000; }, noParagraph, "vertical-align:sub; "},
        {"centred, indented", noCharacters,
         [](ParaProperties &p) {
             // Lengths are written in points at 12700 units each, so a first indent of 127000
             // becomes 10pt. In the line height cases below, a forced height of -177800 is written
             // without its sign as 14pt, and a scaled height of 19050 is a factor, 19050 / 12700 =
             // 1.5, without a unit.
             p.horzAlign = 1;
             p.firstIndent = 12700 * 10;
             p.leftIndent = 12700 * 20;
             p.spaceBefore = 12700 * 3;
         },
         "text-align:center; text-indent:10pt; padding-left:20pt; padding-top:3pt; "},
        {"line height", noCharacters, [](ParaProperties &p) { p.forcedHeight = -12700 * 14; }, "line-height:14pt; "},
        {"scaled line height", noCharacters, [](ParaProperties &p) { p.scaledHeight = 12700 * 3 / 2; },
         "line-height:1.5; "},
        {"a boxed paragraph", noCharacters,
         [](ParaProperties &p) {
             // In a box the left indent becomes a margin, because the padding is taken by the
             // distance between text and border: 5pt outside, 2pt inside. The line is one point
             // wide but written as 3pt, since CSS counts both strokes of a double border and the
             // gap between them in its width.
             p.leftIndent = 12700 * 5;
             p.borderInfo.borderKind = 7;
             p.borderInfo.lineStyle = 1;
             p.borderInfo.lineWidth = 12700;
             p.borderInfo.offset = 12700 * 2;
             p.borderInfo.lineKolor = Kolor(255, 0, 0, 100);
         },
         "margin-left:5pt; border-style:double; border-width:3pt; border-color:rgb(255,0,0); padding:2pt; "
         "background-color:transparent; "},
        {"a bottom border", noCharacters,
         [](ParaProperties &p) {
             // Kind 8 gives a style to the bottom side alone. The width is written for the whole
             // border, but CSS draws no side that has no style. No line width is set here, and the
             // border still comes out 1pt wide.
             p.borderInfo.borderKind = 8;
             p.borderInfo.lineStyle = 3;
             p.borderInfo.lineKolor = kBlackKolor;
         },
         "border-bottom-style:dashed; border-width:1pt; border-color:rgb(0,0,0); padding:0pt; "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LumaretDocPtr document = DocumentFromMarkup(u"ab\n", kDocMove);
        // Position 1 is the b, so the run gets a class of its own beside that of the a.
        FormatCharactersAt(document.get(), 1, c.characters);
        FormatParagraphAt(document.get(), 0, c.paragraph);
        const HostedPage page = HostedHtml(document.get());
        // Searches the whole style sheet, so other declarations may stand around the fragment, but
        // those inside it must keep their order and spacing.
        EXPECT_TRUE(page.css.contains(QLatin1String(c.rule))) << qPrintable(page.css);
    }
}

// A font's name is a CSS string: whatever it holds cannot end the string,
// the style sheet or the page; a reader of the page gets the name back, and
// the generic family follows it.
TEST_F(HtmlWriterTest, FontNamesAreQuotedStrings)
{
    struct Case
    {
        QString name;
        const char *family;  // as the class writes it
        bool readBack;  // by Qt's reader, which loses an escaped backslash
    };
    // A double quote in the name puts single quotes round the string; with both kinds in it the
    // string stays in double quotes and both are escaped. Escapes have six hexadecimal digits, the
    // most CSS reads, so a letter after one is never taken for another digit. CSS also swallows
    // one space after an escape, which is why the space after the two dashes is written as \000020
    // while the one after Odd stays.
    const Case cases[] = {
        {QStringLiteral("Nimbus Sans"), "\"Nimbus Sans\"", true},
        {QStringLiteral("Odd \"x\"}</style>-- y"),
         "'Odd \\000022x\\000022\\00007d\\00003c\\00002fstyle\\00003e\\00002d\\00002d\\000020y'", true},
        {QStringLiteral("Both \"'&"), "\"Both \\000022\\000027\\000026\"", false},
        {QStringLiteral("Back\\slash"), "\"Back\\00005cslash\"", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(c.name));
        LumaretDocPtr document = DocumentFromMarkup(u"ab\n", kDocMove);
        // A character record names its font by a 16-bit index, so the name has to be turned into
        // its index first and the writer has to find it again from there.
        const int32_t font = IndexOfFont(c.name);
        FormatCharactersAt(document.get(), 1, [&](CharProperties &characters) { characters.fontIndex = uint16_t(font); });
        const HostedPage page = HostedHtml(document.get());
        EXPECT_TRUE(page.css.contains(QStringLiteral("font-family:%1, sans-serif; ").arg(QLatin1String(c.family))))
            << qPrintable(page.css);
        if (!c.readBack)
            continue;
        QTextDocument text;
        text.setHtml(PageOf(document.get()));
        // The first family is the name itself; the generic sans-serif comes after it.
        EXPECT_EQ(FragmentFormat(text, QStringLiteral("b")).fontFamilies().toStringList().value(0), c.name);
    }
}

// Lists: a deeper level's list inside the item before it, one tab per
// depth, the marker of each level by its kind and format; a level that skips
// one gets an item without a marker to hold it.
TEST_F(HtmlWriterTest, ListsNestByLevel)
{
    // Five items p0 to p4 by level. From p3 on level 0 to p4 on level 2 a level is skipped, so an
    // item of type none holds the innermost list. The third level has no marker of its own and
    // comes out as lower-roman like the second. An item that holds a deeper list is closed only
    // after that list.
    const ListDocument made =
        MakeListDocument({0, 1, 1, 0, 2}, TwoLevelList({1, 0, 0x25A0, 0}, {3, 2, u'(', u')'}));
    const QString body = WithoutSpans(HostedHtml(made.document.get()).body);
    const QString expected = QStringLiteral(
        "<ul style=\"list-style-type:square;\">\n"
        "\t<li style=\"list-style-type:square;\">p0\n"
        "\t<ol style=\"list-style-type:lower-roman;\">\n"
        "\t\t<li style=\"list-style-type:lower-roman;\">p1</li>\n"
        "\t\t<li style=\"list-style-type:lower-roman;\">p2</li>\n"
        "\t</ol>\n"
        "\t</li>\n"
        "\t<li style=\"list-style-type:square;\">p3\n"
        "\t<ol style=\"list-style-type:lower-roman;\">\n"
        "\t\t<li style=\"list-style-type:none;\">\n"
        "\t\t<ol style=\"list-style-type:lower-roman;\">\n"
        "\t\t\t<li style=\"list-style-type:lower-roman;\">p4</li>\n"
        "\t\t</ol>\n"
        "\t\t</li>\n"
        "\t</ol>\n"
        "\t</li>\n"
        "</ul>\n"
        "<p class=\"p1-");
    // The expected text ends inside the next paragraph's tag, which shows that the list is closed
    // before it while leaving the paragraph's class number open.
    EXPECT_TRUE(body.startsWith(expected)) << qPrintable(body);
}

TEST_F(HtmlWriterTest, ListMarkersByKindAndFormat)
{
    struct Case
    {
        ListMarker marker;
        const char *name;
    };
    // The first value of a marker is its kind. Kind 3 numbers, with the second value choosing the
    // format; kind 1 goes by its character, so 0x2713 gives check, and the asterisk, which has no
    // style name of its own, falls back to disc.
    const Case cases[] = {
        {{3, 1, 0, u'.'}, "upper-roman"},  {{3, 2, 0, u'.'}, "lower-roman"}, {{3, 4, 0, 0}, "lower-alpha"},
        {{3, 6, 0, 0}, "decimal"},  // a number format without a CSS name
        {{3, 0, 0, 0}, "decimal"},         {{2, 0, 0, 0}, "box"},             {{1, 0, 0x2713, 0}, "check"},
        {{1, 0, u'*', 0}, "disc"},         {{0, 0, 0, 0}, "decimal"},  // an inheriting first level numbers
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A single item on level 0, so only the first marker plays a part.
        const ListDocument made = MakeListDocument({0}, TwoLevelList(c.marker, {}));
        const QString body = WithoutSpans(HostedHtml(made.document.get()).body);
        EXPECT_TRUE(body.contains(QStringLiteral("<li style=\"list-style-type:%1;\">p0</li>").arg(QLatin1String(c.name))))
            << qPrintable(body);
    }
}

// A table: a title row of header cells that also carries the widths, each
// cell with the sides of the table's border it shows, a coloured cell over
// the table's background, and the text after it.
TEST_F(HtmlWriterTest, TablesWithTitleRowWidthsAndBorders)
{
    LumaretDocPtr document = RichTestDocument(false);
    const QString body = WithoutSpans(HostedHtml(document.get()).body);
    // Cut at the table's start but not at its end, so the paragraph after the table is compared
    // too.
    const QString table = body.mid(body.indexOf(QLatin1String("<table")));
    // Cells share their edges: a cell leaves out its right side when another follows in the row,
    // and its bottom when a row follows, and the neighbour draws that edge as its left or top. The
    // last cell shows all four sides and gets the short border-style. Widths stand in the first
    // row only. The marker %1 occurs four times, and one arg call fills them all.
    const QString expected = QStringLiteral(
        "<table style=\"background-color:rgb(255,255,255); \">\n"
        "\t<tr>\n"
        "\t\t<th style=\"width:60pt; border-top-style:solid; border-left-style:solid; %1rgb(255,255,255); \">\n"
        "\t\t\t<p class=\"p1-1 c1-12\">Head 1</p>\n"
        "\t\t</th>\n"
        "\t\t<th style=\"width:90pt; border-top-style:solid; border-right-style:solid; border-left-style:solid; "
        "%1rgb(255,255,255); \">\n"
        "\t\t\t<p class=\"p1-1 c1-12\">Head 2</p>\n"
        "\t\t</th>\n"
        "\t</tr>\n"
        "\t<tr>\n"
        "\t\t<td style=\"border-top-style:solid; border-bottom-style:solid; border-left-style:solid; "
        "%1rgb(255,255,255); \">\n"
        "\t\t\t<p class=\"p1-1 c1-12\">cell</p>\n"
        "\t\t</td>\n"
        "\t\t<td style=\"border-style:solid; %1rgb(250,220,0); \">\n"
        "\t\t\t<p class=\"p1-1 c1-12\">coloured</p>\n"
        "\t\t</td>\n"
        "\t</tr>\n"
        "</table>\n"
        "<p class=")
                                 .arg(QStringLiteral("border-width:1pt; border-color:rgb(0,0,120); padding:0pt; "
                                                     "background-color:"));
    EXPECT_TRUE(table.startsWith(expected)) << qPrintable(table);
}

// Two documents on one host page keep their classes apart, 1 and 11 too,
// and each class keeps its own document's formatting.
TEST_F(HtmlWriterTest, DocumentsOnOnePageKeepTheirClasses)
{
    // The same text twice, differing only in the format of the b, so that classes numbered without
    // regard to the page could easily coincide.
    LumaretDocPtr first = DocumentFromMarkup(u"ab\n", kDocMove);
    LumaretDocPtr second = DocumentFromMarkup(u"ab\n", kDocMove);
    FormatCharactersAt(first.get(), 1, [](CharProperties &c) { c.bold = 1; });
    FormatCharactersAt(second.get(), 1, [](CharProperties &c) { c.italic = 1; });
    const HostedPage one = HostedHtml(first.get(), 1);
    // The numbers 1 and 11 test the hyphen in class names: class 11 of page 1 is c1-11 and class 1
    // of page 11 is c11-1, but run together both would read c111.
    const HostedPage eleven = HostedHtml(second.get(), 11);
    // Expects one rule on each line. The captures are the kind, the numbers and the declarations;
    // the multiline option lets ^ and $ match at every line.
    const QRegularExpression classes(QStringLiteral("^\\.(c|p)(\\d+-\\d+) \\{ (.*)\\}$"),
                                     QRegularExpression::MultilineOption);
    // Filled from both style sheets, so a name used twice is caught whether it repeats within one
    // sheet or across the two.
    std::map<QString, QString> rules;
    for (const QString &css : {one.css, eleven.css}) {
        for (auto match = classes.globalMatch(css); match.hasNext();) {
            const auto found = match.next();
            const QString name = found.captured(1) + found.captured(2);
            EXPECT_EQ(rules.count(name), 0u) << qPrintable(name);
            rules[name] = found.captured(3);
        }
    }
    const QRegularExpression span(QStringLiteral("<span class=\"(c\\d+-\\d+)\">b</span>"));
    const QString boldClass = span.match(one.body).captured(1);
    const QString italicClass = span.match(eleven.body).captured(1);
    // A pattern that found nothing gives an empty name, which stops the test here, before the map
    // is asked for a class that does not exist.
    ASSERT_TRUE(boldClass.startsWith(QLatin1String("c1-")));
    ASSERT_TRUE(italicClass.startsWith(QLatin1String("c11-")));
    EXPECT_TRUE(rules[boldClass].contains(QLatin1String("font-weight:bold;")));
    EXPECT_FALSE(rules[boldClass].contains(QLatin1String("italic")));
    EXPECT_TRUE(rules[italicClass].contains(QLatin1String("font-style:italic;")));
    EXPECT_FALSE(rules[italicClass].contains(QLatin1String("bold")));
}

// A link to a bookmark: on a host's page a placeholder for the page and an
// entry in the link list; on a stand-alone page a link within the page.
TEST_F(HtmlWriterTest, BookmarkLinksWaitForTheirPage)
{
    LumaretDocPtr document = RichTestDocument(false);
    std::vector<HtmlLinkEntry> links;
    QString body;
    QString css;
    QString error;
    ASSERT_TRUE(HostedSaveToHTML(document.get(), &body, &css, &links, QString(), 3, HtmlHost{}, &error));
    ASSERT_EQ(links.size(), 1u);
    // The writer does not know the target's page and leaves -1. The entry's number, 0, goes into
    // the address as &#&0#, followed by idB-1, the id under which a bookmark B-1 is written.
    EXPECT_EQ(links[0].pageIndex, -1);
    EXPECT_EQ(links[0].linkNumber, 0);
    EXPECT_EQ(links[0].anchor, QStringLiteral("B-1"));
    EXPECT_TRUE(body.contains(QLatin1String("<a href=\"&#&0#idB-1\">Mark</a>"))) << qPrintable(body);
    EXPECT_TRUE(PageOf(document.get()).contains(QLatin1String("<a href=\"#idB-1\">Mark</a>")));
}

// A page without pictures is one file; with pictures a folder named after it

// A link the host redirects to one of its placeholders keeps it unescaped,
// the rest escaped; an address the host leaves alone is escaped whole, even
// when it looks like a placeholder.
TEST_F(HtmlWriterTest, RedirectedLinksKeepOnlyTheHostsPlaceholder)
{
    const struct {
        const char16_t *address;
        const char *redirected;  // null: left as it is
        const char *href;
    } cases[] = {
        {u"hfquilo://x", "&#&4#id\"B\"", "<a href=\"&#&4#id&quot;B&quot;\">"},
        {u"&#&4#idB", nullptr, "<a href=\"&amp;#&amp;4#idB\">"},
        {u"http://a.org/?x=1&y=2", nullptr, "<a href=\"http://a.org/?x=1&amp;y=2\">"},
    };
    // In the first case the host's answer is split: &#&4# stays as it is and the rest, id"B",
    // becomes id&quot;B&quot;. In the second the same kind of text is the link's own address, so
    // its ampersands are escaped.
    for (const auto &c : cases) {
        const std::u16string markup = u"see [link]" + std::u16string(c.address) + u"|it[/link]\n";
        LumaretDocPtr document = DocumentFromMarkup(markup, kDocMove);
        HtmlHost host;
        // Handing back the address unchanged is how a host leaves a link alone.
        host.linkRedirect = [&c](const QString &url) { return c.redirected ? QString::fromUtf8(c.redirected) : url; };
        std::vector<HtmlLinkEntry> links;
        QString body;
        QString css;
        QString error;
        ASSERT_TRUE(HostedSaveToHTML(document.get(), &body, &css, &links, QString(), 1, host, &error));
        EXPECT_TRUE(body.contains(QLatin1String(c.href))) << qPrintable(body);
    }
}
// holds the page and the pictures it names; nothing is written over.
TEST_F(HtmlWriterTest, StandAlonePagesAndTheirPictures)
{
    QTemporaryDir folder;
    LumaretDocPtr plain = RichTestDocument(false);
    QString error;
    ASSERT_TRUE(SaveToHTML(plain.get(), folder.filePath(QStringLiteral("x.html")), QStringLiteral("My <page>"), &error));
    // Only the page itself, so no empty folder is made for a document without pictures.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("x.html")});
    const QString page = ReadFile(folder.filePath(QStringLiteral("x.html")));
    EXPECT_TRUE(page.contains(QLatin1String("<title>My &lt;page&gt;</title>")));
    // Takes away the browser's own paragraph spacing. The class rules still win over it, since a
    // class selector is more specific than an element name.
    EXPECT_TRUE(page.contains(QLatin1String("<style type=\"text/css\">\np { margin:0; padding:0; }\n")));
    EXPECT_TRUE(page.endsWith(QLatin1String("</p>\n</body>\n</html>\n")));

    LumaretDocPtr pictured = RichTestDocument(true);
    ASSERT_TRUE(SaveToHTML(pictured.get(), folder.filePath(QStringLiteral("y.html")), QStringLiteral("y"), &error))
        << qPrintable(error);
    EXPECT_TRUE(QFileInfo(folder.filePath(QStringLiteral("y/images/Picture1.jpg"))).isFile());
    const QString index = ReadFile(folder.filePath(QStringLiteral("y/index.html")));
    // The picture's address is relative to index.html, so the folder can be moved as a whole.
    EXPECT_TRUE(index.contains(QLatin1String(
        "<img src=\"images/Picture1.jpg\" alt=\"\" style=\"vertical-align:top; width:40pt; height:20pt; \" />")))
        << qPrintable(index);

    // Saves under the same name again, where the folder y now exists. The message is cleared
    // first, so a text in it must come from this call.
    error.clear();
    EXPECT_FALSE(SaveToHTML(pictured.get(), folder.filePath(QStringLiteral("y.html")), QStringLiteral("y"), &error));
    EXPECT_FALSE(error.isEmpty());
}

// Every page written is well-formed XML and clean HTML to an independent reader.
TEST_F(HtmlWriterTest, PagesAreWellFormed)
{
    QTemporaryDir folder;
    QString error;
    LumaretDocPtr plain = RichTestDocument(false);
    LumaretDocPtr pictured = RichTestDocument(true);
    // Goes down to the third level and back, so lists are opened and closed one step at a time in
    // both directions.
    const ListDocument list = MakeListDocument({0, 1, 2, 1, 0}, TwoLevelList({1, 0, 0x2022, 0}, {3, 0, 0, u'.'}));
    const QString pages[] = {folder.filePath(QStringLiteral("plain.html")), folder.filePath(QStringLiteral("pictured.html")),
                             folder.filePath(QStringLiteral("list.html"))};
    ASSERT_TRUE(SaveToHTML(plain.get(), pages[0], QStringLiteral("plain"), &error));
    ASSERT_TRUE(SaveToHTML(pictured.get(), pages[1], QStringLiteral("pictured"), &error));
    ASSERT_TRUE(SaveToHTML(list.document.get(), pages[2], QStringLiteral("list"), &error));
    for (QString page : pages) {
        // The array holds the paths asked for. The document with pictures went into a folder
        // instead, so pictured.html becomes pictured/index.html; the loop works on a copy because
        // it changes the path.
        if (!QFileInfo(page).isFile())
            page = QFileInfo(page).dir().filePath(QFileInfo(page).completeBaseName() + QStringLiteral("/index.html"));
        // Each page is read twice, once by the strict XML parser and once by the HTML parser.
        for (const QStringList &arguments : {QStringList{QStringLiteral("--noout"), page},
                                             QStringList{QStringLiteral("--html"), QStringLiteral("--noout"), page}}) {
            SCOPED_TRACE(qPrintable(arguments.join(u' ')));
            QProcess lint;
            lint.start(QStringLiteral(QUILO_XMLLINT), arguments);
            // Also false when the program could not be started, so a missing xmllint ends the test
            // here. The limit is 30 seconds.
            ASSERT_TRUE(lint.waitForFinished(30000));
            EXPECT_EQ(lint.exitCode(), 0);
            // The linter can complain and still exit with 0, so its error output has to be empty
            // as well.
            EXPECT_EQ(lint.readAllStandardError(), QByteArray()) << qPrintable(ReadFile(page));
        }
    }
}

} // namespace HtmlWriterTests
