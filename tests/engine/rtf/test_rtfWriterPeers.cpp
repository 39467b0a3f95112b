#include "EngineTest.h"
#include "RtfDocuments.h"
#include "TestDocuments.h"
#include "TestStyles.h"

#include "document/document.h"
#include "document/textFetch.h"
#include "knots/knot.h"
#include "properties/fontNames.h"
#include "properties/propertyFetch.h"
#include "rtf/rtfWriter.h"
#include "styles/style.h"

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
TEST_F(RtfWriterPeersTest, OursFixtureIsCurrent)
{
    LumaretDocPtr document = PeerDocument();
    const QByteArray ours = ExportRtf({document.get(), 0, document->userLength}, QString(), 0).toLatin1();
    QFile fixture(FixturePath(QStringLiteral("ours.rtf")));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    if (fixture.readAll() != ours) {
        QDir().mkpath(QStringLiteral(QUILO_TEST_OUTPUT_DIR));
        QFile current(QStringLiteral(QUILO_TEST_OUTPUT_DIR "/ours.rtf"));
        ASSERT_TRUE(current.open(QIODevice::WriteOnly));
        current.write(ours);
        FAIL() << "the writer's output changed: copy " << qPrintable(current.fileName())
               << " over tests/fixtures/rtf/ours.rtf and run make-peer-fixtures.sh there";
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

} // namespace RtfWriterPeersTests
