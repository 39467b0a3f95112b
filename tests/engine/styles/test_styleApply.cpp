#include "BWArrayCP.h"
#include "BWArrayString.h"
#include "EngineTest.h"
#include "RecordingHost.h"
#include "LogCapture.h"
#include "properties/PropertyTable.h"
#include "TestDocuments.h"
#include "knots/knotEdit.h"
#include "panes/display.h"
#include "properties/molecule.h"
#include "formatting/moleculeSelection.h"
#include "formatting/moleculeRange.h"
#include "properties/property.h"
#include "properties/propertyFetch.h"
#include "styles/style.h"
#include "styles/styleApply.h"
#include "edit/undoRecord.h"
#include "TestStyles.h"

#include <memory>
#include <vector>

namespace {

// Two paragraphs, "one\n" at 14 and "two\n" at 18. The first has a left indent
// given by hand and its first two characters are bold by hand in a font of
// their own; a paragraph style "Heading" (space before, italic 24-point text)
// is defined.
struct TwoParagraphs
{
    LumaretDocPtr document = DocumentWithBody(u"one\ntwo\n", {});
    LumaretDoc *doc = document.get();
    uint32_t heading = 0;
    static constexpr uint16_t kHandFont = 7;

    TwoParagraphs()
    {
        heading = AddParagraphStyle(doc, QStringLiteral("Heading"),
                                    [](ParaProperties &paragraph, CharProperties &text) {
                                        paragraph.spaceBefore = 25400;
                                        text.italic = 1;
                                        text.quarto = 96;
                                    });

        PropertyRecord indented;
        SetDefaultProperties(doc, kPropPara, &indented);
        indented.props.paraProps.leftIndent = 360000;
        const uint32_t index = IndexForProperties(doc, indented);
        doc->paraRuns->insertEntry(&index, 1, kBodyStart);
        const uint32_t normal = 0;
        doc->paraRuns->replaceEntryAtIndex(0, &normal);
        PropertyRecord plain;
        SetDefaultProperties(doc, kPropChar, &plain);
        PropertyRecord bold = plain;
        bold.props.charProps.bold = 1;
        bold.props.charProps.fontIndex = kHandFont;
        SetCharRun(doc, kBodyStart, bold);
        SetCharRun(doc, kBodyStart + 2, plain);
        const uint32_t normalParagraph = StyleEntryAt(doc, 0).firstFormatting;
        doc->paraRuns->insertEntry(&normalParagraph, 2, kBodyStart + 4);
    }

    ParaProperties Paragraph(int32_t cp) const
    {
        PropertyRecord record;
        FetchParaProps(doc, CurrentPane(doc), cp, nullptr, &record);
        return record.props.paraProps;
    }
    CharProperties Characters(int32_t cp) const
    {
        PropertyRecord record;
        FetchCharProps(doc, cp, nullptr, &record);
        return record.props.charProps;
    }
};

} // namespace

using StyleApplyTest = EngineTest;

TEST_F(StyleApplyTest, ParagraphStylesGoOverManualFormatting)
{
    TwoParagraphs two;
    LumaretDoc *doc = two.doc;
    const int16_t normalSize = two.Characters(kBodyStart + 2).quarto;
    ASSERT_TRUE(ApplyParaStyle({doc, kBodyStart + 1, kBodyStart + 5}, CurrentPane(doc), two.heading));
    EXPECT_TRUE(DocumentIsConsistent(doc));
    struct Paragraph
    {
        int32_t cp;
        uint16_t style;
        int32_t spaceBefore, leftIndent;
    };
    struct Text
    {
        int32_t cp;
        uint8_t bold, italic;
        int16_t quarto;
        uint16_t font;
    };
    const uint16_t normalFont = two.Characters(kBodyStart + 5).fontIndex;
    for (const Paragraph p : {Paragraph{kBodyStart, uint16_t(two.heading), 25400, 360000},
                              Paragraph{kBodyStart + 4, uint16_t(two.heading), 25400, 0}}) {
        EXPECT_EQ(two.Paragraph(p.cp).styleIndex, p.style) << p.cp;
        EXPECT_EQ(two.Paragraph(p.cp).spaceBefore, p.spaceBefore) << p.cp;
        EXPECT_EQ(two.Paragraph(p.cp).leftIndent, p.leftIndent) << p.cp;
    }
    for (const Text t : {Text{kBodyStart, 1, 1, 96, TwoParagraphs::kHandFont},
                         Text{kBodyStart + 2, 0, 1, 96, normalFont},
                         Text{kBodyStart + 4, 0, 1, 96, normalFont}}) {
        EXPECT_EQ(two.Characters(t.cp).bold, t.bold) << t.cp;
        EXPECT_EQ(two.Characters(t.cp).italic, t.italic) << t.cp;
        EXPECT_EQ(two.Characters(t.cp).quarto, t.quarto) << t.cp;
        EXPECT_EQ(two.Characters(t.cp).fontIndex, t.font) << t.cp;
    }

    // Back to "Normal" through its pseudo-style: the style's formatting goes,
    // the hand-made formatting stays; the other paragraph is left alone.
    ASSERT_TRUE(ApplyParaStyle({doc, kBodyStart, kBodyStart}, CurrentPane(doc), kPseudoStyleBase + kPropPara));
    EXPECT_EQ(two.Paragraph(kBodyStart).styleIndex, 0);
    EXPECT_EQ(two.Paragraph(kBodyStart).spaceBefore, 0);
    EXPECT_EQ(two.Paragraph(kBodyStart).leftIndent, 360000);
    EXPECT_EQ(two.Characters(kBodyStart).bold, 1);
    EXPECT_EQ(two.Characters(kBodyStart).italic, 0);
    EXPECT_EQ(two.Characters(kBodyStart + 2).quarto, normalSize);
    EXPECT_EQ(two.Paragraph(kBodyStart + 4).styleIndex, two.heading);

    // A character style is no paragraph style.
    const uint32_t key = AddRecordStyle(doc, QStringLiteral("Key"), kPropChar);
    LogCapture capture;
    EXPECT_FALSE(ApplyParaStyle({doc, kBodyStart, kBodyStart}, CurrentPane(doc), key));
    EXPECT_EQ(capture.assertions(), QStringList(QStringLiteral("Not a paragraph style")));
    EXPECT_EQ(two.Paragraph(kBodyStart).styleIndex, 0);
}

TEST_F(StyleApplyTest, ForcingABuiltinStyleDiscardsDirectFormatting)
{
    struct Case
    {
        const char *name;
        uint32_t styleId;
        int32_t first, limit;  // offsets of the forced range
        int32_t leftIndent;    // of the first paragraph afterwards
        uint8_t bold;          // of the first characters afterwards
        uint16_t font;         // of the first characters afterwards; 0: the style's
        int32_t underline;
    };
    const Case cases[] = {
        {"list 3", 23, 1, 2, 2 * 914400, 0, 0, 0},
        {"Normal", 0, 0, 1, 0, 0, 0, 0},
        {"link keeps each run's font", kLinkStyleId, 0, 3, 360000, 0, TwoParagraphs::kHandFont, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TwoParagraphs two;
        LumaretDoc *doc = two.doc;
        const PropertyRecord normalCharacters = StoredRecordAt(doc, StyleEntryAt(doc, 0).secondFormatting);
        DocRange range{doc, kBodyStart + c.first, kBodyStart + c.limit};
        ASSERT_TRUE(ForceRangeToStyleId(&range, CurrentPane(doc), c.styleId));
        EXPECT_TRUE(DocumentIsConsistent(doc));
        const uint32_t styleIndex = StyleIndexForStyleId(doc, c.styleId, false);
        ASSERT_NE(styleIndex, kNoIndex);
        EXPECT_EQ(two.Paragraph(kBodyStart).leftIndent, c.leftIndent);
        const CharProperties first = two.Characters(kBodyStart);
        EXPECT_EQ(first.bold, c.bold);
        EXPECT_EQ(first.underline, c.underline);
        EXPECT_EQ(first.fontIndex, c.font ? c.font : normalCharacters.props.charProps.fontIndex);
        if (c.styleId == kLinkStyleId) {
            EXPECT_EQ(first.styleIndex, styleIndex);
            EXPECT_EQ(two.Characters(kBodyStart + 2).fontIndex, normalCharacters.props.charProps.fontIndex);
            EXPECT_EQ(two.Characters(kBodyStart + 2).underline, 1);
            EXPECT_EQ(two.Characters(kBodyStart + 3).underline, 0);
        } else {
            EXPECT_EQ(two.Paragraph(kBodyStart).styleIndex, styleIndex);
        }
        // The second paragraph is not touched.
        EXPECT_EQ(two.Paragraph(kBodyStart + 4).styleIndex, 0);
        EXPECT_EQ(two.Characters(kBodyStart + 4).underline, 0);
    }
}

TEST_F(StyleApplyTest, MoleculesApplyToTheRunsOfARange)
{
    TwoParagraphs two;
    LumaretDoc *doc = two.doc;
    RecordingHost recording;
    SetLumaretHost(&recording);
    const uint8_t on = 1;
    MoleculePtr bold(NewMolecule(kPropChar, 3, &on));
    const int32_t indent = 720000;
    ASSERT_TRUE(AddAtomToMolecule(bold.get(), kPropPara, 18, &indent));  // not a character atom
    ASSERT_TRUE(ApplyMoleculeToRange({doc, kBodyStart + 1, kBodyStart + 6}, CurrentPane(doc), bold.get(), kUndoNameCharFormat, false));
    EXPECT_TRUE(DocumentIsConsistent(doc));
    struct Text
    {
        int32_t cp;
        uint8_t bold;
        uint16_t font;  // 0: Normal's
    };
    const uint16_t normalFont = two.Characters(kBodyStart + 2).fontIndex;
    for (const Text t : {Text{kBodyStart, 1, TwoParagraphs::kHandFont}, Text{kBodyStart + 1, 1, TwoParagraphs::kHandFont},
                         Text{kBodyStart + 3, 1, 0}, Text{kBodyStart + 5, 1, 0}, Text{kBodyStart + 6, 0, 0}}) {
        EXPECT_EQ(two.Characters(t.cp).bold, t.bold) << t.cp;
        EXPECT_EQ(two.Characters(t.cp).fontIndex, t.font ? t.font : normalFont) << t.cp;
    }
    EXPECT_EQ(two.Paragraph(kBodyStart + 4).leftIndent, 0);
    ASSERT_EQ(recording.steps.size(), 1u);
    EXPECT_EQ(recording.steps[0].action, 8);
    EXPECT_EQ(recording.steps[0].descriptor, kUndoNameCharFormat);
    EXPECT_EQ(recording.steps[0].firstCp, kBodyStart + 1);
    EXPECT_EQ(recording.changes, 1);

    // A paragraph molecule covers whole paragraphs; without a descriptor no undo.
    MoleculePtr indented(NewMolecule(kPropPara, 18, &indent));
    ASSERT_TRUE(ApplyMoleculeToRange({doc, kBodyStart + 5, kBodyStart + 6}, CurrentPane(doc), indented.get(), 0, true));
    EXPECT_EQ(two.Paragraph(kBodyStart + 4).leftIndent, indent);
    EXPECT_EQ(two.Paragraph(kBodyStart + 7).leftIndent, indent);
    EXPECT_EQ(two.Paragraph(kBodyStart).leftIndent, 360000);
    EXPECT_EQ(recording.steps.size(), 1u);

    MoleculePtr empty(EmptyMolecule());
    EXPECT_TRUE(ApplyMoleculeToRange({doc, kBodyStart, kBodyStart + 3}, CurrentPane(doc), empty.get(), kUndoNameCharFormat, false));
    EXPECT_EQ(recording.steps.size(), 1u);
    const uint8_t keep = 1;
    MoleculePtr table(NewMolecule(kPropTable, 3, &keep));
    LogCapture capture;
    EXPECT_FALSE(ApplyMoleculeToRange({doc, kBodyStart, kBodyStart + 3}, CurrentPane(doc), table.get(), 0, false));
    EXPECT_EQ(capture.assertions(), QStringList(QStringLiteral("Bad propType")));
    SetLumaretHost(&host);
}

namespace {

// A list "\0item\n\1" or a table "\0cell\n\1" at the body's start, its record
// the style's record with one field given by hand, then "rest\n".
struct KnotWithStyle
{
    LumaretDocPtr document;
    LumaretDoc *doc = nullptr;
    uint32_t style = 0;
    int32_t kind;

    explicit KnotWithStyle(int32_t propType) : kind(propType)
    {
        const KnotType type = kind == kPropTable ? kKnotTable : kKnotList;
        document = DocumentWithBody(std::u16string(1, u'\0') + u"item\n\1rest\n",
                                    {{0, type, kKinkStart}, {6, type, kKinkEnd}});
        doc = document.get();
        PropertyRecord record;
        SetDefaultProperties(doc, kind, &record);
        if (kind == kPropTable)
            record.props.tableProps.leftMargin = 100000;
        else
            record.props.listProps.indent = 100000;
        style = CreateStyle(doc, QStringLiteral("S"), kUserStyleId, 0, kNoStyle, record, PropertyRecord());
        record = StoredRecordAt(doc, StyleEntryAt(doc, style).firstFormatting);
        if (kind == kPropTable)
            record.props.tableProps.autoFit = 1;  // by hand
        else
            record.props.listProps.flushLeft = 1;  // by hand
        SetPropsOnKink(doc, doc->knots->indexOfCp(kBodyStart), IndexForProperties(doc, record));
    }

    PropertyRecord KnotRecord() const
    {
        KinkEntry kink;
        doc->knots->getEntry(&kink, doc->knots->indexOfCp(kBodyStart));
        return StoredRecordAt(doc, kink.propertyIndex);
    }
    // The field the style gives and the one given by hand.
    int32_t Styled() const
    {
        const PropertyRecord r = KnotRecord();
        return kind == kPropTable ? r.props.tableProps.leftMargin : r.props.listProps.indent;
    }
    uint8_t ByHand() const
    {
        const PropertyRecord r = KnotRecord();
        return kind == kPropTable ? r.props.tableProps.autoFit : r.props.listProps.flushLeft;
    }
    PropertyRecord StyleRecordWith(int32_t value) const
    {
        PropertyRecord record = StoredRecordAt(doc, StyleEntryAt(doc, style).firstFormatting);
        if (kind == kPropTable)
            record.props.tableProps.leftMargin = value;
        else
            record.props.listProps.indent = value;
        return record;
    }
};

} // namespace

TEST_F(StyleApplyTest, TablesAndListsFollowTheirStyles)
{
    for (const int32_t kind : {kPropTable, kPropList}) {
        SCOPED_TRACE(kind);
        KnotWithStyle knot(kind);
        LumaretDoc *doc = knot.doc;
        ASSERT_EQ(OwnStyleIndex(knot.KnotRecord()), knot.style);

        ASSERT_TRUE(ChangeStyle(doc, knot.style, uint32_t(kind), 0, 0, knot.StyleRecordWith(200000), {}));
        EXPECT_EQ(knot.Styled(), 200000);
        EXPECT_EQ(knot.ByHand(), 1);
        EXPECT_EQ(OwnStyleIndex(knot.KnotRecord()), knot.style);

        ASSERT_TRUE(DeleteStyle(doc, knot.style));
        PropertyRecord normal;
        SetDefaultProperties(doc, kind, &normal);
        EXPECT_EQ(OwnStyleIndex(knot.KnotRecord()), 0);
        EXPECT_EQ(knot.Styled(), kind == kPropTable ? normal.props.tableProps.leftMargin
                                                    : normal.props.listProps.indent);
        EXPECT_EQ(knot.ByHand(), 1);

        // Without a style of its own the knot follows the normal properties.
        PropertyRecord changed = normal;
        if (kind == kPropTable)
            changed.props.tableProps.leftMargin = 300000;
        else
            changed.props.listProps.indent = 300000;
        ASSERT_TRUE(ChangeStyle(doc, kPseudoStyleBase + uint32_t(kind), uint32_t(kind), 0, 0, changed, {}));
        EXPECT_EQ(knot.Styled(), 300000);
        EXPECT_EQ(knot.ByHand(), 1);
        EXPECT_TRUE(DocumentIsConsistent(doc));
    }
}

TEST_F(StyleApplyTest, DeletingAListLevelStyleEmptiesTheLevelCache)
{
    for (const uint32_t styleId : {22u, kUserStyleId}) {
        TwoParagraphs two;
        LumaretDoc *doc = two.doc;
        uint32_t styleIndex = two.heading;
        if (styleId != kUserStyleId)
            styleIndex = StyleIndexForStyleId(doc, styleId, true);
        const uint32_t level = 2;
        MakeMarkTables(doc);
        doc->listLevelCache->insertEntry(&level, 0, kBodyStart);
        ASSERT_TRUE(DeleteStyle(doc, styleIndex));
        EXPECT_EQ(doc->listLevelCache->count(), styleId == kUserStyleId ? 1u : 0u) << styleId;
        EXPECT_EQ(doc->listLevelCache->maxCp(), doc->documentLength);
    }
}

TEST_F(StyleApplyTest, StylingTextOfAListRecountsIt)
{
    struct Case
    {
        const char *name;
        bool force;  // a built-in style forced, else a paragraph style applied
    };
    for (const Case c : {Case{"applied", false}, Case{"forced", true}}) {
        SCOPED_TRACE(c.name);
        KnotWithStyle list(kPropList);
        LumaretDoc *doc = list.doc;
        const uint32_t level = 1;
        MakeMarkTables(doc);
        doc->listLevelCache->insertEntry(&level, 0, kBodyStart + 1);
        doc->listLevelCache->insertEntry(&level, 1, kBodyStart + 7);  // "rest", outside the list
        const DocRange item{doc, kBodyStart + 2, kBodyStart + 3};
        DocRange forced = item;
        ASSERT_TRUE(c.force ? ForceRangeToStyleId(&forced, CurrentPane(forced.lumaretDoc), 22) : ApplyParaStyle(item, CurrentPane(item.lumaretDoc), 0));
        KinkEntry start;
        doc->knots->getEntry(&start, doc->knots->indexOfCp(kBodyStart));
        EXPECT_EQ(start.value & 0xFF, 1u);
        uint32_t entry;
        doc->listLevelCache->getEntry(&entry, 0);
        EXPECT_EQ(entry, 0xFFFFFFFFu);
        doc->listLevelCache->getEntry(&entry, 1);
        EXPECT_EQ(entry, level);
    }
}

namespace {

void Select(LumaretDoc *document, int32_t first, int32_t limit)
{
    SelectState &selection = CurrentPane(document)->selectState;
    selection.frameIndex = kTextSelection;
    selection.firstCp = first;
    selection.limitCp = limit;
}

// TwoParagraphs with the second paragraph in "Heading" (italic 24-point) and
// its text bold, underlined and red by hand.
struct StyledTwoParagraphs : TwoParagraphs
{
    StyledTwoParagraphs()
    {
        EXPECT_TRUE(ApplyParaStyle({doc, kBodyStart + 4, kBodyStart + 4}, CurrentPane(doc), heading));
        PropertyRecord marked = StoredRecordAt(doc, StyleEntryAt(doc, heading).secondFormatting);
        marked.props.charProps.bold = 1;
        marked.props.charProps.underline = 1;
        marked.props.charProps.textKolor = Kolor{255, 0, 0, 100};
        SetCharRun(doc, kBodyStart + 4, marked);
    }
};

} // namespace

TEST_F(StyleApplyTest, MoleculesApplyToTheSelection)
{
    TwoParagraphs two;
    LumaretDoc *doc = two.doc;
    RecordingHost recording;
    SetLumaretHost(&recording);
    const uint8_t on = 1;
    MoleculePtr italic(NewMolecule(kPropChar, 4, &on));

    // An insertion point: only the properties of the next typing change.
    Select(doc, kBodyStart + 2, kBodyStart + 2);
    ASSERT_TRUE(ApplyMoleculeToSelection(doc, CurrentPane(doc), italic.get(), kUndoNameCharFormat, kNewUndoID));
    EXPECT_EQ(CurrentPane(doc)->selectState.charProps.italic, 1);
    EXPECT_EQ(two.Characters(kBodyStart + 2).italic, 0);
    EXPECT_TRUE(recording.steps.empty());

    Select(doc, kBodyStart + 2, kBodyStart + 5);
    ASSERT_TRUE(ApplyMoleculeToSelection(doc, CurrentPane(doc), italic.get(), kUndoNameCharFormat, kNewUndoID));
    EXPECT_EQ(two.Characters(kBodyStart + 1).italic, 0);
    EXPECT_EQ(two.Characters(kBodyStart + 2).italic, 1);
    EXPECT_EQ(two.Characters(kBodyStart + 4).italic, 1);
    EXPECT_EQ(two.Characters(kBodyStart + 5).italic, 0);
    const int32_t indent = 90000;
    MoleculePtr indented(NewMolecule(kPropPara, 19, &indent));
    ASSERT_TRUE(ApplyMoleculeToSelection(doc, CurrentPane(doc), indented.get(), kUndoNameRightIndent, kNewUndoID));
    EXPECT_EQ(two.Paragraph(kBodyStart).rightIndent, indent);
    EXPECT_EQ(two.Paragraph(kBodyStart + 4).rightIndent, indent);
    ASSERT_EQ(recording.steps.size(), 2u);
    // The paragraph step's undo range is the whole paragraphs.
    EXPECT_EQ(recording.steps[1].firstCp, kBodyStart);
    EXPECT_EQ(recording.steps[1].limitCp, kBodyStart + 8);
    EXPECT_EQ(recording.changes, 2);

    LogCapture capture;
    const uint8_t keep = 1;
    MoleculePtr table(NewMolecule(kPropTable, 3, &keep));
    EXPECT_FALSE(ApplyMoleculeToSelection(doc, CurrentPane(doc), table.get(), 0, kNewUndoID));
    CurrentPane(doc)->selectState.frameIndex = 0;
    EXPECT_FALSE(ApplyMoleculeToSelection(doc, CurrentPane(doc), italic.get(), 0, kNewUndoID));
    EXPECT_EQ(capture.assertions(), (QStringList{QStringLiteral("Only para and char are supported"),
                                                 QStringLiteral("Not text selection")}));
    SetLumaretHost(&host);
}

TEST_F(StyleApplyTest, PlainTextTakesEachParagraphStylesCharacters)
{
    StyledTwoParagraphs two;
    LumaretDoc *doc = two.doc;
    const CharProperties normal = StoredRecordAt(doc, StyleEntryAt(doc, 0).secondFormatting).props.charProps;
    Select(doc, kBodyStart, kBodyStart + 6);
    ASSERT_TRUE(SetPlainText(doc, CurrentPane(doc)));
    EXPECT_TRUE(DocumentIsConsistent(doc));
    struct Text
    {
        int32_t cp;
        uint8_t bold;
        int32_t underline;
        uint8_t italic;  // plain text has no emphasis, even the style's own
        int16_t quarto;
        uint16_t font;
        Kolor colour;
    };
    for (const Text t : {Text{kBodyStart, 0, 0, 0, normal.quarto, normal.fontIndex, kBlackKolor},
                         Text{kBodyStart + 4, 0, 0, 0, 96, normal.fontIndex, kBlackKolor},
                         Text{kBodyStart + 6, 1, 1, 1, 96, normal.fontIndex, Kolor{255, 0, 0, 100}}}) {
        const CharProperties c = two.Characters(t.cp);
        EXPECT_EQ(c.bold, t.bold) << t.cp;
        EXPECT_EQ(c.italic, t.italic) << t.cp;
        EXPECT_EQ(c.underline, t.underline) << t.cp;
        EXPECT_EQ(c.quarto, t.quarto) << t.cp;
        EXPECT_EQ(c.fontIndex, t.font) << t.cp;
        EXPECT_EQ(c.textKolor, t.colour) << t.cp;
    }
    // An insertion point in the heading: the typing properties become plain.
    Select(doc, kBodyStart + 7, kBodyStart + 7);
    CurrentPane(doc)->selectState.charProps.bold = 1;
    ASSERT_TRUE(SetPlainText(doc, CurrentPane(doc)));
    EXPECT_EQ(CurrentPane(doc)->selectState.charProps.bold, 0);
    EXPECT_EQ(CurrentPane(doc)->selectState.charProps.quarto, 96);
}

TEST_F(StyleApplyTest, ReturningToStyleRemovesDirectFormatting)
{
    struct Case
    {
        const char *name;
        int32_t first, limit;       // the selection's offsets
        int32_t firstLeftIndent;    // of the first paragraph afterwards
        uint8_t firstBold;          // of its first character afterwards
        uint8_t headingBold;        // of the heading's text afterwards
        uint8_t insertionItalic;    // of the insertion properties afterwards
    };
    const Case cases[] = {
        {"inside a paragraph: only its text", 0, 2, 360000, 0, 1, 0},
        {"a whole paragraph", 0, 4, 0, 0, 1, 0},
        {"beyond the first paragraph", 1, 7, 0, 1, 0, 0},
        {"an insertion point in the heading", 5, 5, 360000, 1, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StyledTwoParagraphs two;
        LumaretDoc *doc = two.doc;
        Select(doc, kBodyStart + c.first, kBodyStart + c.limit);
        ASSERT_TRUE(ReturnToStyle(doc, CurrentPane(doc)));
        EXPECT_TRUE(DocumentIsConsistent(doc));
        EXPECT_EQ(two.Paragraph(kBodyStart).leftIndent, c.firstLeftIndent);
        EXPECT_EQ(two.Characters(kBodyStart).bold, c.firstBold);
        EXPECT_EQ(two.Characters(kBodyStart + 6).bold, c.headingBold);
        EXPECT_EQ(two.Characters(kBodyStart + 6).italic, 1);  // the heading's own
        if (c.first == c.limit) {
            const CharProperties insertion = CurrentPane(doc)->selectState.charProps;
            EXPECT_EQ(insertion.italic, c.insertionItalic);
            EXPECT_EQ(insertion.bold, 0);
            EXPECT_EQ(insertion.underline, 0);
        }
    }
}
