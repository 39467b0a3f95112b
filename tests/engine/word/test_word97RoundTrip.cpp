/*
 * Reads an RTF fixture and a Word file of the same content into two separate documents and expects
 * them to agree. The parameterized test flattens both into lists of non-blank paragraphs, compares
 * these pairwise, then walks the knots of each document for tables and compares cells and column
 * widths. The knots test gathers lists, links and pictures of both documents into one plain
 * structure, so that ordinary equality does most of the work. Positions are compared with a small
 * tolerance, since they pass through other units on the way. Sizes are asserted before elements
 * are paired, because the loops index both sides with the same number.
 */
#include "EngineTest.h"
#include "RtfDocuments.h"
#include "TestDocuments.h"

#include "document/document.h"
#include "document/textFetch.h"
#include "knots/knot.h"
#include "knots/knotRecords.h"
#include "knots/pictureObjects.h"
#include "knots/pictureRecords.h"
#include "lists/list.h"
#include "styles/style.h"
#include "panes/paneRecords.h"
#include "properties/propertyFetch.h"
#include "tables/table.h"
#include "tables/tablePiece.h"
#include "word/word97Reader.h"

#include <QFile>
#include <QRegularExpression>
#include <QSize>

// Ours, then LibreOffice, then ours: the documents our RTF writer wrote
// (tests/fixtures/rtf/ours.rtf and tests/fixtures/word/ours-tables.rtf) as
// LibreOffice saves them as Word 97-2003 (by tests/fixtures/word/make-fixtures.sh)
// read back with the text, paragraphs, character formats and tables of the
// RTF itself, and ours-knots.rtf's lists, link and picture.

namespace Word97RoundTripTests {

namespace {

// A file that cannot be opened gives an empty array and no failure here, so a missing fixture
// shows up only in the checks of the calling test.
QByteArray FixtureBytes(const QString &path)
{
    QFile file(QStringLiteral(QUILO_FIXTURES_DIR "/") + path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One paragraph: its text without kinks and its properties, with those of
// its first character.
struct Paragraph
{
    // Characters 0 and 1 are taken out, so that a different placing of kinks does not make equal
    // texts differ.
    QString text;
    ParaProperties paragraph;
    CharProperties characters;
};

// Starts behind the knot at cp 0 and goes on paragraph by paragraph up to userLength, letting the
// property fetch tell where each paragraph ends.
std::vector<Paragraph> Paragraphs(LumaretDoc *document)
{
    std::vector<Paragraph> paragraphs;
    const int32_t end = document->userLength;
    for (int32_t cp = KnotLimitCp(document, 0); cp < end;) {
        DocRange range{document, cp, cp};
        PropertyRecord record;
        FetchParaProps(document, CurrentPane(document), cp, &range, &record);
        // At least one character is taken per step, so the walk ends even if a fetched range comes
        // back empty.
        const int32_t limit = std::max(range.limitCp, cp + 1);
        QString text = RawTextString(document, cp, std::min(limit, end));
        text.remove(QChar(0)).remove(QChar(1));
        // Character formats are read at the first character that is no kink. The search stops at
        // the last character of the paragraph, so it cannot run into the next one.
        int32_t first = cp;
        while (first < limit - 1 && CharacterAtCp(document, first) <= 1)
            ++first;
        // Blank paragraphs are left out, so an extra empty one in either document does not shift
        // the pairs that the test compares by index.
        if (!text.trimmed().isEmpty())
            paragraphs.push_back({text, record.props.paraProps, CharsAt(document, first)});
        cp = limit;
    }
    return paragraphs;
}

// The columns' shares of the table that the first row definition's cell
// boundaries (cellx) give.
std::vector<int32_t> CellBoundaryShares(const QByteArray &rtf)
{
    // Boundaries are running positions, so each width is the distance from the boundary before.
    // With \cellx1000 and \cellx4000 the widths are 1000 and 3000, and the shares a quarter and
    // three quarters of kWholeTableShare.
    const QString text = QString::fromLatin1(rtf);
    const qsizetype row = text.indexOf(QStringLiteral("\\trowd"));
    // The row definition is taken to end at the next \pard, which keeps the boundaries of later
    // rows out of the count.
    const qsizetype end = text.indexOf(QStringLiteral("\\pard"), row);
    static const QRegularExpression boundary(QStringLiteral("\\\\cellx(\\d+)"));
    std::vector<int64_t> widths;
    // Starts at 0, the left edge of the first column, and ends as the last boundary, which then
    // serves as the width of the whole table.
    int64_t previous = 0;
    for (const QRegularExpressionMatch &match : boundary.globalMatch(text.mid(row, end - row))) {
        const int64_t position = match.captured(1).toLongLong();
        widths.push_back(position - previous);
        previous = position;
    }
    // Widths are 64-bit so that the product with the whole share does not overflow before the
    // division. A last boundary of 0 divides by 1 instead.
    std::vector<int32_t> shares;
    for (const int64_t width : widths)
        shares.push_back(int32_t(width * kWholeTableShare / std::max<int64_t>(previous, 1)));
    return shares;
}

// Twips written and read again land within a twip.
void ExpectNear(int32_t ours, int32_t back, const char *what)
{
    // 635 is one twip in EMU: 914400 to the inch, divided by 1440 twips.
    EXPECT_NEAR(ours, back, 635) << what;
}

} // namespace

// One pair of fixtures, with paths relative to the fixtures directory, and the number of tables
// expected in both documents.
struct RoundTrip
{
    const char *rtf;
    const char *doc;
    size_t tables;
};

class Word97RoundTripTest : public EngineTest, public ::testing::WithParamInterface<RoundTrip>
{
};

TEST_P(Word97RoundTripTest, LibreOfficeDocKeepsWhatOurRtfSaid)
{
    LumaretDocPtr written = NewLumaretDoc(kDocMove);
    ASSERT_TRUE(ReadRtfInto(written.get(), FixtureBytes(QLatin1String(GetParam().rtf))).ok);
    LumaretDocPtr back = NewLumaretDoc(kDocMove);
    QString error;
    ASSERT_TRUE(ReadWord6Document(back.get(), FixtureBytes(QLatin1String(GetParam().doc)), &error));

    const std::vector<Paragraph> ours = Paragraphs(written.get());
    const std::vector<Paragraph> read = Paragraphs(back.get());
    // Guards against a comparison that passes because both documents came out nearly empty.
    ASSERT_GE(ours.size(), 3u);
    ASSERT_EQ(ours.size(), read.size());
    for (size_t index = 0; index < ours.size(); ++index) {
        const Paragraph &a = ours[index];
        const Paragraph &b = read[index];
        SCOPED_TRACE(a.text.toStdString());
        EXPECT_EQ(a.text, b.text);
        EXPECT_EQ(a.paragraph.horzAlign, b.paragraph.horzAlign);
        ExpectNear(a.paragraph.leftIndent, b.paragraph.leftIndent, "left indent");
        ExpectNear(a.paragraph.firstIndent, b.paragraph.firstIndent, "first indent");
        ExpectNear(a.paragraph.rightIndent, b.paragraph.rightIndent, "right indent");
        ExpectNear(a.paragraph.spaceBefore, b.paragraph.spaceBefore, "space before");
        ExpectNear(a.paragraph.spaceAfter, b.paragraph.spaceAfter, "space after");
        // Must be equal before the loop below, which reads both tab arrays up to the count of the
        // first.
        ASSERT_EQ(a.paragraph.tabCount, b.paragraph.tabCount);
        // Only the low 25 bits of a tab are compared, as its position; what the bits above them
        // hold is not checked here.
        for (int tab = 0; tab < a.paragraph.tabCount; ++tab)
            ExpectNear(int32_t(a.paragraph.tabs[tab] & 0x1FFFFFF), int32_t(b.paragraph.tabs[tab] & 0x1FFFFFF), "tab");
        EXPECT_EQ(a.characters.bold, b.characters.bold);
        EXPECT_EQ(a.characters.italic, b.characters.italic);
        // Compared as on or off, so another kind of underline still passes.
        EXPECT_EQ(a.characters.underline != 0, b.characters.underline != 0);
        EXPECT_EQ(a.characters.strikeThrough, b.characters.strikeThrough);
        EXPECT_EQ(a.characters.quarto, b.characters.quarto);
        // A text kolor that is not valid counts as black, so a document that leaves it unset
        // matches one that says black outright.
        EXPECT_EQ(KolorIsValid(a.characters.textKolor) ? a.characters.textKolor : kBlackKolor,
                  KolorIsValid(b.characters.textKolor) ? b.characters.textKolor : kBlackKolor);
    }

    // Tables: rows, columns, cell text and relative widths.
    std::vector<KnotInfo> tables[2];
    // In the same order as the tables: 0 is our RTF, 1 the Word file.
    LumaretDoc *documents[2] = {written.get(), back.get()};
    for (int side = 0; side < 2; ++side) {
        LumaretDoc *document = documents[side];
        for (int32_t cp = NextKnotCp(document, KnotLimitCp(document, 0)); cp != kNoCp; cp = NextKnotCp(document, cp + 1)) {
            KnotInfo table;
            // A table has several kinks, and the walk stops at each of them. Asking for its first
            // cp counts the table once.
            if (KnotTypeAtCp(document, cp) == kKnotTable && FetchKnot(document, cp, &table, kKnotTable) && table.firstCp == cp)
                tables[side].push_back(table);
        }
    }
    ASSERT_EQ(tables[0].size(), GetParam().tables);
    ASSERT_EQ(tables[1].size(), GetParam().tables);
    for (size_t t = 0; t < tables[0].size(); ++t) {
        const std::vector<KnotInfo> rowsA = TableRows(written.get(), tables[0][t]);
        const std::vector<KnotInfo> rowsB = TableRows(back.get(), tables[1][t]);
        ASSERT_EQ(rowsA.size(), rowsB.size());
        for (size_t r = 0; r < rowsA.size(); ++r) {
            ASSERT_EQ(RowColumnCount(rowsA[r]), RowColumnCount(rowsB[r]));
            // Cell c lies between kink c and kink c + 1. The start moves one on to leave out the
            // kink character itself.
            for (int32_t c = 0; c < RowColumnCount(rowsA[r]); ++c)
                EXPECT_EQ(RawTextString(written.get(), rowsA[r].kinkCps[c] + 1, rowsA[r].kinkCps[c + 1]),
                          RawTextString(back.get(), rowsB[r].kinkCps[c] + 1, rowsB[r].kinkCps[c + 1]));
        }
        // The widths as the row definitions' cell boundaries give them, which
        // LibreOffice keeps (our own reader takes the widths of the private
        // table group instead).
        const std::vector<int32_t> shares = CellBoundaryShares(FixtureBytes(QLatin1String(GetParam().rtf)));
        const TableProperties b = TablePropertyRecord(back.get(), tables[1][t]).props.tableProps;
        // The loop below reads the shares by the document's column count, so the two must agree
        // first.
        ASSERT_EQ(int32_t(shares.size()), b.columnCount);
        // Two percent of the table's width is allowed per column.
        for (int32_t c = 0; c < b.columnCount; ++c)
            EXPECT_NEAR(shares[size_t(c)], b.columnWidths[c], kWholeTableShare / 50) << "column " << c;
    }
}

namespace {

// The lists, links and pictures of a document, as far as a round trip
// through another program must keep them.
struct Structures
{
    // Per list: each item's text and level style, and the kind and number
    // format of the levels they use (paragraphs of a list that are no item
    // are left out).
    std::vector<std::vector<std::pair<QString, uint32_t>>> lists;
    // Runs parallel to the lists: the same list and item index in both belong together.
    std::vector<std::vector<std::pair<int32_t, int32_t>>> markers;
    std::vector<std::pair<QString, QString>> links;  // address, shown text
    std::vector<QSize> pictures;                     // shown size in points
};

Structures StructuresOf(LumaretDoc *document)
{
    Structures found;
    for (int32_t cp = NextKnotCp(document, KnotLimitCp(document, 0)); cp != kNoCp; cp = NextKnotCp(document, cp + 1)) {
        const uint32_t type = KnotTypeAtCp(document, cp);
        KnotInfo knot;
        // Skips the later kinks of a knot already taken, and kinks whose knot cannot be fetched.
        if (!FetchKnot(document, cp, &knot, type) || knot.firstCp != cp)
            continue;
        // The address stands between the first and second kink, the shown text between the second
        // and third.
        if (type == kKnotLink && knot.kinkCount == 3) {
            found.links.emplace_back(RawTextString(document, knot.kinkCps[0] + 1, knot.kinkCps[1]),
                                     RawTextString(document, knot.kinkCps[1] + 1, knot.kinkCps[2]));
        } else if (type == kKnotPicture) {
            const LumaretImage *image = ObjectImage(document->pictureInfos.entryAt(knot.kink.value)->image);
            // The zoom is kept in thousandths: 900 over an image of 40 by 20 gives 36 by 18.
            const double zoom = knot.kink.half1 / 1000.0;
            // A picture without an image still adds an entry, the invalid size, so that the count
            // stays that of the knots.
            found.pictures.push_back(image ? QSize(qRound(image->image().width() * zoom), qRound(image->image().height() * zoom)) : QSize());
        } else if (type == kKnotList) {
            PropertyRecord list;
            KnotInfo listKnot;
            // Asked one cp behind the start kink, which is inside the list.
            FetchList(document, cp + 1, &listKnot, &list);
            std::vector<std::pair<QString, uint32_t>> items;
            std::vector<std::pair<int32_t, int32_t>> markers;
            for (int32_t at = knot.firstCp + 1; at < knot.limitCp;) {
                DocRange paragraph{document, at, at};
                PropertyRecord record;
                FetchMainTextParaProps(document, at, &paragraph, &record);
                QString text = RawTextString(document, at, paragraph.limitCp).remove(QChar(0)).remove(QChar(1)).trimmed();
                const uint32_t style = StyleEntryAt(document, record.props.paraProps.styleIndex).styleId;
                // Styles 21 to 29 are the nine list levels, so style 23 reads markers[2]. A
                // paragraph in any other style is no item.
                if (style >= 21 && style <= 29) {
                    items.emplace_back(text, style);
                    const ListMarker &marker = list.props.listProps.markers[style - 21];
                    // The number format counts for marker type 3 alone. For other types it is set
                    // to 0, so a leftover value there makes no difference.
                    markers.emplace_back(marker.markerType, marker.markerType == 3 ? marker.numberFormat : 0);
                }
                at = std::max(paragraph.limitCp, at + 1);
            }
            found.lists.push_back(items);
            found.markers.push_back(markers);
        }
    }
    return found;
}

} // namespace

// The lists (levels and formats), the link and the picture (its size) our
// RTF said come back from LibreOffice's Word file.
using Word97KnotsRoundTripTest = EngineTest;

TEST_F(Word97KnotsRoundTripTest, LibreOfficeDocKeepsListsLinksAndPictures)
{
    LumaretDocPtr written = NewLumaretDoc(kDocMove);
    ASSERT_TRUE(ReadRtfInto(written.get(), FixtureBytes(QStringLiteral("rtf/ours-knots.rtf"))).ok);
    LumaretDocPtr back = NewLumaretDoc(kDocMove);
    QString error;
    ASSERT_TRUE(ReadWord6Document(back.get(), FixtureBytes(QStringLiteral("word/ours-knots.doc")), &error));
    const Structures ours = StructuresOf(written.get());
    const Structures read = StructuresOf(back.get());
    // Two empty structures would be equal, so the RTF must first prove to hold one of each kind.
    ASSERT_FALSE(ours.lists.empty());
    ASSERT_FALSE(ours.links.empty());
    ASSERT_FALSE(ours.pictures.empty());
    EXPECT_EQ(ours.lists, read.lists);
    EXPECT_EQ(ours.markers, read.markers);
    EXPECT_EQ(ours.links, read.links);
    ASSERT_EQ(ours.pictures.size(), read.pictures.size());
    for (size_t k = 0; k < ours.pictures.size(); ++k) {
        // One point of leeway covers the rounding of size and zoom in both documents.
        EXPECT_NEAR(ours.pictures[k].width(), read.pictures[k].width(), 1) << k;
        EXPECT_NEAR(ours.pictures[k].height(), read.pictures[k].height(), 1) << k;
    }
}

// The first pair has no table and checks paragraphs only, while the second has one and also runs
// the comparison of cells and widths.
INSTANTIATE_TEST_SUITE_P(Fixtures, Word97RoundTripTest,
                         ::testing::Values(RoundTrip{"rtf/ours.rtf", "word/ours.doc", 0},
                                           RoundTrip{"word/ours-tables.rtf", "word/ours-tables.doc", 1}));

} // namespace Word97RoundTripTests
