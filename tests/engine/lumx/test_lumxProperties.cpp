#include "EngineTest.h"
#include "LogCapture.h"
#include "LumxDocuments.h"

#include "BWXmlDecoder.h"
#include "BWXmlEncoder.h"
#include "host/engineState.h"
#include "properties/atoms.h"
#include "lumx/lumxKeys.h"
#include "lumx/lumxProperties.h"
#include "properties/property.h"

#include <cstring>
#include <memory>

namespace {

class LumxPropertiesTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureLumxKeys(); }
};

// The property elements of a record's differences from a base, one per line
// without indentation.
QString Written(const PropertyRecord &record, const PropertyRecord &base)
{
    Molecule *molecule = MoleculeWithDifferences(record, base);
    BWXmlEncoder encoder;
    encoder.openTag(QStringLiteral("prop"));
    SaveMoleculeToXml(molecule, encoder);
    encoder.closeTag(QStringLiteral("prop"));
    FreeMolecule(molecule);
    QString text = encoder.xml();
    text.remove(u'\t');
    return text.section(u'\n', 2, -3);
}

QString Written(const PropertyRecord &record)
{
    PropertyRecord base;
    SetBaseProperties(record.propType, &base);
    return Written(record, base);
}

PropertyRecord Read(const QString &elements, int32_t propType)
{
    std::unique_ptr<BWXmlDecoder> decoder =
        BWXmlDecoder::create(QStringLiteral("<?xml version=\"1.0\"?>\n<prop>\n%1\n</prop>\n").arg(elements));
    decoder->setKeyDecoder(*g_documentKeyDecoder);
    EXPECT_TRUE(decoder->getNextTag());
    PropertyRecord record;
    ReadPropsFromXml(*decoder, &record, propType);
    EXPECT_TRUE(decoder->endTag()) << "ends on the holder's end";
    return record;
}

PropertyRecord Base(int32_t propType)
{
    PropertyRecord record;
    SetBaseProperties(propType, &record);
    return record;
}

uint32_t Tab(uint32_t position, uint32_t leader, uint32_t align)
{
    return position | leader << 26 | align << 29;
}

} // namespace

// Every atom with a tag, changed alone from the base of its type, is written
// and read back into the same record.
TEST_F(LumxPropertiesTest, EveryAtomComesBack)
{
    for (const int32_t propType : {kPropChar, kPropPara, kPropChapter, kPropFrame, kPropTable,
                                   kPropBorder, kPropDoc}) {
        for (uint32_t id = 1; id < AtomCount(propType); ++id) {
            const AtomDescriptor *atom = AtomDescriptorFor(propType, id);
            if (!atom->tag || atom->kind == AtomKind::NoField || atom->kind == AtomKind::TextBoxes
                || atom->kind == AtomKind::Tab)
                continue;
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(propType).arg(QLatin1String(atom->tag)).toStdString());
            PropertyRecord record = Base(propType);
            uint8_t *field = record.props.bytes + atom->fieldOffset;
            switch (atom->kind) {
            case AtomKind::Flag:
                *field = !*field;
                break;
            case AtomKind::Enum: {
                const int32_t value = 1;
                std::memcpy(field, &value, 4);
                break;
            }
            case AtomKind::Colour: {
                const uint32_t value = Kolor{10, 20, 30, 40}.value();
                std::memcpy(field, &value, 4);
                break;
            }
            case AtomKind::CharFormatRef:
                *field = 4;
                break;
            case AtomKind::Text: {
                const uint16_t text[] = {3, u'a', u'&', u'<'};
                std::memcpy(field, text, sizeof text);
                break;
            }
            default: {
                const int32_t value = atom->width == 1 ? 7 : -123;
                std::memcpy(field, &value, atom->width);
                break;
            }
            }
            const QString written = Written(record);
            EXPECT_FALSE(written.isEmpty());
            EXPECT_TRUE(PropertyRecordsEqual(Read(written, propType), record)) << written.toStdString();
        }
    }
}

TEST_F(LumxPropertiesTest, ValuesAreWrittenInTheirForms)
{
    struct Case
    {
        const char *name;
        PropertyRecord record;
        const char *expected;
    };
    PropertyRecord tabs = Base(kPropPara);
    tabs.props.paraProps.tabCount = 3;
    tabs.props.paraProps.tabs[0] = Tab(100, 0, 0);
    tabs.props.paraProps.tabs[1] = Tab(200, 1, 3);
    tabs.props.paraProps.tabs[2] = Tab(300, 5, 4);
    PropertyRecord frame = Base(kPropFrame);
    frame.props.frameProps.bookmark = kNoIndex;
    frame.props.frameProps.pageAnchor = 2;
    PropertyRecord underline = Base(kPropChar);
    underline.props.charProps.underline = 5;
    underline.props.charProps.textKolor = Kolor{255, 0, 0, 100};
    underline.props.charProps.backgroundKolor = Kolor{0, 0, 255, 30};
    PropertyRecord firstLine = Base(kPropPara);
    firstLine.props.paraProps.firstLineAtom = 5;
    firstLine.props.paraProps.borderInfo.borderKind = 12;
    PropertyRecord emptyPrefix = Base(kPropPara);
    emptyPrefix.props.paraProps.suffix[0] = 1;
    emptyPrefix.props.paraProps.suffix[1] = u'.';
    const Case cases[] = {
        {"base character record", Base(kPropChar), ""},
        {"tab stops", tabs,
         "<tab x=\"100\" align=\"left\"/>\n<tab x=\"200\" align=\"decimal\" lead=\"dots\"/>\n"
         "<tab x=\"300\" align=\"bar\" lead=\"thick line\"/>"},
        {"optional indexes", frame, "<pageanchor>2</pageanchor>\n<bookmark/>"},
        {"enumeration and colours", underline,
         "<underline>dashed</underline>\n<color>{255, 0, 0}</color>\n<back>{0, 0, 255, 30}</back>"},
        {"format reference and border kind", firstLine,
         "<format1>underline</format1>\n<btype>box+row1+column1</btype>"},
        {"short text", emptyPrefix, "<suffix>LgA=</suffix>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Written(c.record).toStdString(), c.expected);
        EXPECT_TRUE(PropertyRecordsEqual(Read(Written(c.record), c.record.propType), c.record));
    }
}

TEST_F(LumxPropertiesTest, ListRecordsWriteEveryDefinedMarker)
{
    PropertyRecord list = Base(kPropList);
    list.props.listProps.markers[0] = {1, 0, 0x2022, 0};
    list.props.listProps.markers[2] = {3, 2, u'(', u')'};
    PropertyRecord base = Base(kPropList);
    PrepareListRecordForSave(&list.props.listProps, &base.props.listProps);
    const QString written = Written(list, base);
    EXPECT_EQ(written.toStdString(),
              "<mark type=\"bullet\" prefix=\"IiA=\"/>\n<mark type=\"bullet\" prefix=\"IiA=\"/>\n"
              "<mark type=\"#\" prefix=\"KAA=\" suffix=\"KQA=\" nof=\"rl\"/>");
    EXPECT_TRUE(PropertyRecordsEqual(Read(written, kPropList), list));

    PropertyRecord undefined = Base(kPropList);
    PrepareListRecordForSave(&undefined.props.listProps, &base.props.listProps);
    EXPECT_EQ(Written(undefined, base).toStdString(), "<mark type=\"#\" suffix=\"LgA=\" nof=\"1\"/>");
}

TEST_F(LumxPropertiesTest, ReadingKeepsToTheRecordsLimits)
{
    QString manyTabs;
    for (int i = 1; i <= 30; ++i)
        manyTabs += QStringLiteral("<tab x=\"%1\" align=\"right\"/>").arg(i * 1000);
    const PropertyRecord tabs = Read(manyTabs, kPropPara);
    EXPECT_EQ(tabs.props.paraProps.tabCount, kMaxTabs);
    EXPECT_EQ(tabs.props.paraProps.tabs[24], Tab(25000, 0, 1));

    // "ABCDEF" as UTF-16.
    const PropertyRecord prefix = Read(QStringLiteral("<prefix>QQBCAEMARABFAEYA</prefix>"), kPropPara);
    const uint16_t expected[5] = {4, u'A', u'B', u'C', u'D'};
    EXPECT_EQ(std::memcmp(prefix.props.paraProps.prefix, expected, sizeof expected), 0);
    EXPECT_EQ(Read(QStringLiteral("<prefix>not base64!</prefix>"), kPropPara).props.paraProps.prefix[0], 0);

    QString marks;
    for (int i = 0; i < 12; ++i)
        marks += QStringLiteral("<mark type=\"check\"/>");
    const PropertyRecord list = Read(marks, kPropList);
    for (const ListMarker &marker : list.props.listProps.markers)
        EXPECT_EQ(marker.markerType, 2);
}

TEST_F(LumxPropertiesTest, ReadingIsLenient)
{
    LogCapture capture;
    EXPECT_EQ(Read(QStringLiteral("<autofit>0</autofit>"), kPropTable).props.tableProps.autoFit, 1);
    EXPECT_TRUE(capture.hasAssertion(QStringLiteral("Non-auto table")));
    EXPECT_EQ(Read(QStringLiteral("<format1>Bold</format1>"), kPropPara).props.paraProps.firstLineAtom, 3);
    EXPECT_EQ(Read(QStringLiteral("<format1>nothing</format1>"), kPropPara).props.paraProps.firstLineAtom, 0);
    EXPECT_EQ(Read(QStringLiteral("<underline>DOTTED</underline>"), kPropChar).props.charProps.underline, 4);
    EXPECT_EQ(Read(QStringLiteral("<underline>wavy</underline>"), kPropChar).props.charProps.underline, 0);
    EXPECT_TRUE(capture.hasAssertion(QStringLiteral("Unknown tag value")));
    EXPECT_EQ(Read(QStringLiteral("<bookmark/>"), kPropFrame).props.frameProps.bookmark, kNoIndex);
    EXPECT_EQ(Read(QStringLiteral("<width>5</width>"), kPropFrame).props.frameProps.bookmark, 0u);
    EXPECT_EQ(Read(QStringLiteral("<unknown>5</unknown><nested><bold>1</bold></nested><bold>1</bold>"), kPropChar)
                  .props.charProps.bold, 1);
}
