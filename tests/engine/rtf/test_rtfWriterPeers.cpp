#include "EngineTest.h"
#include "RtfDocuments.h"
#include "RtfKnotDocuments.h"
#include "TestDocuments.h"
#include "TestStyles.h"

#include "document/document.h"
#include "document/textFetch.h"
#include "knots/knot.h"
#include "knots/pictureObjects.h"
#include "knots/pictureRecords.h"
#include "lists/list.h"
#include "properties/fontNames.h"
#include "properties/propertyFetch.h"
#include "rtf/rtfWriter.h"
#include "styles/style.h"
#include "tables/table.h"

#include "BWArray.h"
#include "BWArrayCP.h"
#include "BWArrayString.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace RtfWriterPeersTests {

namespace {

using RtfWriterPeersTest = EngineTest;

QString FixturePath(const QString &name)
{
    return QStringLiteral(QUILO_FIXTURES_DIR "/rtf/") + name;
}

// The document whose RTF tests/fixtures/rtf/ours.rtf holds: paragraphs in a
// heading style and in Normal, aligned, indented, spaced and with tab stops;
// runs bold, italic, underlined, struck, in two fonts and sizes, coloured and
// highlighted.
LumaretDocPtr PeerDocument()
{
    const std::u16string body = u"A heading\n"
                                u"Plain, bold, italic, underlined and struck text.\n"
                                u"Serif large red on yellow\tafter a tab.\n"
                                u"Centred and indented \u03B1\u03B2\u03B3 \u4E2D\u6587.\n";
    LumaretDocPtr document = DocumentWithBody(body, {}, kDocMove);
    LumaretDoc *doc = document.get();
    const int32_t sans = IndexOfFont(QStringLiteral("DejaVuSans"));
    const int32_t serif = IndexOfFont(QStringLiteral("DejaVuSerif"));
    const StyleEntry normal = StyleEntryAt(doc, 0);
    PropertyRecord normalCharacters = StoredRecordAt(doc, normal.secondFormatting);
    normalCharacters.props.charProps.fontIndex = uint16_t(sans);
    ChangeStyle(doc, 0, kPropPara, normal.basedOn, normal.nextStyle, StoredRecordAt(doc, normal.firstFormatting),
                normalCharacters);
    const uint32_t heading = AddParagraphStyle(doc, QStringLiteral("Heading"), [](ParaProperties &p, CharProperties &c) {
        p.spaceAfter = 127000;
        c.bold = 1;
        c.quarto = 72;
    });

    const auto paragraph = [&](int32_t offset, uint32_t style, const std::function<void(ParaProperties &)> &change) {
        const StyleEntry entry = StyleEntryAt(doc, style);
        PropertyRecord record = StoredRecordAt(doc, entry.firstFormatting);
        record.props.paraProps.styleIndex = uint16_t(style);
        change(record.props.paraProps);
        SetParaRun(doc, kBodyStart + offset, record);
        SetCharRun(doc, kBodyStart + offset, StoredRecordAt(doc, entry.secondFormatting));
    };
    const auto run = [&](int32_t offset, const std::function<void(CharProperties &)> &change) {
        PropertyRecord record;
        FetchCharProps(doc, kBodyStart + offset, nullptr, &record);
        change(record.props.charProps);
        SetCharRun(doc, kBodyStart + offset, record);
    };
    paragraph(0, heading, [](ParaProperties &) {});
    paragraph(10, 0, [](ParaProperties &p) { p.spaceBefore = 76200; });
    run(17, [](CharProperties &c) { c.bold = 1; });
    run(21, [&](CharProperties &c) { c = StoredRecordAt(doc, StyleEntryAt(doc, 0).secondFormatting).props.charProps; });
    run(23, [](CharProperties &c) { c.italic = 1; });
    run(29, [](CharProperties &c) { c.italic = 0; });
    run(31, [](CharProperties &c) { c.underline = 1; });
    run(41, [](CharProperties &c) { c.underline = 0; });
    run(46, [](CharProperties &c) { c.strikeThrough = 1; });
    run(52, [](CharProperties &c) { c.strikeThrough = 0; });
    paragraph(59, 0, [](ParaProperties &p) {
        p.tabCount = 1;
        p.tabs[0] = 2286000 | 2u << 29;  // right-aligned at 2.5 inches
    });
    run(59, [&](CharProperties &c) {
        c.fontIndex = uint16_t(serif);
        c.quarto = 72;
        c.textKolor = Kolor(255, 0, 0, 100);
        c.backgroundKolor = Kolor(255, 255, 0, 100);
    });
    run(84, [&](CharProperties &c) { c = StoredRecordAt(doc, StyleEntryAt(doc, 0).secondFormatting).props.charProps; });
    paragraph(98, 0, [](ParaProperties &p) {
        p.horzAlign = 1;
        p.leftIndent = 457200;
        p.rightIndent = 228600;
        p.firstIndent = 228600;
    });
    return document;
}

} // namespace

// The committed RTF that the peers resaved is what we write today.
TEST_F(RtfWriterPeersTest, OursFixturesAreCurrent)
{
    const std::pair<const char *, LumaretDocPtr (*)()> fixtures[] = {{"ours.rtf", PeerDocument},
                                                                      {"ours-knots.rtf", EveryKnotDocument}};
    for (const auto &[name, makeDocument] : fixtures) {
        SCOPED_TRACE(name);
        LumaretDocPtr document = makeDocument();
        const QByteArray ours = ExportRtf({document.get(), 0, document->userLength}, QString(), 0).toLatin1();
        QFile fixture(FixturePath(QString::fromLatin1(name)));
        ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
        if (fixture.readAll() != ours) {
            QDir().mkpath(QStringLiteral(QUILO_TEST_OUTPUT_DIR));
            QFile current(QStringLiteral(QUILO_TEST_OUTPUT_DIR "/") + QLatin1String(name));
            ASSERT_TRUE(current.open(QIODevice::WriteOnly));
            current.write(ours);
            ADD_FAILURE() << "the writer's output changed: copy " << qPrintable(current.fileName())
                          << " over tests/fixtures/rtf/" << name << " and run make-peer-fixtures.sh there";
        }
    }
}

namespace {

struct Peer
{
    const char *fixture;
    bool layout;  // keeps fonts, sizes, colours, paragraph layout and style names
};

QString FontName(uint16_t index)
{
    return FontNamesSnapshot()->value(index);
}

// What a peer keeps of one character and its paragraph, as text.
QString Kept(LumaretDoc *document, int32_t cp, bool layout)
{
    PropertyRecord characters;
    PropertyRecord paragraph;
    FetchCharProps(document, cp, nullptr, &characters);
    FetchMainTextParaProps(document, cp, nullptr, &paragraph);
    const CharProperties &c = characters.props.charProps;
    QString kept = QStringLiteral("b%1 i%2 u%3 s%4").arg(c.bold).arg(c.italic).arg(c.underline != 0).arg(c.strikeThrough);
    if (!layout)
        return kept;
    const ParaProperties &p = paragraph.props.paraProps;
    kept += QStringLiteral(" %1 %2pt colour %3 back %4").arg(FontName(c.fontIndex)).arg(c.quarto / 4.0)
                .arg(c.textKolor.value(), 0, 16).arg(KolorIsValid(c.backgroundKolor) ? c.backgroundKolor.value() : 0, 0, 16);
    kept += QStringLiteral(" | %1 align %2 indents %3 %4 %5 space %6 %7")
                .arg(document->styles->stringAtIndex(p.styleIndex))
                .arg(p.horzAlign)
                .arg(p.firstIndent)
                .arg(p.leftIndent)
                .arg(p.rightIndent)
                .arg(p.spaceBefore)
                .arg(p.spaceAfter);
    for (uint16_t i = 0; i < p.tabCount; ++i)
        kept += QStringLiteral(" tab %1").arg(p.tabs[i], 0, 16);
    return kept;
}

} // namespace

// Our RTF as LibreOffice and pandoc resave it reads back with what each keeps:
// text, paragraphs and the common character styles through both; through
// LibreOffice also fonts, sizes, colours, paragraph layout and style names.
TEST_F(RtfWriterPeersTest, PeersResaveWhatWeWrote)
{
    const Peer peers[] = {{"ours-libreoffice.rtf", true}, {"ours-pandoc.rtf", false}};
    LumaretDocPtr source = PeerDocument();
    for (const Peer &peer : peers) {
        SCOPED_TRACE(peer.fixture);
        QFile file(FixturePath(QString::fromLatin1(peer.fixture)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        LumaretDocPtr copy = NewLumaretDoc(kDocMove);
        ASSERT_TRUE(ReadRtfInto(copy.get(), file.readAll()).ok);
        std::u16string text = BodyText(source.get());
        if (!peer.layout)
            std::replace(text.begin(), text.end(), u'\t', u' ');  // pandoc keeps no tabs
        ASSERT_EQ(BodyText(copy.get()), text);
        const int32_t offset = KnotLimitCp(copy.get(), 0) - KnotLimitCp(source.get(), 0);
        // The characters: what formats a paragraph mark the peers do not keep.
        for (int32_t cp = KnotLimitCp(source.get(), 0); cp < source->userLength - 1; ++cp)
            if (CharacterAtCp(source.get(), cp) != u'\n')
                EXPECT_EQ(Kept(copy.get(), cp + offset, peer.layout), Kept(source.get(), cp, peer.layout)) << "at " << cp;
    }
}

namespace {

// What a peer kept of the knots of EveryKnotDocument, as text.
struct KeptKnots
{
    QString texts;       // the list items' and cells' texts, in order
    QString linkText;    // a link's display text
    QString list;        // each item's level and marker kind
    QString cells;       // the table's cell texts, by rows
    QString url;         // the link's URL
    QString shape;       // rows and columns
    double firstShare;   // the first column's share of the table's width
    QString colour;      // the first cell's colour
    QString pictures;    // their pixel sizes
    QString bookmarked;  // the bookmark's name and the text it marks
};

QString TextOf(LumaretDoc *document, const DocRange &range)
{
    return RawTextString(document, range.firstCp, range.limitCp).remove(u'\n').remove(QChar(0)).remove(QChar(1));
}

KeptKnots KnotsOf(LumaretDoc *document)
{
    KeptKnots kept{};
    const std::u16string text = DocumentText(document);
    size_t from = 0;
    for (const char16_t *words : {u"p0", u"p1", u"p2", u"p3", u"a1", u"b1", u"a2", u"a3", u"b3"}) {
        const size_t found = text.find(words, from);
        kept.texts += found == std::u16string::npos ? QStringLiteral(" -") : u' ' + QString::fromUtf16(words);
        from = found == std::u16string::npos ? from : found;
    }
    for (const char16_t *item : {u"p0", u"p1", u"p2", u"p3"}) {
        const int32_t cp = int32_t(text.find(item));
        KnotInfo list;
        PropertyRecord record;
        PropertyRecord paragraph;
        FetchMainTextParaProps(document, cp, nullptr, &paragraph);
        const int32_t level = ListLevelOfStyle(document, paragraph.props.paraProps.styleIndex);
        if (cp < 0 || level < 0 || !FetchList(document, cp, &list, &record)) {
            kept.list += QStringLiteral(" none");
            continue;
        }
        kept.list += QStringLiteral(" %1:%2").arg(level).arg(record.props.listProps.markers[level].markerType);
    }
    for (uint64_t i = 0; i < document->knots->count(); ++i) {
        const int32_t cp = document->knots->cpAtIndex(i);
        const KinkEntry kink = document->knots.valueAt(i);
        if (kink.kinkRole != kKinkStart && kink.kinkRole != kKinkSingle)
            continue;
        KnotInfo knot;
        if (!FetchKnot(document, cp, &knot, kink.knotType))
            continue;
        switch (kink.knotType) {
        case kKnotLink:
            kept.url = RawTextString(document, knot.kinkCps[0] + 1, knot.kinkCps[1]);
            kept.linkText = RawTextString(document, knot.kinkCps[1] + 1, knot.kinkCps[2]);
            break;
        case kKnotBookmark: {
            // Ours holds the text it marks; another program's shows its name
            // before the text it marks.
            const QString name = RawTextString(document, knot.kinkCps[0] + 1, knot.kinkCps[1]);
            QString marked = RawTextString(document, knot.kinkCps[1] + 1, knot.kinkCps[2]);
            if (marked == name)
                marked = RawTextString(document, knot.limitCp, knot.limitCp + 4);
            kept.bookmarked = name + u'|' + marked;
            break;
        }
        case kKnotPicture: {
            const PictureEntry entry = document->pictureInfos->valueAt<PictureEntry>(kink.value);
            const LumaretImage *image = ObjectImage(entry.image);
            const QSize size = image ? image->image().size() : QSize();
            kept.pictures += QStringLiteral(" %1x%2").arg(size.width()).arg(size.height());
            break;
        }
        case kKnotTable: {
            TableProperties table{};
            FetchTable(document, cp + 1, nullptr, nullptr, &table);
            const std::vector<KnotInfo> rows = TableRows(document, knot);
            kept.shape = QStringLiteral("%1x%2").arg(rows.size()).arg(table.columnCount);
            kept.firstShare = double(table.columnWidths[0]) / kWholeTableShare;
            for (const KnotInfo &row : rows) {
                for (int32_t column = 0; column < RowColumnCount(row); ++column) {
                    DocRange cell;
                    IndexAndRangeForCell(nullptr, &row, -1, column, &cell);
                    kept.cells += TextOf(document, cell) + u'|';
                }
                kept.cells += u'/';
            }
            const Kolor colour = rows.empty() ? kNoKolor : CellKolor(document, rows[0], 0);
            kept.colour = KolorIsValid(colour) ? QString::number(colour.value(), 16) : QStringLiteral("none");
            break;
        }
        default: break;
        }
    }
    return kept;
}

} // namespace

// Our knots as LibreOffice and pandoc resave them: through both the list
// items' and cells' texts in order and a link's display text; through
// LibreOffice also the list's levels and markers, the table's shape, column
// widths and cell colour, the link's URL, the picture and the bookmark.
// pandoc's reader of RTF keeps no more: it writes the list as paragraphs,
// each row as a table nested in the one before, and drops the escaped braces
// of the URL.
TEST_F(RtfWriterPeersTest, PeersResaveOurKnots)
{
    LumaretDocPtr source = EveryKnotDocument();
    const KeptKnots ours = KnotsOf(source.get());
    for (const Peer &peer : {Peer{"ours-knots-libreoffice.rtf", true}, Peer{"ours-knots-pandoc.rtf", false}}) {
        SCOPED_TRACE(peer.fixture);
        QFile file(FixturePath(QString::fromLatin1(peer.fixture)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        LumaretDocPtr copy = NewLumaretDoc(kDocMove);
        ASSERT_TRUE(ReadRtfInto(copy.get(), file.readAll()).ok);
        const KeptKnots kept = KnotsOf(copy.get());
        EXPECT_EQ(kept.texts, ours.texts);
        EXPECT_EQ(kept.linkText, ours.linkText);
        if (!peer.layout)
            continue;
        EXPECT_EQ(kept.list, ours.list);
        EXPECT_EQ(kept.cells, ours.cells);
        EXPECT_EQ(kept.url, ours.url);
        EXPECT_EQ(kept.shape, ours.shape);
        EXPECT_NEAR(kept.firstShare, ours.firstShare, 0.01);
        EXPECT_EQ(kept.colour, ours.colour);
        EXPECT_EQ(kept.pictures, ours.pictures);
        EXPECT_EQ(kept.bookmarked, ours.bookmarked);
    }
}

} // namespace RtfWriterPeersTests
