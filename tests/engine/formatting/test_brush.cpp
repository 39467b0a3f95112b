#include "EngineTest.h"
#include "LogCapture.h"
#include "NotificationCenter.h"
#include "RecordingHost.h"
#include "SystemBeep.h"
#include "TestDocuments.h"
#include "host/engineState.h"
#include "formatting/brush.h"
#include "panes/display.h"
#include "properties/property.h"
#include "properties/propertyFetch.h"
#include "edit/replaceRange.h"
#include "styles/style.h"
#include "document/textFetch.h"

#include <QStringList>

namespace {

// Records beeps and the brush's notifications; leaves the brush empty.
class BrushTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        platform::SetBeepHandler([this] { ++beeps; });
        platform::NotificationCenter &center = platform::NotificationCenter::defaultCenter();
        for (const char *name : {"lmb.cursorChange", "hfquilo.brushCleared"})
            center.addObserver(this, QString::fromLatin1(name), nullptr,
                               [this](const platform::Notification &n) { posted << n.name; });
    }
    void TearDown() override
    {
        platform::NotificationCenter::defaultCenter().removeObserver(this);
        platform::SetBeepHandler(nullptr);
        EngineTest::TearDown();
    }

    int beeps = 0;
    QStringList posted;
};

class ApplyBrushTest : public BrushTest
{
protected:
    void SetUp() override
    {
        BrushTest::SetUp();
        SetLumaretHost(&recorder);
    }

    // Selects [first, limit) of the body.
    static void Select(LumaretDoc *document, int32_t first, int32_t limit)
    {
        SelectState &selection = CurrentPane(document)->selectState;
        selection.firstCp = kBodyStart + first;
        selection.limitCp = kBodyStart + limit;
    }
    static CharProperties CharsAt(LumaretDoc *document, int32_t offset)
    {
        PropertyRecord record;
        FetchCharProps(document, kBodyStart + offset, nullptr, &record);
        return record.props.charProps;
    }

    RecordingHost recorder;
};

constexpr uint32_t kBoldAtom = 3;

Molecule *BoldMolecule()
{
    const uint8_t on = 1;
    return NewMolecule(kPropChar, kBoldAtom, &on);
}

}  // namespace

TEST_F(BrushTest, AnEmptyMoleculeBeepsAndLeavesTheBrushEmpty)
{
    for (Molecule *molecule : {static_cast<Molecule *>(nullptr), EmptyMolecule()}) {
        beeps = 0;
        SetBrush(nullptr, molecule);
        EXPECT_EQ(beeps, 1);
        EXPECT_FALSE(g_brush.isSet);
        EXPECT_EQ(g_brush.molecule, nullptr);
        EXPECT_EQ(CopyBrush(), nullptr);
    }
}

TEST_F(BrushTest, LoadingAndClearingTellTheViews)
{
    PropertyRecord record;
    SetBaseProperties(kPropChar, &record);
    SetBrush(&record, nullptr);
    EXPECT_TRUE(g_brush.isSet);
    EXPECT_EQ(posted, QStringList{"lmb.cursorChange"});

    posted.clear();
    SetBrush(nullptr, BoldMolecule());  // replaces the record
    EXPECT_EQ(posted, (QStringList{"hfquilo.brushCleared", "lmb.cursorChange", "lmb.cursorChange"}));
    ASSERT_NE(g_brush.molecule, nullptr);

    posted.clear();
    ClearBrush();
    EXPECT_FALSE(g_brush.isSet);
    EXPECT_EQ(g_brush.molecule, nullptr);
    EXPECT_EQ(posted, (QStringList{"hfquilo.brushCleared", "lmb.cursorChange"}));

    posted.clear();
    ClearBrush();  // an empty brush has nothing to tell
    EXPECT_TRUE(posted.isEmpty());
    EXPECT_EQ(beeps, 0);
}

TEST_F(BrushTest, ABadFontSizeIsReported)
{
    PropertyRecord record;
    SetBaseProperties(kPropChar, &record);
    record.props.charProps.quarto = 0;
    LogCapture capture;
    SetBrush(&record, nullptr);
    EXPECT_TRUE(capture.hasAssertion("Loading bad font size"));
}

TEST_F(BrushTest, LoadingFromTheSelection)
{
    const LumaretDocPtr document = DocumentWithBody(u"plain bold\nnext\n", {});
    LumaretDoc *doc = document.get();
    PropertyRecord bold;
    SetBaseProperties(kPropChar, &bold);
    bold.props.charProps.bold = 1;
    SetCharRun(doc, kBodyStart + 6, bold);
    PropertyRecord indented;
    FetchParaProps(doc, CurrentPane(doc), kBodyStart, nullptr, &indented);
    indented.props.paraProps.leftIndent = 25400;
    DocRange paragraph{doc, kBodyStart, kBodyStart + 11};
    ASSERT_TRUE(ApplyPropsToRange(&paragraph, CurrentPane(paragraph.lumaretDoc), indented));

    SelectState &selection = CurrentPane(doc)->selectState;
    selection.firstCp = kBodyStart + 6;
    selection.limitCp = kBodyStart + 8;
    struct Case
    {
        int32_t mode;
        int32_t units;
        int32_t propType;
    };
    for (const Case &c : {Case{0, 3, kPropChar}, Case{1, 0, kPropPara}, Case{2, 0, kPropChar},
                          Case{2, 3, kPropPara}}) {
        selection.units = c.units;
        SetBrushForDoc(doc, CurrentPane(doc), c.mode);
        ASSERT_TRUE(g_brush.isSet);
        EXPECT_EQ(g_brush.molecule, nullptr);
        EXPECT_EQ(g_brush.properties.propType, c.propType) << c.mode << "/" << c.units;
        if (c.propType == kPropChar)
            EXPECT_EQ(g_brush.properties.props.charProps.bold, 1);
        else
            EXPECT_EQ(g_brush.properties.props.paraProps.leftIndent, 25400);
    }
}

TEST_F(BrushTest, ACopyOwnsItsMoleculeAndDropsStyles)
{
    SetBrush(nullptr, BoldMolecule());
    BrushCopy copy = CopyBrush();
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->molecule, nullptr);
    EXPECT_NE(copy->molecule, g_brush.molecule);
    ClearBrush();
    PasteBrush(copy.get());
    ASSERT_TRUE(g_brush.isSet);
    EXPECT_NE(g_brush.molecule, copy->molecule);
    EXPECT_EQ(g_brush.molecule->atomCount, 1u);

    PropertyRecord styled;
    SetBaseProperties(kPropChar, &styled);
    styled.props.charProps.styleIndex = 7;
    styled.props.charProps.italic = 1;
    SetBrush(&styled, nullptr);
    copy = CopyBrush();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->properties.props.charProps.styleIndex, 0);
    EXPECT_EQ(copy->properties.props.charProps.italic, 1);
    EXPECT_EQ(g_brush.properties.props.charProps.styleIndex, 7);  // the brush itself keeps it

    posted.clear();
    PasteBrush(nullptr);
    EXPECT_FALSE(g_brush.isSet);
    EXPECT_EQ(posted, (QStringList{"hfquilo.brushCleared", "lmb.cursorChange"}));
}

TEST_F(BrushTest, RestoringTheSavedBrush)
{
    LogCapture capture;
    RestoreBrushState();
    EXPECT_TRUE(capture.hasAssertion("Brush not saved"));
    EXPECT_FALSE(g_brush.isSet);

    SetBrush(nullptr, BoldMolecule());
    g_savedBrush = g_brush;  // as a view puts the brush aside
    g_brush = {};
    RestoreBrushState();
    EXPECT_TRUE(g_brush.isSet);
    ASSERT_NE(g_brush.molecule, nullptr);
    EXPECT_FALSE(g_savedBrush.isSet);
    EXPECT_EQ(g_savedBrush.molecule, nullptr);
}

TEST_F(ApplyBrushTest, WithoutABrushNothingIsPainted)
{
    const LumaretDocPtr document = DocumentWithBody(u"text\n", {});
    Select(document.get(), 0, 4);
    LogCapture capture;
    ApplyBrush(document.get(), CurrentPane(document.get()));
    EXPECT_TRUE(capture.hasAssertion("Brush not set"));
    EXPECT_TRUE(recorder.steps.empty());
}

TEST_F(ApplyBrushTest, AMoleculePaintsTheSelectionAsOneStepAndStaysLoaded)
{
    const LumaretDocPtr document = DocumentWithBody(u"one two three\n", {});
    LumaretDoc *doc = document.get();
    SetBrush(nullptr, BoldMolecule());
    for (int round = 0; round < 2; ++round) {
        const int32_t first = round == 0 ? 4 : 0;
        Select(doc, first, first + 3);
        ApplyBrush(doc, CurrentPane(doc));
        ASSERT_EQ(recorder.steps.size(), size_t(round + 1));
        EXPECT_EQ(recorder.steps.back().action, 8);
        EXPECT_EQ(recorder.steps.back().descriptor, 68);
        EXPECT_EQ(recorder.steps.back().firstCp, kBodyStart + first);
        EXPECT_EQ(recorder.changes, round + 1);
        const SelectState &selection = CurrentPane(doc)->selectState;
        EXPECT_EQ(selection.firstCp, kBodyStart + first + 3);
        EXPECT_EQ(selection.limitCp, kBodyStart + first + 3);
        EXPECT_TRUE(g_brush.isSet);
    }
    for (const auto &[offset, bold] : {std::pair{0, 1}, {2, 1}, {3, 0}, {4, 1}, {6, 1}, {7, 0}, {8, 0}})
        EXPECT_EQ(CharsAt(doc, offset).bold, bold) << offset;
    EXPECT_TRUE(DocumentIsConsistent(doc));
}

TEST_F(ApplyBrushTest, APastedCopyPaintsAnotherDocumentWithoutTheSourceStyle)
{
    const LumaretDocPtr source = DocumentWithBody(u"styled\n", {});
    PropertyRecord emphasis;
    SetDefaultProperties(source.get(), kPropChar, &emphasis);
    emphasis.props.charProps.italic = 1;
    const uint32_t style = CreateStyle(source.get(), QStringLiteral("Emphasis"), kUserStyleId, 0, kNoStyle,
                                       emphasis, PropertyRecord());
    ASSERT_NE(style, kNoIndex);
    PropertyRecord styled = emphasis;
    styled.props.charProps.styleIndex = uint16_t(style);
    styled.props.charProps.underline = 1;
    SetCharRun(source.get(), kBodyStart, styled);
    Select(source.get(), 0, 3);
    SetBrushForDoc(source.get(), CurrentPane(source.get()), 0);
    ASSERT_EQ(g_brush.properties.props.charProps.styleIndex, style);
    const BrushCopy copy = CopyBrush();
    ClearBrush();

    const LumaretDocPtr target = DocumentWithBody(u"plain words\n", {});
    PasteBrush(copy.get());
    Select(target.get(), 0, 5);
    ApplyBrush(target.get(), CurrentPane(target.get()));
    const CharProperties painted = CharsAt(target.get(), 0);
    EXPECT_EQ(painted.styleIndex, 0);
    EXPECT_EQ(painted.italic, 1);
    EXPECT_EQ(painted.underline, 1);
    EXPECT_EQ(CharsAt(target.get(), 6).underline, 0);
    EXPECT_TRUE(DocumentIsConsistent(target.get()));
}

TEST_F(ApplyBrushTest, AParagraphBrushPaintsWholeParagraphs)
{
    const LumaretDocPtr document = DocumentWithBody(u"first\nsecond\nthird\n", {});
    LumaretDoc *doc = document.get();
    PropertyRecord indented;
    FetchParaProps(doc, CurrentPane(doc), kBodyStart, nullptr, &indented);
    indented.props.paraProps.leftIndent = 25400;
    DocRange first{doc, kBodyStart, kBodyStart + 6};
    ASSERT_TRUE(ApplyPropsToRange(&first, CurrentPane(first.lumaretDoc), indented));
    Select(doc, 1, 2);
    SetBrushForDoc(doc, CurrentPane(doc), 1);
    Select(doc, 14, 15);  // inside "third"
    ApplyBrush(doc, CurrentPane(doc));
    for (const auto &[offset, indent] : {std::pair{0, 25400}, {7, 0}, {13, 25400}, {17, 25400}}) {
        PropertyRecord paragraph;
        FetchParaProps(doc, CurrentPane(doc), kBodyStart + offset, nullptr, &paragraph);
        EXPECT_EQ(paragraph.props.paraProps.leftIndent, indent) << offset;
    }
}
