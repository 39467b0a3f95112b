/*
 * Loads two binary Word fixtures through ReadWord6Document, afresh for each test, and checks the
 * text, properties, tables, links, lists and pictures that come out. Each of the two test classes
 * reads its file in SetUp and keeps the document and the reader's result. The first also keeps the
 * body text, and its tests find a place by searching that text and adding the index to the cp
 * where the body starts. The second walks the kinks to collect the knots of one type in document
 * order. Where a peer program is installed, its output is compared word by word.
 */
#include "EngineTest.h"
#include "LogCapture.h"
#include "RtfDocuments.h"
#include "TestDocuments.h"

#include "BWArrayString.h"
#include "document/document.h"
#include "lumx/lumxReadCheck.h"
#include "document/textFetch.h"
#include "knots/knot.h"
#include "knots/knotRecords.h"
#include "knots/pictureObjects.h"
#include "knots/pictureRecords.h"
#include "lists/list.h"
#include "panes/paneRecords.h"
#include "properties/fontNames.h"
#include "properties/propertyFetch.h"
#include "styles/style.h"
#include "tables/table.h"
#include "tables/tablePiece.h"
#include "word/word97Reader.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cmath>
#include <cstring>

// The .doc fixtures LibreOffice saved from the flat OpenDocument sources
// beside them (tests/fixtures/word/make-fixtures.sh): what the reader makes of
// them, against values written from the sources and against what antiword
// and catdoc read from the same files.

namespace Word97FixtureTests {

namespace {

QByteArray Fixture(const char *name)
{
    QFile file(QStringLiteral(QUILO_FIXTURES_DIR "/word/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Document units are 12700 to the point and so 635 to the twip: 720 twips give 9144000 / 20 =
// 457200. The product is taken in float and cut to a whole number before the integer division.
// Float holds 24 bits, so a very long measure can round at that step, and pure integer arithmetic
// need not give the same value.
int32_t Twips(int32_t twips)
{
    return int32_t(int64_t(std::trunc(float(twips) * 12700.0f)) / 20);
}

// Centimetres as LibreOffice stores them in twips.
int32_t Centimetres(double cm)
{
    // Rounding to whole twips comes first, since the file holds nothing finer: 0.5 cm is 283.46
    // twips, stored as 283, which gives 179705 units where a direct conversion would give 180000.
    return Twips(int32_t(std::lround(cm * 1440 / 2.54)));
}

class Word97FixtureTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        document = NewLumaretDoc(kDocMove);
        QString error;
        // The result is only stored: a test that does not check ok runs on with whatever the
        // document holds.
        ok = ReadWord6Document(document.get(), Fixture("formats.doc"), &error);
        body = QString::fromStdU16String(BodyText(document.get()));
    }

    // The first cp of the body at which the text starts.
    int32_t CpOf(const QString &text) const
    {
        // indexOf counts UTF-16 units, so the sum below is right only while the body has one unit
        // to a cp. The first match wins, and a search text must be long enough not to occur
        // earlier. When nothing matches, the test is marked failed but goes on with the cp just
        // before the body.
        const qsizetype at = body.indexOf(text);
        EXPECT_GE(at, 0) << text.toStdString();
        return KnotLimitCp(document.get(), 0) + int32_t(at);
    }

    ParaProperties ParagraphAt(const QString &text)
    {
        PropertyRecord record;
        FetchParaProps(document.get(), CurrentPane(document.get()), CpOf(text), nullptr, &record);
        return record.props.paraProps;
    }

    CharProperties CharactersAt(const QString &text) { return CharsAt(document.get(), CpOf(text)); }

    QString StyleNameAt(const QString &text)
    {
        const uint16_t style = ParagraphAt(text).styleIndex;
        return document->styles->stringAtIndex(style);
    }

    LumaretDocPtr document;
    bool ok = false;
    QString body;
};

// Words of a text: runs of anything but spaces, tabs and table rules.
QStringList Words(const QString &text)
{
    // Inside the brackets the bar is an ordinary character, so "a |b" gives a and b. Units 0 and 1
    // separate too, which keeps the ones in our own text from sticking to the words beside them.
    static const QRegularExpression separators(QStringLiteral("[\\s|\\x{0}\\x{1}]+"));
    return text.split(separators, Qt::SkipEmptyParts);
}

QString PeerText(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // The wait has no time limit. A program that does not start or ends with an error gives an
    // empty string, so the comparison fails rather than being skipped.
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

TEST_F(Word97FixtureTest, ReadsWithoutNotesOrHeaders)
{
    EXPECT_TRUE(ok);
    EXPECT_TRUE(body.startsWith(QStringLiteral("Plain first paragraph.\n")));
    // The two spaces are those before and after the note's reference mark, which leaves no unit of
    // its own in the body.
    EXPECT_TRUE(body.contains(QStringLiteral("Quotes \u201Ccurly\u201D and caf\u00E9; a note  here.\n")));
    EXPECT_FALSE(body.contains(QStringLiteral("must not appear")));
    EXPECT_TRUE(body.trimmed().endsWith(QStringLiteral("The end.")));
    EXPECT_TRUE(DocumentIsConsistent(document.get()));
    EXPECT_TRUE(LumxDocumentIsSound(document.get()));
}

// The peers print the same words; antiword marks the note and prints its
// text after a rule, catdoc prints the note's and the header's text after
// the main text.
TEST_F(Word97FixtureTest, TextAgreesWithAntiwordAndCatdoc)
{
    const QString path = QStringLiteral(QUILO_FIXTURES_DIR "/word/formats.doc");
    const QStringList ours = Words(body);
    bool ran = false;
    if (const QString antiword = QStandardPaths::findExecutable(QStringLiteral("antiword")); !antiword.isEmpty()) {
        QString text = PeerText(antiword, {QStringLiteral("-w"), QStringLiteral("0"), path});
        // Everything from the rule on is the note, so the text is cut there; without a rule
        // indexOf gives -1, and left(-1) keeps the whole text. The mark "[1]" goes too, because
        // our body has nothing in its place.
        text = text.left(text.indexOf(QStringLiteral("-----"))).remove(QStringLiteral("[1]"));
        EXPECT_EQ(ours, Words(text)) << "antiword";
        ran = true;
    }
    if (const QString catdoc = QStandardPaths::findExecutable(QStringLiteral("catdoc")); !catdoc.isEmpty()) {
        const QStringList words = Words(PeerText(catdoc, {QStringLiteral("-d"), QStringLiteral("utf-8"), path}));
        // Our words must be the first of catdoc's, and the one right after them the note's. The
        // second check catches a body that ends early, which comparing the beginnings alone would
        // let through.
        EXPECT_EQ(ours, words.mid(0, ours.size())) << "catdoc";
        EXPECT_EQ(words.mid(ours.size(), 1), QStringList{QStringLiteral("FOOTNOTEBODY")});
        ran = true;
    }
    if (!ran)
        GTEST_SKIP() << "neither antiword nor catdoc is installed (scripts/install-deps.sh installs them)";
}

TEST_F(Word97FixtureTest, StylesFollowTheirBasedOnChain)
{
    struct Case
    {
        const char *paragraph;
        const char *style;
        bool bold;
        bool italic;
        int32_t points;
        int32_t align;
    };
    // Each row adds to the one above: 14 points, then bold, then italic and right alignment (3). A
    // reader that stopped at a style's own properties could lose the inherited size and show
    // Normal's 12 points.
    const Case cases[] = {
        {"Plain first", "Normal", false, false, 12, 0},
        {"Base style", "Base Para", false, false, 14, 0},
        {"Derived style", "Derived Para", true, false, 14, 0},
        {"Leaf style", "Leaf Para", true, true, 14, 3},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.paragraph);
        const QString paragraph = QLatin1String(test.paragraph);
        EXPECT_EQ(StyleNameAt(paragraph), QLatin1String(test.style));
        const CharProperties characters = CharactersAt(paragraph);
        EXPECT_EQ(characters.bold, test.bold);
        EXPECT_EQ(characters.italic, test.italic);
        // quarto counts quarter points, so 14 points are 56 and Normal's 12 are 48.
        EXPECT_EQ(characters.quarto, 4 * test.points);
        EXPECT_EQ(ParagraphAt(paragraph).horzAlign, test.align);
    }
    const ParaProperties base = ParagraphAt(QStringLiteral("Base style"));
    EXPECT_EQ(base.spaceBefore, Centimetres(0.2));
    EXPECT_EQ(base.spaceAfter, Centimetres(0.2));
}

TEST_F(Word97FixtureTest, CharacterFormatsOfEachWord)
{
    // This word is the yardstick. The raised and lowered cases compare their size with it, and it
    // must itself be free of bold, italic, underline, strike and shift, so that those cannot come
    // from the paragraph as a whole.
    const CharProperties plain = CharactersAt(QStringLiteral("Formats"));
    struct Case
    {
        const char *word;
        std::function<bool(const CharProperties &)> holds;
    };
    // The sign of subscript gives the direction: negative raises and positive lowers. Underline 1
    // is single and 3 double; capStyle 1 is full capitals and 3 small ones. The 72 for the big
    // word is 18 points in quarters.
    const Case cases[] = {
        {"bold", [](const CharProperties &c) { return c.bold && !c.italic; }},
        {"italic", [](const CharProperties &c) { return c.italic && !c.bold; }},
        {"underline", [](const CharProperties &c) { return c.underline == 1; }},
        {"strike", [](const CharProperties &c) { return c.strikeThrough == 1; }},
        {"sup", [&](const CharProperties &c) { return c.subscript < 0 && c.quarto < plain.quarto; }},
        {"sub", [&](const CharProperties &c) { return c.subscript > 0 && c.quarto < plain.quarto; }},
        {"big", [](const CharProperties &c) { return c.quarto == 72; }},
        {"blue", [](const CharProperties &c) { return c.textKolor == Kolor(0, 0, 255, 100); }},
        {"marked", [](const CharProperties &c) { return c.backgroundKolor == Kolor(255, 255, 0, 100); }},
        {"smallcaps", [](const CharProperties &c) { return c.capStyle == 3; }},
        {"caps", [](const CharProperties &c) { return c.capStyle == 1; }},
        {"double", [](const CharProperties &c) { return c.underline == 3; }},
        {"red", [](const CharProperties &c) { return c.textKolor == Kolor(192, 0, 0, 100); }},
    };
    EXPECT_FALSE(plain.bold || plain.italic || plain.underline || plain.strikeThrough || plain.subscript);
    for (const Case &test : cases) {
        SCOPED_TRACE(test.word);
        // Each word follows a space, or the "x" its raised and lowered letters follow.
        const QString word = QLatin1String(test.word);
        // The character in front keeps the search from landing inside another word: " caps" passes
        // over "smallcaps". The 1 added below steps over that character to the word's first
        // letter.
        const QString before = word == QLatin1String("sup") || word == QLatin1String("sub") ? QStringLiteral("x") : QStringLiteral(" ");
        EXPECT_TRUE(test.holds(CharsAt(document.get(), CpOf(before + word) + 1)));
    }
    const QStringList fonts = *FontNamesSnapshot();
    EXPECT_NE(fonts.value(CharsAt(document.get(), CpOf(QStringLiteral(" mono")) + 1).fontIndex), fonts.value(plain.fontIndex));
}

TEST_F(Word97FixtureTest, ParagraphFormatsAndTabs)
{
    EXPECT_EQ(ParagraphAt(QStringLiteral("Centred")).horzAlign, 1);
    const ParaProperties justified = ParagraphAt(QStringLiteral("Justified"));
    EXPECT_EQ(justified.horzAlign, 2);
    EXPECT_EQ(justified.leftIndent, Centimetres(1));
    EXPECT_EQ(justified.rightIndent, Centimetres(2));
    EXPECT_EQ(justified.firstIndent, Centimetres(0.5));
    EXPECT_EQ(justified.spaceBefore, Centimetres(0.5));
    EXPECT_EQ(justified.spaceAfter, Centimetres(0.25));

    const ParaProperties tabs = ParagraphAt(QStringLiteral("Tabs"));
    ASSERT_EQ(tabs.tabCount, 4);
    const double positions[] = {2, 5, 8, 11};
    for (int tab = 0; tab < 4; ++tab) {
        SCOPED_TRACE(tab);
        // A tab is packed into one word: bits 0-24 hold the position, 26-28 the leader and 29-31
        // the kind. The third tab, at 8 cm, is 4535 twips or 2879725 units, with leader 1 and kind
        // 2.
        EXPECT_EQ(int32_t(tabs.tabs[tab] & ((1u << 25) - 1)), Centimetres(positions[tab]));
        EXPECT_EQ(tabs.tabs[tab] >> 29, uint32_t(tab));  // left, centred, right, decimal
        EXPECT_EQ((tabs.tabs[tab] >> 26) & 7, tab == 2 ? 1u : 0u);  // dots before the right tab
    }
}

// The heading row and the plain row make one table; the row of merged cells
// has two cells and makes a table of its own.
TEST_F(Word97FixtureTest, TablesKeepRowsCellsWidthsAndHeading)
{
    KnotInfo first;
    // The cp of a cell's text is enough: the lookup gives the table knot around it, and TableRows
    // goes on from that knot to its rows.
    ASSERT_TRUE(FetchKnot(document.get(), CpOf(QStringLiteral("H1")), &first, kKnotTable));
    const std::vector<KnotInfo> rows = TableRows(document.get(), first);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(RowColumnCount(rows[0]), 3);
    EXPECT_EQ(RowColumnCount(rows[1]), 3);
    const TableProperties table = TablePropertyRecord(document.get(), first).props.tableProps;
    EXPECT_EQ(table.titleRow, 1);
    EXPECT_EQ(table.border.borderKind, 14);
    // 3, 6 and 3 cm of 12: shares within 2 %.
    const int32_t expected[] = {kWholeTableShare / 4, kWholeTableShare / 2, kWholeTableShare / 4};
    for (int column = 0; column < 3; ++column)
        EXPECT_NEAR(table.columnWidths[column], expected[column], kWholeTableShare / 50) << column;
    // The file's nFib (257) is past the cell shadings the reader takes: cells stay white.
    EXPECT_EQ(CellKolor(document.get(), rows[0], 0), Kolor(255, 255, 255, 100));
    // Cell n lies between kinks n and n + 1 of its row. Adding 1 leaves out the opening kink, and
    // the limit leaves out the closing one; the newline is the cell's own paragraph end.
    EXPECT_EQ(RawTextString(document.get(), rows[1].kinkCps[1] + 1, rows[1].kinkCps[2]), QStringLiteral("b1\n"));

    KnotInfo merged;
    ASSERT_TRUE(FetchKnot(document.get(), CpOf(QStringLiteral("merged")), &merged, kKnotTable));
    EXPECT_NE(merged.firstCp, first.firstCp);
    const std::vector<KnotInfo> mergedRows = TableRows(document.get(), merged);
    ASSERT_EQ(mergedRows.size(), 1u);
    EXPECT_EQ(RowColumnCount(mergedRows[0]), 2);
}

} // namespace Word97FixtureTests

namespace Word97FixtureTests {

namespace {

// The body of structures.doc as text: kinks and the links' hidden addresses left out.
QString ShownText(LumaretDoc *document)
{
    QString text;
    const int32_t end = document->userLength;
    for (int32_t cp = KnotLimitCp(document, 0); cp < end; ++cp) {
        KnotInfo link;
        // A link has three kinks, with the address between the first two and the shown text
        // between the last two. At the link's first cp the loop jumps to the second kink, and its
        // own increment steps past that: with kinks at 10, 35 and 48 the walk goes from 10 to 36.
        // The last kink drops out by the test on the unit.
        if (FetchKnot(document, cp, &link, kKnotLink) && link.kinkCount == 3 && cp == link.firstCp) {
            cp = link.kinkCps[1];
            continue;
        }
        const char16_t unit = CharacterAtCp(document, cp);
        if (unit != kKinkInLine && unit != kKinkParaEnd)
            text += QChar(unit);
    }
    return text;
}

// An expected list item. The style id goes with the item's depth: 21 for the outermost level, 22
// and 23 for those inside it.
struct ListItem
{
    QString text;
    uint32_t styleId;
};

} // namespace

// structures.doc: links, fields, a check box, two lists and two pictures as
// LibreOffice writes them.
class Word97StructuresFixtureTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        document = NewLumaretDoc(kDocMove);
        QString error;
        ok = ReadWord6Document(document.get(), Fixture("structures.doc"), &error);
    }

    // The knots of a type, each once, by their first cp.
    std::vector<KnotInfo> KnotsOf(uint32_t type)
    {
        std::vector<KnotInfo> knots;
        // A knot with several kinks is met once at each, so only the meeting at its first cp
        // counts. Searching again from cp + 1 keeps the walk moving. The result is in document
        // order, which the tests rely on when they pair it with their tables.
        for (int32_t cp = NextKnotCp(document.get(), KnotLimitCp(document.get(), 0)); cp != kNoCp;
             cp = NextKnotCp(document.get(), cp + 1)) {
            KnotInfo knot;
            if (KnotTypeAtCp(document.get(), cp) == type && FetchKnot(document.get(), cp, &knot, type) && knot.firstCp == cp)
                knots.push_back(knot);
        }
        return knots;
    }

    LumaretDocPtr document;
    bool ok = false;
};

// The fields reduced to their results read as antiword reads them, but for
// the link to a bookmark, which goes with its text, and the inline
// picture, which antiword marks.
TEST_F(Word97StructuresFixtureTest, TextAgreesWithAntiword)
{
    ASSERT_TRUE(ok);
    const QString path = QStringLiteral(QUILO_FIXTURES_DIR "/word/structures.doc");
    const QString antiword = QStandardPaths::findExecutable(QStringLiteral("antiword"));
    if (antiword.isEmpty())
        GTEST_SKIP() << "antiword is not installed (scripts/install-deps.sh installs it)";
    QString peer = PeerText(antiword, {QStringLiteral("-w"), QStringLiteral("0"), path});
    peer.remove(QStringLiteral(" back to top")).remove(QStringLiteral("[pic]"));
    EXPECT_EQ(Words(ShownText(document.get())), Words(peer));
}

TEST_F(Word97StructuresFixtureTest, LinksCheckBoxesListsAndPictures)
{
    ASSERT_TRUE(ok);
    LumaretDoc *doc = document.get();
    const std::vector<KnotInfo> links = KnotsOf(kKnotLink);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(RawTextString(doc, links[0].kinkCps[0] + 1, links[0].kinkCps[1]), QStringLiteral("http://example.com/quilo"));
    EXPECT_EQ(RawTextString(doc, links[0].kinkCps[1] + 1, links[0].kinkCps[2]), QStringLiteral("example site"));

    const std::vector<KnotInfo> boxes = KnotsOf(kKnotCheckbox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kink.value & 0xFF, 0u);

    struct ListCase
    {
        std::vector<ListItem> items;
        std::vector<ListMarker> markers;
    };
    // Markers are listed by level and not by item, so three bullets need only two. The bullet
    // markers carry a glyph, the numbered ones a closing mark.
    const ListCase lists[] = {
        {{{QStringLiteral("First bullet"), 21}, {QStringLiteral("Second bullet"), 21}, {QStringLiteral("Inner bullet"), 22}},
         {{1, 0, 0x27A2, 0}, {1, 0, u'o', 0}}},
        {{{QStringLiteral("One"), 21}, {QStringLiteral("One a"), 22}, {QStringLiteral("One a i"), 23}, {QStringLiteral("Two"), 21}},
         {{3, 0, 0, u'.'}, {3, 4, 0, u')'}, {3, 2, 0, u'.'}}},
    };
    const std::vector<KnotInfo> found = KnotsOf(kKnotList);
    ASSERT_EQ(found.size(), std::size(lists));
    for (size_t k = 0; k < found.size(); ++k) {
        SCOPED_TRACE(k);
        QStringList texts;
        std::vector<uint32_t> styles;
        // The walk starts past the list's opening kink and goes a paragraph at a time. The limit
        // less one drops the paragraph end. Taking the larger of the limit and cp + 1 moves on by
        // at least one cp even if a fetched range is empty, so the loop ends.
        for (int32_t cp = found[k].firstCp + 1; cp < found[k].limitCp;) {
            DocRange paragraph{doc, cp, cp};
            PropertyRecord record;
            FetchMainTextParaProps(doc, cp, &paragraph, &record);
            texts += RawTextString(doc, cp, paragraph.limitCp - 1).remove(QChar(0)).remove(QChar(1));
            styles.push_back(StyleEntryAt(doc, record.props.paraProps.styleIndex).styleId);
            cp = std::max(paragraph.limitCp, cp + 1);
        }
        ASSERT_EQ(texts.size(), qsizetype(lists[k].items.size()));
        for (size_t item = 0; item < lists[k].items.size(); ++item) {
            EXPECT_EQ(texts[qsizetype(item)], lists[k].items[item].text);
            EXPECT_EQ(styles[item], lists[k].items[item].styleId) << texts[qsizetype(item)].toStdString();
        }
        PropertyRecord record;
        KnotInfo knot;
        ASSERT_TRUE(FetchList(doc, found[k].firstCp + 1, &knot, &record));
        for (size_t level = 0; level < lists[k].markers.size(); ++level) {
            const ListMarker &marker = record.props.listProps.markers[level];
            const ListMarker &expected = lists[k].markers[level];
            EXPECT_EQ(marker.markerType, expected.markerType) << level;
            EXPECT_EQ(marker.numberFormat, expected.numberFormat) << level;
            EXPECT_EQ(marker.prefix, expected.prefix) << level;
            EXPECT_EQ(marker.suffix, expected.suffix) << level;
        }
    }

    // Sizes in points over the images' pixels: 40 by 20 shown at 40 by 20,
    // and 30 by 30 floating at 60 by 60 (zoom in thousandths).
    struct PictureCase
    {
        const char *after;
        int width;
        int height;
        uint16_t zoom;
    };
    const PictureCase pictures[] = {{"Inline ", 40, 20, 1000}, {"Floating ", 30, 30, 2000}};
    const std::vector<KnotInfo> found2 = KnotsOf(kKnotPicture);
    ASSERT_EQ(found2.size(), std::size(pictures));
    const QString body = QString::fromStdU16String(BodyText(doc));
    for (size_t k = 0; k < found2.size(); ++k) {
        SCOPED_TRACE(pictures[k].after);
        // The picture's kink must come right after the words before it. Those are ASCII, so strlen
        // counts the same as UTF-16 units: 7 for "Inline " and 9 for "Floating ".
        const int32_t at = KnotLimitCp(doc, 0) + int32_t(body.indexOf(QLatin1String(pictures[k].after)));
        EXPECT_EQ(found2[k].firstCp, at + int32_t(std::strlen(pictures[k].after)));
        // The kink's value is an index into the document's pictureInfos, whose entry leads to the
        // object with the image. The size checked next is in the image's own pixels, apart from
        // the zoom it is shown at.
        const LumaretImage *image = ObjectImage(doc->pictureInfos.entryAt(found2[k].kink.value)->image);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->image().width(), pictures[k].width);
        EXPECT_EQ(image->image().height(), pictures[k].height);
        // The goal sizes LibreOffice writes fall a twip short at most.
        EXPECT_NEAR(found2[k].kink.half1, pictures[k].zoom, pictures[k].zoom / 100);
    }
}

} // namespace Word97FixtureTests
