#include "BWArray.h"
#include "BWArrayCP.h"
#include "BWArrayString.h"
#include "EngineTest.h"
#include "TestDocuments.h"
#include "LogCapture.h"
#include "properties/PropertyTable.h"
#include "BWAlertService.h"
#include "document/document.h"
#include "properties/property.h"
#include "styles/style.h"

#include <vector>

namespace {

class RecordingPresenter : public BWAlertService
{
public:
    int32_t giveAlertMessage(const QString &message, const QString &informative,
                             const QStringList &, bool *) override
    {
        shown << message << informative;
        return 0;
    }
    QStringList shown;
};

PropertyRecord Record(LumaretDoc *document, uint32_t index)
{
    PropertyRecord record;
    document->properties->getEntry(&record, index);
    return record;
}

PropertyRecord RunRecord(LumaretDoc *document, BWArrayCP *runs, int32_t cp)
{
    return Record(document, runs->valueAt<uint32_t>(runs->indexOfCp(cp)));
}

void AddRun(LumaretDoc *document, BWArrayCP *runs, int32_t cp, const PropertyRecord &record)
{
    const uint32_t index = IndexForProperties(document, record);
    int32_t actual = 0;
    const uint64_t at = runs->indexOfCp(cp, &actual);
    if (actual == cp)
        runs->replaceEntryAtIndex(at, &index);
    else
        runs->insertEntry(&index, at + 1, cp);
}

// A document of three paragraphs: [0, 6) "Normal", [6, 12) the paragraph
// style "Quote" (based on "Normal", left indent and italic), [12, end) "Quote"
// with space after given by hand. Character runs: [0, 3) plain, [3, 6) in a
// font given by hand, [6, 9) the character style "Key" (bold), [9, end) plain.
struct StyledDocument
{
    LumaretDocPtr document = NewLumaretDoc(kDocClip);
    LumaretDoc *doc = document.get();
    uint32_t quote = 0;
    uint32_t key = 0;
    uint16_t directFont = 7;

    StyledDocument()
    {
        PropertyRecord paragraph;
        PropertyRecord characters;
        SetDefaultProperties(doc, kPropPara, &paragraph);
        SetDefaultProperties(doc, kPropChar, &characters);
        paragraph.props.paraProps.leftIndent = 720000;
        characters.props.charProps.italic = 1;
        quote = CreateStyle(doc, QStringLiteral("Quote"), kUserStyleId, 0, kNoStyle, paragraph,
                            characters);
        PropertyRecord bold;
        SetDefaultProperties(doc, kPropChar, &bold);
        bold.props.charProps.bold = 1;
        key = CreateStyle(doc, QStringLiteral("Key"), kUserStyleId, 0, kNoStyle, bold,
                          PropertyRecord());

        const StyleEntry quoteEntry = StyleEntryAt(doc, quote);
        PropertyRecord quoted = Record(doc, quoteEntry.firstFormatting);
        AddRun(doc, doc->paraRuns, 6, quoted);
        quoted.props.paraProps.spaceAfter = 12700;
        AddRun(doc, doc->paraRuns, 12, quoted);

        PropertyRecord plain;
        SetDefaultProperties(doc, kPropChar, &plain);
        PropertyRecord fonted = plain;
        fonted.props.charProps.fontIndex = directFont;
        AddRun(doc, doc->charRuns, 3, fonted);
        AddRun(doc, doc->charRuns, 6, Record(doc, StyleEntryAt(doc, key).firstFormatting));
        AddRun(doc, doc->charRuns, 9, Record(doc, quoteEntry.secondFormatting));
        doc->charCacheIndex = doc->paraCacheIndex = kNoPropertyIndex;
    }
};

} // namespace

TEST_F(EngineTest, BuiltinStylesAreMadeOnFirstUse)
{
    LumaretDocPtr document = NewLumaretDoc(kDocClip);
    LumaretDoc *doc = document.get();
    EXPECT_EQ(StyleIndexForStyleId(doc, 23, false), kNoIndex);
    const uint32_t list3 = StyleIndexForStyleId(doc, 23, true);
    ASSERT_NE(list3, kNoIndex);
    EXPECT_EQ(StyleIndexForStyleId(doc, 23, false), list3);
    EXPECT_EQ(doc->styles->stringAtIndex(list3), QStringLiteral("list 3"));
    const StyleEntry entry = StyleEntryAt(doc, list3);
    EXPECT_EQ(entry.basedOn, 0u);
    EXPECT_EQ(entry.nextStyle, list3);
    const PropertyRecord paragraph = Record(doc, entry.firstFormatting);
    EXPECT_EQ(paragraph.props.paraProps.leftIndent, 2 * 914400);
    EXPECT_EQ(paragraph.props.paraProps.firstIndent, -457200);
    EXPECT_EQ(paragraph.props.paraProps.styleIndex, list3);
    EXPECT_EQ(TableValues(doc->styleOrder), (std::vector<uint32_t>{5000, 5001, list3, 5002, 5004, 5005}));

    const uint32_t link = StyleIndexForStyleId(doc, kLinkStyleId, true);
    EXPECT_EQ(StyleEntryAt(doc, link).propType, uint32_t(kPropChar));
    EXPECT_EQ(Record(doc, StyleEntryAt(doc, link).firstFormatting).props.charProps.styleIndex, link);

    LogCapture capture;
    EXPECT_EQ(StyleIndexForStyleId(doc, 30, true), kNoIndex);
    EXPECT_EQ(capture.assertions(), QStringList(QStringLiteral("Bad styleId")));
}

TEST_F(EngineTest, StyleLimitRefusesWithTheAlert)
{
    RecordingPresenter presenter;
    BWAlertService::setSharedService(&presenter);
    LumaretDocPtr document = NewLumaretDoc(kDocClip);
    LumaretDoc *doc = document.get();
    const StyleEntry deleted{kUserStyleId, uint32_t(kPropNone), 0, kNoStyle, kNoStyle,
                             kNoPropertyIndex, kNoPropertyIndex};
    while (doc->styles->count() < kMaxStyles - 1)
        doc->styles->addEntry(&deleted, QString());
    PropertyRecord characters;
    SetDefaultProperties(doc, kPropChar, &characters);
    EXPECT_NE(CreateStyle(doc, QStringLiteral("last"), kUserStyleId, 0, 0, characters, {}),
              kNoIndex);
    EXPECT_TRUE(presenter.shown.isEmpty());
    EXPECT_EQ(CreateStyle(doc, QStringLiteral("one more"), kUserStyleId, 0, 0, characters, {}),
              kNoIndex);
    EXPECT_EQ(doc->styles->count(), kMaxStyles);
    EXPECT_EQ(presenter.shown,
              (QStringList{QStringLiteral("Can't create style."),
                           QStringLiteral("I can't create the new style. You have exceeded the "
                                          "limit for the number of styles in a document.")}));
    BWAlertService::setSharedService(nullptr);
}

TEST_F(EngineTest, ChangingNormalsFontReachesEveryRunWithoutAFontOfItsOwn)
{
    StyledDocument styled;
    LumaretDoc *doc = styled.doc;
    const StyleEntry normal = StyleEntryAt(doc, 0);
    PropertyRecord paragraph = Record(doc, normal.firstFormatting);
    PropertyRecord characters = Record(doc, normal.secondFormatting);
    const uint16_t newFont = 11;
    characters.props.charProps.fontIndex = newFont;
    ASSERT_TRUE(ChangeStyle(doc, 0, kPropPara, kNoStyle, 0, paragraph, characters));

    struct Case
    {
        int32_t cp;
        uint16_t font;
        uint8_t italic;
        uint8_t bold;
    };
    for (const Case c : {Case{0, newFont, 0, 0}, Case{3, styled.directFont, 0, 0},
                         Case{9, newFont, 1, 0}, Case{13, newFont, 1, 0}}) {
        const CharProperties run = RunRecord(doc, doc->charRuns, c.cp).props.charProps;
        EXPECT_EQ(run.fontIndex, c.font) << c.cp;
        EXPECT_EQ(run.italic, c.italic) << c.cp;
        EXPECT_EQ(run.bold, c.bold) << c.cp;
    }
    // The style based on "Normal" took the font and kept its own italic.
    const CharProperties quote =
        Record(doc, StyleEntryAt(doc, styled.quote).secondFormatting).props.charProps;
    EXPECT_EQ(quote.fontIndex, newFont);
    EXPECT_EQ(quote.italic, 1);
    // The character style based on "Normal" follows its character record.
    EXPECT_EQ(Record(doc, StyleEntryAt(doc, styled.key).firstFormatting).props.charProps.fontIndex,
              newFont);
}

TEST_F(EngineTest, ChangingAParagraphStyleKeepsDirectFormatting)
{
    StyledDocument styled;
    LumaretDoc *doc = styled.doc;
    const StyleEntry quote = StyleEntryAt(doc, styled.quote);
    PropertyRecord paragraph = Record(doc, quote.firstFormatting);
    paragraph.props.paraProps.leftIndent = 360000;
    ASSERT_TRUE(ChangeStyle(doc, styled.quote, kPropPara, 0, styled.quote, paragraph,
                            Record(doc, quote.secondFormatting)));
    const ParaProperties second = RunRecord(doc, doc->paraRuns, 6).props.paraProps;
    const ParaProperties third = RunRecord(doc, doc->paraRuns, 12).props.paraProps;
    EXPECT_EQ(second.leftIndent, 360000);
    EXPECT_EQ(second.spaceAfter, 0);
    EXPECT_EQ(third.leftIndent, 360000);
    EXPECT_EQ(third.spaceAfter, 12700);
    EXPECT_EQ(RunRecord(doc, doc->paraRuns, 0).props.paraProps.leftIndent, 0);
}

TEST_F(EngineTest, DeletingStylesRebasesTheirUsers)
{
    StyledDocument styled;
    LumaretDoc *doc = styled.doc;
    ASSERT_TRUE(DeleteStyle(doc, styled.quote));
    const ParaProperties third = RunRecord(doc, doc->paraRuns, 12).props.paraProps;
    EXPECT_EQ(third.styleIndex, 0);
    EXPECT_EQ(third.leftIndent, 0);
    EXPECT_EQ(third.spaceAfter, 12700);
    EXPECT_EQ(RunRecord(doc, doc->charRuns, 9).props.charProps.italic, 0);
    const StyleEntry gone = StyleEntryAt(doc, styled.quote);
    EXPECT_EQ(gone.propType, uint32_t(kPropNone));
    EXPECT_TRUE(doc->styles->stringAtIndex(styled.quote).isEmpty());

    ASSERT_TRUE(DeleteStyle(doc, styled.key));
    const CharProperties keyed = RunRecord(doc, doc->charRuns, 6).props.charProps;
    EXPECT_EQ(keyed.styleIndex, 0);
    EXPECT_EQ(keyed.bold, 0);
    EXPECT_EQ(TableValues(doc->styleOrder), (std::vector<uint32_t>{5000, 5001, 5002, 5004, 5005}));

    for (uint32_t refused : {0u, styled.quote, kMaxStyles, 5001u})
        EXPECT_FALSE(DeleteStyle(doc, refused)) << refused;
}

// A run keeps its direct formatting when it takes another character style or
// none; only the run itself changes.
TEST_F(EngineTest, RemappingARunToACharacterStyleKeepsDirectFormatting)
{
    StyledDocument styled;
    LumaretDoc *doc = styled.doc;
    const StyleEntry normal = StyleEntryAt(doc, 0);
    const StyleEntry key = StyleEntryAt(doc, styled.key);

    // [3, 6) in a "Normal" paragraph, font given by hand, takes "Key".
    ASSERT_TRUE(_RemapCharStyle({doc, 3, 6}, RunRecord(doc, doc->charRuns, 3), styled.key, normal));
    // [6, 9) in "Key" inside a "Quote" paragraph gives up its style: the
    // paragraph style's italic comes back, the style's bold goes.
    ASSERT_TRUE(_RemapCharStyle({doc, 6, 9}, RunRecord(doc, doc->charRuns, 6), 0, key));

    struct Case
    {
        int32_t cp;
        uint16_t styleIndex;
        uint8_t bold;
        uint8_t italic;
        uint16_t fontIndex;
    };
    const uint16_t plainFont = RunRecord(doc, doc->charRuns, 0).props.charProps.fontIndex;
    const Case cases[] = {
        {0, 0, 0, 0, plainFont},
        {3, uint16_t(styled.key), 1, 0, styled.directFont},
        {5, uint16_t(styled.key), 1, 0, styled.directFont},
        {6, 0, 0, 1, plainFont},
        {9, 0, 0, 1, plainFont},
    };
    for (const Case &c : cases) {
        const CharProperties run = RunRecord(doc, doc->charRuns, c.cp).props.charProps;
        EXPECT_EQ(run.styleIndex, c.styleIndex) << c.cp;
        EXPECT_EQ(run.bold, c.bold) << c.cp;
        EXPECT_EQ(run.italic, c.italic) << c.cp;
        EXPECT_EQ(run.fontIndex, c.fontIndex) << c.cp;
    }
    EXPECT_EQ(TableCps(doc->charRuns), (std::vector<int32_t>{0, 3, 6, 9, doc->documentLength}));
}
