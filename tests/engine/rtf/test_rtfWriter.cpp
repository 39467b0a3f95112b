/*
 * Builds small documents, exports ranges of them as RTF and compares the text exactly, so a
 * changed space, order or number in the writer shows up here. Body cases set formatting through
 * FormatAt() or by storing a changed property record, export with ExportBody(), and cut off
 * everything through the style sheet with BodyOf(). The tables ahead of the body are mostly
 * checked by searching for fragments. Document lengths count 12700 to a point, so 635 of them make
 * one twip in the output.
 */
#include "EngineTest.h"
#include "ListDocuments.h"
#include "RtfDocuments.h"
#include "TestDocuments.h"
#include "TestStyles.h"

#include "edit/replaceRange.h"
#include "knots/knot.h"
#include "properties/property.h"
#include "properties/propertyFetch.h"
#include "rtf/rtfWriter.h"
#include "styles/style.h"

#include "BWArrayCP.h"
#include "BWArrayString.h"

#include <QString>

#include <functional>
#include <string>

namespace RtfWriterTests {

namespace {

using RtfWriterTest = EngineTest;

// Gives the body's characters from an offset to the next run the document's
// first characters, changed.
void FormatAt(LumaretDoc *document, int32_t offset, const std::function<void(CharProperties &)> &change)
{
    // The record is fetched at position 0, ahead of the body, and not at the offset. Changes made
    // by earlier calls therefore never add up, and a call whose change does nothing puts the plain
    // formatting back, which is how a case ends a run.
    PropertyRecord record;
    FetchCharProps(document, 0, nullptr, &record);
    change(record.props.charProps);
    SetCharRun(document, kBodyStart + offset, record);
}

// What follows the style sheet (and the document properties when written).
QString BodyOf(const QString &rtf)
{
    const qsizetype sheet = rtf.indexOf(QLatin1String("{\\stylesheet"));
    // The style sheet closes with a brace on a line of its own, and the search starts at the sheet
    // so that the same ending of an earlier table is not taken. The 3 skips those three
    // characters.
    const qsizetype end = rtf.indexOf(QLatin1String("\n}\n"), sheet);
    return rtf.mid(end + 3);
}

QString ExportBody(LumaretDoc *document, uint32_t options = kRtfNoDocumentProperties)
{
    // The range starts at the body, so the chapter's name, headers and footers stay out of the
    // output.
    return ExportRtf({document, kBodyStart, document->userLength}, QString(), options);
}

// The generator group holds the engine's version, so this string has to change together with the
// version the writer puts out.
const QString kHeader = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\uc1{\\*\\generator Harrowfen Lumaret 2.2.3}\n");
// How an unformatted paragraph begins: style 0, font 0 and a size of 24 half-points, which is 12
// points. It ends without a space, because the text decides whether one is needed.
const QString kParagraph = QStringLiteral("\\pard\\plain\\s0\\f0\\fs24");

} // namespace

// The whole output of a range with nothing in it: the frame and its tables.
TEST_F(RtfWriterTest, EmptyRangeWritesTheFrameAndTables)
{
    LumaretDocPtr document = DocumentFromMarkup(u"abc\n", kDocMove);
    const QString rtf = ExportRtf({document.get(), kBodyStart, kBodyStart}, QString(), 0);
    // No paragraph is written, yet the font, colour and style tables still hold what Normal needs.
    // The default margins of 1440 twips are written negative, the form for a margin that headers
    // may push.
    EXPECT_EQ(rtf, kHeader + QStringLiteral("{\\fonttbl{\\f0\\fnil Helvetica;}}\n"
                                            "{\\colortbl;\\red255\\green255\\blue255;}\n"
                                            "{\\stylesheet\n{\\s0\\sbasedon222\\snext32767\\f0\\fs24 Normal;}\n}\n"
                                            "\\deftab720\\pgnstart1\\widowctrl\\margt-1440\\margb-1440\n"
                                            "}\n"));
    const QString plain = ExportRtf({document.get(), kBodyStart, kBodyStart}, QString(), kRtfNoDocumentProperties);
    EXPECT_FALSE(plain.contains(QLatin1String("\\deftab")));
    EXPECT_TRUE(plain.endsWith(QLatin1String("Normal;}\n}\n}\n")));
}

// Each unit of the text as RTF writes it, after a paragraph start.
TEST_F(RtfWriterTest, TextIsEscapedUnitByUnit)
{
    struct Case
    {
        const char *name;
        std::u16string text;
        const char *rtf;
    };
    const Case cases[] = {
        {"plain", u"Hello, world", " Hello, world"},
        {"braces and backslash", u"a{b}c\\d", " a\\{b\\}c\\\\d"},
        {"tab", u"a\tb", " a\\tab b"},
        {"no-break space and hyphen", u"a\u00A0b\u2011c", " a\\~b\\_c"},
        {"dashes", u"\u2013\u2014", "\\endash\\emdash"},
        {"quotes", u"\u2018a\u2019\u201Cb\u201D", "\\lquote a\\rquote\\ldblquote b\\rdblquote"},
        {"bullet and line", u"\u2022\u2028", "\\bullet\\line"},
        {"other control characters", u"\u001Fa\u0002", "\\'1fa\\'02"},
        {"Latin", u"caf\u00E9", " caf\\u233 ?"},
        {"text after a character", u"\u00E9 1.", "\\u233 ? 1."},
        {"CJK", u"\u4E2D", "\\u20013 ?"},
        {"above U+7FFF, negative", u"\uAC00\uFFFD", "\\u-21504 ?\\u-3 ?"},
        {"a surrogate pair, two negative words", u"\U0001F60A", "\\u-10179 ?\\u-8694 ?"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LumaretDocPtr document = DocumentFromMarkup(c.text + u"\n", kDocMove);
        EXPECT_EQ(BodyOf(ExportBody(document.get())), kParagraph + QLatin1String(c.rtf) + QStringLiteral("\\par\n}\n"));
    }
}

// Runs become brace groups only where they differ from the paragraph's style.
TEST_F(RtfWriterTest, RunsDifferingFromTheStyleAreGroups)
{
    const auto bold = [](CharProperties &c) { c.bold = 1; };
    const auto italic = [](CharProperties &c) { c.italic = 1; };
    // Changes nothing, so FormatAt() with it restores the first characters' formatting and closes
    // the run before it.
    const auto plain = [](CharProperties &) {};
    struct Run
    {
        int32_t offset;
        std::function<void(CharProperties &)> change;
    };
    struct Case
    {
        const char *name;
        std::u16string text;
        std::vector<Run> runs;
        const char *rtf;
    };
    // Each run reaches to the next one, so a case that should not format the paragraph mark ends
    // with plain at the mark's offset. Without it the mark joins the group, as in the case for the
    // mark's own formatting. New colours start at index 2, after the empty entry 0 and white at 1.
    const Case cases[] = {
        {"as the style: no braces", u"ab\n", {}, " ab\\par\n"},
        {"two groups side by side", u"abcdef\n", {{2, bold}, {4, italic}, {6, plain}}, " ab{\\b cd}{\\i ef}\\par\n"},
        {"a word after a word", u"x\n", {{0, bold}, {1, plain}}, "{\\b x}\\par\n"},
        {"a symbol after a word", u"\t\n", {{0, bold}, {1, plain}}, "{\\b\\tab}\\par\n"},
        {"the mark's own formatting", u"a\n", {{1, bold}}, " a{\\b\\par\n}"},
        {"colour", u"a\n",
         {{0, [](CharProperties &c) { c.textKolor = Kolor(255, 0, 0, 100); }}, {1, plain}},
         "{\\cf2 a}\\par\n"},
        {"background", u"a\n",
         {{0, [](CharProperties &c) { c.backgroundKolor = Kolor(0, 0, 255, 100); }}, {1, plain}},
         "{\\cb2\\chshdng0\\chcbpat2 a}\\par\n"},
        {"size, underline, strike, caps", u"a\n",
         {{0,
           [](CharProperties &c) {
               // Sizes are stored in quarter points and written in half points: 56 is 14 points,
               // hence \fs28.
               c.quarto = 56;
               c.underline = 3;
               c.strikeThrough = 1;
               c.capStyle = 3;
           }},
          {1, plain}},
         "{\\uldb\\scaps\\strike\\fs28 a}\\par\n"},
        {"two sizes smaller", u"a\n", {{0, [](CharProperties &c) { c.relativeSize = -2; }}, {1, plain}},
         "{\\lumrrelsize-2\\fs18 a}\\par\n"},
        {"raised and spaced", u"a\n",
         {{0,
           [](CharProperties &c) {
               // A negative value raises the text: -12700 is one point up, written as 2
               // half-points. The spacing of 6350 is half a point and appears twice, as 2 quarter
               // points in \expnd and as 10 twips in \expndtw.
               c.subscript = -12700;
               c.expand = 6350;
           }},
          {1, plain}},
         "{\\expnd2\\expndtw10\\up2 a}\\par\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LumaretDocPtr document = DocumentFromMarkup(c.text, kDocMove);
        for (const Run &run : c.runs)
            FormatAt(document.get(), run.offset, run.change);
        EXPECT_EQ(BodyOf(ExportBody(document.get())), kParagraph + QLatin1String(c.rtf) + QStringLiteral("}\n"));
    }
}

// A paragraph style in the style sheet and on its paragraph; option 4 leaves
// both out. A name with the sheet's own punctuation stays one name. A
// character style based on Normal names no base.
TEST_F(RtfWriterTest, StyleSheetNamesAndOptionFour)
{
    // Each of these characters means something in a style sheet entry. Braces and the backslash
    // get a backslash, but a semicolon ends the entry, so it is written as the hexadecimal
    // character 3b.
    const QString name = QStringLiteral("a{b}c;\\d");
    LumaretDocPtr document = DocumentFromMarkup(u"ab\n", kDocMove);
    LumaretDoc *doc = document.get();
    const uint32_t style = AddParagraphStyle(doc, name, LeftIndented(457200));
    ASSERT_NE(style, kNoIndex);
    const uint32_t emphasis = AddRecordStyle(doc, QStringLiteral("Emphasis"), kPropChar,
                                             [](PropertyRecord &r) { r.props.charProps.italic = 1; });
    ASSERT_NE(emphasis, kNoIndex);
    PropertyRecord paragraph;
    FetchMainTextParaProps(doc, kBodyStart, nullptr, &paragraph);
    // The paragraph carries the style's indent itself as well as its index. The writer puts out
    // both, so leaving the styles out later removes \s1 and keeps \li720.
    paragraph.props.paraProps.styleIndex = uint16_t(style);
    paragraph.props.paraProps.leftIndent = 457200;
    SetParaRun(doc, kBodyStart, paragraph);

    const QString rtf = ExportBody(doc);
    EXPECT_TRUE(rtf.contains(QStringLiteral("\n{\\s1\\sbasedon0\\snext1\\li720\\fs24 a\\{b\\}c\\'3b\\\\d;}\n")))
        << qPrintable(rtf);
    EXPECT_EQ(BodyOf(rtf), QStringLiteral("\\pard\\plain\\s1\\li720\\f0\\fs24 ab\\par\n}\n"));
    // Reading the output back shows that the escaped name survives as a single name.
    LumaretDocPtr back = NewLumaretDoc(kDocMove);
    ASSERT_TRUE(ReadRtfInto(back.get(), rtf.toLatin1()).ok);
    EXPECT_TRUE(rtf.contains(QStringLiteral("\n{\\*\\cs2\\additive\\i\\fs24 Emphasis;}\n}\n"))) << qPrintable(rtf);
    // Normal and the paragraph style. Emphasis is in the sheet, but no text names it, and the
    // reader makes only the styles that text names.
    ASSERT_EQ(back->styles->count(), 2u);
    EXPECT_EQ(back->styles->stringAtIndex(1), name);

    const QString unstyled = ExportBody(doc, kRtfNoDocumentProperties | kRtfNoStyles);
    EXPECT_FALSE(unstyled.contains(QLatin1String("\\s1")));
    // BodyOf() looks for the style sheet group, so this comparison also relies on the group being
    // written when styles are left out.
    EXPECT_EQ(BodyOf(unstyled), QStringLiteral("\\pard\\plain\\li720\\f0\\fs24 ab\\par\n}\n"));
}

// Black and white alone make no opacity table; a translucent colour and the
// automatic colour an invalid text colour stands for do.
TEST_F(RtfWriterTest, ColourAndOpacityTables)
{
    LumaretDocPtr document = DocumentFromMarkup(u"abc\n", kDocMove);
    const QString blackAndWhite = ExportBody(document.get());
    EXPECT_TRUE(blackAndWhite.contains(QLatin1String("{\\colortbl;\\red255\\green255\\blue255;}\n{\\stylesheet")));
    EXPECT_FALSE(blackAndWhite.contains(QLatin1String("lumralpha")));

    FormatAt(document.get(), 0, [](CharProperties &c) { c.textKolor = Kolor(10, 20, 30, 40); });
    FormatAt(document.get(), 1, [](CharProperties &c) { c.textKolor = kNoKolor; });
    // Ends the run of the invalid colour, so that c is written without a colour word.
    FormatAt(document.get(), 2, [](CharProperties &) {});
    const QString rtf = ExportBody(document.get());
    // Runs are collected from the last: the invalid colour before the translucent one.
    EXPECT_TRUE(rtf.contains(QLatin1String("{\\colortbl;\\red255\\green255\\blue255;\\red0\\green0\\blue0;"
                                           "\\red10\\green20\\blue30;}\n{\\*\\lumralpha\\cf2\\lumralpha0\\cf3\\lumralpha40;}\n")))
        << qPrintable(rtf);
    // The indexes follow the order of collection and not of the text: b's automatic colour came
    // first and is 2, a's translucent colour is 3.
    EXPECT_EQ(BodyOf(rtf), kParagraph + QStringLiteral("{\\cf3 a}{\\cf2 b}c\\par\n}\n"));
}

// A chapter's head: its name, properties and the header and footer stories
// that hold text, named by the facing-pages and title-page settings.
TEST_F(RtfWriterTest, ChapterHeadNamesItsStories)
{
    struct Case
    {
        const char *name;
        bool facing;
        bool titlePage;
        const char *head;
    };
    const char *const story = "\n\\pard\\plain\\s0\\f0\\fs24 ";
    // The digit in each text is the number of the chapter part it was put into, so the output
    // shows which part a word took its story from. Parts 3 to 6 hold text in every case, but 3 and
    // 4 appear only with facing pages, and 5 and 6 only with a title page.
    const Case cases[] = {
        {"single pages", false, false, "{\\headerr%sH1\\par\n}\n{\\footerr%sF2\\par\n}\n"},
        {"facing pages", true, false, "{\\headerl%sH3\\par\n}\n{\\footerl%sF4\\par\n}\n{\\header%sH1\\par\n}\n{\\footer%sF2\\par\n}\n"},
        {"title page", false, true,
         "{\\headerr%sH1\\par\n}\n{\\footerr%sF2\\par\n}\n{\\headerf%sH5\\par\n}\n{\\footerf%sF6\\par\n}\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LumaretDocPtr document = DocumentFromMarkup(u"body\n", kDocMove);
        LumaretDoc *doc = document.get();
        doc->docProps.diffRightHeaders = c.facing;
        KnotInfo chapter;
        ASSERT_TRUE(FetchKnot(doc, 0, &chapter, kKnotChapter));
        ASSERT_EQ(chapter.kinkCount, 8u);
        const char *const texts[] = {"Intro", "H1", "F2", "H3", "F4", "H5", "F6"};
        // The positions in chapter were fetched before any text went in. Filling the last part
        // first keeps them valid, since an insertion moves only what lies after it. The 1 steps
        // past the character that starts the part.
        for (int part = 6; part >= 0; --part) {
            const int32_t at = chapter.kinkCps[part] + 1;
            DocRange inserted;
            ASSERT_TRUE(ReplaceRangeSimpleWithString({doc, at, at}, &inserted, QString::fromLatin1(texts[part])));
        }
        if (c.titlePage) {
            PropertyRecord properties;
            FetchChapterProps(doc, 0, nullptr, &properties);
            properties.props.chapterProps.titlePage = 1;
            KinkEntry kink;
            ASSERT_TRUE(KinkEntryAtCp(doc, 0, &kink));
            // A kink refers to its properties by index. The changed record needs an index of its
            // own, and the entry has to be put back, or the document keeps its old chapter
            // properties.
            kink.propertyIndex = IndexForProperties(doc, properties);
            doc->knots->replaceEntryAtIndex(KinkIndexAtCp(doc, 0), &kink);
        }
        const QString rtf = ExportRtf({doc, 0, doc->userLength}, QString(), 0);
        // The placeholder is filled by text replacement, not by a format call, so one story string
        // serves each %s however many the case has.
        const QString head = QString::fromLatin1(c.head).replace(QLatin1String("%s"), QLatin1String(story));
        const QString expected = QStringLiteral("\\sectd\n{\\*\\lumrchap Intro}")
                                 + QLatin1String(c.titlePage ? "\\titlepg" : "")
                                 + QStringLiteral("\\cols1\\colsx720\\headery720\\footery720\\lumrnodblhdr") + head + QStringLiteral("\n\\pard\\plain\\s0\\f0\\fs24 body\\par\n}\n");
        EXPECT_TRUE(rtf.endsWith(expected)) << qPrintable(rtf);
        // Without document properties the section is reduced to \sectd: the name, settings and
        // stories go, though the range still starts at 0.
        EXPECT_TRUE(ExportRtf({doc, 0, doc->userLength}, QString(), kRtfNoDocumentProperties)
                        .endsWith(QLatin1String("\\sectd\\pard\\plain\\s0\\f0\\fs24 body\\par\n}\n")));
    }
}

// Document and chapter properties as differences from their baselines: the
// margins that push headers negated, column widths by column, the lists of
// words for page-number formats and chapter starts.
TEST_F(RtfWriterTest, DocumentAndChapterPropertyWords)
{
    LumaretDocPtr document = DocumentFromMarkup(u"body\n", kDocMove);
    LumaretDoc *doc = document.get();
    // Divided by 635 these are 2000, 1000, 1440 and 2000 twips. The 1440 does not appear among the
    // expected words, as it matches the baseline.
    doc->docProps.margins = {1270000, 635000, 914400, 1270000};
    // The top margin is not pushed and is written as 1000, while the bottom one is pushed and
    // becomes -2000.
    doc->docProps.topMarginPushes = 0;
    doc->docProps.bottomMarginPushes = 1;
    doc->docProps.diffRightHeaders = 1;
    PropertyRecord chapter;
    FetchChapterProps(doc, 0, nullptr, &chapter);
    ChapterProperties &c = chapter.props.chapterProps;
    c.chapterStart = 3;
    c.pageNumberFormat = 2;
    c.balanceColumns = 1;
    c.columnCount = 2;
    // 2540000 / 635 = 4000 and 1270000 / 635 = 2000 twips, the two \colw values expected below;
    // columns are numbered from 0.
    c.columnWidths[0] = 2540000;
    c.columnWidths[1] = 1270000;
    KinkEntry kink;
    ASSERT_TRUE(KinkEntryAtCp(doc, 0, &kink));
    kink.propertyIndex = IndexForProperties(doc, chapter);
    doc->knots->replaceEntryAtIndex(KinkIndexAtCp(doc, 0), &kink);

    const QString rtf = ExportRtf({doc, 0, doc->userLength}, QString(), 0);
    EXPECT_TRUE(rtf.contains(QLatin1String("\n\\deftab720\\pgnstart1\\facingp\\widowctrl\\margt1000\\margl2000"
                                           "\\margb-2000\n")))
        << qPrintable(rtf);
    EXPECT_TRUE(rtf.contains(QLatin1String("\\sectd\\sbkodd\\nocolbal1\\pgnlcrm\\cols2\\colsx720\\colno0\\colw4000"
                                           "\\colno1\\colw2000\\headery720")))
        << qPrintable(rtf);
}

// The list table: the whole document's normal list under Normal's name, then
// one entry per list knot; a part of the document names no style; option 8
// leaves the templates and level words out.
TEST_F(RtfWriterTest, ListTablesGiveEachListItsId)
{
    ListProperties list{};
    // 360 twips. It gives the hanging \fi-360 of each level and also the step between levels,
    // whose left indents are 720, 1080 and 1440.
    list.indent = 228600;
    // The level text is counted: 03 for bracket, number and bracket, with 00 standing for the
    // number of level 0. \levelnumbers then says that the number is the second character. In the
    // paragraph itself the marker is spelled out as (I).
    list.markers[0] = {3, 1, u'(', u')'};
    list.markers[1] = {1, 0, u'{', 0};
    list.markers[2] = {2, 0, 0, 0};
    // Three paragraphs, p0 to p2, at levels 0, 1 and 2 of one list, so each of the markers above
    // is used once.
    const ListDocument made = MakeListDocument({0, 1, 2}, list);
    LumaretDoc *doc = made.document.get();
    // The range covers the whole document, so the document's own list takes id 1 and the list of
    // the paragraphs becomes 2, in the tables and in \ls alike.
    const QString whole = ExportRtf({doc, 0, doc->userLength}, QString(), kRtfNoDocumentProperties);
    for (const char *fragment : {
             "{\\listname;}{\\liststylename Normal}\\listid1}",
             "\n{\\list\\listhybrid\\listtemplateid2\n{\\listlevel\\levelnfc1\\leveljc0\\levelfollow0\\levelstartat1"
             "{\\leveltext\\leveltemplateid9\\'03(\\'00);}{\\levelnumbers\\'02;}\\fi-360\\li720}",
             "{\\leveltext\\leveltemplateid10\\'01\\u123 ?;}{\\levelnumbers;}\\fi-360\\li1080}",
             "{\\listlevel\\levelnfc23\\lumrcheck\\leveljc0\\levelfollow0\\levelstartat1{\\leveltext\\leveltemplateid11"
             "\\'01\\u9633 ?;}{\\levelnumbers;}\\fi-360\\li1440}",
             "{\\listname;}\\listid2}\n}\n{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}"
             "{\\listoverride\\listid2\\listoverridecount0\\ls2}}\n",
             "\\lumrlist\n\\pard\\ls2\\ilvl0\\plain\\s1\\fi-360\\li720\\f0\\fs24{\\listtext (I)\\tab}p0\\par\n"
             "\\pard\\ls2\\ilvl1\\plain\\s2\\fi-360\\li1080\\f0\\fs24{\\listtext\\u123 ?\\tab}p1\\par\n"
             "\\pard\\ls2\\ilvl2\\plain\\s3\\fi-360\\li1440\\f0\\fs24{\\listtext\\u9633 ?\\tab}p2\\par\n\\lumrlistend\n",
         })
        EXPECT_TRUE(whole.contains(QLatin1String(fragment))) << fragment << "\n" << qPrintable(whole);

    // Short of the document's end: no document list, no style names.
    const QString part = ExportRtf({doc, kBodyStart, doc->userLength - 2}, QString(), kRtfNoDocumentProperties);
    EXPECT_FALSE(part.contains(QLatin1String("liststylename")));
    EXPECT_TRUE(part.contains(QLatin1String("\\listid1}\n}\n{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}}")))
        << qPrintable(part);
    // With the document's list gone the same list is now number 1; ids count the lists written,
    // not those in the document.
    EXPECT_TRUE(part.contains(QLatin1String("\\pard\\ls1\\ilvl0\\plain")));

    // Plain lists keep the number format, level text and indents, which are enough to describe the
    // numbering, and drop the marker text in front of each paragraph.
    const QString plain = ExportRtf({doc, kBodyStart, doc->userLength}, QString(), kRtfNoDocumentProperties | kRtfPlainLists);
    for (const char *word : {"templateid", "leveljc", "levelfollow", "levelstartat", "listtext"})
        EXPECT_FALSE(plain.contains(QLatin1String(word))) << word;
    EXPECT_TRUE(plain.contains(QLatin1String("{\\listlevel\\levelnfc1{\\leveltext\\'03(\\'00);}{\\levelnumbers\\'02;}\\fi-360\\li720}")))
        << qPrintable(plain);
}

} // namespace RtfWriterTests
