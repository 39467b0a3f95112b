/*
 * Tests what becomes of property records when their text moves to a document whose style "S" has
 * other properties. Source and target each get an "S" through AddStyleS, and the source's first
 * paragraph is put in it. _MakePropsRelative then rewrites records taken from the source, first a
 * character record and then, after CopyStyle, a paragraph record.
 */
#include "BWArrayCP.h"
#include "EngineTest.h"
#include "PropertyTable.h"
#include "copyRange.h"
#include "document.h"
#include "property.h"
#include "propertyFetch.h"
#include "style.h"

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
    PropertyRecord paragraph;
    PropertyRecord characters;
    SetDefaultProperties(document, kPropPara, &paragraph);
    SetDefaultProperties(document, kPropChar, &characters);
    characters.props.charProps.italic = italic;
    paragraph.props.paraProps.spaceBefore = italic ? 0 : 25400;
    return CreateStyle(document, QStringLiteral("S"), kUserStyleId, 0, kNoStyle, paragraph,
                       characters);
}

} // namespace

TEST_F(EngineTest, CopiedRecordsKeepDirectFormattingOnTheDestinationsStyles)
{
    LumaretDocPtr sourceDocument = NewLumaretDoc(kDocClip);
    LumaretDocPtr targetDocument = NewLumaretDoc(kDocClip);
    LumaretDoc *source = sourceDocument.get();
    LumaretDoc *target = targetDocument.get();
    const uint32_t targetS = AddStyleS(target, true);
    const uint32_t sourceS = AddStyleS(source, false);
    const StyleEntry s = StyleEntryAt(source, sourceS);
    // Puts the paragraph at cp 0 in "S" directly in the run table; the cache is then emptied so
    // that the fetch below works from the new run.
    source->paraRuns->replaceEntryAtIndex(0, &s.firstFormatting);
    source->paraCacheIndex = kNoPropertyIndex;
    DocRange paragraph{};
    PropertyRecord paragraphRecord;
    FetchParaProps(source, nullptr, 0, &paragraph, &paragraphRecord);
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
    // Stopping one cp short of the paragraph's limit leaves out its mark, so the text arrives
    // without its style and italic stays 0. Bold, the difference from "S" made by hand, is kept in
    // both cases.
    for (const Case c : {Case{paragraph.limitCp, 1}, Case{paragraph.limitCp - 1, 0}}) {
        // A fresh copy for each case, as _MakePropsRelative changes the record in place.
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
    // The source's "S" has 25400 before, so that value counts as the style's and turns into the
    // target's 0; the 12700 after does not come from the style and stays.
    ASSERT_TRUE(_MakePropsRelative(to, from, 0, paragraph.limitCp, sourceS, &record));
    EXPECT_EQ(record.props.paraProps.spaceBefore, 0);
    EXPECT_EQ(record.props.paraProps.spaceAfter, 12700);
    EXPECT_EQ(record.props.paraProps.styleIndex, targetS);
}
