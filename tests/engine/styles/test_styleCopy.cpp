#include "BWArrayString.h"
#include "EngineTest.h"
#include "properties/PropertyTable.h"
#include "document/document.h"
#include "properties/property.h"
#include "styles/style.h"
#include "TestStyles.h"

namespace {

PropertyRecord FirstRecord(LumaretDoc *document, uint32_t styleIndex)
{
    PropertyRecord record;
    document->properties->getEntry(&record, StyleEntryAt(document, styleIndex).firstFormatting);
    return record;
}

uint32_t IndexOfName(LumaretDoc *document, const QString &name)
{
    for (uint64_t i = 0; i < document->styles->count(); ++i)
        if (document->styles->stringAtIndex(i) == name)
            return uint32_t(i);
    return kNoIndex;
}

} // namespace

using StyleCopyTest = EngineTest;

TEST_F(StyleCopyTest, CopyingAStyleBringsItsBaseAndNextStyles)
{
    LumaretDocPtr sourceDocument = NewLumaretDoc(kDocClip);
    LumaretDocPtr targetDocument = NewLumaretDoc(kDocClip);
    LumaretDoc *source = sourceDocument.get();
    LumaretDoc *target = targetDocument.get();
    const uint32_t after = AddParagraphStyle(source, QStringLiteral("After"), LeftIndented(100));
    const uint32_t base = AddParagraphStyle(source, QStringLiteral("Base"), LeftIndented(200));
    const uint32_t heading =
        AddParagraphStyle(source, QStringLiteral("Heading"), LeftIndented(300), base, after);

    PropertyRecord record = FirstRecord(source, heading);
    bool created = false;
    ASSERT_TRUE(CopyStyle(target, source, &record, &created));
    EXPECT_TRUE(created);
    const uint32_t copiedHeading = IndexOfName(target, QStringLiteral("Heading"));
    const uint32_t copiedBase = IndexOfName(target, QStringLiteral("Base"));
    const uint32_t copiedAfter = IndexOfName(target, QStringLiteral("After"));
    ASSERT_NE(copiedHeading, kNoIndex);
    ASSERT_NE(copiedBase, kNoIndex);
    ASSERT_NE(copiedAfter, kNoIndex);
    EXPECT_EQ(record.props.paraProps.styleIndex, copiedHeading);
    const StyleEntry entry = StyleEntryAt(target, copiedHeading);
    EXPECT_EQ(entry.basedOn, copiedBase);
    EXPECT_EQ(entry.nextStyle, copiedAfter);
    EXPECT_EQ(entry.copyMark, kNoStyle);
    EXPECT_EQ(StyleEntryAt(target, copiedAfter).nextStyle, copiedAfter);
    EXPECT_EQ(FirstRecord(target, copiedHeading).props.paraProps.leftIndent, 300);
    EXPECT_EQ(FirstRecord(target, copiedHeading).props.paraProps.styleIndex, copiedHeading);

    // A second copy finds the style by its name and adds nothing.
    const uint64_t count = target->styles->count();
    record = FirstRecord(source, heading);
    created = false;
    ASSERT_TRUE(CopyStyle(target, source, &record, &created));
    EXPECT_FALSE(created);
    EXPECT_EQ(record.props.paraProps.styleIndex, copiedHeading);
    EXPECT_EQ(target->styles->count(), count);
}

TEST_F(StyleCopyTest, CopyingFindsBuiltinStylesByIdAndHonoursNoCopyStyles)
{
    LumaretDocPtr sourceDocument = NewLumaretDoc(kDocClip);
    LumaretDocPtr targetDocument = NewLumaretDoc(kDocClip);
    LumaretDoc *source = sourceDocument.get();
    LumaretDoc *target = targetDocument.get();
    AddParagraphStyle(target, QStringLiteral("filler"), LeftIndented(0));
    const uint32_t targetLink = StyleIndexForStyleId(target, kLinkStyleId, true);
    const uint32_t sourceLink = StyleIndexForStyleId(source, kLinkStyleId, true);
    ASSERT_NE(targetLink, sourceLink);

    PropertyRecord record = FirstRecord(source, sourceLink);
    bool created = false;
    ASSERT_TRUE(CopyStyle(target, source, &record, &created));
    EXPECT_FALSE(created);
    EXPECT_EQ(record.props.charProps.styleIndex, targetLink);

    const uint32_t list2 = StyleIndexForStyleId(source, 22, true);
    target->noCopyStyles = 1;
    record = FirstRecord(source, list2);
    ASSERT_TRUE(CopyStyle(target, source, &record, &created));
    EXPECT_EQ(record.props.paraProps.styleIndex, list2);
    target->noCopyStyles = 0;
    ASSERT_TRUE(CopyStyle(target, source, &record, &created));
    EXPECT_TRUE(created);
    EXPECT_EQ(record.props.paraProps.styleIndex, StyleIndexForStyleId(target, 22, false));
}
