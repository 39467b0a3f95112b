/*
 * Checks how a QTextDocument, often read from HTML, comes into an engine document. Most tests
 * import into a body holding a lone paragraph end, then read back text, knots, styles and
 * properties. The DocRange names the text to replace, and after a successful import its limit is
 * the end of what came in. DocumentText is indexed by document position, DocumentBody by offset
 * from kBodyStart. Units 0 and 1 in the text are kinks, the borders of knots such as lists, tables
 * and links. An import that fails must leave text and page properties as they were.
 */
#include "EngineTest.h"
#include "LumxDocuments.h"
#include "TestDocuments.h"
#include "TestFiles.h"
#include "attributedText.h"
#include "BWArray.h"
#include "BWArrayCP.h"
#include "bwQtColor.h"
#include "knots/knot.h"
#include "lists/list.h"
#include "styles/style.h"
#include "tables/table.h"
#include "properties/fontNames.h"
#include "panes/paneRecords.h"
#include "properties/propertyFetch.h"

#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>
#include <QTextDocument>

#include <array>
#include <cstring>
#include <functional>

namespace test_attributedTextTests {

using AttributedTextTest = EngineTest;

// "plain " then the word in the format.
std::unique_ptr<QTextDocument> Formatted(const QTextCharFormat &format)
{
    auto text = std::make_unique<QTextDocument>();
    QTextCursor cursor(text.get());
    // The explicit empty format keeps the first word plain, and its six characters put "word" at
    // offset 6, where the tests look for it.
    cursor.insertText("plain ", QTextCharFormat());
    cursor.insertText("word", format);
    return text;
}

TEST_F(AttributedTextTest, CharacterFormattingComesIn)
{
    // The condition has to be true for the formatted word and false for the plain one, so a value
    // that default text has as well cannot serve as a case.
    struct Case
    {
        const char *what;
        std::function<void(QTextCharFormat &)> format;
        std::function<bool(const CharProperties &)> holds;
    };
    const Kolor red = KolorFromColorCore(BWColor{1, 0, 0, 1});
    // Two underline styles come in as a near one: wavy as single (1), dash-dot-dot as dotted (4).
    // A text colour with alpha 0 becomes kNoKolor, which differs from the colour of plain text.
    // The size is cut and not rounded: 13.7 * 4 = 54.8 is stored as 54. Superscript and subscript
    // shift the text by 3 points, negative being up.
    const Case cases[] = {
        {"bold", [](auto &f) { f.setFontWeight(QFont::Bold); }, [](auto &p) { return p.bold == 1; }},
        {"italic", [](auto &f) { f.setFontItalic(true); }, [](auto &p) { return p.italic == 1; }},
        {"strike", [](auto &f) { f.setFontStrikeOut(true); }, [](auto &p) { return p.strikeThrough == 1; }},
        {"single underline", [](auto &f) { f.setUnderlineStyle(QTextCharFormat::SingleUnderline); },
         [](auto &p) { return p.underline == 1; }},
        {"wavy underline", [](auto &f) { f.setUnderlineStyle(QTextCharFormat::WaveUnderline); },
         [](auto &p) { return p.underline == 1; }},
        {"dotted underline", [](auto &f) { f.setUnderlineStyle(QTextCharFormat::DotLine); },
         [](auto &p) { return p.underline == 4; }},
        {"dash-dot-dot underline", [](auto &f) { f.setUnderlineStyle(QTextCharFormat::DashDotDotLine); },
         [](auto &p) { return p.underline == 4; }},
        {"dashed underline", [](auto &f) { f.setUnderlineStyle(QTextCharFormat::DashUnderline); },
         [](auto &p) { return p.underline == 5; }},
        {"text colour", [](auto &f) { f.setForeground(QColor(255, 0, 0)); },
         [red](auto &p) { return p.textKolor == red; }},
        {"clear text colour", [](auto &f) { f.setForeground(QColor(255, 0, 0, 0)); },
         [](auto &p) { return p.textKolor == kNoKolor; }},
        {"background", [](auto &f) { f.setBackground(QColor(255, 0, 0)); },
         [red](auto &p) { return p.backgroundKolor == red; }},
        {"font", [](auto &f) { f.setFontFamilies({"Courier"}); },
         [](auto &p) { return p.fontIndex == IndexOfFont("Courier"); }},
        {"size, truncated to quarter points", [](auto &f) { f.setFontPointSize(13.7); },
         [](auto &p) { return p.quarto == 54; }},
        {"superscript", [](auto &f) { f.setVerticalAlignment(QTextCharFormat::AlignSuperScript); },
         [](auto &p) { return p.subscript == -3 * 12700; }},
        {"subscript", [](auto &f) { f.setVerticalAlignment(QTextCharFormat::AlignSubScript); },
         [](auto &p) { return p.subscript == 3 * 12700; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LumaretDocPtr document = DocumentWithBody(u"\n", {});
        // First and limit are equal, so the import only inserts and replaces nothing.
        DocRange range{document.get(), kBodyStart, kBodyStart};
        QTextCharFormat format;
        c.format(format);
        ASSERT_TRUE(ImportAttributedText(&range, *Formatted(format)));
        // The first paragraph end is the one the body was made with; DocumentBody shows one more
        // after it. The import adds none of its own after a last line of plain text.
        EXPECT_EQ(DocumentBody(document.get()), u"plain word\n\n");
        const CharProperties plain = CharsAt(document.get(), kBodyStart);
        const CharProperties word = CharsAt(document.get(), kBodyStart + 6);
        EXPECT_TRUE(c.holds(word));
        EXPECT_FALSE(c.holds(plain)) << "the format reached the plain text";
    }
}

TEST_F(AttributedTextTest, LineEndsBecomeParagraphEnds)
{
    struct Case
    {
        const char *what;
        QString text;
        std::u16string body;
    };
    // CR LF must count as one line end, or an empty paragraph would appear between the two words.
    // The line separator U+2028 is no paragraph end and has to survive as a character.
    const Case cases[] = {
        {"CR LF", "one\r\ntwo", u"one\ntwo\n\n"},
        {"a lone CR", "one\rtwo", u"one\ntwo\n\n"},
        {"LF", "one\ntwo", u"one\ntwo\n\n"},
        {"a line separator stays a break within its paragraph", "one\u2028two", u"one\u2028two\n\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LumaretDocPtr document = DocumentWithBody(u"\n", {});
        DocRange range{document.get(), kBodyStart, kBodyStart};
        QTextDocument text;
        // Qt's cursor already splits the string into blocks here, so the import sees blocks and
        // not the raw CR and LF.
        QTextCursor(&text).insertText(c.text);
        ASSERT_TRUE(ImportAttributedText(&range, text));
        EXPECT_EQ(DocumentBody(document.get()), c.body);
    }
}

TEST_F(AttributedTextTest, LinkedFragmentsBecomeLinkKnots)
{
    LumaretDocPtr document = DocumentWithBody(u"\n", {});
    DocRange range{document.get(), kBodyStart, kBodyStart};
    QTextDocument text;
    QTextCursor cursor(&text);
    QTextCharFormat first;
    first.setAnchor(true);
    first.setAnchorHref("https://example.com/one");
    // The same address with another weight makes "on" and "e" two fragments in Qt, though a reader
    // sees a single link.
    QTextCharFormat firstBold = first;
    firstBold.setFontWeight(QFont::Bold);
    // The copy takes over the anchor flag, so only the address has to change.
    QTextCharFormat second = first;
    second.setAnchorHref("https://example.com/two");
    cursor.insertText("see ", QTextCharFormat());
    cursor.insertText("on", first);
    cursor.insertText("e", firstBold);
    cursor.insertText(" and ", QTextCharFormat());
    cursor.insertText("two", second);
    cursor.insertText(" end", QTextCharFormat());
    ASSERT_TRUE(ImportAttributedText(&range, text));

    const std::u16string body = DocumentText(document.get());
    // A search that finds nothing gives npos, which turns into -1 as an int32_t, so the ordered
    // assertions below also catch a missing word.
    const auto one = int32_t(body.find(u"one"));
    const auto two = int32_t(body.find(u"two"));
    const auto end = int32_t(body.find(u" end"));
    ASSERT_GT(one, 0);
    ASSERT_GT(two, one);
    ASSERT_GT(end, two);
    KnotInfo oneLink;
    KnotInfo twoLink;
    ASSERT_TRUE(FetchKnot(document.get(), one, &oneLink, kKnotLink));
    ASSERT_TRUE(FetchKnot(document.get(), two, &twoLink, kKnotLink));
    EXPECT_NE(oneLink.firstCp, twoLink.firstCp) << "two URLs, two links";
    EXPECT_LT(oneLink.firstCp, one);
    EXPECT_GT(oneLink.limitCp, one + 2) << "one link over both fragments of one URL";
    EXPECT_LE(oneLink.limitCp, two);
    // The addresses are kept as characters in the document's own text, so links take up more room
    // than the words they show.
    EXPECT_NE(body.find(u"example.com/one"), std::u16string::npos);
    EXPECT_NE(body.find(u"example.com/two"), std::u16string::npos);
    EXPECT_LE(twoLink.limitCp, end);
    // " end" is four characters long and comes last, so the range has to stop right after it.
    EXPECT_EQ(range.limitCp, end + 4);
    EXPECT_TRUE(DocumentIsConsistent(document.get()));
}

TEST_F(AttributedTextTest, PicturesComeFromDataUrlsAndFilesBesideAnOpenedFile)
{
    // The folder and the files written into it are deleted when root goes out of scope at the end
    // of the test.
    QTemporaryDir root;
    const QByteArray png = SmallPng(0xFF0000FF);
    for (const QString &name : {"doc/images/a.png", "outside.png"})
        ASSERT_TRUE(WriteTestFile(root.filePath(name), png));
    // The opened file's folder is "doc"; "outside.png" lies one level above it and is a real
    // picture, so the cases that refuse it do not fail merely for a missing file.
    const QString folder = root.filePath("doc");
    const QString dataUrl = "data:image/png;base64," + QString::fromLatin1(png.toBase64());
    struct Case
    {
        const char *what;
        QString source;
        AttributedImportOptions options;
        bool picture;
    };
    // Without the pictures flag nothing comes in, not even a data: URL. A file needs a
    // pictureFolder as well and must lie inside it, whether named by a relative path or a file
    // URL; leaving it by ".." or by an absolute path is refused. A web address gives no picture
    // even with both options set, and neither does data that cannot be read as an image.
    const Case cases[] = {
        {"a data: URL", dataUrl, {.pictures = true}, true},
        {"a data: URL without the pictures flag", dataUrl, {}, false},
        {"a file beside the opened file", "images/a.png", {.pictures = true, .pictureFolder = folder}, true},
        {"a file URL beside the opened file", QUrl::fromLocalFile(folder + "/images/a.png").toString(),
         {.pictures = true, .pictureFolder = folder}, true},
        {"a file of pasted text", "images/a.png", {.pictures = true}, false},
        {"a file above the opened file's folder", "../outside.png", {.pictures = true, .pictureFolder = folder}, false},
        {"an absolute path elsewhere", root.filePath("outside.png"), {.pictures = true, .pictureFolder = folder},
         false},
        {"a web address", "https://example.com/a.png", {.pictures = true, .pictureFolder = folder}, false},
        {"a data: URL that is no picture", "data:image/png;base64,AAAA", {.pictures = true}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LumaretDocPtr document = DocumentWithBody(u"\n", {});
        DocRange range{document.get(), kBodyStart, kBodyStart};
        QTextDocument text;
        QTextCursor cursor(&text);
        cursor.insertText("a");
        QTextImageFormat image;
        // An image in a QTextDocument is only a name, so the source string goes in here and the
        // import has to find the data.
        image.setName(c.source);
        cursor.insertImage(image);
        cursor.insertText("b");
        // The import succeeds in each case: a picture that is refused is left out and the text
        // around it still comes in.
        ASSERT_TRUE(ImportAttributedText(&range, text, c.options));
        KnotInfo picture;
        EXPECT_EQ(FetchKnot(document.get(), kBodyStart + 1, &picture, kKnotPicture), c.picture);
        EXPECT_EQ(document->pictureInfos->count(), c.picture ? 1u : 0u);
        const std::u16string body = DocumentBody(document.get());
        // Joining the first unit to the last three skips the picture's place if there is one. With
        // a picture the body is "a", the picture, "b" and two paragraph ends, five units; without
        // one it is four, with no placeholder left behind.
        EXPECT_EQ(body.substr(0, 1) + body.substr(body.size() - 3), u"ab\n\n");
        EXPECT_EQ(body.size(), c.picture ? 5u : 4u);
        EXPECT_TRUE(DocumentIsConsistent(document.get()));
    }
}

ParaProperties ParaAt(LumaretDoc *document, int32_t cp)
{
    // The fetch fills the record and the paragraph part is returned as a copy, so the result does
    // not change with later edits of the document.
    PropertyRecord record;
    FetchParaProps(document, ViewlessPane(document), cp, nullptr, &record);
    return record.props.paraProps;
}

TEST_F(AttributedTextTest, ParagraphLayoutComesIn)
{
    struct Case
    {
        const char *what;
        std::function<void(QTextBlockFormat &)> format;
        std::function<bool(const ParaProperties &)> holds;
    };
    // horzAlign is 1 for centred, 2 for justified and 3 for right. Lengths turn from points to
    // EMU, so 4.5 points are 57150. A hanging indent is limited by the left margin: with a margin
    // of 10 and an indent of -30 the first line would start 20 points outside, so -10 is kept.
    const Case cases[] = {
        {"right", [](auto &f) { f.setAlignment(Qt::AlignRight); }, [](auto &p) { return p.horzAlign == 3; }},
        {"centred", [](auto &f) { f.setAlignment(Qt::AlignHCenter); }, [](auto &p) { return p.horzAlign == 1; }},
        {"justified", [](auto &f) { f.setAlignment(Qt::AlignJustify); }, [](auto &p) { return p.horzAlign == 2; }},
        {"indents",
         [](auto &f) {
             f.setLeftMargin(36);
             f.setRightMargin(18);
             f.setTextIndent(-12);
         },
         [](auto &p) { return p.leftIndent == 36 * 12700 && p.rightIndent == 18 * 12700 && p.firstIndent == -12 * 12700; }},
        {"a hanging indent no further out than the margin",
         [](auto &f) {
             f.setLeftMargin(10);
             f.setTextIndent(-30);
         },
         [](auto &p) { return p.leftIndent == 10 * 12700 && p.firstIndent == -10 * 12700; }},
        {"spacing",
         [](auto &f) {
             f.setTopMargin(6);
             f.setBottomMargin(4.5);
         },
         [](auto &p) { return p.spaceBefore == 6 * 12700 && p.spaceAfter == 57150; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LumaretDocPtr document = DocumentWithBody(u"\n", {});
        DocRange range{document.get(), kBodyStart, kBodyStart};
        QTextDocument text;
        QTextCursor cursor(&text);
        cursor.insertText("plain");
        QTextBlockFormat format;
        c.format(format);
        cursor.insertBlock(format);
        cursor.insertText("laid out");
        // An explicit empty format is needed, since insertBlock without one carries on the layout
        // of the block before.
        cursor.insertBlock(QTextBlockFormat());
        cursor.insertText("plain again");
        ASSERT_TRUE(ImportAttributedText(&range, text));
        // The offsets below depend on this text: "plain" and its end take 0 to 5, "laid out" and
        // its end 6 to 14, and the last paragraph starts at 15. Both neighbours must stay free of
        // the layout.
        ASSERT_EQ(DocumentBody(document.get()), u"plain\nlaid out\nplain again\n\n");
        EXPECT_FALSE(c.holds(ParaAt(document.get(), kBodyStart)));
        EXPECT_TRUE(c.holds(ParaAt(document.get(), kBodyStart + 6)));
        EXPECT_FALSE(c.holds(ParaAt(document.get(), kBodyStart + 15)));
    }
}

// The rich text of the HTML.
std::unique_ptr<QTextDocument> Html(const QString &html)
{
    auto text = std::make_unique<QTextDocument>();
    // Qt reads the HTML first, so the import works on the lists, tables and formats Qt makes of
    // the tags.
    text->setHtml(html);
    return text;
}

// The body's text with every kink shown as "|".
std::u16string Shown(const LumaretDoc *document)
{
    // The replacement is made in a copy of the text. A list with one item reads "|item\n|", one
    // bar for its opening kink and one for its closing kink.
    std::u16string body = DocumentBody(document);
    std::replace_if(body.begin(), body.end(), [](char16_t unit) { return unit < 2; }, u'|');
    return body;
}

// The built-in style id of the paragraph at the cp; kUserStyleId for others.
uint32_t StyleIdAt(LumaretDoc *document, int32_t cp)
{
    // A paragraph stores an index into the document's styles, and the id is read from the entry at
    // that index.
    return StyleEntryAt(document, ParaAt(document, cp).styleIndex).styleId;
}

// A marker as "kind format prefix suffix", which a failure shows.
std::string Described(const ListMarker &marker)
{
    // Characters are written as numbers, so a plain bullet {1, 0, 0x2022, 0} reads "1 0 8226 0".
    return std::to_string(marker.markerType) + " " + std::to_string(marker.numberFormat) + " "
           + std::to_string(marker.prefix) + " " + std::to_string(marker.suffix);
}

TEST_F(AttributedTextTest, ListParagraphsBecomeListsWithTheirLevelsAndMarkers)
{
    struct Level
    {
        const char16_t *item;  // the text of an item at that level
        uint32_t styleId;
    };
    struct Case
    {
        const char *what;
        QString html;
        std::u16string shown;
        std::vector<Level> levels;
        std::vector<ListMarker> markers;  // of levels 0, 1, ...
    };
    // Nested levels share one list knot: the first case has a single pair of bars around all four
    // items, and "deep" differs only by its style, kFirstListStyleId + 1. The last item's
    // paragraph end lies inside the knot even if the list ends the text. Levels count from the
    // outermost list, so a blockquote around it adds none. Number formats 0, 2 and 3 are decimal,
    // lower-case Roman and capital letters, and numbers end in a full stop.
    const Case cases[] = {
        {"nested bullets",
         "<p>before</p><ul><li>one</li><li>two<ul style='list-style-type:square'><li>deep</li></ul></li>"
         "<li>three</li></ul><p>after</p>",
         u"before\n|one\ntwo\ndeep\nthree\n|after\n\n",
         {{u"one", kFirstListStyleId}, {u"deep", kFirstListStyleId + 1}, {u"three", kFirstListStyleId}},
         {{1, 0, 0x2022, 0}, {1, 0, 0x25A0, 0}}},
        {"numbers in letters and roman numerals",
         "<ol type='A'><li>one<ol type='i'><li>deep</li></ol></li></ol><p>after</p>",
         u"|one\ndeep\n|after\n\n",
         {{u"one", kFirstListStyleId}, {u"deep", kFirstListStyleId + 1}},
         {{3, 3, 0, u'.'}, {3, 2, 0, u'.'}}},
        {"a list that ends the text takes the paragraph after it",
         "<p>before</p><ol><li>one</li><li>two</li></ol>",
         u"before\n|one\ntwo\n|\n\n",
         {{u"one", kFirstListStyleId}, {u"two", kFirstListStyleId}},
         {{3, 0, 0, u'.'}}},
        {"a list in a table's cell",
         "<table><tr><td>x</td><td><ol><li>one</li><li>two</li></ol></td></tr></table><p>after</p>",
         u"||x\n||one\ntwo\n|||after\n\n", {{u"one", kFirstListStyleId}, {u"two", kFirstListStyleId}}, {{3, 0, 0, u'.'}}},
        {"a list in a blockquote starts at the first level",
         "<blockquote><ul><li>one</li></ul></blockquote><p>after</p>",
         u"|one\n|after\n\n",
         {{u"one", kFirstListStyleId}},
         {{1, 0, 0x2022, 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LumaretDocPtr document = DocumentWithBody(u"\n", {});
        DocRange range{document.get(), kBodyStart, kBodyStart};
        ASSERT_TRUE(ImportAttributedText(&range, *Html(c.html)));
        EXPECT_EQ(Shown(document.get()), c.shown);
        EXPECT_TRUE(DocumentIsConsistent(document.get()));
        const std::u16string text = DocumentText(document.get());
        for (const Level &level : c.levels) {
            const auto cp = int32_t(text.find(level.item));
            // Stops on an item that is not in the text, whose position would be -1.
            ASSERT_GT(cp, 0) << QString::fromStdU16String(level.item).toStdString();
            EXPECT_EQ(StyleIdAt(document.get(), cp), level.styleId);
            KnotInfo list;
            PropertyRecord record;
            ASSERT_TRUE(FetchList(document.get(), cp, &list, &record));
            // The list holds the markers of its levels in one array, so an item of any level can
            // be used to check them all.
            for (size_t i = 0; i < c.markers.size(); ++i)
                EXPECT_EQ(Described(record.props.listProps.markers[i]), Described(c.markers[i])) << "level " << i;
        }
        // Takes "before" where the case has it and "after" where it does not; each case has at
        // least one paragraph outside its list.
        const auto outside = text.find(u"before") != std::u16string::npos ? int32_t(text.find(u"before"))
                                                                          : int32_t(text.find(u"after"));
        EXPECT_GE(outside, 0);
        EXPECT_EQ(StyleIdAt(document.get(), outside), 0u) << "paragraphs outside the list keep Normal";
    }
}

TEST_F(AttributedTextTest, ListMarkersOfTheRichTextComeIn)
{
    struct Case
    {
        const char *what;
        QTextListFormat::Style style;
        QString prefix;
        QString suffix;
        QString item;  // the item's own text
        ListMarker marker;
        std::u16string shown;
    };
    // Text that repeats the item's own marker is taken off, along with the white space around it:
    // " 1.\titem" in a list numbered "1." becomes "item", or the number would show twice. Only a
    // marker at the beginning counts, so a bullet after a long lead-in stays in the text.
    const Case cases[] = {
        {"lower-case roman numerals with a full stop", QTextListFormat::ListLowerRoman, "", ".", "item",
         {3, 2, 0, u'.'}, u"|item\n|\n\n"},
        {"numbers in brackets", QTextListFormat::ListDecimal, "(", ")", "item", {3, 0, u'(', u')'}, u"|item\n|\n\n"},
        {"a circle", QTextListFormat::ListCircle, "", "", "item", {1, 0, 0x25CB, 0}, u"|item\n|\n\n"},
        {"an item that begins with its bullet and a tab", QTextListFormat::ListDisc, "", "",
         QString(QChar(0x2022)) + "\t\titem", {1, 0, 0x2022, 0}, u"|item\n|\n\n"},
        {"an item that begins with its number", QTextListFormat::ListDecimal, "", ".", " 1.\titem",
         {3, 0, 0, u'.'}, u"|item\n|\n\n"},
        {"a marker further in is text", QTextListFormat::ListDisc, "", "",
         "a long lead-in " + QString(QChar(0x2022)) + " item", {1, 0, 0x2022, 0},
         u"|a long lead-in \u2022 item\n|\n\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LumaretDocPtr document = DocumentWithBody(u"\n", {});
        DocRange range{document.get(), kBodyStart, kBodyStart};
        QTextDocument text;
        QTextCursor cursor(&text);
        QTextListFormat format;
        format.setStyle(c.style);
        format.setNumberPrefix(c.prefix);
        format.setNumberSuffix(c.suffix);
        // The cursor stands in the document's empty first block, which becomes the list item
        // itself, so no paragraph comes before the list.
        cursor.createList(format);
        cursor.insertText(c.item);
        ASSERT_TRUE(ImportAttributedText(&range, text));
        EXPECT_EQ(Shown(document.get()), c.shown);
        KnotInfo list;
        PropertyRecord record;
        // The list's opening kink is at kBodyStart, so the first character of the item is one
        // further on.
        ASSERT_TRUE(FetchList(document.get(), kBodyStart + 1, &list, &record));
        EXPECT_EQ(Described(record.props.listProps.markers[0]), Described(c.marker));
        EXPECT_TRUE(DocumentIsConsistent(document.get()));
    }
}

TEST_F(AttributedTextTest, LinksAndPicturesInsideListsLandOnTheirText)
{
    LumaretDocPtr document = DocumentWithBody(u"\n", {});
    DocRange range{document.get(), kBodyStart, kBodyStart};
    const QString dataUrl = "data:image/png;base64," + QString::fromLatin1(SmallPng(0xFF0000FF).toBase64());
    // List kinks, link addresses and the picture all add characters that move the text after them,
    // so a link or picture placed by its offset in the rich text would miss its word.
    ASSERT_TRUE(ImportAttributedText(
        &range,
        *Html("<p>x <a href='https://example.com/a'>first</a></p><ul><li>item <a href='https://example.com/b'>"
              "second</a></li></ul><p><img src='" + dataUrl + "'> after <a href='https://example.com/c'>third</a></p>"),
        {.pictures = true}));
    const std::u16string text = DocumentText(document.get());
    KnotInfo link;
    for (const char16_t *word : {u"first", u"second", u"third"}) {
        const auto cp = int32_t(text.find(word));
        ASSERT_GT(cp, 0);
        ASSERT_TRUE(FetchKnot(document.get(), cp, &link, kKnotLink)) << QString::fromStdU16String(word).toStdString();
        // All three words follow a space in the HTML, so the unit just before the link must be
        // that space.
        EXPECT_EQ(text[size_t(link.firstCp - 1)], u' ') << "the link begins after the text before its word";
        // The one character past the word is the kink that closes the link.
        EXPECT_EQ(link.limitCp, cp + int32_t(std::u16string_view(word).size()) + 1) << "the link ends with its word";
    }
    // After the loop the variable still holds the link of "third", the last thing imported.
    EXPECT_EQ(range.limitCp, link.limitCp) << "the range ends after the last link";
    const auto after = int32_t(text.find(u" after"));
    KnotInfo picture;
    // The picture stands directly before the space of " after", so it is found one position back.
    EXPECT_TRUE(FetchKnot(document.get(), after - 1, &picture, kKnotPicture));
    EXPECT_TRUE(DocumentIsConsistent(document.get()));
}

// The visible text of a cell, kinks left out.
std::u16string CellText(LumaretDoc *document, const KnotInfo &row, int32_t column)
{
    DocRange cell;
    // The cell is chosen by its column, with kNoCp in place of a position, and the call fills in
    // its range.
    IndexAndRangeForCell(nullptr, &row, kNoCp, column, &cell);
    std::u16string text = DocumentText(document).substr(size_t(cell.firstCp), size_t(cell.limitCp - cell.firstCp));
    // Kinks of a list inside the cell are dropped, but paragraph ends stay, so even an empty cell
    // reads "\n".
    std::erase_if(text, [](char16_t unit) { return unit < 2; });
    return text;
}

TEST_F(AttributedTextTest, TablesComeInWithTheirRowsColumnsAndCells)
{
    // Thirty columns are more than a table takes: the import stops at 25, so columns 0 to 23 get a
    // cell each and the last cell collects c24 to c29, a paragraph for each.
    QString wide = "<table><tr>";
    for (int column = 0; column < 30; ++column)
        wide += QString("<td>c%1</td>").arg(column);
    wide += "</tr></table>";
    struct Case
    {
        const char *what;
        QString html;
        int32_t rows;
        int32_t columns;
        std::vector<std::u16string> cells;  // row by row
        std::u16string before;  // the text before the table
        std::u16string after;   // the text after it
        int32_t tail;           // of which the import's
    };
    std::vector<std::u16string> wideCells;
    for (int column = 0; column < 24; ++column)
        wideCells.push_back(QString("c%1\n").arg(column).toStdU16String());
    wideCells.push_back(u"c24\nc25\nc26\nc27\nc28\nc29\n");
    // A br becomes a line separator within its paragraph. A cell that spans two columns fills the
    // first, and an empty cell takes the second. A table inside a cell is flattened to any depth:
    // its cells become paragraphs of the outer cell, row by row, so "b" followed by a 2 x 2 table
    // reads b, in1, in2, in3, in4. A nested table alone in its cell leaves no empty paragraph
    // before it.
    const Case cases[] = {
        {"a table between paragraphs",
         "<p>a</p><table><tr><td>x</td><td><b>y</b><br>z</td></tr><tr><td></td><td><p>p</p><p>q</p></td></tr>"
         "</table><p>b</p>",
         2, 2, {u"x\n", u"y\u2028z\n", u"\n", u"p\nq\n"}, u"a\n", u"b\n\n", 1},
        {"a table that opens and ends the text", "<table><tr><td>x</td></tr></table>", 1, 1, {u"x\n"}, u"",
         u"\n\n", 0},
        {"a cell across two columns", "<table><tr><td colspan=2>wide</td></tr><tr><td>l</td><td>r</td></tr></table>",
         2, 2, {u"wide\n", u"\n", u"l\n", u"r\n"}, u"", u"\n\n", 0},
        {"a list in a cell", "<table><tr><td><ul><li>one</li><li>two</li></ul></td></tr></table><p>b</p>", 1, 1,
         {u"one\ntwo\n"}, u"", u"b\n\n", 1},
        {"30 columns as 25, the last holding the rest", wide, 1, 25, wideCells, u"", u"\n\n", 0},
        {"a table after text in a cell",
         "<table><tr><td>a</td><td>b<table><tr><td>in1</td><td>in2</td></tr><tr><td>in3</td><td>in4</td></tr>"
         "</table></td></tr></table>",
         1, 2, {u"a\n", u"b\nin1\nin2\nin3\nin4\n"}, u"", u"\n\n", 0},
        {"a table alone in a cell", "<table><tr><td><table><tr><td>in</td></tr></table></td><td>x</td></tr></table>",
         1, 2, {u"in\n", u"x\n"}, u"", u"\n\n", 0},
        {"a table between a cell's paragraphs",
         "<table><tr><td><p>b</p><table><tr><td>in</td></tr></table><p>c</p></td></tr></table>", 1, 1,
         {u"b\nin\nc\n"}, u"", u"\n\n", 0},
        {"tables three deep",
         "<table><tr><td>a<table><tr><td><table><tr><td>deep</td></tr></table></td><td>in</td></tr></table>"
         "</td></tr></table>",
         1, 1, {u"a\ndeep\nin\n"}, u"", u"\n\n", 0},
        {"a list in a table in a cell",
         "<table><tr><td><table><tr><td><ul><li>one</li><li>two</li></ul></td></tr></table></td></tr></table>", 1, 1,
         {u"one\ntwo\n"}, u"", u"\n\n", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LumaretDocPtr document = DocumentWithBody(u"\n", {});
        DocRange range{document.get(), kBodyStart, kBodyStart};
        ASSERT_TRUE(ImportAttributedText(&range, *Html(c.html)));
        ASSERT_TRUE(DocumentIsConsistent(document.get()));
        const int32_t tableCp = kBodyStart + int32_t(c.before.size());
        KnotInfo table;
        ASSERT_TRUE(FetchKnot(document.get(), tableCp, &table, kKnotTable));
        EXPECT_EQ(table.firstCp, tableCp);
        EXPECT_EQ(DocumentText(document.get()).substr(kBodyStart, c.before.size()), c.before);
        EXPECT_EQ(DocumentText(document.get()).substr(size_t(table.limitCp)), c.after);
        // The range takes in the text imported after the table but not the paragraph ends that
        // were there before: for "b\n\n" that is one character.
        EXPECT_EQ(range.limitCp, table.limitCp + c.tail);
        EXPECT_EQ(document->tableKnots->count(), 1u) << "a table in a cell gives that cell its paragraphs";
        // Row and column counts are asserted before the loops use them, which keeps the running
        // cell index inside the expected list.
        ASSERT_EQ(TableRowCount(&table, 0, nullptr), c.rows);
        size_t cell = 0;
        for (int32_t row = 0; row < c.rows; ++row) {
            KnotInfo rowInfo;
            // This call is made for its last argument, which receives the knot of the given row.
            TableRowCount(&table, row, &rowInfo);
            ASSERT_EQ(RowColumnCount(rowInfo), c.columns);
            for (int32_t column = 0; column < c.columns; ++column, ++cell)
                EXPECT_EQ(CellText(document.get(), rowInfo, column), c.cells[cell]) << row << "," << column;
        }
    }
}

TEST_F(AttributedTextTest, TablesInTheMiddleOfAParagraphStandInParagraphsOfTheirOwn)
{
    struct Case
    {
        const char *what;
        QString html;
        std::u16string shown;
    };
    // The text before the table joins "ab " and the text after it joins "cd". A paragraph end
    // comes before the table even if the import starts with it, since a table cannot begin within
    // a line; after the table, "cd" follows the closing kinks directly.
    const Case cases[] = {
        {"text, a table and text", "<p>x</p><table><tr><td>t</td></tr></table><p>y</p>", u"ab x\n||t\n||ycd\n\n"},
        {"a table first", "<table><tr><td>t</td></tr></table><p>y</p>", u"ab \n||t\n||ycd\n\n"},
        {"a table last", "<p>x</p><table><tr><td>t</td></tr></table>", u"ab x\n||t\n||cd\n\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LumaretDocPtr document = DocumentWithBody(u"ab cd\n", {});
        // Offset 3 is between "ab " and "cd", so the import splits an existing paragraph.
        DocRange range{document.get(), kBodyStart + 3, kBodyStart + 3};
        ASSERT_TRUE(ImportAttributedText(&range, *Html(c.html)));
        EXPECT_EQ(Shown(document.get()), c.shown);
        // The range must end exactly where the old text goes on, whether or not text was imported
        // after the table.
        EXPECT_EQ(DocumentText(document.get()).substr(size_t(range.limitCp), 2), u"cd");
        EXPECT_TRUE(DocumentIsConsistent(document.get()));
    }
}

TEST_F(AttributedTextTest, ATableInsideAFrameIsATable)
{
    QTextDocument text;
    QTextCursor cursor(&text);
    cursor.insertText("a");
    // The cursor moves into the new frame, so the table becomes a child of the frame and not of
    // the root.
    cursor.insertFrame(QTextFrameFormat());
    cursor.insertTable(1, 2)->cellAt(0, 1).firstCursorPosition().insertText("y");
    LumaretDocPtr document = DocumentWithBody(u"\n", {});
    DocRange range{document.get(), kBodyStart, kBodyStart};
    ASSERT_TRUE(ImportAttributedText(&range, text));
    EXPECT_TRUE(DocumentIsConsistent(document.get()));
    KnotInfo table;
    // "a" and its paragraph end take two characters; the frame itself adds nothing between them
    // and the table.
    ASSERT_TRUE(FetchKnot(document.get(), kBodyStart + 2, &table, kKnotTable));
    EXPECT_EQ(table.firstCp, kBodyStart + 2);
    EXPECT_EQ(CellText(document.get(), TableRows(document.get(), table).front(), 1), u"y\n");
}

TEST_F(AttributedTextTest, AFailedImportLeavesTheTextAsItWas)
{
    struct Case
    {
        const char *what;
        QString html;
        int32_t headroom;  // characters the document may still take
    };
    // The headroom lets an import begin but not finish. In the first case the visible text has 20
    // characters and the address 34, so 24 are enough for the words but not for the link as well.
    const Case cases[] = {
        {"a link after its text", "<p>some text and <a href='https://example.com/a/long/address'>a link</a></p>", 24},
        {"a list after its text", "<p>text</p><ul><li>one</li><li>two</li></ul>", 13},
        {"a table's second row", "<p>a</p><table><tr><td>x</td></tr><tr><td>y</td></tr></table>", 9},
        {"a cell's text", "<table><tr><td>x</td><td>a longer cell text</td></tr></table>", 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LumaretDocPtr document = DocumentWithBody(u"keep old keep\n", {});
        const std::u16string before = DocumentText(document.get());
        // The range covers "old", so a failed import also has to leave or put back the text it was
        // to replace.
        DocRange range{document.get(), kBodyStart + 5, kBodyStart + 8};
        {
            // The limit holds only as long as this object lives; the inner block ends it before
            // the import is tried again.
            AtLengthLimit full(document.get(), c.headroom);
            EXPECT_FALSE(ImportAttributedText(&range, *Html(c.html)));
        }
        EXPECT_EQ(DocumentText(document.get()), before);
        EXPECT_TRUE(DocumentIsConsistent(document.get()));
        // With room the same import goes in and replaces the range.
        DocRange again{document.get(), kBodyStart + 5, kBodyStart + 8};
        ASSERT_TRUE(ImportAttributedText(&again, *Html(c.html)));
        // The five characters before the range are untouched, and "old" is gone because the import
        // replaces the range and does not add to it.
        EXPECT_EQ(DocumentBody(document.get()).substr(0, 5), u"keep ");
        EXPECT_EQ(DocumentBody(document.get()).find(u"old"), std::u16string::npos);
    }
}

// The table knot that starts at the body's start, with its properties.
TableProperties TableAtBodyStart(LumaretDoc *document, KnotInfo *table)
{
    // The caller's knot is filled along with the properties, so tests can go on to the rows of the
    // same table.
    TableProperties properties{};
    FetchTable(document, kBodyStart, table, nullptr, &properties);
    EXPECT_EQ(table->firstCp, kBodyStart);
    return properties;
}

// A table of rows x columns, each cell holding "r,c", the table's cells padded
// by the padding.
QTextTable *InsertTable(QTextDocument &text, int rows, int columns, double padding)
{
    QTextTableFormat format;
    format.setCellPadding(padding);
    QTextTable *table = QTextCursor(&text).insertTable(rows, columns, format);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column)
            table->cellAt(row, column).firstCursorPosition().insertText(QString("%1,%2").arg(row).arg(column));
    }
    // The table belongs to the text document, so the pointer is good only while that document
    // lives.
    return table;
}

// Gives a cell of the table its own paddings, left, top, right and bottom;
// a negative one is left to the table's.
void PadCell(QTextTable *table, int row, int column, std::array<double, 4> paddings)
{
    QTextTableCell cell = table->cellAt(row, column);
    // The format is a copy: changes reach the cell only through setFormat at the end. A padding of
    // 0 is set like any other, while a negative one leaves the property out and lets the table's
    // padding apply.
    QTextTableCellFormat format = cell.format().toTableCellFormat();
    if (paddings[0] >= 0)
        format.setLeftPadding(paddings[0]);
    if (paddings[1] >= 0)
        format.setTopPadding(paddings[1]);
    if (paddings[2] >= 0)
        format.setRightPadding(paddings[2]);
    if (paddings[3] >= 0)
        format.setBottomPadding(paddings[3]);
    cell.setFormat(format);
}

TEST_F(AttributedTextTest, TablesKeepThePaddingsOfTheirFirstCellAndSpaceAroundAnInnerCell)
{
    struct Case
    {
        const char *what;
        int rows;
        int columns;
        double tablePadding;
        std::function<void(QTextTable *)> format;
        CellIndents paddings;  // EMU
        uint8_t interiorSpacing;
    };
    // An engine table has one set of paddings, taken from its first cell; where that cell leaves a
    // side out, the table's padding is used, so {1, 2, 4.5, -1} in a table padded by 3 gives
    // 12700, 25400, 57150 and 38100. An inner cell, at row 1 and column 1, turns interior spacing
    // on and can raise left and top: 6 and 5 over 2 give 76200 and 63500. Its right and bottom are
    // not used, and smaller values change nothing.
    const Case cases[] = {
        {"the table's padding", 1, 1, 3, [](QTextTable *) {}, {38100, 38100, 38100, 38100}, 0},
        {"no padding replaces the engine's own", 1, 2, 0, [](QTextTable *) {}, {0, 0, 0, 0}, 0},
        {"the first cell's own paddings, others left to the table's", 1, 2, 3,
         [](QTextTable *table) {
             PadCell(table, 0, 0, {1, 2, 4.5, -1});
             // The second cell's wide paddings must have no effect, since a table with one row has
             // no inner cell.
             PadCell(table, 0, 1, {9, 9, 9, 9});
         },
         {12700, 25400, 57150, 38100}, 0},
        {"an inner cell pads further left and up", 2, 2, 2,
         [](QTextTable *table) { PadCell(table, 1, 1, {6, 5, 9, 9}); }, {76200, 63500, 25400, 25400}, 1},
        {"an inner cell pads no less than the first", 2, 3, 4,
         [](QTextTable *table) { PadCell(table, 1, 1, {1, 1, 1, 1}); }, {50800, 50800, 50800, 50800}, 1},
        {"a cell spanning the inner place is no inner cell", 2, 2, 2,
         [](QTextTable *table) {
             // After the merge, row 1, column 1 belongs to the cell that starts in column 0, so
             // the table has two rows and two columns but no inner cell.
             table->mergeCells(1, 0, 1, 2);
             PadCell(table, 1, 0, {8, 8, 8, 8});
         },
         {25400, 25400, 25400, 25400}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LumaretDocPtr document = DocumentWithBody(u"\n", {});
        DocRange range{document.get(), kBodyStart, kBodyStart};
        QTextDocument text;
        c.format(InsertTable(text, c.rows, c.columns, c.tablePadding));
        ASSERT_TRUE(ImportAttributedText(&range, text));
        ASSERT_TRUE(DocumentIsConsistent(document.get()));
        KnotInfo table;
        const TableProperties properties = TableAtBodyStart(document.get(), &table);
        EXPECT_EQ(properties.cellLeft, c.paddings.left);
        EXPECT_EQ(properties.cellBefore, c.paddings.top);
        EXPECT_EQ(properties.cellRight, c.paddings.right);
        EXPECT_EQ(properties.cellAfter, c.paddings.bottom);
        EXPECT_EQ(properties.interiorSpacing, c.interiorSpacing);
        EXPECT_EQ(properties.rowHeight, 0) << "rows keep their automatic height";
        EXPECT_EQ(CellText(document.get(), TableRows(document.get(), table).front(), 0), u"0,0\n");
    }
}

// The colour the kink that closes the cell of the row holds.
TEST_F(AttributedTextTest, TableCellsKeepTheirVisibleBackgrounds)
{
    QTextDocument text;
    QTextTable *table = InsertTable(text, 2, 3, 0);
    // Reads the cell's format, changes only the background and sets it back, so other properties
    // of the cell are kept.
    const auto colour = [table](int row, int column, const QColor &background) {
        QTextTableCell cell = table->cellAt(row, column);
        QTextTableCellFormat format = cell.format().toTableCellFormat();
        format.setBackground(background);
        cell.setFormat(format);
    };
    colour(0, 0, QColor(255, 0, 0));
    colour(0, 1, QColor(0, 0, 255, 0));  // clear
    // Merged before it is coloured, so the green belongs to the cell that spans both columns.
    table->mergeCells(1, 0, 1, 2);
    colour(1, 0, QColor(0, 255, 0));
    colour(1, 2, QColor(0, 0, 255, 128));
    LumaretDocPtr document = DocumentWithBody(u"\n", {});
    DocRange range{document.get(), kBodyStart, kBodyStart};
    ASSERT_TRUE(ImportAttributedText(&range, text));
    ASSERT_TRUE(DocumentIsConsistent(document.get()));
    KnotInfo tableInfo;
    TableAtBodyStart(document.get(), &tableInfo);
    const std::vector<KnotInfo> rows = TableRows(document.get(), tableInfo);
    ASSERT_EQ(rows.size(), 2u);
    const Kolor red = KolorFromColorCore(BWColor{1, 0, 0, 1});
    const Kolor green = KolorFromColorCore(BWColor{0, 1, 0, 1});
    const Kolor halfBlue = KolorFromColorCore(ColorFromQColor(QColor(0, 0, 255, 128)));
    // Clear blue counts as no colour, while half-transparent blue keeps its alpha. The spanning
    // cell's green goes to its first column only, and the empty cell that fills the second stays
    // without colour.
    const Kolor expected[2][3] = {{red, kNoKolor, kNoKolor}, {green, kNoKolor, halfBlue}};
    for (int32_t row = 0; row < 2; ++row) {
        // Comparing the plain values lets a failure print the two numbers.
        for (int32_t column = 0; column < 3; ++column)
            EXPECT_EQ(CellKolor(document.get(), rows[size_t(row)], column).value(), expected[row][column].value())
                << row << "," << column;
    }
}

TEST_F(AttributedTextTest, AnInnerTableLendsItsCellNoFormatOfItsOwn)
{
    LumaretDocPtr document = DocumentWithBody(u"\n", {});
    DocRange range{document.get(), kBodyStart, kBodyStart};
    // The outer table is padded by 3 and has a single row; the inner one is padded by 9, has a red
    // cell and, with its two rows and columns, an inner cell. None of this may reach the outer
    // table.
    ASSERT_TRUE(ImportAttributedText(
        &range, *Html("<table cellpadding=3><tr><td>a</td><td><table cellpadding=9><tr><td bgcolor=red>in</td>"
                      "<td>x</td></tr><tr><td>y</td><td>z</td></tr></table></td></tr></table>")));
    KnotInfo table;
    const TableProperties properties = TableAtBodyStart(document.get(), &table);
    // 3 * 12700 is 38100; the inner table's 9 would give 114300.
    EXPECT_EQ(properties.cellLeft, 38100);
    EXPECT_EQ(properties.interiorSpacing, 0) << "the outer table has no inner cell";
    const KnotInfo row = TableRows(document.get(), table).front();
    // The four inner cells become four paragraphs, row by row, and the red of the first is dropped
    // and does not colour the whole outer cell.
    EXPECT_EQ(CellText(document.get(), row, 1), u"in\nx\ny\nz\n");
    EXPECT_EQ(CellKolor(document.get(), row, 1), kNoKolor);
}

TEST_F(AttributedTextTest, TheDocumentTakesThePageOfItsFile)
{
    const Kolor red = KolorFromColorCore(BWColor{1, 0, 0, 1});
    const Kolor blue = KolorFromColorCore(BWColor{0, 0, 1, 1});
    struct Case
    {
        const char *what;
        DocumentAttributes attributes;
        std::function<void(DocProperties &)> expect;  // turns the properties before into those after
    };
    // An attribute that is not set leaves the document's value alone. A clear background is set,
    // and so replaces the old colour with kNoKolor and fills the page like a visible one. Margins
    // stand in the order left, top, right, bottom: 72.5 points give 920750, 18.25 give 231775 and
    // 0.1 gives 1270.
    const Case cases[] = {
        {"none", {}, [](DocProperties &) {}},
        {"a background fills the page", {.background = QColor(255, 0, 0)},
         [red](DocProperties &p) {
             p.backgroundKolor = red;
             p.fillPage = 1;
         }},
        {"a clear background clears the document's", {.background = QColor(255, 0, 0, 0)},
         [](DocProperties &p) {
             p.backgroundKolor = kNoKolor;
             p.fillPage = 1;
         }},
        {"margins and the tab interval, truncated to EMU",
         {.leftMargin = 36, .topMargin = 72.5, .rightMargin = 18.25, .bottomMargin = 0.1, .defaultTabInterval = 30},
         [](DocProperties &p) {
             p.margins = {457200, 920750, 231775, 1270};
             p.defaultTabWidth = 381000;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LumaretDocPtr document = DocumentWithBody(u"\n", {});
        // A blue background beforehand shows the difference between leaving the colour, as in the
        // first case, and clearing it.
        document->docProps.backgroundKolor = blue;
        const DocProperties before = document->docProps;
        // Starts as a copy of the properties before, so the case names just the fields that may
        // change and the others must stay equal.
        DocProperties expected = before;
        c.expect(expected);
        DocRange range{document.get(), kBodyStart, kBodyStart};
        QTextDocument text;
        QTextCursor(&text).insertText("text");
        AttributedImportOptions options;
        options.attributes = c.attributes;
        {
            // Two characters of room are too few for "text", so the import fails although the page
            // attributes alone would need no room.
            AtLengthLimit full(document.get(), 2);
            EXPECT_FALSE(ImportAttributedText(&range, text, options));
        }
        EXPECT_EQ(std::memcmp(&document->docProps, &before, sizeof before), 0) << "a failed import leaves the page";
        // The same range is used again, so the failed import must have left it usable as well.
        ASSERT_TRUE(ImportAttributedText(&range, text, options));
        // Compares the whole structure, so a change to a field that the case does not name fails
        // too.
        EXPECT_EQ(std::memcmp(&document->docProps, &expected, sizeof expected), 0);
    }
}

TEST_F(AttributedTextTest, TheBodysBackgroundIsThePageOfHtml)
{
    EXPECT_EQ(DocumentAttributesOf(*Html("<body bgcolor='#ff0000'><p>x</p></body>")).background, QColor(255, 0, 0));
    // A background with alpha 0 is still reported, with its alpha, so that the import can tell a
    // clear page from one that names no colour.
    EXPECT_EQ(DocumentAttributesOf(*Html("<body style='background-color: rgba(0, 0, 255, 0)'>x</body>")).background,
              QColor(0, 0, 255, 0));
    // A margin of the HTML body is not a margin of the page, so nothing at all is reported here
    // and the document would keep its own page.
    const DocumentAttributes plain = DocumentAttributesOf(*Html("<body style='margin: 20px'><p>x</p></body>"));
    EXPECT_FALSE(plain.background || plain.leftMargin || plain.topMargin || plain.rightMargin || plain.bottomMargin
                 || plain.defaultTabInterval);
}

} // namespace test_attributedTextTests
