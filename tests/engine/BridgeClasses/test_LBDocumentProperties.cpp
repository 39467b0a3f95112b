/*
 * Checks how format requests given as key and value reach the stored properties, and how those
 * properties are reported back as key maps. The tests select a range, apply formats to it and then
 * read either the raw record at a position, the undo manager's step count or the map from a
 * getter. Which changes share an undo step depends on the selection and the key, so the order of
 * the Select and apply calls is part of what is tested. The pure conversion functions are checked
 * without a document.
 */
#include "BridgeTest.h"

#include "LogCapture.h"
#include "TestDocuments.h"
#include "formatValues.h"
#include "properties/propertyFetch.h"

#include <QFont>

// The three empty fixtures only sort the tests by topic; their document, pane and undo host come
// from BridgeTest.
class LBDocumentUndoGroupTest : public BridgeTest
{
};
class LBDocumentFormatValueTest : public BridgeTest
{
};
class LBDocumentGetterTest : public BridgeTest
{
};

namespace {

// Reads the stored record and not the getter maps, so a fault in the getters cannot hide one in
// applying a format.
CharProperties CharAt(LBDocument *document, int32_t cp)
{
    PropertyRecord record;
    FetchCharProps(document->lumaretDoc(), cp, nullptr, &record);
    return record.props.charProps;
}

// The fetch also fills in a range, which is not needed here.
ParaProperties ParaAt(LBDocument *document, int32_t cp)
{
    PropertyRecord record;
    DocRange range{};
    FetchParaProps(document->lumaretDoc(), CurrentPane(document->lumaretDoc()), cp, &range, &record);
    return record.props.paraProps;
}

} // namespace

TEST_F(LBDocumentUndoGroupTest, IndentsOfOneSelectionAreOneStep)
{
    MakeDocument(u"one\ntwo\n");
    // Offset 6 lies inside "two", so the selection reaches into both paragraphs and each is
    // indented as a whole.
    Select(kBodyStart, kBodyStart + 6);
    document->applyParagraphFormat(pane(), "indent1", 12700 * 36);
    // A different key from the call before, yet it joins the same step, because both are indents
    // of an unchanged selection. Lengths are in units of 12700 to the point, so these are 36 and
    // 72 points.
    document->applyParagraphFormat(pane(), "indent_l", 12700 * 72);
    EXPECT_EQ(ParaAt(document.get(), kBodyStart).firstIndent, 12700 * 36);
    EXPECT_EQ(ParaAt(document.get(), kBodyStart + 5).leftIndent, 12700 * 72);
    EXPECT_EQ(undoHost.manager.inUseCount(), 1u);
    // A single undo has to take back both indents.
    undoHost.manager.undo();
    EXPECT_EQ(ParaAt(document.get(), kBodyStart).firstIndent, 0);
    EXPECT_EQ(ParaAt(document.get(), kBodyStart).leftIndent, 0);
}

TEST_F(LBDocumentUndoGroupTest, RepeatedBoldIsOneStepThatReportsItself)
{
    MakeDocument(u"bold text\n");
    Select(kBodyStart, kBodyStart + 4);
    document->applyCharacterFormat(pane(), "bold", true);
    // The count is kept because the second change adds no undo step; the extra report is the only
    // sign that the host heard of it.
    const size_t reports = undoHost.changeReports.size();
    document->applyCharacterFormat(pane(), "bold", false);
    EXPECT_EQ(undoHost.manager.inUseCount(), 1u);
    EXPECT_EQ(undoHost.changeReports.size(), reports + 1) << "the joined change reports itself";
    EXPECT_FALSE(CharAt(document.get(), kBodyStart).bold);
    EXPECT_TRUE(document->everEdited());

    // Another property, or the same one after the selection changed, starts a step.
    document->applyCharacterFormat(pane(), "italic", true);
    EXPECT_EQ(undoHost.manager.inUseCount(), 2u);
    Select(kBodyStart + 5, kBodyStart + 9);
    document->applyCharacterFormat(pane(), "italic", true);
    EXPECT_EQ(undoHost.manager.inUseCount(), 3u);
}

TEST_F(LBDocumentUndoGroupTest, UnknownKeysAndNoValueChangeNothing)
{
    MakeDocument(u"text\n");
    Select(kBodyStart, kBodyStart + 4);
    // Has to exist before the two calls below, whose assertions it collects.
    LogCapture capture;
    document->applyCharacterFormat(pane(), "p_align", 1);  // a paragraph key
    document->applyParagraphFormat(pane(), "p_style", 1);  // styles are not formats
    EXPECT_EQ(capture.assertions().count("Unknown key"), 2);
    // The key is valid here, but kNoMeasure stands for no value, so not even an empty undo step
    // may be left behind.
    document->applyParagraphFormat(pane(), "indent1", kNoMeasure);
    EXPECT_EQ(undoHost.manager.inUseCount(), 0u);
}

TEST_F(LBDocumentFormatValueTest, SizesAreClamped)
{
    MakeDocument(u"text\n");
    Select(kBodyStart, kBodyStart + 4);
    struct Case
    {
        const char *key;
        QVariant value;
        int16_t quarto;
    };
    QFont tiny("DejaVu Sans");
    tiny.setPointSizeF(1);
    // Sizes are stored as four times the points: 13 becomes 52. A size of 1 would give 4 and is
    // raised to 16, and 5000 would give 20000 and is cut to 8000. A size that arrives inside a
    // font obeys the same lower limit.
    for (const Case &c : {Case{"size", 1, 16}, Case{"size", 5000, 8000}, Case{"size", 13, 52},
                          Case{"font", tiny, 16}}) {
        document->applyCharacterFormat(pane(), c.key, c.value);
        EXPECT_EQ(CharAt(document.get(), kBodyStart).quarto, c.quarto) << c.key << " " << c.value.toString().toStdString();
    }
}

TEST(FormatValuesTest, StoredValues)
{
    struct Case
    {
        const char *what;
        int32_t actual;
        int32_t expected;
    };
    // Percentages come in multiplied by 12700, the same scale as points, which is why the length
    // case below can use it for 72 points.
    const int32_t percent = 12700;
    for (const Case &c : {
             // For opacity and scale a stored 0 means the full 100 %, so a real zero needs another
             // value. Opacity is kept in thousandths plus one: 50 % gives 501 and 0 % gives 1.
             // Scale is in plain thousandths, with 0 % raised to 1 and 5000 % cut from 50000 to
             // 16000. A length is first divided by the natural size: 72 of 144 points gives 500.
             Case{"30 columns", TableColumnsForRequest(30), 25},
             Case{"no columns", TableColumnsForRequest(0), 0},
             Case{"opacity 100 %", OpacityForPercent(100 * percent), 0},
             Case{"opacity 50 %", OpacityForPercent(50 * percent), 501},
             Case{"opacity 0 %", OpacityForPercent(0), 1},
             Case{"scale 100 %", ZoomForScale(100 * percent), 0},
             Case{"scale 50 %", ZoomForScale(50 * percent), 500},
             Case{"scale 0 %", ZoomForScale(0), 1},
             Case{"scale 5000 %", ZoomForScale(5000 * percent), 16000},
             Case{"72 points of a 144-point image", ZoomForLength(72 * percent, 144), 500},
             Case{"size 1 point", QuartoForPoints(1), 16},
             Case{"size 5000 points", QuartoForPoints(5000), 8000},
         }) {
        EXPECT_EQ(c.actual, c.expected) << c.what;
    }
    // The top byte decides: it is zero here, and 0x64 in the colour below, which is kept
    // unchanged.
    EXPECT_EQ(KolorForValue(0x00FF0000u), kNoKolor) << "an invisible colour is no colour";
    EXPECT_EQ(KolorForValue(0x640000FFu), Kolor(0x640000FFu));
}

TEST_F(LBDocumentGetterTest, OneRunReportsEveryCharacterKey)
{
    MakeDocument(u"plain\n");
    Select(kBodyStart, kBodyStart + 5);
    const std::optional<QVariantMap> keys = document->characterProperties(pane(), true);
    ASSERT_TRUE(keys);
    for (const char *key : {"c_style", "strike", "outline", "shadow", "nolink", "no_leading", "under", "caps",
                            "rel_size", "expand", "subscript", "color", "c_back_color", "font", "bold", "italic"}) {
        EXPECT_TRUE(keys->contains(key)) << key;
    }
    // Without a pane there is no map at all, which differs from an empty one.
    EXPECT_FALSE(document->characterProperties(nullptr, true));
}

TEST_F(LBDocumentGetterTest, MixedRunsLeaveTheirKeysOut)
{
    MakeDocument(u"plain\n");
    Select(kBodyStart, kBodyStart + 2);
    // Only two of the five letters become bold, so the selection below spans two runs. They differ
    // in "font" as well as in "bold", and both keys are left out, while "italic" agrees and stays.
    document->applyCharacterFormat(pane(), "bold", true);
    Select(kBodyStart, kBodyStart + 5);
    const QVariantMap whole = *document->characterProperties(pane(), true);
    EXPECT_FALSE(whole.contains("bold"));
    EXPECT_FALSE(whole.contains("font"));
    EXPECT_TRUE(whole.contains("italic"));
    const QVariantMap first = *document->characterProperties(pane(), false);
    EXPECT_TRUE(first.value("bold").toBool()) << "without the whole span the first run speaks";
}

TEST_F(LBDocumentGetterTest, TabMissingFromOneParagraphIsNotCommon)
{
    MakeDocument(u"A\nB\n");
    LumaretDoc *doc = document->lumaretDoc();
    PropertyRecord record;
    DocRange range{};
    FetchParaProps(doc, CurrentPane(doc), kBodyStart, &range, &record);
    // The second paragraph gets the record before the tab is added to it. Setting it afterwards
    // would give both paragraphs the tab.
    SetParaRun(doc, kBodyStart + 2, record);
    record.props.paraProps.tabCount = 1;
    // 914400 is 72 points at 12700 units each.
    record.props.paraProps.tabs[0] = 914400;
    SetParaRun(doc, kBodyStart, record);
    Select(kBodyStart, kBodyStart + 3);

    const QVariantMap keys = *document->paragraphProperties(pane(), true, false);
    EXPECT_EQ(keys.value("realtab").toInt(), 1);
    const QVariantList tabs = keys.value("tabs").toList();
    ASSERT_EQ(tabs.size(), 1);
    EXPECT_EQ(tabs[0].toMap().value("pos").toInt(), 914400);
    // The tab is still listed although only the first paragraph has it, and this flag marks it as
    // not shared by the whole selection.
    EXPECT_TRUE(tabs[0].toMap().value("ninch").toBool());

    // Now only the first paragraph is selected, so the same tab is common to all of the selection
    // and the flag is off.
    Select(kBodyStart, kBodyStart + 1);
    const QVariantList alone = document->paragraphProperties(pane(), true, false)->value("tabs").toList();
    ASSERT_EQ(alone.size(), 1);
    EXPECT_FALSE(alone[0].toMap().value("ninch").toBool());
}
