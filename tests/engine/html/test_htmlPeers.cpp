#include "EngineTest.h"
#include "HtmlDocuments.h"
#include "TestDocuments.h"

#include "BWArray.h"
#include "attributedText.h"
#include "document/textFetch.h"
#include "html/htmlWriter.h"
#include "knots/knot.h"
#include "knots/pictureObjects.h"
#include "knots/pictureRecords.h"
#include "lists/list.h"
#include "lists/listMarker.h"
#include "properties/propertyFetch.h"
#include "styles/style.h"
#include "tables/table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QUrl>

// Our page as another program resaves it (tests/fixtures/html/ours/, resaved
// by make-peer-fixtures.sh there) reads back into engine text with what the
// note showed.

namespace HtmlPeersTests {

namespace {

using HtmlPeersTest = EngineTest;

QString FixturePath(const QString &name)
{
    return QStringLiteral(QUILO_FIXTURES_DIR "/html/") + name;
}

} // namespace

// The committed page that the peer resaved is what we write today.
TEST_F(HtmlPeersTest, OurPageFixtureIsCurrent)
{
    QTemporaryDir folder;
    LumaretDocPtr document = RichTestDocument(true);
    QString error;
    ASSERT_TRUE(SaveToHTML(document.get(), folder.filePath(QStringLiteral("ours.html")), QStringLiteral("ours"), &error))
        << qPrintable(error);
    for (const char *name : {"ours/index.html", "ours/images/Picture1.jpg"}) {
        SCOPED_TRACE(name);
        QFile written(folder.filePath(QLatin1String(name)));
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        QFile fixture(FixturePath(QLatin1String(name)));
        if (!fixture.open(QIODevice::ReadOnly) || fixture.readAll() != written.readAll()) {
            const QString current = QStringLiteral(QUILO_TEST_OUTPUT_DIR "/html/") + QLatin1String(name);
            QDir().mkpath(QFileInfo(current).path());
            QFile::remove(current);
            ASSERT_TRUE(written.copy(current));
            ADD_FAILURE() << "the writer's output changed: copy " << qPrintable(current) << " over tests/fixtures/html/"
                          << name << " and run make-peer-fixtures.sh there";
        }
    }
}

// Our page as LibreOffice resaved it, read into engine text, keeps the text,
// its paragraphs, bold, italic, underline and colour, the list of two levels,
// the table, the link and the picture. Not the strike-through, which comes as
// <strike> and Qt's reader of HTML drops, nor the centring: LibreOffice's
// reader drops the classes of an element that has two, as our paragraphs do.
TEST_F(HtmlPeersTest, LibreOfficeResavesOurPage)
{
    QFile file(FixturePath(QStringLiteral("ours-libreoffice.html")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QTextDocument html;
    html.setHtml(QString::fromUtf8(file.readAll()));
    LumaretDocPtr document = DocumentWithBody(u"\n", {});
    LumaretDoc *doc = document.get();
    DocRange range{doc, kBodyStart, kBodyStart};
    AttributedImportOptions options;
    options.pictures = true;
    options.pictureFolder = FixturePath(QString());
    ASSERT_TRUE(ImportAttributedText(&range, html, options));
    const std::u16string body = DocumentBody(doc);
    const auto at = [&](std::u16string_view words) {
        const size_t found = body.find(words);
        EXPECT_NE(found, std::u16string::npos) << QString::fromStdU16String(std::u16string(words)).toStdString();
        return kBodyStart + int32_t(found == std::u16string::npos ? 0 : found);
    };
    const auto paragraph = [&](std::u16string_view words) {
        PropertyRecord record;
        FetchParaProps(doc, ViewlessPane(doc), at(words), nullptr, &record);
        return record.props.paraProps;
    };

    // Text and paragraphs: each paragraph of the note starts one here.
    for (const char16_t *start : {u"Plain <b> & \"q\" \u00e9", u"Centred", u"bullet one", u"numbered two",
                                  u"bullet three", u"Head 1", u"coloured", u"see "}) {
        const int32_t cp = at(start);
        const char16_t before = CharacterAtCp(doc, cp - 1);
        EXPECT_TRUE(before < 2 || EndsParagraph(before)) << QString::fromStdU16String(start).toStdString();
    }
    EXPECT_EQ(CharsAt(doc, at(u"Plain")).bold, 0);
    EXPECT_EQ(CharsAt(doc, at(u"bold")).bold, 1);
    const CharProperties italic = CharsAt(doc, at(u"italic"));
    EXPECT_EQ(italic.italic, 1);
    EXPECT_NE(italic.underline, 0);
    EXPECT_EQ(italic.textKolor, Kolor(200, 0, 0, 100));

    const auto listLevel = [&](std::u16string_view words) {
        KnotInfo list;
        PropertyRecord record;
        const int32_t level = ListLevelOfStyle(doc, paragraph(words).styleIndex);
        if (level < 0 || !FetchList(doc, at(words), &list, &record))
            return QStringLiteral("none");
        return QStringLiteral("%1:%2").arg(level).arg(record.props.listProps.markers[level].markerType);
    };
    EXPECT_EQ(listLevel(u"bullet one"), QStringLiteral("0:%1").arg(kMarkerCharacter));
    EXPECT_EQ(listLevel(u"numbered two"), QStringLiteral("1:%1").arg(kMarkerNumber));
    EXPECT_EQ(listLevel(u"bullet three"), QStringLiteral("0:%1").arg(kMarkerCharacter));

    KnotInfo table;
    ASSERT_TRUE(FetchKnot(doc, at(u"coloured"), &table, kKnotTable));
    const std::vector<KnotInfo> rows = TableRows(doc, table);
    ASSERT_EQ(rows.size(), 2u);
    QString cells;
    for (const KnotInfo &row : rows) {
        for (int32_t column = 0; column < RowColumnCount(row); ++column) {
            DocRange cell;
            IndexAndRangeForCell(nullptr, &row, -1, column, &cell);
            cells += RawTextString(doc, cell.firstCp, cell.limitCp).remove(u'\n').remove(QChar(0)).remove(QChar(1))
                         .trimmed() + u'|';
        }
    }
    EXPECT_EQ(cells, QStringLiteral("Head 1|Head 2|cell|coloured|"));

    KnotInfo link;
    ASSERT_TRUE(FetchKnot(doc, at(u"our site"), &link, kKnotLink));
    // The quotation marks come back percent-encoded: the same address.
    const QString url = RawTextString(doc, link.kinkCps[0] + 1, link.kinkCps[1]);
    EXPECT_EQ(QUrl::fromPercentEncoding(url.toUtf8()), QStringLiteral("http://example.org/?a=1&b=\"2\""));
    EXPECT_EQ(RawTextString(doc, link.kinkCps[1] + 1, link.kinkCps[2]).simplified(), QStringLiteral("our site"));

    ASSERT_TRUE(doc->pictureInfos);
    ASSERT_EQ(doc->pictureInfos->count(), 1u);
    const LumaretImage *image = ObjectImage(doc->pictureInfos->valueAt<PictureEntry>(0).image);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->image().size(), QSize(40, 20));
}

} // namespace HtmlPeersTests
