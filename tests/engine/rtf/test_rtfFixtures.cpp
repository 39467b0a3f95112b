/*
 * Checks that an RTF file saved by another word processor reads in with the formats its source
 * had. Before each test the fixture is read into a new document and its plain text is kept beside
 * it. A test looks for a phrase in that text, turns the offset into a cp through CpOf, fetches the
 * properties there and compares them with a table of expected values. The last test sets our
 * reading of emphasis against that of an outside program run on the same file, and is skipped
 * where the program is not installed.
 */
#include "EngineTest.h"
#include "RtfDocuments.h"

#include "bwFonts.h"
#include "document/document.h"
#include "knots/knot.h"
#include "lists/list.h"
#include "properties/fontNames.h"
#include "properties/propertyFetch.h"
#include "styles/style.h"

#include "BWArrayString.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <optional>
#include <string>
#include <vector>

namespace RtfFixturesTests {

namespace {

// RTF that LibreOffice saved from tests/fixtures/rtf/formatting.fodt (by
// make-peer-fixtures.sh there): paragraph and character formats, a style
// sheet with a based-on chain, and bulleted, numbered and three-level lists.
// The expected values below are the source's settings.
QString FixturePath()
{
    // QUILO_FIXTURES_DIR must be a string literal given by the build, since it is joined to the
    // rest of the path at compile time.
    return QStringLiteral(QUILO_FIXTURES_DIR "/rtf/formatting-libreoffice.rtf");
}

QByteArray FixtureBytes()
{
    // A file that cannot be opened gives the same empty array as an empty file; SetUp turns both
    // into a failure that shows the path.
    QFile file(FixturePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class RtfFixturesTest : public EngineTest
{
protected:
    // A fatal ASSERT in SetUp keeps GoogleTest from running the test body, so the tests may use
    // document, text and bodyStart without checking them again.
    void SetUp() override
    {
        EngineTest::SetUp();
        const QByteArray rtf = FixtureBytes();
        ASSERT_FALSE(rtf.isEmpty()) << "no fixture at " << FixturePath().toStdString();
        document = NewLumaretDoc(kDocMove);
        const RtfReading reading = ReadRtfInto(document.get(), rtf);
        ASSERT_TRUE(reading.ok) << reading.message.toStdString();
        text = reading.text;
        // Offset 0 of text lies at this cp, so a lookup in text has to add it before asking the
        // document for properties.
        bodyStart = KnotLimitCp(document.get(), 0);
    }

    // The cp of the first occurrence of the text at or after from; -1 none.
    int32_t CpOf(const std::u16string &needle, int32_t from = 0) const
    {
        // The from argument is an offset into text while the result is a cp, so searching on from
        // a result means subtracting bodyStart first. The sum relies on one UTF-16 unit of text
        // taking one cp. The first hit wins, even inside a longer word, so a needle must not occur
        // earlier in the fixture.
        const size_t at = text.find(needle, size_t(from));
        return at == std::u16string::npos ? -1 : bodyStart + int32_t(at);
    }

    LumaretDocPtr document;
    std::u16string text;
    int32_t bodyStart = 0;
};

// Divides evenly by 2, 4 and 8, so the fractions in the cases are exact: kInch / 8 is 114300.
constexpr int32_t kInch = 914400;  // EMU

} // namespace

TEST_F(RtfFixturesTest, ParagraphsKeepTheirFormats)
{
    // Lengths are in EMU. The negative first line of "Indented" hangs to the left of its own left
    // indent: 914400 - 228600 puts it 685800 from the margin. As the cases show, align counts 0
    // left, 1 centred, 2 justified, 3 right.
    const struct
    {
        std::u16string text;
        const char *style;
        int32_t align;
        int32_t left;
        int32_t right;
        int32_t first;
        int32_t before;
        int32_t after;
    } cases[] = {
        {u"A quotation", "Quotation", 0, kInch / 2, kInch / 2, 0, 0, 0},
        {u"Plain", "Normal", 0, 0, 0, 0, 0, 0},
        {u"Centred", "Normal", 1, 0, 0, 0, 0, 0},
        {u"Right", "Normal", 3, 0, 0, 0, 0, 0},
        {u"Justified", "Normal", 2, 0, 0, 0, 0, 0},
        {u"Indented", "Normal", 0, kInch, kInch / 2, -kInch / 4, 0, 0},
        {u"Spaced", "Normal", 0, 0, 0, 0, kInch / 4, kInch / 8},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromStdU16String(c.text).toStdString());
        const int32_t cp = CpOf(c.text);
        ASSERT_GE(cp, 0);
        PropertyRecord record;
        FetchParaProps(document.get(), nullptr, cp, nullptr, &record);
        const ParaProperties &paragraph = record.props.paraProps;
        EXPECT_EQ(document->styles->stringAtIndex(paragraph.styleIndex), c.style);
        EXPECT_EQ(paragraph.horzAlign, c.align);
        EXPECT_EQ(paragraph.leftIndent, c.left);
        EXPECT_EQ(paragraph.rightIndent, c.right);
        EXPECT_EQ(paragraph.firstIndent, c.first);
        EXPECT_EQ(paragraph.spaceBefore, c.before);
        EXPECT_EQ(paragraph.spaceAfter, c.after);
    }

    // Tab stops: left at 1 inch, centred at 3, right at 5.
    PropertyRecord record;
    FetchParaProps(document.get(), nullptr, CpOf(u"a\tb"), nullptr, &record);
    const ParaProperties &tabbed = record.props.paraProps;
    // Fatal, because the loop below reads three entries.
    ASSERT_EQ(tabbed.tabCount, 3);
    const uint32_t positions[] = {uint32_t(kInch), uint32_t(3 * kInch), uint32_t(5 * kInch)};
    for (int i = 0; i < 3; ++i) {
        // A tab packs its position in the low 25 bits and its alignment in the top three. Five
        // inches is 4572000, well under 2^25 = 33554432, so the mask keeps the position whole.
        EXPECT_EQ(tabbed.tabs[i] & ((1u << 25) - 1), positions[i]) << i;
        EXPECT_EQ(tabbed.tabs[i] >> 29, uint32_t(i)) << i;  // left, centre, right
    }
}

// The style sheet keeps its based-on chain: List on Text Body on Normal.
TEST_F(RtfFixturesTest, StylesKeepTheirChain)
{
    PropertyRecord record;
    FetchParaProps(document.get(), nullptr, CpOf(u"Listed"), nullptr, &record);
    const uint32_t list = record.props.paraProps.styleIndex;
    EXPECT_EQ(document->styles->stringAtIndex(list), "List");
    const uint32_t body = StyleEntryAt(document.get(), list).basedOn;
    // Fatal, so that the name lookup below gets an index inside the style table.
    ASSERT_LT(body, document->styles->count());
    EXPECT_EQ(document->styles->stringAtIndex(body), "Text Body");
    // Index 0 is Normal, where the chain ends.
    EXPECT_EQ(StyleEntryAt(document.get(), body).basedOn, 0u);
}

TEST_F(RtfFixturesTest, RunsKeepTheirFormats)
{
    // The expected fonts go through the same name mapping and index lookup at run time, since a
    // font's index is not a fixed number that could be written into the table.
    const uint16_t serif = uint16_t(IndexOfFont(MapFontName(QStringLiteral("DejaVu Serif"), nullptr)));
    const uint16_t sans = uint16_t(IndexOfFont(MapFontName(QStringLiteral("DejaVu Sans"), nullptr)));
    const struct
    {
        std::u16string text;
        uint8_t bold;
        uint8_t italic;
        // 1 is a single line, 3 a double one.
        int32_t underline;
        uint8_t strike;
        Kolor color;
        Kolor background;
        // Size in quarter points: 48 is 12 points, 72 is 18.
        int16_t quarto;
        uint16_t font;
        bool raised;
        int32_t caps;
    } cases[] = {
        {u"Plain", 0, 0, 0, 0, kBlackKolor, kNoKolor, 48, serif, false, 0},
        {u"bold", 1, 0, 0, 0, kBlackKolor, kNoKolor, 48, serif, false, 0},
        {u"italic", 0, 1, 0, 0, kBlackKolor, kNoKolor, 48, serif, false, 0},
        {u"underlined", 0, 0, 1, 0, kBlackKolor, kNoKolor, 48, serif, false, 0},
        {u"double", 0, 0, 3, 0, kBlackKolor, kNoKolor, 48, serif, false, 0},
        {u"struck", 0, 0, 0, 1, kBlackKolor, kNoKolor, 48, serif, false, 0},
        {u"red", 0, 0, 0, 0, {255, 0, 0, 100}, kNoKolor, 48, serif, false, 0},
        {u"highlighted", 0, 0, 0, 0, kBlackKolor, {255, 255, 0, 100}, 48, serif, false, 0},
        {u"large", 0, 0, 0, 0, kBlackKolor, kNoKolor, 72, serif, false, 0},
        {u"sans", 0, 0, 0, 0, kBlackKolor, kNoKolor, 48, sans, false, 0},
        {u"2 caps", 0, 0, 0, 0, kBlackKolor, kNoKolor, 48, serif, true, 0},
        {u"caps", 0, 0, 0, 0, kBlackKolor, kNoKolor, 48, serif, false, 3},
        {u"A quotation", 0, 1, 0, 0, kBlackKolor, kNoKolor, 48, serif, false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromStdU16String(c.text).toStdString());
        const int32_t cp = CpOf(c.text);
        ASSERT_GE(cp, 0);
        PropertyRecord record;
        // Only the character at cp is asked, that is the first one of the needle. So "2 caps"
        // tests the raised digit alone; the word after it merely singles out which 2 is meant.
        FetchCharProps(document.get(), cp, nullptr, &record);
        const CharProperties &run = record.props.charProps;
        EXPECT_EQ(run.bold, c.bold);
        EXPECT_EQ(run.italic, c.italic);
        EXPECT_EQ(run.underline, c.underline);
        // Compared as a flag, since the field can hold values other than 1 for struck text.
        EXPECT_EQ(run.strikeThrough != 0, c.strike != 0);
        EXPECT_EQ(run.textKolor, c.color);
        EXPECT_EQ(run.backgroundKolor, c.background);
        EXPECT_EQ(run.quarto, c.quarto);
        EXPECT_EQ(run.fontIndex, c.font);
        // A negative subscript lifts the text above the baseline, a positive one lowers it.
        EXPECT_EQ(run.subscript < 0, c.raised);
        EXPECT_EQ(run.capStyle, c.caps);
    }
}

// List paragraphs sit in list knots with the source's levels, formats and markers.
TEST_F(RtfFixturesTest, ListsKeepLevelsAndMarkers)
{
    // A character marker keeps its character in prefix (0x2022 is a bullet, 0x2013 an en dash),
    // while a number marker has its punctuation in suffix. The line end in "Level one\n" makes the
    // needle match the whole item and not the start of "Level one again".
    const struct
    {
        std::u16string text;
        const char *style;      // the level's style; "Normal" outside a list
        int32_t markerType;     // of that level: 1 character, 3 number
        int32_t numberFormat;
        char16_t prefix;
        char16_t suffix;
    } cases[] = {
        {u"A heading", "Heading 1", 0, 0, 0, 0},  // its outline level shows no number
        {u"Bullet one", "list 1", 1, 0, 0x2022, 0},
        {u"Bullet two", "list 1", 1, 0, 0x2022, 0},
        {u"Between", "Normal", 0, 0, 0, 0},
        {u"Number one", "list 1", 3, 0, 0, '.'},
        {u"Number two", "list 1", 3, 0, 0, '.'},
        {u"Level one\n", "list 1", 3, 1, 0, '.'},
        {u"Level two", "list 2", 3, 4, 0, ')'},
        {u"Level three", "list 3", 1, 0, 0x2013, 0},
        {u"Level one again", "list 1", 3, 1, 0, '.'},
        {u"The end", "Normal", 0, 0, 0, 0},
    };
    DocRange previous{};
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromStdU16String(c.text).toStdString());
        const int32_t cp = CpOf(c.text);
        ASSERT_GE(cp, 0);
        PropertyRecord paragraph;
        FetchParaProps(document.get(), nullptr, cp, nullptr, &paragraph);
        EXPECT_EQ(document->styles->stringAtIndex(paragraph.props.paraProps.styleIndex), c.style);
        DocRange knot{};
        const bool inList = CpIsWithinKnot(document.get(), cp, kKnotList, &knot, false);
        EXPECT_EQ(inList, c.markerType != 0);
        // Paragraphs without a marker stop here. The level below is worked out from a "list N"
        // name, and "Normal" would give -1, an index before the markers array.
        if (!inList || c.markerType == 0)
            continue;
        KnotInfo info{};
        PropertyRecord list;
        ASSERT_TRUE(FetchList(document.get(), cp, &info, &list));
        // Skips the five characters of "list " and counts from 0: "list 2" gives "2", hence level
        // 1.
        const int level = QString::fromLatin1(c.style).mid(5).toInt() - 1;
        const ListMarker &marker = list.props.listProps.markers[level];
        EXPECT_EQ(marker.markerType, c.markerType);
        EXPECT_EQ(marker.numberFormat, c.numberFormat);
        EXPECT_EQ(marker.prefix, c.prefix);
        EXPECT_EQ(marker.suffix, c.suffix);
        previous = knot;
    }
    // The items of one list share a knot; the lists apart have their own.
    DocRange first{}, second{}, levels{}, again{};
    CpIsWithinKnot(document.get(), CpOf(u"Bullet one"), kKnotList, &first, false);
    CpIsWithinKnot(document.get(), CpOf(u"Bullet two"), kKnotList, &second, false);
    CpIsWithinKnot(document.get(), CpOf(u"Level one\n"), kKnotList, &levels, false);
    CpIsWithinKnot(document.get(), CpOf(u"Level one again"), kKnotList, &again, false);
    // Knots are told apart by their firstCp. The two "Level one" items share a knot although
    // deeper levels stand between them, so a change of level must not open a new list.
    EXPECT_EQ(first.firstCp, second.firstCp);
    EXPECT_EQ(levels.firstCp, again.firstCp);
    EXPECT_NE(first.firstCp, levels.firstCp);
}

// unrtf, another reader, reads the same runs bold, italic and underlined as we do.
TEST_F(RtfFixturesTest, UnrtfAgreesOnEmphasis)
{
    const QString unrtf = QStandardPaths::findExecutable(QStringLiteral("unrtf"));
    if (unrtf.isEmpty())
        GTEST_SKIP() << "unrtf is not installed";
    QProcess process;
    process.start(unrtf, {QStringLiteral("--quiet"), QStringLiteral("--html"), FixturePath()});
    // -1 waits without a time limit.
    ASSERT_TRUE(process.waitForFinished(-1));
    ASSERT_EQ(process.exitCode(), 0);
    QString html = QString::fromUtf8(process.readAllStandardOutput());
    // Drops the head of the page, whose words would otherwise be taken for body text.
    html = html.mid(html.indexOf(QStringLiteral("<body>")));

    // Each word of letters unrtf prints, with the emphasis open around it.
    struct Word
    {
        QString text;
        bool bold, italic, underline;
    };
    std::vector<Word> words;
    // Depths and not flags, so that closing an inner tag leaves the outer one in force: in
    // <b><b>x</b>y</b> the count is 1 at y, which is still bold.
    int bold = 0, italic = 0, underline = 0;
    // Matches either a tag (group 1 the slash, group 2 the name) or a run of ASCII letters (group
    // 3). The tag comes first, so letters inside it are not read as words. The name is taken
    // whole, so <br> gives "br" and does not count as bold.
    static const QRegularExpression token(QStringLiteral("<(/?)([a-z]+)[^>]*>|([A-Za-z]+)"));
    for (const QRegularExpressionMatch &match : token.globalMatch(html)) {
        if (!match.captured(3).isEmpty()) {
            words.push_back({match.captured(3), bold > 0, italic > 0, underline > 0});
            continue;
        }
        const int step = match.captured(1).isEmpty() ? 1 : -1;
        const QString tag = match.captured(2);
        if (tag == QLatin1String("b"))
            bold += step;
        else if (tag == QLatin1String("i"))
            italic += step;
        else if (tag == QLatin1String("u"))
            underline += step;
    }

    // Our text, word by word in order; words unrtf adds (list markers, entity names) are passed over.
    const QString ours = QString::fromStdU16String(text);
    // Moves forward only. Words such as "one" occur several times, and searching on from the last
    // match pairs each with its own occurrence.
    qsizetype at = 0;
    int compared = 0;
    for (const Word &word : words) {
        // The word consists of letters alone, so it can go into the pattern without escaping.
        const QRegularExpression whole(QStringLiteral("\\b%1\\b").arg(word.text));
        const qsizetype found = ours.indexOf(whole, at);
        // Single letters are too easily matched by chance. A word that is not found leaves at
        // where it was, so the next word is still searched from the same place.
        if (word.text.size() < 2 || found < 0)
            continue;
        at = found + word.text.size();
        PropertyRecord record;
        // found is an offset into text and needs bodyStart to become a cp. The first letter stands
        // for the whole word.
        FetchCharProps(document.get(), bodyStart + int32_t(found), nullptr, &record);
        const CharProperties &run = record.props.charProps;
        SCOPED_TRACE(word.text.toStdString());
        EXPECT_EQ(run.bold != 0, word.bold);
        EXPECT_EQ(run.italic != 0, word.italic);
        EXPECT_EQ(run.underline != 0, word.underline);
        ++compared;
    }
    // Guards against passing with next to nothing compared, as would happen if the output were
    // empty or its words were not found in our text.
    EXPECT_GT(compared, 20);
}

} // namespace RtfFixturesTests
