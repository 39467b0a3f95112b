#include "EngineTest.h"
#include "RtfDocuments.h"

#include "BWArray.h"
#include "BWArrayCP.h"
#include "document/document.h"
#include "document/textFetch.h"
#include "knots/knot.h"
#include "knots/pictureObjects.h"
#include "knots/pictureRecords.h"
#include "links/bookmark.h"
#include "styles/style.h"
#include "tables/table.h"

#include <QFile>

#include <vector>

namespace RtfStructureFixturesTests {

namespace {

using RtfStructureFixturesTest = EngineTest;

QString FixturePath(const char *name)
{
    return QStringLiteral(QUILO_FIXTURES_DIR "/rtf/") + QLatin1String(name);
}

// The text of a range as a reader sees it: kinks left out.
QString Shown(LumaretDoc *document, int32_t first, int32_t limit)
{
    QString text = RawTextString(document, first, limit);
    text.remove(QChar(kKinkInLine)).remove(QChar(kKinkParaEnd));
    return text.trimmed();
}

// Each table's rows, each row its cells' texts.
using Table = std::vector<std::vector<QString>>;

std::vector<Table> Tables(LumaretDoc *document)
{
    std::vector<Table> tables;
    for (int32_t cp = NextKnotCp(document, 0); cp != kNoCp && cp < document->userLength; cp = NextKnotCp(document, cp + 1)) {
        KnotInfo table;
        if (KnotTypeAtCp(document, cp) != kKnotTable || !FetchKnot(document, cp, &table, kKnotTable))
            continue;
        Table rows;
        for (const KnotInfo &row : TableRows(document, table)) {
            std::vector<QString> cells;
            for (int32_t column = 0; column < RowColumnCount(row); ++column)
                cells.push_back(Shown(document, row.kinkCps[column] + 1, row.kinkCps[column + 1]));
            rows.push_back(cells);
        }
        tables.push_back(rows);
    }
    return tables;
}

struct Link
{
    QString url;
    QString display;
    bool operator==(const Link &) const = default;
};

std::vector<Link> Links(LumaretDoc *document)
{
    std::vector<Link> links;
    for (int32_t cp = NextKnotCp(document, 0); cp != kNoCp && cp < document->userLength; cp = NextKnotCp(document, cp + 1)) {
        KnotInfo link;
        if (KnotTypeAtCp(document, cp) == kKnotLink && FetchKnot(document, cp, &link, kKnotLink))
            links.push_back({Shown(document, link.kinkCps[0] + 1, link.kinkCps[1]),
                             Shown(document, link.kinkCps[1] + 1, link.kinkCps[2])});
    }
    return links;
}

// The size each picture is shown at, in points, when it fits the text.
std::vector<QSizeF> PictureSizes(LumaretDoc *document)
{
    std::vector<QSizeF> sizes;
    for (int32_t cp = NextKnotCp(document, 0); cp != kNoCp && cp < document->userLength; cp = NextKnotCp(document, cp + 1)) {
        KinkEntry kink;
        if (KnotTypeAtCp(document, cp) != kKnotPicture || !KinkEntryAtCp(document, cp, &kink))
            continue;
        const PictureEntry entry = document->pictureInfos->valueAt<PictureEntry>(kink.value);
        const LumaretImage *image = ObjectImage(entry.image);
        const QSizeF natural = image ? QSizeF(image->image().size()) : QSizeF();
        const double scale = kink.half1 == 0 || kink.half1 == 16383 ? 1.0 : kink.half1 / 1000.0;
        sizes.push_back(natural * scale);
    }
    return sizes;
}

// The paragraphs of the body with bookmarks and the addresses of links left
// out: what the text says apart from the marks in it.
QStringList Paragraphs(LumaretDoc *document)
{
    QString text;
    for (int32_t cp = KnotLimitCp(document, 0); cp < document->userLength; ++cp) {
        const uint32_t type = KnotTypeAtCp(document, cp);
        KnotInfo knot;
        if ((type == kKnotBookmark || type == kKnotLink) && FetchKnot(document, cp, &knot, type)
            && knot.firstCp == cp) {
            cp = type == kKnotBookmark ? knot.limitCp - 1 : knot.kinkCps[1];
            continue;
        }
        const char16_t unit = CharacterAtCp(document, cp);
        text += EndsParagraph(unit) ? u'\n' : unit == kKinkInLine ? QChar() : QChar(unit);
    }
    text.remove(QChar());
    return text.split(u'\n');
}

struct Fixture
{
    const char *file;
    std::vector<Table> tables;
    int32_t yellowCells;  // cells of the first row with the yellow background
    std::vector<QSizeF> pictures;
    std::vector<Link> links;
    QStringList bookmarks;
};

} // namespace

// RTF that LibreOffice and pandoc saved from one source
// (tests/fixtures/rtf/structures.fodt, by make-peer-fixtures.sh there). A
// row whose cells are merged has fewer cells than the one before, so with
// LibreOffice, which writes it as one wider cell, it starts a table of its
// own; pandoc writes the cell it covers as empty. Pandoc writes no bookmarks
// and no cell colours.
TEST_F(RtfStructureFixturesTest, TablesPicturesLinksAndHeadingsComeThrough)
{
    const Table fullRows = {{"Name", "Kind", "Count"}, {"apples", "fruit", "3"}};
    const std::vector<Link> links = {{"https://example.com/page", "the example page"},
                                     {"https://example.org/docs?x=1", "documentation"}};
    const Fixture fixtures[] = {
        {"structures-libreoffice.rtf", {fullRows, {{"merged", "7"}}}, 3, {{60, 30}, {15, 12}}, links,
         {"intro", "pictures"}},
        {"structures-pandoc.rtf", {{fullRows[0], fullRows[1], {"merged", "7", ""}}}, 0, {{60, 30}, {15, 12}}, links,
         {}},
    };
    for (const Fixture &fixture : fixtures) {
        SCOPED_TRACE(fixture.file);
        QFile file(FixturePath(fixture.file));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        LumaretDocPtr document = NewLumaretDoc(kDocMove);
        LumaretDoc *doc = document.get();
        const RtfReading reading = ReadRtfInto(doc, file.readAll());
        ASSERT_TRUE(reading.ok) << reading.message.toStdString();

        const std::vector<Table> tables = Tables(doc);
        ASSERT_EQ(tables.size(), fixture.tables.size());
        for (size_t t = 0; t < tables.size(); ++t) {
            ASSERT_EQ(tables[t].size(), fixture.tables[t].size()) << "table " << t;
            for (size_t r = 0; r < tables[t].size(); ++r)
                EXPECT_EQ(tables[t][r], fixture.tables[t][r]) << "table " << t << " row " << r;
        }
        KnotInfo row;
        const qsizetype name = RawTextString(doc, 0, doc->userLength).indexOf(u"Name");
        ASSERT_GE(name, 0);
        FetchTable(doc, int32_t(name), nullptr, &row, nullptr);
        int32_t yellow = 0;
        for (int32_t column = 0; column < RowColumnCount(row); ++column) {
            KinkEntry kink;
            yellow += KinkEntryAtCp(doc, row.kinkCps[column + 1], &kink) && Kolor(kink.value) == Kolor(255, 255, 0, 100);
        }
        EXPECT_EQ(yellow, fixture.yellowCells);

        const std::vector<QSizeF> pictures = PictureSizes(doc);
        ASSERT_EQ(pictures.size(), fixture.pictures.size());
        for (size_t p = 0; p < pictures.size(); ++p) {
            EXPECT_NEAR(pictures[p].width(), fixture.pictures[p].width(), 1.0) << "picture " << p;
            EXPECT_NEAR(pictures[p].height(), fixture.pictures[p].height(), 1.0) << "picture " << p;
        }
        EXPECT_EQ(Links(doc), fixture.links);

        QStringList bookmarks;
        for (uint64_t i = 0; i < doc->bookmarkKnots->count(); ++i)
            bookmarks << BookmarkGuid(doc, uint32_t(i));
        EXPECT_EQ(bookmarks, fixture.bookmarks);
        // A bookmark around a heading leaves the heading's text whole.
        const QStringList paragraphs = Paragraphs(doc);
        for (const char *heading : {"Introduction", "Pictures"})
            EXPECT_TRUE(paragraphs.contains(QLatin1String(heading))) << heading << ": " << paragraphs.join(u'|').toStdString();
        EXPECT_TRUE(paragraphs.contains(QStringLiteral("Some bold text and a link to the example page.")))
            << paragraphs.join(u'|').toStdString();
    }
}

} // namespace RtfStructureFixturesTests
