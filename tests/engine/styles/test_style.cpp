#include "BWArray.h"
#include "BWArrayString.h"
#include "LogCapture.h"
#include "host/engineState.h"
#include "properties/PropertyTable.h"
#include "EngineTest.h"
#include "TestDocuments.h"
#include "document/document.h"
#include "host/lumaret.h"
#include "properties/property.h"
#include "styles/style.h"

#include <iterator>
#include <random>
#include <vector>

namespace StyleTests {

namespace {

int g_window;  // stands for a window: only its address counts

// Appends a style whose record is the document's default of its kind.
uint32_t AddStyle(LumaretDoc *document, const QString &name, uint32_t styleId, uint32_t propType,
                  int32_t leftIndent = 0)
{
    PropertyRecord record;
    SetDefaultProperties(document, propType == kPropNone ? kPropChar : int32_t(propType), &record);
    if (propType == kPropPara)
        record.props.paraProps.leftIndent = leftIndent;
    const StyleEntry entry{styleId, propType, 0, kNoStyle, kNoStyle,
                           IndexForProperties(document, record), kNoPropertyIndex};
    return static_cast<uint32_t>(document->styles->addEntry(&entry, name));
}

} // namespace

using StyleTest = EngineTest;
using StartedStyleTest = StartedEngineTest;

TEST(Styles, BuiltinIdsByName)
{
    struct Case
    {
        QString name;
        uint32_t id;
    };
    for (const Case &c : {Case{"Normal", 0}, Case{"link", 6}, Case{"<Spare 6>", 3},
                          Case{"<Spare 5>", 4}, Case{"list 9", 29}, Case{"Link", kUserStyleId},
                          Case{"Heading", kUserStyleId}, Case{QString(), kUserStyleId}})
        EXPECT_EQ(StyleIdForName(c.name), c.id) << c.name.toStdString();
}

TEST_F(StyleTest, BuiltinStylesOfADocumentOfItsOwn)
{
    LumaretDocPtr document = NewLumaretDoc(kDocClip);
    LumaretDoc *doc = document.get();
    PropertyRecord normalCharacters;
    SetDefaultProperties(doc, kPropChar, &normalCharacters);

    StyleEntry entry;
    PropertyRecord first;
    PropertyRecord second;
    GetBuiltinStyleDef(doc, kPropPara, 23, &entry, &first, &second);  // "list 3"
    EXPECT_EQ(entry.styleId, 23u);
    EXPECT_EQ(entry.propType, uint32_t(kPropPara));
    EXPECT_EQ(entry.basedOn, 0u);
    EXPECT_EQ(entry.nextStyle, kNoStyle);
    EXPECT_EQ(first.propType, kPropPara);
    EXPECT_EQ(first.props.paraProps.leftIndent, 2 * 914400);
    EXPECT_EQ(first.props.paraProps.firstIndent, -457200);
    EXPECT_TRUE(PropertyRecordsEqual(second, normalCharacters));

    GetBuiltinStyleDef(doc, kPropChar, kLinkStyleId, &entry, &first, &second);
    EXPECT_EQ(first.propType, kPropChar);
    EXPECT_EQ(first.props.charProps.textKolor, (Kolor{39, 43, 217, 100}));
    EXPECT_EQ(first.props.charProps.underline, 1);
    EXPECT_EQ(first.props.charProps.quarto, normalCharacters.props.charProps.quarto);
    EXPECT_EQ(second.propType, kPropNone);

    GetBuiltinStyleDef(doc, kPropPara, 0, &entry, &first, &second);
    EXPECT_EQ(entry.basedOn, kNoStyle);
    EXPECT_EQ(first.props.paraProps.leftIndent, 0);
    EXPECT_EQ(second.props.charProps.quarto, host.defaultQuarto);  // the host's default font
}

TEST_F(StartedStyleTest, ShownAndNoteDocumentsTakeBuiltinStylesFromThePreferences)
{
    AddStyle(g_prefDoc, QStringLiteral("list 3"), 23, kPropPara, 777);
    LumaretDocPtr note = NewLumaretDoc(kDocNote);
    LumaretDocPtr clip = NewLumaretDoc(kDocClip);
    LumaretDocPtr shown = NewLumaretDoc(kDocClip);
    shown->window = &g_window;
    struct Case
    {
        LumaretDoc *document;
        int32_t leftIndent;
    };
    for (const Case c : {Case{note.get(), 777}, Case{shown.get(), 777}, Case{clip.get(), 1828800}}) {
        StyleEntry entry;
        PropertyRecord first;
        PropertyRecord second;
        GetBuiltinStyleDef(c.document, kPropPara, 23, &entry, &first, &second);
        EXPECT_EQ(first.props.paraProps.leftIndent, c.leftIndent);
    }
}

TEST_F(StyleTest, StyleOrderIsByKindThenName)
{
    LumaretDocPtr document = NewLumaretDoc(kDocClip);
    LumaretDoc *doc = document.get();
    AddStyle(doc, QStringLiteral("beta"), kUserStyleId, kPropChar);     // 1
    AddStyle(doc, QStringLiteral("Alpha"), kUserStyleId, kPropPara);    // 2
    AddStyle(doc, QString(), kUserStyleId, kPropNone);                  // 3, deleted
    AddStyle(doc, QStringLiteral("alpha2"), kUserStyleId, kPropPara);   // 4
    AddStyle(doc, QStringLiteral("ALPHA"), kUserStyleId, kPropPara);    // 5
    AddStyle(doc, QStringLiteral("Grid"), kUserStyleId, kPropTable);    // 6
    ASSERT_TRUE(RebuildStyleList(doc));
    EXPECT_EQ(TableValues(doc->styleOrder), (std::vector<uint32_t>{5000, 1, 5001, 2, 5, 4, 5002, 5004, 6, 5005}));
}

// Styles made, changed and deleted in a random order: after each step the
// style order is the one a full rebuild gives. Names repeat in other cases,
// so that ties fall back to the index.
TEST_F(StyleTest, StyleOrderMatchesAFullRebuildAfterEachEdit)
{
    LumaretDocPtr document = NewLumaretDoc(kDocClip);
    LumaretDoc *doc = document.get();
    const QString names[] = {QStringLiteral("beta"), QStringLiteral("Beta"), QStringLiteral("alpha"),
                             QStringLiteral("ALPHA"), QStringLiteral("alpha 2"), QStringLiteral("Zed"),
                             QStringLiteral("header"), QString()};
    const int32_t kinds[] = {kPropChar, kPropPara, kPropTable, kPropList};
    std::mt19937 random(20261217);
    const auto pick = [&random](size_t count) { return size_t(random() % count); };
    const auto liveStyles = [doc] {
        std::vector<uint32_t> live;
        for (uint32_t i = 1; i < doc->styles->count(); ++i)
            if (StyleEntryAt(doc, i).propType != uint32_t(kPropNone))
                live.push_back(i);
        return live;
    };
    for (int step = 0; step < 400; ++step) {
        const std::vector<uint32_t> live = liveStyles();
        const size_t action = pick(10);
        if (action < 6 || live.empty()) {
            PropertyRecord first;
            PropertyRecord second;
            const int32_t kind = kinds[pick(std::size(kinds))];
            SetDefaultProperties(doc, kind, &first);
            SetDefaultProperties(doc, kPropChar, &second);
            ASSERT_NE(CreateStyle(doc, names[pick(std::size(names))], kUserStyleId, 0, kNoStyle, first, second),
                      kNoIndex);
        } else if (action == 6) {
            // A built-in style, made once and then found.
            ASSERT_NE(StyleIndexForStyleId(doc, uint32_t(1 + pick(kBuiltinStyleCount - 1)), true), kNoIndex);
        } else if (action == 7) {
            // A new record and a new base, so that the change flows down to
            // the styles based on it; bases of lower indexes make no cycle.
            const uint32_t style = live[pick(live.size())];
            const StyleEntry entry = StyleEntryAt(doc, style);
            const uint32_t candidate = live[pick(live.size())];
            const uint32_t basedOn =
                candidate < style && PropTypeForStyle(doc, candidate) == entry.propType ? candidate : 0;
            PropertyRecord first = StoredRecordAt(doc, entry.firstFormatting);
            PropertyRecord second = entry.propType == uint32_t(kPropPara)
                                        ? StoredRecordAt(doc, entry.secondFormatting)
                                        : PropertyRecord();
            PropertyRecord &characters = entry.propType == uint32_t(kPropPara) ? second : first;
            if (characters.propType == kPropChar)
                characters.props.charProps.bold ^= 1;
            ASSERT_TRUE(ChangeStyle(doc, style, entry.propType, basedOn, kNoStyle, first, second));
        } else {
            ASSERT_TRUE(DeleteStyle(doc, live[pick(live.size())]));
        }
        const std::vector<uint32_t> kept = TableValues(doc->styleOrder);
        ASSERT_TRUE(RebuildStyleList(doc));
        ASSERT_EQ(kept, TableValues(doc->styleOrder)) << "step " << step;
    }
}

TEST_F(StyleTest, KindsOfStyleIndexes)
{
    LumaretDocPtr document = NewLumaretDoc(kDocClip);
    struct Case
    {
        uint32_t styleIndex;
        uint32_t kind;
    };
    for (const Case c : {Case{0, kPropPara}, Case{5001, kPropPara}, Case{5004, kPropTable},
                         Case{4006, kPropChar}, Case{4007, kPropPara}, Case{4029, kPropPara}})
        EXPECT_EQ(PropTypeForStyle(document.get(), c.styleIndex), c.kind) << c.styleIndex;
    LogCapture capture;
    PropTypeForStyle(document.get(), 4030);
    EXPECT_EQ(capture.assertions(),
              QStringList(QStringLiteral("Bad styleId encoded in styleIndex")));
}

} // namespace StyleTests
