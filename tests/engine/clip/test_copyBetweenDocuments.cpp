#include "BWArray.h"
#include "BWArrayCP.h"
#include "BWArrayString.h"
#include "EngineTest.h"
#include "CountedObject.h"
#include "TestDocuments.h"
#include "document/document.h"
#include "knots/pictureRecords.h"
#include "edit/replaceRangeCore.h"
#include "document/textFetch.h"
#include "knots/variable.h"

#include <string>

namespace CopyBetweenDocumentsTests {

namespace {

const QString kGuid = QStringLiteral("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0");

std::u16string Units(const QString &text)
{
    return text.toStdU16String();
}

KinkEntry KinkAt(const LumaretDoc *document, int32_t cp)
{
    KinkEntry kink{};
    document->knots->getEntry(&kink, document->knots->indexOfCp(cp));
    return kink;
}

void SetKinkValueAndExtra(LumaretDoc *document, int32_t cp, uint32_t value, uint32_t extra)
{
    KinkEntry kink = KinkAt(document, cp);
    kink.value = value;
    kink.extra = extra;
    document->knots->replaceEntryAtIndex(document->knots->indexOfCp(cp), &kink);
}

// A bookmark knot of kGuid named "n" at an offset of the body: 40 units.
std::u16string BookmarkText()
{
    std::u16string text(1, u'\0');
    text += Units(kGuid);
    text += std::u16string(u"\u0001n\u0001").substr(0, 3);
    return text;
}

std::vector<TestKink> BookmarkKinks(int32_t offset)
{
    return {{offset, kKnotBookmark, kKinkStart},
            {offset + 37, kKnotBookmark, kKinkMiddle},
            {offset + 39, kKnotBookmark, kKinkEnd}};
}

struct MapEntry
{
    QString guid;
    uint32_t value;
};

std::vector<MapEntry> GuidMap(const LumaretDoc *document)
{
    std::vector<MapEntry> entries;
    const BWArrayString *map = document->bookmarkGuidMap;
    for (uint64_t i = 0; i < map->count(); ++i)
        entries.push_back({map->stringAtIndex(i), map->valueAt<uint32_t>(i)});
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
    SetKinkValueAndExtra(source, kBodyStart + 41, kVarBookRefPage, 0);  // the page of GUID-map entry 0
    PictureEntry picture{};
    picture.image = new CountedObject;
    source->pictureInfos->addEntry(&picture);
    SetKinkValueAndExtra(source, kBodyStart + 42, 0, 3);
    SetKinkValueAndExtra(source, kBodyStart + 43, 0, 3);
    return document;
}

QString GuidTextOfBookmark(LumaretDoc *document, uint32_t index)
{
    const int32_t start = document->bookmarkKnots->cpAtIndex(index);
    return QString::fromStdU16String(DocumentText(document).substr(size_t(start) + 1, 36));
}

} // namespace

using CopyBetweenDocumentsTest = EngineTest;

TEST_F(CopyBetweenDocumentsTest, CopiedBookmarksKeepTheirGuidUnlessItIsTaken)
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
        const int32_t at = c.pasteBeforeIt || !c.destinationHasGuid ? kBodyStart : kBodyStart + 40;
        DocRange destination{target, at, at};
        const DocRange source{sourceDocument.get(), kBodyStart, kBodyStart + 44};
        ASSERT_TRUE(ReplaceRangeCore(&destination, CurrentPane(destination.lumaretDoc), &source, nullptr, 0,
                                     c.raw));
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
        EXPECT_EQ(map[0].guid, kGuid);
        // The variable names the bookmark that holds the source's GUID here.
        EXPECT_EQ(KinkAt(target, at + 41).extra, 0u);
        EXPECT_EQ(KinkAt(target, at + 41).value, uint32_t(kVarBookRefPage));
        EXPECT_TRUE(target->variableMask & (1u << kVarBookRefPage));
        EXPECT_EQ(TableCps(target->bookmarkKnots).size(), c.destinationHasGuid ? 3u : 2u);
    }
}

TEST_F(CopyBetweenDocumentsTest, APictureUsedTwiceIsCopiedOnce)
{
    const int liveBefore = CountedObject::live;
    {
        LumaretDocPtr targetDocument = DocumentWithBody(u"ab\n", {});
        LumaretDoc *target = targetDocument.get();
        {
            LumaretDocPtr sourceDocument = SourceWithKnots();
            DocRange destination{target, kBodyStart + 1, kBodyStart + 1};
            const DocRange source{sourceDocument.get(), kBodyStart + 42, kBodyStart + 44};
            ASSERT_TRUE(ReplaceRangeCore(&destination, CurrentPane(destination.lumaretDoc), &source,
                                         nullptr, 0, false));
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
        EXPECT_EQ(CountedObject::live, liveBefore + 1);
    }
    EXPECT_EQ(CountedObject::live, liveBefore);
}

TEST_F(CopyBetweenDocumentsTest, ACopyReplacesTheDestinationRange)
{
    struct Case
    {
        int32_t first, limit;  // offsets in "one two\n"
        int32_t sourceFirst, sourceLimit;  // offsets in "abc\ndef\n"
        bool raw;
        std::u16string body;
    };
    const Case cases[] = {
        {0, 3, 0, 3, false, u"abc two\n\n"},
        {4, 7, 1, 6, false, u"one bc\nde\n\n"},
        {4, 7, 1, 6, true, u"one bc\nde\n\n"},
        {3, 3, 0, 8, false, u"oneabc\ndef\n two\n\n"},
        {0, 7, 2, 2, false, u"\n\n"},  // an empty source deletes
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " " << c.limit << (c.raw ? " raw" : ""));
        ChunkSize chunks(3);
        LumaretDocPtr targetDocument = DocumentWithBody(u"one two\n", {});
        LumaretDocPtr sourceDocument = DocumentWithBody(u"abc\ndef\n", {});
        DocRange destination{targetDocument.get(), kBodyStart + c.first, kBodyStart + c.limit};
        const DocRange source{sourceDocument.get(), kBodyStart + c.sourceFirst, kBodyStart + c.sourceLimit};
        ASSERT_TRUE(ReplaceRangeCore(&destination, CurrentPane(destination.lumaretDoc), &source, nullptr, 0,
                                     c.raw));
        EXPECT_EQ(DocumentText(targetDocument.get()).substr(kBodyStart), c.body);
        EXPECT_EQ(destination.limitCp, kBodyStart + c.first + c.sourceLimit - c.sourceFirst);
        EXPECT_TRUE(DocumentIsConsistent(targetDocument.get()));
    }
}

} // namespace CopyBetweenDocumentsTests
