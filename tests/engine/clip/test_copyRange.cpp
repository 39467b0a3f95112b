#include "BWArrayCP.h"
#include "BWArrayString.h"
#include "EngineTest.h"
#include "properties/PropertyTable.h"
#include "TestDocuments.h"
#include "clip/copyRange.h"
#include "document/document.h"
#include "properties/property.h"
#include "properties/propertyFetch.h"
#include "edit/replaceRange.h"
#include "edit/replaceRangeCore.h"
#include "styles/style.h"
#include "TestStyles.h"

namespace {

PropertyRecord Record(LumaretDoc *document, uint32_t index)
{
    PropertyRecord record;
    document->properties->getEntry(&record, index);
    return record;
}

// A paragraph style "S" whose text is italic or not.
uint32_t AddStyleS(LumaretDoc *document, bool italic)
{
    return AddParagraphStyle(document, QStringLiteral("S"),
                             [italic](ParaProperties &paragraph, CharProperties &text) {
                                 text.italic = italic;
                                 paragraph.spaceBefore = italic ? 0 : 25400;
                             });
}

} // namespace

using CopyRangeTest = EngineTest;

TEST_F(CopyRangeTest, CopiedRecordsKeepDirectFormattingOnTheDestinationsStyles)
{
    LumaretDocPtr sourceDocument = NewLumaretDoc(kDocClip);
    LumaretDocPtr targetDocument = NewLumaretDoc(kDocClip);
    LumaretDoc *source = sourceDocument.get();
    LumaretDoc *target = targetDocument.get();
    const uint32_t targetS = AddStyleS(target, true);
    const uint32_t sourceS = AddStyleS(source, false);
    const StyleEntry s = StyleEntryAt(source, sourceS);
    source->paraRuns->replaceEntryAtIndex(0, &s.firstFormatting);
    source->paraCacheIndex = kNoPropertyIndex;
    DocRange paragraph{};
    PropertyRecord paragraphRecord;
    FetchParaProps(source, CurrentPane(source), 0, &paragraph, &paragraphRecord);
    ASSERT_EQ(paragraphRecord.props.paraProps.styleIndex, sourceS);

    // The text of an "S" paragraph, made bold by hand.
    PropertyRecord bold = Record(source, s.secondFormatting);
    bold.props.charProps.bold = 1;
    const DocRange from{source, 0, paragraph.limitCp};
    const DocRange to{target, 0, 0};
    struct Case
    {
        int32_t copyLimit;
        uint8_t italic;  // the whole paragraph takes the destination's "S"; a part joins "Normal"
    };
    for (const Case c : {Case{paragraph.limitCp, 1}, Case{paragraph.limitCp - 1, 0}}) {
        PropertyRecord record = bold;
        ASSERT_TRUE(_MakePropsRelative(to, from, 0, c.copyLimit, 0, &record));
        EXPECT_EQ(record.props.charProps.bold, 1) << c.copyLimit;
        EXPECT_EQ(record.props.charProps.italic, c.italic) << c.copyLimit;
        EXPECT_EQ(record.props.charProps.styleIndex, 0) << c.copyLimit;
    }

    // A paragraph record of "S" with space after by hand: the destination's
    // space before, its own space after.
    PropertyRecord record = paragraphRecord;
    record.props.paraProps.spaceAfter = 12700;
    bool created = false;
    ASSERT_TRUE(CopyStyle(target, source, &record, &created));
    ASSERT_TRUE(_MakePropsRelative(to, from, 0, paragraph.limitCp, sourceS, &record));
    EXPECT_EQ(record.props.paraProps.spaceBefore, 0);
    EXPECT_EQ(record.props.paraProps.spaceAfter, 12700);
    EXPECT_EQ(record.props.paraProps.styleIndex, targetS);
}

// The source's text of style "S" made bold by hand, with a word of a character
// style "C" that the destination lacks, is copied before the destination's own
// underlined text, in pieces of two units.
TEST_F(CopyRangeTest, CopiesAreRebasedOnTheDestinationsStyles)
{
    for (const bool raw : {false, true}) {
        SCOPED_TRACE(raw ? "raw" : "standard");
        ChunkSize chunks(2);
        LumaretDocPtr sourceDocument = DocumentWithBody(u"\n", {});
        LumaretDoc *source = sourceDocument.get();
        DocRange typed{source, kBodyStart, kBodyStart};
        for (const char16_t *word : {u"bold ", u"word ", u"text"}) {
            ASSERT_TRUE(ReplaceRangeSimple(typed, &typed, word, int32_t(std::u16string(word).size())));
            typed.firstCp = typed.limitCp;
        }
        ASSERT_GT(source->pieces->count(), 4u);
        const uint32_t sourceS = AddStyleS(source, false);
        const StyleEntry s = StyleEntryAt(source, sourceS);
        SetParaRun(source, kBodyStart, StoredRecordAt(source, s.firstFormatting));
        PropertyRecord bold = StoredRecordAt(source, s.secondFormatting);
        bold.props.charProps.bold = 1;
        SetCharRun(source, kBodyStart, bold);
        PropertyRecord wordStyle;
        SetDefaultProperties(source, kPropChar, &wordStyle);
        wordStyle.props.charProps.strikeThrough = 1;
        const uint32_t sourceC = CreateStyle(source, QStringLiteral("C"), kUserStyleId, 0, kNoStyle,
                                             wordStyle, PropertyRecord());
        SetCharRun(source, kBodyStart + 5, StoredRecordAt(source, StyleEntryAt(source, sourceC).firstFormatting));
        SetCharRun(source, kBodyStart + 10, bold);

        LumaretDocPtr targetDocument = DocumentWithBody(u"xy\n", {});
        LumaretDoc *target = targetDocument.get();
        const uint32_t targetS = AddStyleS(target, true);
        PropertyRecord underlined;
        SetDefaultProperties(target, kPropChar, &underlined);
        underlined.props.charProps.underline = 1;
        SetCharRun(target, kBodyStart, underlined);

        DocRange destination{target, kBodyStart, kBodyStart};
        const DocRange from{source, kBodyStart, kBodyStart + 15};  // the paragraph with its mark
        ASSERT_TRUE(ReplaceRangeCore(&destination, CurrentPane(destination.lumaretDoc), &from, nullptr, 0,
                                     raw));
        EXPECT_EQ(DocumentText(target).substr(kBodyStart), u"bold word text\nxy\n\n");
        EXPECT_TRUE(DocumentIsConsistent(target));

        PropertyRecord paragraph;
        FetchParaProps(target, CurrentPane(target), kBodyStart, nullptr, &paragraph);
        EXPECT_EQ(paragraph.props.paraProps.styleIndex, targetS);
        EXPECT_EQ(paragraph.props.paraProps.spaceBefore, 0);
        struct Expected
        {
            int32_t offset;
            uint8_t bold, italic, strike;
            int32_t underline;
            bool styleC;
        };
        for (const Expected e : {Expected{0, 1, 1, 0, 0, false}, Expected{5, 0, 0, 1, 0, true},
                                 Expected{10, 1, 1, 0, 0, false}, Expected{15, 0, 0, 0, 1, false}}) {
            PropertyRecord record;
            FetchCharProps(target, kBodyStart + e.offset, nullptr, &record);
            const CharProperties &c = record.props.charProps;
            EXPECT_EQ(c.bold, e.bold) << e.offset;
            EXPECT_EQ(c.italic, e.italic) << e.offset;
            EXPECT_EQ(c.strikeThrough, e.strike) << e.offset;
            EXPECT_EQ(c.underline, e.underline) << e.offset;
            const bool named = c.styleIndex != 0
                               && target->styles->stringAtIndex(c.styleIndex) == QStringLiteral("C");
            EXPECT_EQ(named, e.styleC) << e.offset;
        }
        // The destination's own paragraph stays "Normal".
        FetchParaProps(target, CurrentPane(target), kBodyStart + 15, nullptr, &paragraph);
        EXPECT_EQ(paragraph.props.paraProps.styleIndex, 0);
    }
}

// One bold run over a paragraph of "S" and a "Normal" paragraph: each part is
// rebased on its own paragraph's style in the destination.
TEST_F(CopyRangeTest, ARunOverSeveralParagraphsIsRebasedPerParagraph)
{
    LumaretDocPtr sourceDocument = DocumentWithBody(u"ab\ncd\n", {});
    LumaretDoc *source = sourceDocument.get();
    const uint32_t sourceS = AddStyleS(source, false);
    SetParaRun(source, kBodyStart, StoredRecordAt(source, StyleEntryAt(source, sourceS).firstFormatting));
    SetParaRun(source, kBodyStart + 3, StoredRecordAt(source, StyleEntryAt(source, 0).firstFormatting));
    PropertyRecord bold = StoredRecordAt(source, StyleEntryAt(source, 0).secondFormatting);
    bold.props.charProps.bold = 1;
    SetCharRun(source, kBodyStart, bold);

    LumaretDocPtr targetDocument = DocumentWithBody(u"\n", {});
    LumaretDoc *target = targetDocument.get();
    AddStyleS(target, true);
    DocRange destination{target, kBodyStart, kBodyStart};
    const DocRange from{source, kBodyStart, kBodyStart + 6};
    ASSERT_TRUE(ReplaceRangeCore(&destination, CurrentPane(destination.lumaretDoc), &from, nullptr, 0,
                                 false));
    EXPECT_TRUE(DocumentIsConsistent(target));
    for (const auto &[offset, italic] : {std::pair{0, 1}, std::pair{3, 0}}) {
        PropertyRecord record;
        FetchCharProps(target, kBodyStart + offset, nullptr, &record);
        EXPECT_EQ(record.props.charProps.bold, 1) << offset;
        EXPECT_EQ(record.props.charProps.italic, italic) << offset;
    }
}
