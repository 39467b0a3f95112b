/*
 * Copies ranges from one document into another through ReplaceRangeCore and checks that what
 * arrives fits its new document. The helpers build small bodies by hand, with knots at offsets
 * from kBodyStart and side tables such as bookmarkGuidMap and pictureInfos filled to match. The
 * first two tests paste from SourceWithKnots and read back kinks, map entries and the count of
 * live pictures. The last one gives both documents a style "S" with different properties and
 * checks that copied text follows the destination's "S" while formatting set by hand stays.
 */
#include "BWArray.h"
#include "BWArrayCP.h"
#include "BWArrayString.h"
#include "EngineTest.h"
#include "LumaretObject.h"
#include "PropertyTable.h"
#include "TestDocuments.h"
#include "document.h"
#include "pictureRecords.h"
#include "property.h"
#include "propertyFetch.h"
#include "replaceRange.h"
#include "replaceRangeCore.h"
#include "style.h"
#include "textFetch.h"

#include <string>

namespace {

// Its 36 units fix the offsets in BookmarkText and BookmarkKinks and the length that
// GuidTextOfBookmark cuts out.
const QString kGuid = QStringLiteral("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0");

std::u16string Units(const QString &text)
{
    return text.toStdU16String();
}

// A picture that counts the live ones, so that a reference too few or too many shows.
class CountedImage : public LumaretObject
{
public:
    CountedImage() { ++live; }
    static inline int live = 0;

protected:
    ~CountedImage() override { --live; }
};

// The cp must be that of a kink: the lookup gives the entry at or before it, so another cp would
// yield an earlier kink's data.
KinkEntry KinkAt(const LumaretDoc *document, int32_t cp)
{
    KinkEntry kink{};
    document->knots->getEntry(&kink, document->knots->indexOfCp(cp));
    return kink;
}

void SetKinkData(LumaretDoc *document, int32_t cp, uint32_t value, uint32_t extra)
{
    // Starts from the stored entry, so that the knot type and role set up by DocumentWithBody
    // survive the write.
    KinkEntry kink = KinkAt(document, cp);
    kink.value = value;
    kink.extra = extra;
    document->knots->replaceEntryAtIndex(document->knots->indexOfCp(cp), &kink);
}

// A bookmark knot of kGuid named "n" at an offset of the body: 40 units.
std::u16string BookmarkText()
{
    // The start kink's unit is built on its own, as a NUL in a literal would end the text when it
    // is turned into a string.
    std::u16string text(1, u'\0');
    text += Units(kGuid);
    text += std::u16string(u"\u0001n\u0001").substr(0, 3);
    return text;
}

std::vector<TestKink> BookmarkKinks(int32_t offset)
{
    // The start kink takes offset 0 and the GUID 1 to 36, so the middle kink is at 37, the name at
    // 38 and the end kink at 39. With offset 1, as in SourceWithKnots, the kinks are at 1, 38 and
    // 40.
    return {{offset, kKnotBookmark, kKinkStart},
            {offset + 37, kKnotBookmark, kKinkMiddle},
            {offset + 39, kKnotBookmark, kKinkEnd}};
}

struct MapEntry
{
    QString guid;
    // Index into bookmarkKnots of the bookmark that holds the GUID.
    uint32_t value;
};

std::vector<MapEntry> GuidMap(const LumaretDoc *document)
{
    std::vector<MapEntry> entries;
    for (uint64_t i = 0; i < document->bookmarkGuidMap->count(); ++i) {
        uint32_t value;
        document->bookmarkGuidMap->getEntry(&value, i);
        entries.push_back({document->bookmarkGuidMap->stringAtIndex(i), value});
    }
    return entries;
}

// "x", a bookmark of kGuid, a variable that refers to it, the same picture
// twice, a paragraph mark: 45 units.
LumaretDocPtr SourceWithKnots()
{
    const std::u16string body = u"x" + BookmarkText() + u"vpq\n";  // kinks replace "vpq"
    std::vector<TestKink> kinks = BookmarkKinks(1);
    kinks.push_back({41, kKnotVariable, kKinkSingle});
    kinks.push_back({42, kKnotPicture, kKinkSingle});
    kinks.push_back({43, kKnotPicture, kKinkSingle});
    LumaretDocPtr document = DocumentWithBody(body, kinks);
    LumaretDoc *source = document.get();
    const uint32_t bookmarkIndex = 0;
    source->bookmarkGuidMap->addEntry(&bookmarkIndex, kGuid);
    SetKinkData(source, kBodyStart + 41, 5, 0);  // a variable of type 5 naming GUID-map entry 0
    PictureEntry picture{};
    // The test keeps no pointer to the picture, so the live count falls back only if the document
    // drops the reference that goes into its table.
    picture.image = new CountedImage;
    source->pictureInfos->addEntry(&picture);
    // Both picture kinks name entry 0 of pictureInfos; the 3 in extra is there to be found again
    // after the copy.
    SetKinkData(source, kBodyStart + 42, 0, 3);
    SetKinkData(source, kBodyStart + 43, 0, 3);
    return document;
}

QString GuidTextOfBookmark(LumaretDoc *document, uint32_t index)
{
    const int32_t start = document->bookmarkKnots->cpAtIndex(index);
    return QString::fromStdU16String(DocumentText(document).substr(size_t(start) + 1, 36));
}

} // namespace

// A copied bookmark whose GUID the destination already has gets a new one. Map entries keep their
// order while their values follow the bookmarks: if the copy lands before the destination's
// bookmark, that bookmark moves from index 0 to 1 and the copy takes 0, so the map reads {1, 0}.
TEST_F(EngineTest, CopiedBookmarksKeepTheirGuidUnlessItIsTaken)
{
    struct Case
    {
        const char *name;
        bool destinationHasGuid;
        bool pasteBeforeIt;  // the copy lands before the destination's bookmark
        bool raw;
        std::vector<uint32_t> values;  // of the map entries after the copy
        bool renewed;                  // the copy's GUID was replaced
    };
    const Case cases[] = {
        {"free GUID", false, false, false, {0}, false},
        {"free GUID, raw", false, false, true, {0}, false},
        {"taken GUID after", true, false, false, {0, 1}, true},
        {"taken GUID before", true, true, false, {1, 0}, true},
        {"taken GUID before, raw", true, true, true, {1, 0}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LumaretDocPtr sourceDocument = SourceWithKnots();
        LumaretDocPtr targetDocument =
            c.destinationHasGuid ? DocumentWithBody(BookmarkText() + u"\n", BookmarkKinks(0))
                                 : DocumentWithBody(u"ab\n", {});
        LumaretDoc *target = targetDocument.get();
        if (c.destinationHasGuid) {
            const uint32_t index = 0;
            target->bookmarkGuidMap->addEntry(&index, kGuid);
        }
        // Offset 40 is just past the destination's bookmark, so the copy comes after it and is
        // bookmark 1.
        const int32_t at = c.pasteBeforeIt || !c.destinationHasGuid ? kBodyStart : kBodyStart + 40;
        DocRange destination{target, at, at};
        const DocRange source{sourceDocument.get(), kBodyStart, kBodyStart + 44};
        ASSERT_TRUE(ReplaceRangeCore(&destination, &source, nullptr, 0, c.raw));
        EXPECT_EQ(destination.limitCp, at + 44);
        EXPECT_TRUE(DocumentIsConsistent(target));

        const std::vector<MapEntry> map = GuidMap(target);
        ASSERT_EQ(map.size(), c.values.size());
        const uint32_t copied = c.pasteBeforeIt || !c.destinationHasGuid ? 0 : 1;
        for (size_t i = 0; i < map.size(); ++i) {
            EXPECT_EQ(map[i].value, c.values[i]) << i;
            // Each map entry names the GUID its bookmark's knot holds.
            EXPECT_EQ(GuidTextOfBookmark(target, map[i].value), map[i].guid) << i;
        }
        EXPECT_EQ(GuidTextOfBookmark(target, copied) != kGuid, c.renewed);
        // Entry 0 holds this GUID in all the cases: it is the copy's entry when the GUID was free,
        // and the destination's own when it was taken. That is why the variable's extra is 0 below
        // even if the copied bookmark got a new GUID.
        EXPECT_EQ(map[0].guid, kGuid);
        // The variable names the bookmark that holds the source's GUID here.
        EXPECT_EQ(KinkAt(target, at + 41).extra, 0u);
        EXPECT_EQ(KinkAt(target, at + 41).value, 5u);
        EXPECT_TRUE(target->variableMask & (1u << 5));
        // The table lists one cp more than there are bookmarks: 3 for two, 2 for one.
        EXPECT_EQ(TableCps(target->bookmarkKnots).size(), c.destinationHasGuid ? 3u : 2u);
    }
}

// The two copied kinks share one pictureInfos entry, so the destination must gain one entry, with
// one reference, and both kinks must name it.
TEST_F(EngineTest, APictureUsedTwiceIsCopiedOnce)
{
    const int liveBefore = CountedImage::live;
    {
        LumaretDocPtr targetDocument = DocumentWithBody(u"ab\n", {});
        LumaretDoc *target = targetDocument.get();
        {
            LumaretDocPtr sourceDocument = SourceWithKnots();
            DocRange destination{target, kBodyStart + 1, kBodyStart + 1};
            const DocRange source{sourceDocument.get(), kBodyStart + 42, kBodyStart + 44};
            ASSERT_TRUE(ReplaceRangeCore(&destination, &source, nullptr, 0, false));
            // The length is given because the two kinks are NULs, which would end the literal
            // after "a".
            EXPECT_EQ(DocumentText(target).substr(kBodyStart), std::u16string(u"a\0\0b\n\n", 6));
            EXPECT_TRUE(DocumentIsConsistent(target));
        }
        ASSERT_EQ(target->pictureInfos->count(), 1u);
        for (int32_t cp : {kBodyStart + 1, kBodyStart + 2}) {
            EXPECT_EQ(KinkAt(target, cp).knotType, kKnotPicture);
            EXPECT_EQ(KinkAt(target, cp).value, 0u);
            EXPECT_EQ(KinkAt(target, cp).extra, 3u);
        }
        // The source is gone; the destination holds the picture on its own.
        EXPECT_EQ(CountedImage::live, liveBefore + 1);
    }
    EXPECT_EQ(CountedImage::live, liveBefore);
}

namespace {

// A paragraph style "S" whose text is italic or not, and whose space before
// tells the two documents' definitions apart.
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

void SetParaRun(LumaretDoc *document, int32_t cp, uint32_t propertyIndex)
{
    BWArrayCP *runs = document->paraRuns;
    int32_t actual = 0;
    // actual gets the cp where the run that covers cp starts. If that is cp itself, the run is
    // given the new index; if not, a new run goes in right after it, which keeps the runs in cp
    // order.
    const uint64_t at = runs->indexOfCp(cp, &actual);
    if (actual == cp)
        runs->replaceEntryAtIndex(at, &propertyIndex);
    else
        runs->insertEntry(&propertyIndex, at + 1, cp);
    // Cached paragraph properties may stem from the old run, so the cache is emptied before the
    // next fetch.
    document->paraCacheIndex = kNoPropertyIndex;
}

} // namespace

// The source's text of style "S" made bold by hand, with a word of a character
// style "C" that the destination lacks, is copied before the destination's own
// underlined text, in pieces of two units.
TEST_F(EngineTest, CopiesAreRebasedOnTheDestinationsStyles)
{
    for (const bool raw : {false, true}) {
        SCOPED_TRACE(raw ? "raw" : "standard");
        ChunkSize chunks(2);
        LumaretDocPtr sourceDocument = DocumentWithBody(u"\n", {});
        LumaretDoc *source = sourceDocument.get();
        DocRange typed{source, kBodyStart, kBodyStart};
        for (const char16_t *word : {u"bold ", u"word ", u"text"}) {
            ASSERT_TRUE(ReplaceRangeSimple(typed, &typed, word, int32_t(std::u16string(word).size())));
            // Collapses the range to the end of the word just put in, so that the next word
            // follows it and does not replace it.
            typed.firstCp = typed.limitCp;
        }
        ASSERT_GT(source->pieces->count(), 4u);
        const uint32_t sourceS = AddStyleS(source, false);
        const StyleEntry s = StyleEntryAt(source, sourceS);
        SetParaRun(source, kBodyStart, s.firstFormatting);
        // Starts from the character record of "S", so bold is the one difference from the style
        // and counts as set by hand.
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
        ASSERT_TRUE(ReplaceRangeCore(&destination, &from, nullptr, 0, raw));
        EXPECT_EQ(DocumentText(target).substr(kBodyStart), u"bold word text\nxy\n\n");
        EXPECT_TRUE(DocumentIsConsistent(target));

        PropertyRecord paragraph;
        FetchParaProps(target, nullptr, kBodyStart, nullptr, &paragraph);
        // The index must be the destination's, and with it comes the destination's space before, 0
        // and not the source's 25400.
        EXPECT_EQ(paragraph.props.paraProps.styleIndex, targetS);
        EXPECT_EQ(paragraph.props.paraProps.spaceBefore, 0);
        struct Expected
        {
            int32_t offset;
            uint8_t bold, italic, strike;
            int32_t underline;
            bool styleC;
        };
        // The bold words gain the italic of the destination's "S" and stay bold. The word in "C"
        // shows strike-through and no italic, so the paragraph style adds nothing to it. Offset 15
        // is the destination's "x", which keeps its underline alone.
        for (const Expected e : {Expected{0, 1, 1, 0, 0, false}, Expected{5, 0, 0, 1, 0, true},
                                 Expected{10, 1, 1, 0, 0, false}, Expected{15, 0, 0, 0, 1, false}}) {
            PropertyRecord record;
            FetchCharProps(target, kBodyStart + e.offset, nullptr, &record);
            const CharProperties &c = record.props.charProps;
            EXPECT_EQ(c.bold, e.bold) << e.offset;
            EXPECT_EQ(c.italic, e.italic) << e.offset;
            EXPECT_EQ(c.strikeThrough, e.strike) << e.offset;
            EXPECT_EQ(c.underline, e.underline) << e.offset;
            // Compares by name, as the copied style has an index of the destination's own; index 0
            // counts as no character style.
            const bool named = c.styleIndex != 0
                               && target->styles->stringAtIndex(c.styleIndex) == QStringLiteral("C");
            EXPECT_EQ(named, e.styleC) << e.offset;
        }
        // The destination's own paragraph stays "Normal".
        FetchParaProps(target, nullptr, kBodyStart + 15, nullptr, &paragraph);
        EXPECT_EQ(paragraph.props.paraProps.styleIndex, 0);
    }
}
